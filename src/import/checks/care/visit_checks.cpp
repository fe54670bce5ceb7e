// The single-record visit checks: the appeal kind (PCHOBR_VIS), the planned
// next visit (PCHVISIT_NXT) and the visit date against the record's dates
// (CHVISIT_DATE).
#include "app/packed_text_numbers.h"
#include "import/checks/record/driver_checks.h"
#include "import/checks/care/visits.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using S = std::string;
using xbase::Date;

// File kind 1 with USL_OK 3; elsewhere PCHOBR_VIS rejects an appeal kind of 1 or 2 and
// PCHVISIT_NXT a filled VISIT_NXT.
bool outpatient(const CheckArgs& a) { return a.ctx.run.NVID == 1 && a.loop.usl_ok == 3; }

// Visit date of a single visit and its label in the details.
Date single_visit_date(const CheckArgs& a) {
  // The period limit must stay the same as in date_label, or a detail would name the wrong field.
  return a.report_period() >= "202308" ? a.rec.date("DATE_END"_f) : a.rec.date("VISIT_DATE"_f);
}
S date_label(const CheckArgs& a) { return a.report_period() >= "202308" ? S("дата пос.="_cp) : S("VISIT_DATE="); }

// The appeal tariff of the record's specialty, place and purpose on the
// case end: MUT_FD, LONG_R, TYPE_R and CATEGORY 0, OBR_VIS 1, CNT_VIS 0.
bool appeal_tariff(const CheckArgs& a, const S& purpose) {
  // Each part of the key has a fixed width, so the purpose is padded or cut to two characters.
  // COD_SPEC 97, place 1 and purpose "П" give "  97" "0" " 0" "0" "0" " 1" "П " "1" " 0".
  S p = purpose;
  p.resize(2, ' ');
  const S key = xbase::str(a.rec.num("COD_SPEC"_f), 4, 0) + "0" + " 0" + "0" + "0" + xbase::str(a.rec.num("PLACE"_f), 2, 0) +
                p + "1" + " 0";
  return static_cast<bool>(a.ref.TAR.find(key, a.ctx.record.DDATE_END));
}

void dispensary_visit(CheckArgs& a, Date visit) {
  const Date post = a.rec.date("DATE_POST"_f), vipis = a.rec.date("DATE_VIPIS"_f);
  const int type = a.loop.disp_typ;
  // These types have no lower bound: a visit before DATE_POST is accepted, one after DATE_VIPIS is
  // not. A visit out of bounds skips the exam window check.
  const bool upper_only = type == 1 || type == 3 || type == 8 || type == 9;
  if (visit > vipis || (!upper_only && visit < post)) {
    report(a, Finding::error(419));
    return;
  }
  dispensary_exam_window(a, visit);
}

S beg_detail(const CheckArgs& a, Date visit) {
  return "(Date_Beg=" + dmy(a.rec.date("DATE_BEG"_f)) + ", Visit_Date=" + dmy(visit) + ")";
}
S end_detail(const CheckArgs& a, Date visit) {
  return "(Date_End=" + dmy(a.rec.date("DATE_END"_f)) + ", Visit_Date=" + dmy(visit) + ")";
}

void single_visit_dates(CheckArgs& a, Date visit) {
  const ImportRecord& r = a.ctx.record;
  const Date beg = a.rec.date("DATE_BEG"_f), end = a.rec.date("DATE_END"_f);
  // The start and end dates are tested independently, so one record can get two findings. The
  // three flags excuse a differing start date but not a differing end date.
  if (!beg.empty() && beg != visit && !r.LREABIL2 && !r.LDN2 && !r.LSCHOOL_DIAB)
    report(a, Finding::error(291, beg_detail(a, visit)));
  if (end.empty()) return;
  const Date next = a.rec.date("VISIT_NXT"_f);
  // Before 202205 a filled VISIT_NXT replaces the visit date as the value DATE_END must equal, and
  // the comparison below is not reached.
  if (a.report_period() < "202205" && !next.empty()) {
    if (end != next) report(a, Finding::error(1526, " VISIT_NXT='" + dmy(next) + "'"));
    return;
  }
  if (end == visit) return;
  // The first flag set decides the code: a record with both LSCHOOL_DIAB and LDN2 gets 1958.
  const int code = r.LSCHOOL_DIAB ? 1958 : r.LDN2 ? 1931 : r.LREABIL2 ? 1889 : a.report_period() >= "202205" ? 1880 : 292;
  report(a, Finding::error(code, end_detail(a, visit)));
}

}  // namespace

