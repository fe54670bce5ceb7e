// Row functions of form 4's in-patient tables: group totals over their
// detail rows and one row's sums added into another.
#include "forms/form4/form4_rows.h"

#include <algorithm>
#include <string>

#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::forms {

namespace {

// Columns count from 1. A number outside the row gives an empty value, so short rows can be read
// at full table width.
xbase::Value cell(const reports::Row& row, int n) {
  return n >= 1 && static_cast<std::size_t>(n) <= row.size() ? row[n - 1] : xbase::Value();
}

// A name that is not text sorts as blanks, ahead of the others.
std::string sort_name(const reports::Row& row, int name_col) {
  const xbase::Value v = cell(row, name_col);
  return xbase::padr(text::upper(v.is_string() ? v.str() : std::string()), 50);
}

}  // namespace

// Groups keep their given order; each total is followed by its details sorted by name.
std::vector<reports::Row> FSV4E_1(const std::vector<RowGroup>& groups, const std::vector<reports::REPCOL>& cols,
                                  int name_col, int first_num, const std::function<void(std::string_view)>& progress) {
  const int width = static_cast<int>(cols.size());
  std::vector<reports::Row> out;
  for (const RowGroup& g : groups) {
    if (progress) {
      const xbase::Value name = cell(g.total, name_col);
      // The view is valid only during this call, so the callback must copy what it keeps.
      progress(std::string_view(name.is_string() ? name.str() : std::string()).substr(0, 31));
    }
    reports::Row total;
    for (int c = 1; c <= width; ++c) total.push_back(cell(g.total, c));
    out.push_back(std::move(total));
    std::vector<const reports::Row*> details;
    // Pointers are sorted, which leaves the group's own rows untouched.
    for (const reports::Row& d : g.details) details.push_back(&d);
    std::stable_sort(details.begin(), details.end(), [&](const reports::Row* x, const reports::Row* y) {
      return sort_name(*x, name_col) < sort_name(*y, name_col);
    });
    for (const reports::Row* d : details) {
      reports::Row row;
      for (int c = 1; c <= width; ++c) {
        const xbase::Value v = cell(*d, c);
        // Columns before first_num are copied as they are. Later ones become text: an empty value,
        // zero included, turns into "", and 12.5 with two decimals into "12.50".
        if (c < first_num) {
          row.push_back(v);
        } else if (xbase::empty(v)) {
          row.push_back(xbase::Value(std::string()));
        } else {
          const double n = v.is_number() ? v.num() : 0;
          row.push_back(xbase::Value(std::string(xbase::ltrim(xbase::str(n, 14, cols[c - 1].decimals)))));
        }
      }
      out.push_back(std::move(row));
    }
  }
  return out;
}

void PMASK2(reports::Row& dst, const reports::Row& src) {
  // Inclusive ranges of column numbers; columns between them, such as 10 to 14, are not added.
  static constexpr std::pair<int, int> kSums[] = {{4, 9}, {15, 18}, {23, 26}, {31, 33}, {36, 41}};
  for (auto [from, to] : kSums)
    for (int c = from; c <= to; ++c) {
      if (static_cast<std::size_t>(c) > src.size() || !src[c - 1].is_number()) continue;
      // A short dst grows with numeric zeros, also in columns that are not summed.
      if (dst.size() < static_cast<std::size_t>(c)) dst.resize(c, xbase::Value(0.0));
      const double before = dst[c - 1].is_number() ? dst[c - 1].num() : 0;
      dst[c - 1] = xbase::Value(before + src[c - 1].num());
    }
}

}  // namespace lorgis::forms
