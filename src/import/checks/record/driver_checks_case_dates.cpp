// The dates of a case: begin and end against the МО's dates, their order
// for each kind of record, the dispensary examination windows and the
// bed-day warnings; and the dental units.
#include "app/packed_text_numbers.h"
#include "import/checks/record/driver_checks.h"
#include "import/stays/stay_rows.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using xbase::Date;

// Six dates read once from the record, so that the rules below compare the same values: post is
// DATE_POST, vipis is DATE_VIPIS, visit is VISIT_DATE and birth is the field DATE.
// dispensary_exam_window leaves beg and visit unset, so the two examination rules it calls must
// not start reading them.
struct CaseDates {
  Date beg, end, post, vipis, visit, birth;
};

std::string begin_end_detail(const CaseDates& d) {
  return "(Date_Beg=" + dmy(d.beg) + ", Date_End=" + dmy(d.end) + ")";
}

std::string six(const CheckArgs& a, std::string_view field) { return xbase::str(a.rec.num(field), 6, 0); }

// Polyclinic records from report period "202308" outside place 6 and dialysis.
bool polyclinic_scope(const CheckArgs& a) {
  // Periods are compared as text; year first and six digits make text order the same as time
  // order.
  return a.report_period() >= "202308" && a.ctx.run.NVID == 1 && a.loop.place != 6 && !a.ctx.record.LDIAL;
}

// 1427, 1428, 1429: a component examination done long before the case.
bool old_examination(CheckArgs& a, const CaseDates& d) {
  // The limit counts from the first day of the month of vipis: for 15.03.2024 it is 01.03.2023, so
  // an examination of 28.02.2023 goes on to the rules below and one of 01.03.2023 does not.
  if (a.loop.exam_class != 1 || !(d.end < xbase::add_months(xbase::bom(d.vipis), -12))) return false;
  const int specialty = a.loop.cod_spec;
  app::CheckRuleQuery of_type;
  of_type.value = a.loop.disp_typ;
  if (a.ref.rules.holds("WIN36_SPC", specialty, of_type)) {
    // Age here is the plain difference of calendar years, and the 36 months count from vipis
    // itself, not from the start of its month.
    if (xbase::year(d.vipis) - xbase::year(d.birth) < 40 && d.end < xbase::add_months(d.vipis, -36))
      report(a, Finding::error(1427));
  } else if (a.ref.rules.holds("WINYR_SPC", specialty)) {
    // With vipis in 2024, an examination of 2023 passes and one of 2022 is an error.
    if (xbase::year(d.end) < xbase::year(d.vipis) - 1) report(a, Finding::error(1428));
  } else {
    report(a, Finding::error(1429));
  }
  // True means the examination is older than the limit, even if nothing was reported, for example
  // for a WIN36_SPC specialty at age 45. Callers then skip child_examination.
  return true;
}

// 457, 458: examinations of children's preventive examinations.
bool child_examination(CheckArgs& a, const CaseDates& d) {
  if (a.loop.exam_class != 2) return false;
  // Type 4 takes the age stored in the record; other types have it calculated at vipis.
  const int age = a.loop.disp_typ == 4 ? a.rec.n("AGE_DISP"_f) : app::FCALAGE(d.birth, d.vipis);
  // The margin makes the window 1 or 3 months under the age of two and 3 or 5 months from two on.
  // At age 5 and a level other than 1, an examination of 10.01.2024 is good up to 10.06.2024
  // inclusive.
  const int margin = a.rec.n("DISP_LEVEL"_f) == 1 ? 0 : 2;
  if (age < 2 && xbase::add_months(d.end, 1 + margin) < d.vipis) {
    report(a, Finding::error(457));
    return true;
  }
  if (age >= 2 && xbase::add_months(d.end, 3 + margin) < d.vipis) {
    report(a, Finding::error(458));
    return true;
  }
  return false;
}

}  // namespace

// Finds the first bed row whose guid1 equals the GUID3 of a detail 3 record. The pointer leads
// into the bed rows of the record's history, so it must not be kept after those rows change; null
// means there is nothing to compare with.
const BedRow* dialysis_service_bed(const CheckArgs& a) {
  if (!a.hospital_type() || a.loop.detail != 3) return nullptr;
  const std::string guid3 = a.rec.trim("GUID3"_f);
  // Without this exit a blank GUID3 would match a bed row whose guid1 is blank too.
  if (guid3.empty()) return nullptr;
  for (const BedRow& b : a.ctx.record.AHISTORY.bed_rows)
    if (xbase::alltrim(b.guid1) == guid3) return &b;
  return nullptr;
}

