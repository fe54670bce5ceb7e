// The discharge bed and the treatment period against the accepted-period
// table of the file.
#include <array>

#include "app/statement_views.h"
#include "import/checks/record/driver_checks.h"
#include "import/checks/patient/removal_codes.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// Names of the kinds of care USL_OK 1 to 4.
constexpr std::array<std::string_view, 4> kCareNames = {"КС"_cp, "ДС всех типов"_cp, "АПП"_cp, "СкПом"_cp};

// The range test protects the array index; a value outside 1 to 4 gives an empty name.
std::string care_name(int usl_ok) {
  return usl_ok >= 1 && usl_ok <= 4 ? std::string(kCareNames[static_cast<std::size_t>(usl_ok - 1)]) : std::string();
}

// Report periods in which a hospital record of kind of care 32 in its case
// excuses a late-month row asking for 32.
constexpr std::string_view kVidpom32Periods[] = {"202406", "202404", "202402", "202309", "202303", "202302", "202202"};

// Codes of the late-month rules for period kinds 0 and 1.
struct LateCodes {
  // Each number is the error for one failed condition; over_base0 is used when the row requires 0
  // and over_base1 when it requires 1.
  int missing, usl_ok, vidpom, over_base0, over_base1;
};
// Indexed by period_kind, so kinds 2 and 3 must be turned away before any use of this table.
constexpr LateCodes kLateCodes[2] = {{716, 741, 753, 755, 1028}, {717, 742, 754, 756, 1029}};

std::string month_detail(const CheckArgs& a, bool with_year) {
  const xbase::Date d = a.ctx.record.DDATE_END;
  std::string t = app::month_name(xbase::month(d));
  const std::string year = xbase::dtos(d).substr(0, 4);
  // The year is added only if it differs from the report year: for report period 202401, a case
  // ended in December 2023 shows the month and ",2023".
  if (with_year && year != a.report_period().substr(0, 4)) t += "," + year;
  return t;
}

std::string vipis_detail(const CheckArgs& a) {
  return a.ctx.run.NVID == 2 ? "(Date_Vipis=" + dmy(a.ctx.record.DDATE_END) + ")" : std::string();
}

bool vidpom_excused(const CheckArgs& a, int required) {
  if (a.loop.usl_ok != 1) return false;
  for (std::string_view p : kVidpom32Periods)
    if (p == a.report_period()) return required == 32 && a.rec.n("VIDPOM"_f) == 32;
  return false;
}

// The rules of a late month (kinds 0 and 1) on its row; true when they pass.
bool late_rules_pass(CheckArgs& a, const app::AcceptedPeriod& row) {
  const LateCodes& c = kLateCodes[a.loop.period_kind];
  // Zero in the row accepts any kind of care; the same holds for vidpom below.
  if (row.usl_ok != 0 && row.usl_ok != a.loop.usl_ok) {
    report(a, Finding::error(c.usl_ok, care_name(row.usl_ok)));
    return false;
  }
  const int vidpom = a.rec.n("VIDPOM"_f);
  // A one-digit value in the row covers the whole group: 3 accepts 32, because 32 / 10 is 3.
  if (row.vidpom != 0 && row.vidpom != vidpom && row.vidpom != vidpom / 10 && !vidpom_excused(a, row.vidpom)) {
    report(a, Finding::error(c.vidpom, xbase::str(row.vidpom, 2, 0) + "-" +
                                           a.ref.V008.find(xbase::str(row.vidpom, 4, 0)).text("VMPNAME")));
    return false;
  }
  const int over_base = a.rec.n("OVER_BASE"_f) != 0 ? 1 : 0;
  // A 9 in the row accepts either value. Any nonzero OVER_BASE counts as 1, and only file kinds 1
  // and 2 are compared.
  if ((a.ctx.run.NVID == 1 || a.ctx.run.NVID == 2) && row.over_base != 9 && row.over_base != over_base) {
    report(a, Finding::error(row.over_base == 0 ? c.over_base0 : c.over_base1));
    return false;
  }
  return true;
}

}  // namespace

