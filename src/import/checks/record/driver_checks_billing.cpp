// Referrals to consultative centres and fund holders, the billing group of
// a specialty, visit dates and special cases, and the insurance territory.
#include "app/reference_lookups.h"
#include "app/statement_views.h"
#include "import/checks/record/driver_checks.h"
#include "import/kit/number_key.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// Checks a record's referral, billing group, visit dates and territory, taking the record, the
// loop state and the run as already prepared. Findings are reported and the check goes on; only a
// failed lookup of a referring МО is passed back as an error. Some rules depend on the report
// period and others on the treatment period, so the two must not be swapped. The referral lookup
// asks about type 2 as of the end date of the case.
Result<bool> referring_type2(CheckArgs& a, int mo) {
  // Without the LPUFROM table the answer is false, which would read as a missing referral right;
  // the caller therefore tests the table first.
  if (!a.ref.LPUFROM) return false;
  return a.ref.referring_mo(2, "", mo, a.ctx.record.DDATE_END);
}

std::string pair_detail(const CheckArgs& a, std::string_view label1, std::string_view f1, std::string_view label2,
                        std::string_view f2) {
  return "(" + std::string(label1) + "=" + a.rec.shown(f1) + ", " + std::string(label2) + "=" + a.rec.shown(f2) + ")";
}

}  // namespace

Status check_referral(CheckArgs& a) {
  const ImportRecord& r = a.ctx.record;
  const bool holder = a.ctx.file.LMASTER;
  // This part runs for fund-holder files too; they leave only after it.
  if (r.LKDC && a.ref.LPUFROM) {
    auto own = referring_type2(a, a.rec.n("COD_LPU"_f));
    if (!own) return own.take_error();
    if (!*own) report(a, Finding::error(486));
    const int from = a.rec.n("LPU_FROM"_f);
    const bool mode5 = a.ctx.run.import_mode && *a.ctx.run.import_mode == "5";
    // The sender is examined when it is a fund holder or listed under FROM_MO, and the end date
    // must be known because the lookup uses it.
    if (!a.ctx.run.LMTR && (r.LMASTER_FROM || a.ref.rules.holds("FROM_MO", from)) && !mode5 && !r.DDATE_END->empty()) {
      auto type2 = referring_type2(a, from);
      if (!type2) return type2.take_error();
      const int attach_vis = a.rec.n("ATTACH_VIS"_f);
      // A sender without type 2 passes when SG is filled or when it is the МО of ATTACH_VIS. A
      // type 2 sender fails only when it is also both ATTACH_VIS and COD_LPU: 12, 12 and 12 give
      // 491.
      if (!*type2 && a.rec.n("SG"_f) == 0 && attach_vis != from)
        report(a, Finding::error(1636, "(Lpu_From=" + a.rec.shown("LPU_FROM"_f) + "," + " Attach_Vis=" +
                                           a.rec.shown("ATTACH_VIS"_f) + ")"));
      else if (*type2 && from == attach_vis && from == a.rec.n("COD_LPU"_f))
        report(a, Finding::error(491));
    }
  }
  if (holder) return ok_status();
  app::CheckRuleQuery q;
  q.treatment_period = r.CYM2.get();
  // An LDN2 record stops the chain even when its МО is allowed, so it gets neither 2043 nor 2068.
  if (r.LDN2) {
    if (!a.ref.rules.holds("LDN2_MO", a.ctx.run.mo, q)) report(a, Finding::error(1933));
  } else if (a.loop.tele && a.report_period() >= "202203") {
    report(a, Finding::error(2043));
  } else if (has_tag(r.CPARAM_EX, "{PSYCHOLOG=1}")) {
    report(a, Finding::error(2068));
  }
  return ok_status();
}

Status check_ksg_specialty(CheckArgs& a) {
  const ImportRecord& r = a.ctx.record;
  if (!(r.LKSG || r.LDIALKSG) || !a.loop.period_usable) return ok_status();
  // The key is the specialty in four places and STAC_ID in two, sought for the treatment period.
  RowRef row = a.ref.KSG_SPC.seek_month(NumberKey().add(a.loop.cod_spec, 4).add(a.loop.stac_id, 2).view(),
                                        a.loop.period);
  // The row must match both key parts and cover the exact end date, as the month alone is too
  // coarse: a row ending 15 March does not serve a case that ended on 20 March. An empty DATE_END
  // leaves the row open.
  const bool valid = row && row.n("COD_SPEC") == a.loop.cod_spec && row.n("STAC_ID") == a.loop.stac_id &&
                     !(row.date("DATE_BEG") > r.DDATE_END) &&
                     (row.date("DATE_END").empty() || !(row.date("DATE_END") < r.DDATE_END));
  if (!valid) report(a, Finding::error(611));
  return ok_status();
}

