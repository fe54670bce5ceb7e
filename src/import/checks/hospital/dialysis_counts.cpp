// PCHBED_DAY: the procedure count BED_DAY. Dialysis records count their
// procedures against the length of the stay (haemodialysis) or the stay
// itself (other dialysis), and a case record against the sum of its
// services; IVF in a day hospital counts one or two; every other record
// leaves the field empty.
#include <algorithm>

#include "import/checks/hospital/dialysis_checks.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using S = std::string;
using xbase::Date;

S bed_day_detail(double bed_day) { return "(Bed_Day=" + num_trim(bed_day) + ")"; }

// S: the stay length the count is measured against. Round-the-clock
// purposes and place 1 count the days of the record's dates (written to
// BED_STAT at place 1); others take BED_STAT.
Result<int> stay_length(CheckArgs& a) {
  const Date beg = a.rec.date("DATE_BEG"_f), end = a.rec.date("DATE_END"_f);
  const bool dated = !beg.empty() && !end.empty();
  if (dated && (a.rec.raw_view("PURPOSE"_f).starts_with("К"_cp) || a.loop.place == 1)) {
    const int days = static_cast<int>(xbase::date_diff(end, beg)) + 1;
    if (a.loop.place == 1) LORGIS_TRY(a.rec.put("BED_STAT"_f, xbase::Value(days)));
    return days;
  }
  return a.rec.n("BED_STAT"_f);
}

// The case is on the exemption list of the 24-hour limit.
bool exempt(const CheckArgs& a, double bed_day) {
  const S month = xbase::dtos(a.ctx.record.DDATE_END).substr(0, 6);
  const S policy = a.rec.trim("NUMBER"_f);
  const int mo = a.rec.n("COD_LPU"_f), specialty = a.rec.n("COD_SPEC"_f);
  return std::any_of(a.ref.dial_exempt.begin(), a.ref.dial_exempt.end(), [&](const ReferenceData::DialysisExempt& e) {
    return e.period == month && e.mo == mo && e.policy == policy && e.specialty == specialty &&
           std::find(e.bed_days.begin(), e.bed_days.end(), static_cast<int>(bed_day)) != e.bed_days.end();
  });
}

// Haemodialysis: the count against the days of the stay.
void haemodialysis(CheckArgs& a, double bed_day, int days) {
  const Date end = a.ctx.record.DDATE_END;
  if (a.loop.usl_ok != 1) {
    const int most = !end.empty() && xbase::days_in_month(end.year(), end.month()) == 31 ? 14 : 13;
    if (bed_day > most)
      report(a, Finding::error(604, bed_day_detail(bed_day)));
    else if (bed_day > std::max(days, 1))
      report(a, Finding::error(1083, num_text(days, 3) + " " + bed_day_detail(bed_day)));
    return;
  }
  const int limit = days / 2 + 1;
  if (bed_day > limit && !exempt(a, bed_day))
    report(a, Finding::error(624, num_text(limit, 3) + " " + bed_day_detail(bed_day)));
}

// A service of a specialty tagged with one of the two home-dialysis
// services keeps its own count from the treatment month 202411.
bool own_count(const CheckArgs& a) {
  const S& tags = a.ctx.record.CPARAM_EX;
  return (has_tag(tags, "A18.05.011.001") || has_tag(tags, "A18.05.011.002")) &&
         xbase::dtos(a.ctx.record.DDATE_END).substr(0, 6) >= "202411";
}

// A case record against the services gathered for it.
void case_sum(CheckArgs& a, double bed_day) {
  const bool place1 = a.loop.place == 1;
  const std::vector<DialysisRow>& rows = a.ctx.record.AUSLDIAL;
  if (rows.empty()) return report(a, Finding::error(place1 ? 880 : 844));
  const S guid1 = a.rec.text("GUID1"_f), iddoct = a.rec.text("IDDOCT"_f);
  double sum = 0;
  bool doctor = false;
  for (const DialysisRow& d : rows) {
    if (d.case_guid != guid1) continue;
    sum += d.bed_day;
    doctor = doctor || d.iddoct == iddoct;
  }
  if (sum != bed_day)
    report(a, Finding::error(place1 ? 881 : 833,
                             S("(на "_cp) + S(place1 ? "записи по случаю"_cp : "койке"_cp) + " Bed_Day=" + num_trim(bed_day) +
                                 S(", сумма значений полей Bed_Day на записях по услугам диализа - "_cp) + num_trim(sum) + ")"));
  if (!doctor) report(a, Finding::error(place1 ? 1376 : 1397));
}

Status dialysis_count(CheckArgs& a) {
  const double bed_day = a.rec.num("BED_DAY"_f);
  const bool service = a.loop.detail == 3;
  if (bed_day == 0) {
    report(a, Finding::error(29));
  } else {
    auto days = stay_length(a);
    if (!days) return days.take_error();
    if (has_tag(a.ctx.record.CPARAM_EX, "{DIAL=1}")) {
      if (!own_count(a)) haemodialysis(a, bed_day, *days);
    } else if (service && *days != 0 && bed_day != *days) {
      report(a, Finding::error(603, bed_day_detail(bed_day)));
    }
    if (!service) case_sum(a, bed_day);
  }
  const Date beg = a.rec.date("DATE_BEG"_f), end = a.rec.date("DATE_END"_f);
  if (!service && !beg.empty() && !end.empty() && xbase::dtos(beg).substr(0, 6) != xbase::dtos(end).substr(0, 6))
    report(a, Finding::error(622));
  return ok_status();
}

// IVF in a day hospital: one procedure on a one-day stay, at most two on a longer one.
void ivf_count(CheckArgs& a) {
  const double bed_day = a.rec.num("BED_DAY"_f), bed_stat = a.rec.num("BED_STAT"_f);
  if (bed_day == 0) return report(a, Finding::error(29));
  if ((bed_stat == 1 && bed_day != 1) || (bed_stat > 1 && bed_day > 2))
    report(a, Finding::error(648, "(Bed_Stat =" + num_trim(bed_stat) + ", Bed_Day=" + num_trim(bed_day) + ")"));
}

}  // namespace

Status PCHBED_DAY(CheckArgs& a) {
  const int model = a.rec.n("MODEL_ID"_f);
  if ((model >= 1 && model <= 9) || a.loop.usl_ok == 0) return ok_status();
  if (a.ctx.record.LDIAL) return dialysis_count(a);
  if (a.loop.place == 6 && has_tag(a.ctx.record.CPARAM_EX, "{EKO=1")) return ivf_count(a), ok_status();
  if (!a.rec.empty("BED_DAY"_f)) report(a, Finding::error(809, ": Bed_Day=" + num_trim(a.rec.num("BED_DAY"_f))));
  return ok_status();
}

}  // namespace lorgis::import
