// Outcome, result and interruption reason of a case, and the care bed days.
#include "import/checks/record/driver_checks.h"

#include <tuple>

#include "import/stays/stay_history.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// One rule of the outcome table: the scope, the results it covers, the
// outcome the results need, and how the detail is written.
struct OutcomeRule {
  int code;
  int nvid;            // file kind; 12 kinds 1 and 2
  int usl_ok;          // 0 any
  int rslt_from, rslt_to;
  int ishod;           // the outcome tested
  bool must_equal;     // true: error when ISHOD equals it; false: when it differs
  std::string_view from;  // first report period, "" always
  int hundred;         // detail O with this hundred
};
// The first row that applies wins, so the order matters where ranges overlap. In file kind 2 with
// USL_OK 1, outcome 1 with result 5 fits both 1612 and 1634 and is reported as 1612; outcome 3
// with result 5 gives 1634, with the detail showing 103 and 105.
constexpr OutcomeRule kOutcomeRules[] = {
    {1612, 2, 1, 2, 10, 1, true, "", 100},     {1634, 2, 1, 5, 6, 4, false, "", 100},
    {1613, 12, 2, 2, 8, 1, true, "", 200},     {1882, 12, 2, 5, 6, 4, false, "202205", 200},
    {1631, 4, 0, 5, 6, 3, false, "", 400},     {1881, 4, 0, 7, 14, 2, false, "202205", 400},
    {1883, 1, 3, 13, 13, 5, false, "202205", 300},
};

// Tells whether the row's error is present, not merely whether its scope fits: the last line
// already compares the outcome.
bool rule_applies(const CheckArgs& a, const OutcomeRule& r, int ishod, int rslt) {
  const int nvid = a.ctx.run.NVID;
  if (r.nvid == 12 ? !(nvid == 1 || nvid == 2) : r.nvid != nvid) return false;
  if (r.usl_ok != 0 && r.usl_ok != a.loop.usl_ok) return false;
  // An empty first period sorts before any other text, so such a row holds for all report periods.
  if (rslt < r.rslt_from || rslt > r.rslt_to || a.report_period() < r.from) return false;
  return r.must_equal ? ishod == r.ishod : ishod != r.ishod;
}

std::string detail_o(const CheckArgs& a, int hundred) {
  return "(Ishod=" + xbase::str(hundred + a.rec.num("ISHOD"_f), 3, 0) + ", Rslt=" +
         xbase::str(hundred + a.rec.num("RSLT"_f), 3, 0) + ")";
}

// Needs a found V012 row, since it prints that row's name; check_outcome calls it only after the
// lookup succeeded.
std::string detail_n(const CheckArgs& a, RowRef outcome) {
  return "(Ishod=" + a.rec.shown("ISHOD"_f) + " \"" + std::string(xbase::alltrim(outcome.raw("IZNAME"))) + "\")";
}

// The code of the first applicable rule for a filled outcome, 0 for none,
// and the hundred of its detail O (0: the detail names the outcome).
int outcome_code(const CheckArgs& a, int ishod, int rslt, int& hundred) {
  for (const OutcomeRule& r : kOutcomeRules)
    if (rule_applies(a, r, ishod, rslt)) {
      hundred = r.hundred;
      return r.code;
    }
  // Zero makes check_outcome write the detail with the outcome's name for all the codes below.
  hundred = 0;
  const LoopState& s = a.loop;
  if (a.ctx.run.NVID == 3) {
    if (s.usl_ok == 3 && ishod != 4) return 1538;
    if (s.usl_ok == 1 && ishod != 3) return 1591;
  }
  // Here the outcome is filled, so role 1, detail 3 and obr_vis 2 are errors in themselves: the
  // same conditions that let check_outcome accept a blank one.
  if (s.disp_role == 1) return 422;
  if (s.disp_role == 2) {
    if (a.rec.n("P_OTK"_f) == 1) return 976;
    if (rslt == 0) return 977;
    // Role 2 with a result and without P_OTK 1 must have outcome 6. With 6 the method goes on to
    // the detail and obr_vis tests.
    if (ishod != 6) return s.disp_kind == 1 ? 424 : 578;
  }
  if (s.detail == 3) return 814;
  if (s.obr_vis == 2) return 894;
  return 0;
}

}  // namespace