namespace {

void visit_date_rules(CheckArgs& a) {
  const ImportRecord& r = a.ctx.record;
  const bool new_rules = a.report_period() >= "202308";
  if (a.ctx.run.NVID == 1 && a.loop.usl_ok == 3 && a.loop.obr_vis == 0) {
    const bool post_differs = a.rec.date("DATE_POST"_f) != a.rec.date("DATE_BEG"_f);
    auto post_beg = [&a] { return pair_detail(a, "DATE_POST", "DATE_POST", "DATE_BEG", "DATE_BEG"); };
    // These kinds compare with DATE_BEG in every period. When several flags are set, the first in
    // the order LREABIL2, LDN2, LSCHOOL_DIAB picks the code.
    if (r.LREABIL2 || r.LDN2 || r.LSCHOOL_DIAB) {
      if (post_differs) report(a, Finding::error(r.LREABIL2 ? 1891 : r.LDN2 ? 1932 : 1960, post_beg()));
    } else if (new_rules) {
      // From "202308" the start is compared with DATE_BEG; before that it is compared with
      // VISIT_DATE.
      if (post_differs) report(a, Finding::error(1986, post_beg()));
    } else if (a.rec.date("DATE_POST"_f) != a.rec.date("VISIT_DATE"_f)) {
      report(a, Finding::error(1527, pair_detail(a, "DATE_POST", "DATE_POST", "VISIT_DATE", "VISIT_DATE")));
    }
    // The end date is judged apart from the start, so one record can get an error for each.
    if (new_rules && a.rec.date("DATE_VIPIS"_f) != a.rec.date("DATE_END"_f))
      report(a, Finding::error(1987, pair_detail(a, "DATE_VIPIS", "DATE_VIPIS", "DATE_END", "DATE_END")));
    else if (!new_rules && a.rec.date("DATE_VIPIS"_f) != a.rec.date("VISIT_DATE"_f))
      report(a, Finding::error(1528, pair_detail(a, "DATE_VIPIS", "DATE_VIPIS", "VISIT_DATE", "VISIT_DATE")));
    // Leaving here keeps 1207 and 1208 off the records that already had their own pair of rules.
    return;
  }
  if (a.rec.date("DATE_POST"_f) != a.rec.date("DATE_BEG"_f))
    report(a, Finding::error(1207, pair_detail(a, "DATE_POST", "DATE_POST", "DATE_BEG", "DATE_BEG")));
  if (a.rec.date("DATE_VIPIS"_f) != a.rec.date("DATE_END"_f))
    report(a, Finding::error(1208, pair_detail(a, "DATE_VIPIS", "DATE_VIPIS", "DATE_END", "DATE_END")));
}

}  // namespace

Status check_visit_dates(CheckArgs& a) {
  const ImportRecord& r = a.ctx.record;
  const LoopState& s = a.loop;
  // Place-1 dialysis records, the case as well as its services, keep
  // their own date rules.
  const bool dialysis_place1 = s.place == 1 && a.ctx.record.LDIAL;
  if (!a.hospital_type() && s.obr_vis == 0 && s.disp_typ == 0 && !dialysis_place1) visit_date_rules(a);
  const int nvid = a.ctx.run.NVID;
  // At most one of the three errors below is reported, and they apply even to records that skipped
  // the date rules above.
  if ((nvid == 1 || nvid == 2) && a.rec.n("OVER_BASE"_f) == 10 && s.period_kind != 2) {
    report(a, Finding::error(2036, pair_detail(a, "PR_NOV", "PR_NOV", "DEL_PREV", "DEL_PREV")));
  } else if (a.today < a.ctx.run.last_day && a.rec.date("DATE_VIPIS"_f) > a.today && s.disp_typ != 0) {
    report(a, Finding::error(1790, "(DATE_VIPIS=" + dmy(a.rec.date("DATE_VIPIS"_f)) +
                                       std::string(", текущая дата приема файла ="_cp) + dmy(a.today) + ")"));
  } else if (a.report_period() == "202212" && !a.ctx.run.LMTR && r.LCOVID19 && a.ctx.run.import_mode &&
             (*a.ctx.run.import_mode == "0" || *a.ctx.run.import_mode == "5")) {
    report(a, Finding::error(1920));
  }
  return ok_status();
}

Status check_territory(CheckArgs& a) {
  // The field must be empty on the territory's own records and filled on inter-territorial ones.
  if (!a.ctx.run.LMTR) {
    if (!a.rec.empty("OKATO_OMS"_f)) report(a, Finding::error(380, "(OKATO_OMS='" + a.rec.raw("OKATO_OMS"_f) + "')"));
    return ok_status();
  }
  if (a.rec.empty("OKATO_OMS"_f)) report(a, Finding::error(381));
  // The account number of inter-territorial files is written with the
  // inter-territorial exchange, which the import refuses.
  return ok_status();
}

}  // namespace lorgis::import
