// The scheme-drug classifier N021 in memory: its rows read once and hashed by
// drug, extra drug identifier and scheme for lookups on the day of the case.
#include "import/checks/oncology/scheme_drugs.h"

#include "xbase/strings.h"

namespace lorgis::import {

namespace {
// Answers whether a drug, extra identifier or scheme has a row in force on a given day. build
// copies the rows out of the work area, and the constructor enters their positions into hash maps.
// Each lookup goes through any, which walks the rows sharing a key and wants one that passes both
// valid_on and the predicate. Both validity limits are inclusive, and an empty one is open. The
// maps hold positions in rows_, so its order must not change after construction.
bool valid_on(const SchemeDrugRow& r, xbase::Date day) {
  return (r.begin.empty() || r.begin <= day) && (r.end.empty() || day <= r.end);
}
}  // namespace

SchemeDrugs::SchemeDrugs(std::vector<SchemeDrugRow> rows) : rows_(std::move(rows)) {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    by_drug_.emplace(rows_[i].drug, i);
    by_scheme_.emplace(rows_[i].scheme, i);
    // Rows without an extra identifier are left out, so an empty key finds nothing in this map.
    if (!rows_[i].ext.empty()) by_ext_.emplace(rows_[i].ext, i);
  }
}

Result<SchemeDrugs> SchemeDrugs::build(storage::WorkArea& n021) {
  std::vector<SchemeDrugRow> rows;
  auto last = n021.last_rec();
  if (!last) return last.take_error();
  auto text = [&](std::string_view f) -> std::string {
    if (n021.table().field_slot(f) < 0) return {};
    auto v = n021.get(f);
    return v.ok() && v->is_string() ? std::string(xbase::alltrim(v->str())) : std::string();
  };
  auto date = [&](std::string_view f) -> xbase::Date {
    if (n021.table().field_slot(f) < 0) return {};
    auto v = n021.get(f);
    return v.ok() && v->is_date() ? v->date() : xbase::Date();
  };
  // Record numbers start at 1 and include the last one.
  for (std::uint32_t n = 1; n <= *last; ++n) {
    LORGIS_TRY(n021.go_to(n));
    rows.push_back({text("CODE_SH"), text("ID_LEKP"), text("IDLEKP_EXT"), date("DATEBEG"), date("DATEEND")});
  }
  LORGIS_TRY(n021.go_top());
  return SchemeDrugs(std::move(rows));
}

template <class Pred>
bool SchemeDrugs::any(const std::unordered_multimap<std::string, std::size_t>& by, std::string_view key,
                      xbase::Date day, Pred pred) const {
  auto [from, to] = by.equal_range(std::string(key));
  // One key can have several rows with different schemes or dates, so the walk goes on past rows
  // that fail.
  for (auto it = from; it != to; ++it)
    if (valid_on(rows_[it->second], day) && pred(rows_[it->second])) return true;
  return false;
}

bool SchemeDrugs::drug(std::string_view d, xbase::Date day) const {
  return any(by_drug_, d, day, [](const SchemeDrugRow&) { return true; });
}
bool SchemeDrugs::drug_in_schemes(std::string_view d, std::string_view prefix, xbase::Date day) const {
  // rfind from position 0 tests just the start: "gemop" matches "gemop1" but not "xgemop".
  return any(by_drug_, d, day, [&](const SchemeDrugRow& r) { return r.scheme.rfind(prefix, 0) == 0; });
}
bool SchemeDrugs::pair(std::string_view s, std::string_view d, xbase::Date day) const {
  return any(by_drug_, d, day, [&](const SchemeDrugRow& r) { return r.scheme == s; });
}
bool SchemeDrugs::ext(std::string_view e, xbase::Date day) const {
  return any(by_ext_, e, day, [](const SchemeDrugRow&) { return true; });
}
bool SchemeDrugs::scheme_ext(std::string_view s, std::string_view e, xbase::Date day) const {
  return any(by_ext_, e, day, [&](const SchemeDrugRow& r) { return r.scheme == s; });
}
bool SchemeDrugs::scheme(std::string_view s, xbase::Date day) const {
  return any(by_scheme_, s, day, [](const SchemeDrugRow&) { return true; });
}

}  // namespace lorgis::import