// The transfer_bed flag divides the two tests: without it a hospital record must end on its
// discharge date, and with it a record of file kind 1 or 2 must have a case end date.
Status check_discharge(CheckArgs& a) {
  if (a.hospital_type() && !a.loop.transfer_bed && a.rec.date("DATE_VIPIS"_f) != a.rec.date("DATE_END"_f))
    report(a, Finding::error(1176, "(Date_Vipis='" + dmy(a.rec.date("DATE_VIPIS"_f)) + std::string("', д.б. '"_cp) +
                                       dmy(a.rec.date("DATE_END"_f)) + "')"));
  if (a.ctx.record.DDATE_END->empty() && (a.ctx.run.NVID == 1 || a.ctx.run.NVID == 2) && a.loop.transfer_bed)
    report(a, Finding::error(157, "(" + a.rec.shown("PLACE"_f) + a.rec.raw("PURPOSE"_f) + ", Ishod='" +
                                      a.rec.shown("ISHOD"_f) + "', Rslt='" + a.rec.shown("RSLT"_f) + "')"));
  return ok_status();
}

Status check_treatment_period(CheckArgs& a) {
  LoopState& s = a.loop;
  ImportRecord& r = a.ctx.record;
  // Reset first, so that an early return cannot leave the row of an earlier record in the loop
  // state.
  s.period_usable = false;
  s.period_row = nullptr;
  if (r.DDATE_END->empty()) return ok_status();
  s.period_kind = FPR_NOV(a.rec.n("PR_NOV"_f), a.rec.n("DEL_PREV"_f), s.period, a.report_period());
  std::vector<app::AcceptedPeriod>& rows = a.ctx.file.periods;
  // Two searches are made: any row of the period shows that the period is accepted, and for a late
  // month a second one needs the right kind and reserved 0 as well.
  const app::AcceptedPeriod* any = nullptr;
  for (const auto& row : rows)
    if (row.period == s.period) {
      any = &row;
      break;
    }
  if (!any) {
    // Kind 2 has its own code. Otherwise 295 is given when the table has a single row or the case
    // ends after the run's last day, and 591 in the remaining cases.
    const int code = s.period_kind == 2                                  ? 735
                     : rows.size() == 1 || r.DDATE_END > a.ctx.run.last_day ? 295
                                                                          : 591;
    report(a, Finding::error(code, vipis_detail(a)));
    return ok_status();
  }
  s.period_usable = true;
  // Points into the file's period table, so rows must not be added or removed while the loop state
  // is in use. The period stays usable even if a late-month rule fails below.
  s.period_row = any;
  // The report period itself, or a later one, needs no further row; the rest is for late months.
  if (s.period >= a.report_period()) return ok_status();
  app::AcceptedPeriod* match = nullptr;
  for (auto& row : rows)
    if (row.period == s.period && row.kind == s.period_kind && row.reserved == 0) {
      match = &row;
      break;
    }
  if (!match) {
    switch (s.period_kind) {
      case 2: report(a, Finding::error(735, vipis_detail(a))); break;
      case 3: report(a, Finding::error(2181, month_detail(a, false))); break;
      // Only kinds 0 and 1 may arrive here, as the kind is the index into kLateCodes.
      default: report(a, Finding::error(kLateCodes[s.period_kind].missing, month_detail(a, true))); break;
    }
    return ok_status();
  }
  s.period_row = match;
  if (s.period_kind > 1) return ok_status();
  // Marked before the rules run, so a row counts as used even when the record then fails them.
  match->used = true;
  if (late_rules_pass(a, *match) && !match->substitute.empty()) {
    // The substitute replaces the period for the steps that follow: "202405" makes s.period 202405
    // and sets both DATE_RUL and DDATE_END to 01.05.2024. Checks that read these, such as
    // check_care_days, give different results before and after this step. period_row keeps the row
    // of the former period.
    s.period = match->substitute;
    const xbase::Date first = xbase::stod(s.period + "01");
    LORGIS_TRY(a.rec.put("DATE_RUL"_f, xbase::Value(first)));
    r.DDATE_END = first;
  }
  return ok_status();
}

}  // namespace lorgis::import