Status PCHOBR_VIS(CheckArgs& a) {
  const int v = a.rec.n("OBR_VIS"_f);
  const S d = "(Obr_Vis=" + num_trim(v) + ")";
  if (v < 0 || v > 2) {
    report(a, Finding::error(895, d));
    return ok_status();
  }
  // Zero means no part in an appeal and is accepted for any record, so it returns before the
  // outpatient test.
  if (v == 0) return ok_status();
  if (!outpatient(a)) {
    report(a, Finding::error(896, d));
    return ok_status();
  }
  const bool urgent = a.ctx.record.LNEOTLOG;
  // The raw field keeps its padding, hence the trailing blank in the compared purpose.
  if ((a.loop.place == 1 || a.loop.place == 2) && (a.rec.raw("PURPOSE"_f) == S("П "_cp) || urgent))
    report(a, Finding::error(897, d));
  else if (a.loop.place == 7 && (a.rec.text("COD_MKB"_f).starts_with("Z") || urgent))
    report(a, Finding::error(898, d));
  return ok_status();
}

Status PCHVISIT_NXT(CheckArgs& a) {
  const Date next = a.rec.date("VISIT_NXT"_f);
  const S V = "(Visit_Nxt=" + dmy(next) + ")";
  const int rslt = a.rec.n("RSLT"_f);
  if (next.empty()) {
    // A missing date is an error only for a single outpatient visit with RSLT 2; the same RSLT is
    // demanded below when the date is filled.
    if (outpatient(a) && a.loop.obr_vis == 0 && rslt == 2)
      report(a, Finding::error(1587, V + ", (Rslt=" + num_trim(rslt) + ")"));
    return ok_status();
  }
  if (!outpatient(a)) {
    report(a, Finding::error(1523, V));
    return ok_status();
  }
  if (a.loop.obr_vis != 0) return ok_status();
  const bool from_2308 = a.report_period() >= "202308";
  const Date visit = single_visit_date(a);
  // This finding and the telemedicine one do not end the check, while the chain below adds at most
  // one more.
  if (rslt != 2) report(a, Finding::error(1524, V + ", (Rslt=" + num_trim(rslt) + ")"));
  if (a.loop.tele) report(a, Finding::error(1651, V));
  if (visit.empty()) return ok_status();
  const S detail = ": " + date_label(a) + dmy(visit) + "', VISIT_NXT='" + dmy(next) + "'";
  // Both limits are inclusive: for a visit on 15 January, 15 January to 15 April passes.
  if (next > xbase::add_months(visit, 3))
    report(a, Finding::error(from_2308 ? 1993 : 1529, detail));
  else if (next < visit)
    report(a, Finding::error(from_2308 ? 1994 : 1886, detail));
  else if (a.ref.TAR.rows().size() != 0 && !appeal_tariff(a, a.loop.purpose))
    report(a, Finding::error(1533, V));
  return ok_status();
}

Status CHVISIT_DATE(CheckArgs& a) {
  const int nvid = a.ctx.run.NVID;
  // A blank visit date is an error for these records and for file kind 3. A filled one is an error
  // for records of neither group.
  const bool polyclinic = nvid == 1 && a.loop.place != 6 && !a.ctx.record.LDIAL;
  const Date visit = a.rec.date("VISIT_DATE"_f);
  if (visit.empty()) {
    if (polyclinic) report(a, Finding::error(288));
    if (nvid == 3) report(a, Finding::error(1132));
    return ok_status();
  }
  if (polyclinic && a.loop.disp_typ == 0) {
    if (a.loop.obr_vis == 0)
      single_visit_dates(a, visit);
    else if (visit < a.rec.date("DATE_POST"_f) || visit > a.rec.date("DATE_VIPIS"_f))
      report(a, Finding::error(904));
  } else if (polyclinic) {
    dispensary_visit(a, visit);
  } else if (nvid == 3) {
    // In file kind 3 a blank start or end date is not compared, and each filled one is reported on
    // its own.
    if (!a.rec.empty("DATE_BEG"_f) && a.rec.date("DATE_BEG"_f) != visit) report(a, Finding::error(1133, beg_detail(a, visit)));
    if (!a.rec.empty("DATE_END"_f) && a.rec.date("DATE_END"_f) != visit) report(a, Finding::error(1134, end_detail(a, visit)));
  } else {
    report(a, Finding::error(287, "(Visit_Date=" + dmy(visit) + ")"));
  }
  return ok_status();
}

// Periods compare correctly as text because the year comes first and the width is fixed: "202212"
// < "202308".
Status check_visit_date(CheckArgs& a) { return a.report_period() < "202308" ? CHVISIT_DATE(a) : ok_status(); }

}  // namespace lorgis::import