// Applies the same windows to an examination date supplied by the caller, passed as the end date.
// Unlike component_rules it tries old_examination for role 1 only. True means that one of the
// windows was passed, not that a finding was made.
bool dispensary_exam_window(CheckArgs& a, Date exam) {
  CaseDates d;
  d.end = exam;
  d.post = a.rec.date("DATE_POST"_f);
  d.vipis = a.rec.date("DATE_VIPIS"_f);
  d.birth = a.rec.date("DATE"_f);
  return (a.loop.disp_role == 1 && old_examination(a, d)) || child_examination(a, d);
}

namespace {

// True ends order_rules, so the dialysis and bed-day rules are not tried for this record.
bool component_rules(CheckArgs& a, const CaseDates& d) {
  if (!polyclinic_scope(a) || a.loop.disp_typ == 0 || a.loop.detail == 0) return false;
  if (d.beg != d.end) {
    report(a, Finding::error(1984, begin_end_detail(d)));
    return true;
  }
  const int t = a.loop.disp_typ;
  // For these four types an examination before DATE_POST is accepted and only one after vipis is
  // wrong; for the others the date must lie from post to vipis, both included.
  const bool late_only = t == 1 || t == 8 || t == 3 || t == 9;
  if (late_only ? d.end > d.vipis : (d.end < d.post || d.end > d.vipis)) {
    report(a, Finding::error(419));
    return true;
  }
  return old_examination(a, d) || child_examination(a, d);
}

// Gives at most one finding. The limits are strict: 60 days at place 6 pass, 61 give the warning.
bool bed_day_rules(CheckArgs& a) {
  const int nvid = a.ctx.run.NVID;
  const double days = a.rec.num("BED_STAT"_f);
  const std::string purpose = a.rec.trim("PURPOSE"_f);
  if (nvid == 1 && a.loop.place == 6 && days > 60) {
    report(a, Finding::warning(std::string("Большой период лечения в стационаре при поликлинике - "_cp) + six(a, "BED_STAT") +
                               std::string(" к/дн."_cp)));
    return true;
  }
  if (nvid != 2) return false;
  if (days > 365) {
    // Over a year is an error only with one of these tags; otherwise it is a warning. Either way
    // the shorter limits below are not tried.
    const std::string& tags = a.ctx.record.CPARAM_EX;
    if (has_tag(tags, "BEREM") || has_tag(tags, "PATHOLOGY=2"))
      report(a, Finding::error(731, six(a, "BED_STAT") + std::string(" к/дн.стат."_cp)));
    else
      report(a, Finding::warning(std::string("Период лечения в стационаре > года -"_cp) + six(a, "BED_STAT") +
                                 std::string(" к/дн."_cp)));
    return true;
  }
  // The text stays empty while no limit is passed. Place 14 has a lower limit than the rest of
  // purpose К: 20 days there give a warning, 20 days elsewhere do not.
  std::string_view text;
  if (purpose == "К"_cp && a.loop.place != 14 && days > 31)
    text = "Большой период лечения в круглосуточном стационаре -"_cp;
  else if (purpose == "К"_cp && a.loop.place == 14 && days > 14)
    text = "Большой период лечения в реанимации  -"_cp;
  else if (purpose == "Д"_cp && days > 21)
    text = "Большой период лечения в ДС при КС -"_cp;
  if (text.empty()) return false;
  report(a, Finding::warning(std::string(text) + six(a, "BED_STAT") + std::string(" к/дн.стат."_cp)));
  return true;
}

// 835, 836: a dialysis service outside the dates of the bed it was done on
// (both may be reported).
bool dialysis_bed_rules(CheckArgs& a, const CaseDates& d) {
  const BedRow* bed = dialysis_service_bed(a);
  if (!bed) return false;
  bool reported = false;
  // An empty bed date leaves its side untested, so a bed without an end date accepts a service
  // with any end.
  if (!bed->date_beg.empty() && bed->date_beg > d.beg) {
    report(a, Finding::error(835, std::string("(дата нач.леч. на койке, на которой проводился диализ, "_cp) +
                                      dmy(bed->date_beg) + ")"));
    reported = true;
  }
  if (!bed->date_end.empty() && bed->date_end < d.end) {
    report(a, Finding::error(836, std::string("(дата оконч.леч. на койке, на которой проводился диализ, "_cp) +
                                      dmy(bed->date_end) + ")"));
    reported = true;
  }
  return reported;
}

// The first applicable rule after the begin and end tests.
void order_rules(CheckArgs& a, const CaseDates& d) {
  const ImportRecord& r = a.ctx.record;
  const LoopState& s = a.loop;
  // File kind 4 is excused from this test, so the rules below can meet a begin later than the end.
  if (a.ctx.run.NVID != 4 && d.beg > d.end) return report(a, Finding::error(294));
  if (r.LREABIL2 && d.beg == d.end) return report(a, Finding::error(1890));
  if (r.LSCHOOL_DIAB && d.beg == d.end) return report(a, Finding::error(1959));
  // Before 202308 this rule held role 2 to the visit date; polyclinic_scope starts at 202308, so
  // the two never meet on one record.
  if (a.report_period() < "202308" && s.disp_role == 2 && d.end != d.visit)
    return report(a, Finding::error(s.disp_kind == 1 ? 420 : 573));
  if (polyclinic_scope(a) && s.disp_typ == 0) {
    if (s.obr_vis == 0 && d.beg != d.end && !r.LREABIL2 && !r.LDN2 && !r.LSCHOOL_DIAB)
      return report(a, Finding::error(1981, begin_end_detail(d)));
    if (s.obr_vis == 2 && d.beg != d.end) return report(a, Finding::error(1982, begin_end_detail(d)));
    // The line above has made begin equal to end, so testing the end alone places both within post
    // and vipis.
    if (s.obr_vis == 2 && (d.end > d.vipis || d.end < d.post)) return report(a, Finding::error(1983));
  }
  if (component_rules(a, d)) return;
  if (a.report_period() >= "202308" && a.ctx.run.NVID == 3 && d.beg != d.end)
    return report(a, Finding::error(1985, begin_end_detail(d)));
  if (dialysis_bed_rules(a, d)) return;
  bed_day_rules(a);
}

}  // namespace

