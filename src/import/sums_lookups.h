// Small lookups of the sums: whether a case holds high-tech care
// (FVIDPOM32), the per-capita tariff valid on a date (FSEEKTARPF), and the
// level of care of a record from the МО's levels of a period (PDEFLVL).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "import/core/import_context.h"
#include "platform/result.h"
#include "storage/workarea.h"
#include "xbase/value.h"

namespace lorgis::import {

// The cases (GUID2) of a working copy that have a record of high-tech care
// (VIDPOM 32), collected once per file so that asking costs no walk.
// Records with the deletion mark are left out.
class HighTechCases {
 public:
  static Result<HighTechCases> build(storage::WorkArea& src);
  void add(std::string_view guid2) { guid2_.insert(key(guid2)); }
  // 32 when the case has such a record, else -1.
  int FVIDPOM32(std::string_view guid2) const { return guid2_.count(key(guid2)) ? 32 : -1; }

 private:
  static std::string key(std::string_view guid2);
  std::unordered_set<std::string> guid2_;
};

// Tariff types of TARPF the import reads.
inline constexpr int kTarpfAmbulance = 1;   // ambulance per capita
inline constexpr int kTarpfPolyclinic = 2;  // polyclinic per capita

// The TARIF of the TARPF row of the type and МО valid on the date (begin
// DATE_TAR, end DATE_END or open); 0 when none. TARPF's order is
// STR(TYP,2) + STR(COD_LPU,4) + DTOS(DATE_TAR), its first index; its
// order and position are kept.
Result<double> FSEEKTARPF(storage::WorkArea& tarpf, int type, int mo, xbase::Date date);

// One per-capita count of an МО month (PCNT), by insurer: CNT is the
// count of the years before 2023, CNT_PF the one from 2023.
struct PerCapitaRow {
  int insurer = 0;
  double cnt = 0, cnt_pf = 0;
  double population(std::string_view yyyymm) const { return yyyymm >= "2023" ? cnt_pf : cnt; }
};
// The PCNT rows of a type (1 ambulance, 2 fund-holder polyclinic), period
// YYYYMM and МО, in insurer order. PCNT's order and position are kept.
Result<std::vector<PerCapitaRow>> per_capita_rows(storage::WorkArea& pcnt, int type, std::string_view yyyymm, int mo);

// The level of care of a record from the levels of the period: the row
// with the care condition, high-tech flag = key1 and PODR = key2; when none
// and key2 is not 0, the row with PODR 0. Empty (unchanged) when the period
// or the row is missing.
std::optional<std::string> PDEFLVL(const std::vector<CategoryOfPeriod>& categories, std::string_view yyyymm,
                                   int usl_ok, int key1, int key2);

}  // namespace lorgis::import
