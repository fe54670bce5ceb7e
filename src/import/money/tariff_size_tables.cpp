// The tariff-size tables SIZECMB and SZTAR copied into memory once per import,
// sorted for the lookups of the tariff size.
#include "import/money/tariff_size_tables.h"

#include <algorithm>
#include <tuple>

#include "import/kit/table_copy.h"

namespace lorgis::import {

namespace {

// Both ends count as inside, and an empty end leaves the row open: a row from 2024-01-01 without
// an end holds on that day and on every later one.
bool valid_on(xbase::Date beg, xbase::Date end, xbase::Date d) { return beg <= d && (end.empty() || d <= end); }

// Sorting and searching share this key. Its field order must match the tuple valid_rows builds, or
// the binary search runs over rows that are not in its order.
auto combination_key(const SizeCombination& r) { return std::tuple(r.over_base, r.stac_id, r.ksg_id); }

}  // namespace

TariffSizeTables::TariffSizeTables(std::vector<SizeCombination> c, std::vector<TariffSizeRow> s)
    : combinations(std::move(c)), sizes(std::move(s)) {
  std::stable_sort(combinations.begin(), combinations.end(),
                   [](const auto& a, const auto& b) { return combination_key(a) < combination_key(b); });
  // With the begin date second, size_on meets the rows of a code from the oldest on, so where two
  // periods overlap the earlier one wins.
  std::stable_sort(sizes.begin(), sizes.end(), [](const auto& a, const auto& b) {
    return std::tuple(a.id, a.date_beg) < std::tuple(b.id, b.date_beg);
  });
}

Result<TariffSizeTables> TariffSizeTables::build(storage::WorkArea* sizecmb, storage::WorkArea* sztar) {
  std::vector<SizeCombination> c;
  std::vector<TariffSizeRow> s;
  if (sizecmb) {
    auto copy = TableCopy::build(*sizecmb, {"OVER_BASE", "STAC_ID", "KSG_ID", "RSLT", "COD_PRER", "SIZETAR_ID",
                                            "PARAM_EX", "DATE_BEG", "DATE_END"});
    if (!copy) return copy.take_error();
    for (std::size_t i = 0; i < copy->size(); ++i) {
      RowRef r = copy->row(i);
      // The braces fill the struct by position: this order must follow the fields of
      // SizeCombination, and two swapped integers would still compile.
      c.push_back({r.n("OVER_BASE"), r.n("STAC_ID"), r.n("KSG_ID"), r.n("RSLT"), r.n("COD_PRER"), r.n("SIZETAR_ID"),
                   r.text("PARAM_EX"), r.date("DATE_BEG"), r.date("DATE_END")});
    }
  }
  if (sztar) {
    auto copy = TableCopy::build(*sztar, {"ID", "PR", "DAY1", "DAY2", "DATE_BEG", "DATE_END"});
    if (!copy) return copy.take_error();
    for (std::size_t i = 0; i < copy->size(); ++i) {
      RowRef r = copy->row(i);
      s.push_back({r.n("ID"), r.n("PR"), r.n("DAY1"), r.n("DAY2"), r.date("DATE_BEG"), r.date("DATE_END")});
    }
  }
  return TariffSizeTables(std::move(c), std::move(s));
}

// The pointers put into `out` lead into `combinations`, so they hold only while this object lives
// and its vector is unchanged.
void TariffSizeTables::valid_rows(int over_base, int stac_id, int ksg, xbase::Date date,
                                  std::vector<const SizeCombination*>& out) const {
  out.clear();
  const auto key = std::tuple(over_base, stac_id, ksg);
  auto lo = std::lower_bound(combinations.begin(), combinations.end(), key,
                             [](const SizeCombination& r, const auto& k) { return combination_key(r) < k; });
  auto hi = lo;
  while (hi != combinations.end() && combination_key(*hi) == key) ++hi;
  // Room for the whole key at once rather than growing row by row.
  out.reserve(static_cast<std::size_t>(hi - lo));
  for (auto it = lo; it != hi; ++it)
    if (valid_on(it->date_beg, it->date_end, date)) out.push_back(&*it);
}

const TariffSizeRow* TariffSizeTables::size_on(int id, xbase::Date date) const {
  // The search compares the code alone, which works because the code leads the sort order. With
  // code 5 valid through 2023 and again from 2024-01-01, the date 2024-03-10 passes over the first
  // row and returns the second.
  auto lo = std::lower_bound(sizes.begin(), sizes.end(), id, [](const TariffSizeRow& r, int k) { return r.id < k; });
  for (auto it = lo; it != sizes.end() && it->id == id; ++it)
    if (valid_on(it->date_beg, it->date_end, date)) return &*it;
  return nullptr;
}

}  // namespace lorgis::import