// A blank outcome is tested for permission, a filled one against V012 and then through
// outcome_code. With usl_ok 0 a filled outcome is not looked up at all.
Status check_outcome(CheckArgs& a) {
  RecordView& rec = a.rec;
  const LoopState& s = a.loop;
  const bool ishod_empty = rec.empty("ISHOD"_f);
  if (ishod_empty) {
    // File kind 2 is exempt here because the last test of this method requires ISHOD and RSLT to
    // be both filled or both blank.
    const bool exempt = a.ctx.run.NVID == 2 || s.disp_role == 1 || s.detail == 3 || s.obr_vis == 2 ||
                        (s.disp_role == 2 && (rec.n("P_OTK"_f) == 1 || rec.n("RSLT"_f) == 0));
    if (!exempt) report(a, Finding::error(301));
  } else if (s.usl_ok != 0) {
    // The key joins two right-aligned numbers, two and three places wide: USL_OK 1 with outcome 4
    // is " 1  4". Without the padding the search would miss.
    RowRef outcome = a.ref.V012.find(xbase::str(s.usl_ok, 2, 0) + xbase::str(rec.num("ISHOD"_f), 3, 0));
    if (!outcome) {
      report(a, Finding::error(302, " " + rec.shown("USL_OK"_f) + " (Ishod=" + rec.shown("ISHOD"_f) + ")"));
    } else {
      int hundred = 0;
      const int code = outcome_code(a, rec.n("ISHOD"_f), rec.n("RSLT"_f), hundred);
      if (code != 0) report(a, Finding::error(code, hundred ? detail_o(a, hundred) : detail_n(a, outcome)));
    }
  }
  // Runs whatever happened above, so 106 can come on top of an outcome error.
  if (a.ctx.run.NVID == 2 && ishod_empty != rec.empty("RSLT"_f))
    report(a, Finding::error(106, "(Ishod=" + rec.shown("ISHOD"_f) + ", Rslt=" + rec.shown("RSLT"_f) + ")"));
  return ok_status();
}

// Outside hospital records the code must be 0. In them it must be in PRER, and a nonzero code is
// then refused for several kinds of record, with the first match reported.
Status check_interruption(CheckArgs& a) {
  RecordView& rec = a.rec;
  const int code = rec.n("COD_PRER"_f);
  // Error 1918 cuts off the opening bracket of this text to put the result in front of it.
  const auto r = [&rec] { return "(Cod_Pre=" + rec.shown("COD_PRER"_f) + ")"; };
  if (!a.hospital_type()) {
    if (code != 0) report(a, Finding::error(304, r()));
    return ok_status();
  }
  const ImportRecord& ir = a.ctx.record;
  // Code 0 is looked up as well, so a PRER table without a row for 0 gives 107 even for a record
  // with no interruption.
  if (!a.ref.PRER.find(xbase::str(code, 2, 0)) && (code != 0 || !a.ref.PRER.find(xbase::str(0, 2, 0))))
    report(a, Finding::error(107, r()));
  else if (code == 0)
    return ok_status();
  else if (a.loop.detail == 3)
    report(a, Finding::error(815, r()));
  else if (ir.LHMP)
    report(a, Finding::error(551, r()));
  else if (ir.LDIALSLUCH)
    report(a, Finding::error(1364, r()));
  else if (ir.LKSG && a.ctx.run.NVID == 2 && a.loop.usl_ok == 1 && rec.n("RSLT"_f) == 9 && a.loop.period >= "202211")
    report(a, Finding::error(1918, "(Rslt=109, " + r().substr(1)));
  return ok_status();
}

namespace {

// An empty list returns false without reaching front(), which is read only inside the loop.
bool several_cases(const StayHistory& h) {
  for (const KsgBedRow& r : h.ksg_rows)
    if (r.id_sluch != h.ksg_rows.front().id_sluch) return true;
  return false;
}

}  // namespace

// Outside the scope care days must be 0. Within it they are held to a limit made from the bed
// days, and place 14 admits none.
Status check_care_days(CheckArgs& a) {
  RecordView& rec = a.rec;
  const double care = rec.num("BED_CARE"_f);
  const bool since_202404 = a.loop.period >= "202404";
  const auto detail = [&rec] { return "(Bed_Care=" + rec.shown("BED_CARE"_f) + ")"; };
  const int place_code = since_202404 ? 2101 : 130;
  // From 202404 a TARIF_DOP alone is enough to bring the record into scope.
  const bool tariff = since_202404 ? (!rec.empty("TARIF"_f) || !rec.empty("TARIF_DOP"_f)) : !rec.empty("TARIF"_f);
  const bool scope = a.ctx.run.NVID == 2 && a.loop.usl_ok == 1 && a.loop.detail != 3 && tariff;
  if (!scope) {
    if (care != 0) report(a, Finding::error(place_code, detail()));
    return ok_status();
  }
  // After this line care is not zero, which the place 14 test below relies on.
  if (a.ctx.record.DDATE_END->empty() || (!a.ctx.record.LKSG && care == 0) || care == 0) return ok_status();
  // The record's own days, or those of its whole case when the stay has
  // more than one billing-group case.
  double bed = rec.num("BED_STAT"_f), rean = rec.num("BED_REAN"_f);
  // FBED_SLUCH gives the days of the whole case by ID_SLUCH; if it fails, its error is returned
  // and no care-day finding is made.
  if (!since_202404 && a.ctx.record.LKSG && several_cases(a.ctx.record.AHISTORY)) {
    auto days = FBED_SLUCH(a, rec.n("ID_SLUCH"_f));
    if (!days) return days.take_error();
    std::tie(bed, rean) = *days;
  }
  // With 10 bed days of which 3 are BED_REAN the limit is 7, so 8 care days are an error. When the
  // two are equal the difference would be 0, and one day is still allowed.
  const double limit = bed == rean ? 1 : bed - rean;
  // Bed days below BED_REAN make the limit negative, so that case is left out of this test.
  if (bed >= rean && care > limit) report(a, Finding::error(since_202404 ? 2102 : 644, detail()));
  if (a.loop.place == 14) report(a, Finding::error(place_code, detail()));
  return ok_status();
}

}  // namespace lorgis::import