// A missing begin is reported but does not stop the end tests. A missing end or one after the end
// of financing does stop the method, because order_rules needs two usable dates.
Status check_case_dates(CheckArgs& a) {
  RecordView& rec = a.rec;
  const CaseDates d{rec.date("DATE_BEG"_f), rec.date("DATE_END"_f), rec.date("DATE_POST"_f),
                    rec.date("DATE_VIPIS"_f), rec.date("VISIT_DATE"_f), rec.date("DATE"_f)};
  RowRef mo = a.ref.mo_row();
  if (d.beg.empty()) {
    report(a, Finding::error(289));
  } else {
    const Date included = mo.date("DATE_BEG");
    // An MO without an inclusion date fails in the same way as one included after the case began.
    if (included.empty() || included > d.beg)
      report(a, Finding::error(1043, std::string("(даты включения МО в справочник "_cp) + dmy(included) + ")"));
  }
  if (d.end.empty()) return report(a, Finding::error(293)), ok_status();
  const Date fin_end = a.ctx.run.DFIN_END;
  // An empty DFIN_END sets no limit.
  if (!fin_end.empty() && d.end > fin_end) {
    report(a, Finding::error(1032, std::string("(дата оконч.финансирования МО по ОМС "_cp) + dmy(fin_end) +
                                       std::string(", дата искл.МО из спр.LPU.DBF "_cp) + dmy(mo.date("DATE_END")) + ")"));
    return ok_status();
  }
  // Error 289 has already been given for this; comparing an empty begin would only add false order
  // errors.
  if (d.beg.empty()) return ok_status();
  order_rules(a, d);
  // Stands outside order_rules, so 674 can be added to a finding made there.
  if (a.loop.place == 5 && has_tag(a.ctx.record.CPARAM_EX, "{VOICE=1}") && d.beg == d.end)
    report(a, Finding::error(674));
  return ok_status();
}

// Units are required and must be positive at place 7 with disp_typ 0; in every other case they
// must be zero.
Status check_uet(CheckArgs& a) {
  const double uet = a.rec.num("UET"_f);
  const std::string detail = "(UET=" + xbase::str(uet, 5, 2) + ")";
  if (a.loop.place == 7 && a.loop.disp_typ == 0) {
    if (uet == 0)
      report(a, Finding::error(76));
    else if (uet < 0)
      report(a, Finding::error(77, detail));
  } else if (uet != 0) {
    report(a, Finding::error(1703, detail));
  }
  return ok_status();
}

}  // namespace lorgis::import
