// High-tech cases of a file (FVIDPOM32), the per-capita tariff of a date
// (FSEEKTARPF) and the level of care of a record (PDEFLVL).
#include "import/sums_lookups.h"

#include "app/dated_lookup.h"
#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "xbase/dates.h"
#include "xbase/strings.h"

namespace lorgis::import {

// Trailing blanks are cut, so a GUID2 padded to its field width and the same one already trimmed
// give one key.
std::string HighTechCases::key(std::string_view guid2) { return std::string(xbase::rtrim(guid2)); }

// A copy without VIDPOM or GUID2 gives an empty set, not an error. The walk moves src, so the
// guard is set up before it.
Result<HighTechCases> HighTechCases::build(storage::WorkArea& src) {
  HighTechCases out;
  if (src.table().field_slot("VIDPOM") < 0 || src.table().field_slot("GUID2") < 0) return out;
  auto last = src.last_rec();
  if (!last) return last.take_error();
  app::PositionGuard guard(src);
  for (std::uint32_t n = 1; n <= *last; ++n) {
    LORGIS_TRY(src.go_to(n));
    if (src.deleted()) continue;
    if (app::field_num(src, "VIDPOM") == 32) out.add(app::field_text(src, "GUID2"));
  }
  return out;
}

// The code is two fixed-width numbers: type 3 and mo 45 give " 3  45". No row for the date and a
// TARIF that is not a number both give 0.0, which a caller cannot tell from a zero tariff; failed
// reads are returned as errors.
Result<double> FSEEKTARPF(storage::WorkArea& tarpf, int type, int mo, xbase::Date date) {
  app::PositionGuard guard(tarpf, 1);
  LORGIS_TRY(guard.status());
  const std::string code = xbase::str(type, 2, 0) + xbase::str(mo, 4, 0);
  auto hit = app::dated_lookup(tarpf, code, date, app::DatedSpec{"DATE_TAR", "DATE_END", app::Window::kDay});
  if (!hit) return hit.take_error();
  if (!*hit) return 0.0;
  auto v = tarpf.get("TARIF");
  if (!v) return v.take_error();
  return v->is_number() ? v->num() : 0.0;
}

Result<std::vector<PerCapitaRow>> per_capita_rows(storage::WorkArea& pcnt, int type, std::string_view yyyymm,
                                                   int mo) {
  app::PositionGuard guard(pcnt, 1);
  LORGIS_TRY(guard.status());
  std::vector<PerCapitaRow> out;
  const std::string prefix = xbase::str(type, 2, 0) + std::string(yyyymm) + xbase::str(mo, 4, 0);
  LORGIS_TRY(pcnt.seek_key(prefix, true));
  // Unlike a failed key read or skip, a field that cannot be read does not end the walk: it counts
  // as 0.
  auto number = [&pcnt](const char* field) {
    auto v = pcnt.get(field);
    return v.ok() && v->is_number() ? v->num() : 0.0;
  };
  while (!pcnt.eof()) {
    auto key = pcnt.current_key();
    if (!key) return key.take_error();
    // Rows of one prefix stand together in key order, so the first other key ends the walk.
    if (key->compare(0, prefix.size(), prefix) != 0) break;
    out.push_back(PerCapitaRow{static_cast<int>(number("COD_SMO")), number("CNT"), number("CNT_PF")});
    LORGIS_TRY(pcnt.skip());
  }
  return out;
}

std::optional<std::string> PDEFLVL(const std::vector<CategoryOfPeriod>& categories, std::string_view yyyymm,
                                   int usl_ok, int key1, int key2) {
  for (const CategoryOfPeriod& c : categories) {
    if (c.period != yyyymm) continue;
    // The row of the department itself goes before the general one: key2 = 5 tries podr 5, then 0.
    // With key2 = 0 the second round would repeat the first, hence the break.
    for (int podr : {key2, 0}) {
      for (const app::LevelEntry& e : c.levels)
        if (e.usl_ok == usl_ok && e.hmp == key1 && e.podr == podr) return e.lvl;
      if (key2 == 0) break;
    }
    // The first entry of the period decides; later ones are not searched even when it holds no
    // fitting level.
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace lorgis::import
