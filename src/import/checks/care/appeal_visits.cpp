// PDEFVISOBR: an appeal (summary record, OBR_VIS 1) against its visits.
// The visits are read once, through the case order of the working copy;
// each becomes a row, the rows are sorted and tested in pairs and against
// the summary's dates.
#include <algorithm>

#include "app/lookup_guard.h"
#include "import/kit/compare_fields.h"
#include "import/stays/stay_history.h"
#include "import/checks/care/visits.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using S = std::string;
using xbase::Date;

// Holds copies of the values, since the record view moves on to the next visit while the rows are
// kept for sorting and pair tests.
struct VisitRow {
  std::uint32_t recno = 0;
  Date date, next;
  S tags, mkb;
  int mut_fd = 0, place = 0, cod_spec = 0, over_base = 0;
  S purpose, iddoct, guid1, spec_name;
  bool tele = false;
};

// Splits places into 7 and the rest; a visit counts for the summary only when both fall on the
// same side.
bool dental(int place) { return place == 7; }
// The tag is matched without its closing part, so U07.1 and U07.2 both qualify.
bool covid_tags(const S& tags) { return has_tag(tags, "{DS1_ITOG=U07"); }

// What the summary record brings to the walk.
struct Summary {
  S guid1;
  int place = 0, cod_spec = 0;
  S purpose, iddoct, mkb;
  int ds1_pr = 0, pr_d_n = 0, c_zab = 0;
  Date post, vipis;
  bool covid = false;
};

struct Walk {
  std::vector<VisitRow> rows;
  double uet = 0;
  // One matching visit is enough to set either flag, and the two may be set by different visits.
  bool last_visit = false, diagnosis = false;
  std::vector<S> first_day, last_day;  // COVID: diagnoses of the first and last day
};

// Names the fields that must agree between the summary and its visits: their summary values are
// saved before the walk and compared on each visit taken.
std::vector<S> shared_fields(const CheckArgs& a) {
  std::vector<S> f = a.ctx.run.AFLDPACIENT;
  for (const char* n : {"NHISTORY", "DELETED", "PR_NOV"}) f.push_back(n);
  f.push_back(a.ctx.run.CFLD_S_TIP);
  for (const char* n : {"DATE_POST", "DATE_VIPIS", "NPR_MO", "NPR_DATE", "DATE_ACT", "NUM_ACT", "SG", "DEL_PREV"})
    f.push_back(n);
  // From 202308 a visit's own date is read from DATE_END, so the period dates can no longer be
  // required to equal the summary's.
  if (a.report_period() < "202308") {
    f.push_back("DATE_BEG");
    f.push_back("DATE_END");
  }
  return f;
}

// Periods are YYYYMM texts, so comparing them as strings follows the calendar.
Date visit_date(const CheckArgs& a) {
  return a.report_period() >= "202308" ? a.rec.date("DATE_END"_f) : a.rec.date("VISIT_DATE"_f);
}

VisitRow read_row(CheckArgs& a) {
  VisitRow v;
  RecordView& r = a.rec;
  v.recno = r.recno();
  v.date = visit_date(a);
  v.next = r.date("VISIT_NXT"_f);
  v.cod_spec = r.n("COD_SPEC"_f);
  RowRef doc = a.ref.DOC.find(xbase::str(v.cod_spec, 4, 0));
  v.tags = S(xbase::alltrim(doc.raw("PARAM_EX")));
  v.spec_name = S(xbase::rtrim(doc.raw("NAME")));
  v.mkb = r.text("COD_MKB"_f);
  const bool covid_excluded = a.report_period() >= "202202" && covid_tags(v.tags);
  // LMASTER2 belongs to the record under check and does not change during the walk. Two visits of
  // one appeal can therefore differ here only through their specialty tags, which is what test
  // 1522 finds.
  v.mut_fd = a.ctx.record.LMASTER2 && !has_tag(v.tags, "{KDC=1}") && !covid_excluded ? 1 : 0;
  v.place = r.n("PLACE"_f);
  v.purpose = r.raw("PURPOSE"_f);
  v.iddoct = r.raw("IDDOCT"_f);
  v.guid1 = r.text("GUID1"_f);
  // Counts only for places 1 and 7: "{OVER_BASE=10}" gives 10 at place 1 and 0 at place 3.
  v.over_base = v.place == 1 || v.place == 7 ? static_cast<int>(tag_value(v.tags, "{OVER_BASE")) : 0;
  v.tele = has_tag(v.tags, "{TELE=1}");
  return v;
}

// Goes through the records of the same case, gathers a row per visit and sets the flags that need
// the summary's values. The area must stand on the summary at entry, since GUID1 and the record
// number are read from there, and it is put back there before the result is returned.
Result<Walk> walk_visits(CheckArgs& a, const Summary& s, const std::vector<SavedField>& saved) {
  Walk w;
  auto orders = file_orders(a);
  if (!orders) return orders.take_error();
  const StayOrders& o = **orders;
  const StayOrders::Span span = o.case_of(a.rec.stored("GUID1"_f));
  storage::WorkArea& src = a.rec.area();
  const std::uint32_t self = a.rec.recno();
  app::PositionGuard back(src, 0);
  LORGIS_TRY(back.status());
  for (std::uint32_t p = span.begin; p < span.end; ++p) {
    // The summary carries the same case number and would otherwise be met among its own visits.
    if (o.by_case[p] == self) continue;
    LORGIS_TRY(src.go_to(o.by_case[p]));
    // From here to the end of the loop a.rec reads the visit; the summary is reachable only
    // through s and saved.
    if (a.rec.n("OBR_VIS"_f) != 2 || dental(a.rec.n("PLACE"_f)) != dental(s.place)) continue;
    VisitRow v = read_row(a);
    w.uet += a.rec.num("UET"_f);
    COMPAREFLD(a.ctx, a.rec, saved, 920, S("на записи посещения #"_cp) + std::to_string(v.recno) + " " + v.guid1,
               "на итоговой записи по обращению"_cp);
    // The closing visit must agree in date, place, purpose, specialty and doctor at once; partial
    // matches on several visits do not add up.
    if (v.date == s.vipis && v.place == s.place && v.purpose == s.purpose && v.cod_spec == s.cod_spec &&
        v.iddoct == s.iddoct)
      w.last_visit = true;
    // For COVID records the matching diagnosis must also stand on the last day; otherwise a visit
    // of any date will do.
    if (v.mkb == s.mkb && a.rec.n("DS1_PR"_f) == s.ds1_pr && a.rec.n("PR_D_N"_f) == s.pr_d_n &&
        a.rec.n("C_ZAB"_f) == s.c_zab && (!s.covid || v.date == s.vipis))
      w.diagnosis = true;
    // The days are the summary's DATE_POST and DATE_VIPIS, not the ends of the sorted rows. In a
    // one-day appeal a visit enters both lists.
    if (s.covid) {
      if (v.date == s.post) w.first_day.push_back(v.mkb);
      if (v.date == s.vipis) w.last_day.push_back(v.mkb);
    }
    // Moved last, since the tests above still read v.
    w.rows.push_back(std::move(v));
  }
  // Restored explicitly, so that a failure reaches the caller and the later reads and the
  // CNT_VISIT write meet the summary record.
  LORGIS_TRY(back.restore());
  return w;
}

// The texts the details share.
struct Texts {
  // L is the label before a visit date, F and Z name the first and the last visit.
  S L, F, Z;
  // Numbers follow the sorted order and start at 1, so rows[0] is shown as visit 1.
  S R(const std::vector<VisitRow>& rows, std::size_t i) const {
    return S("на записи "_cp) + xbase::str(static_cast<double>(i + 1), 2, 0) + S("-го посещения # "_cp) +
           std::to_string(rows[i].recno) + " " + rows[i].guid1 + " ";
  }
};

bool covid_pair(const S& first, const S& last) {
  static const std::pair<const char*, const char*> kPairs[] = {
      {"J", "U07.1"}, {"J", "U07.2"}, {"U07.1", "U07.1"}, {"U07.2", "U07.1"}, {"U07.2", "U07.2"}};
  for (const auto& [f, l] : kPairs)
    if (first.starts_with(f) && last.starts_with(l)) return true;
  return false;
}

S joined(const std::vector<S>& v) {
  S out;
  for (const S& s : v) out += (out.empty() ? "" : ",") + s;
  return out;
}

void covid_days(CheckArgs& a, const Walk& w, const Texts& t, Date first, Date last) {
  // Without a visit on one of the two days there is nothing to pair, and no finding is made.
  if (w.first_day.empty() || w.last_day.empty()) return;
  // A single allowed combination among the visits of both days is enough; 1855 is reported only
  // when none is found.
  for (const S& f : w.first_day)
    for (const S& l : w.last_day)
      if (covid_pair(f, l)) return;
  // One visit is cited by its record, several by the day and the list of their diagnoses.
  const S A = w.first_day.size() == 1
                  ? t.F + " DS1=" + w.first_day[0]
                  : S("на записях посещений в первый день обращения ("_cp) + t.L + dmy(first) + ") DS1=" + joined(w.first_day);
  const S B = w.last_day.size() == 1
                  ? t.Z + " DS1=" + w.last_day[0]
                  : S("на записях посещений в последний день обращения ("_cp) + t.L + dmy(last) + ") DS1=" + joined(w.last_day);
  report(a, Finding::error(1855, "(" + A + ";" + B + ")"));
}

// Relies on the sorted order, since each row is tested against its successor. The tests are
// independent, so one pair can give several findings.
void pair_tests(CheckArgs& a, const std::vector<VisitRow>& rows, const Texts& t) {
  const bool from_2308 = a.report_period() >= "202308";
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    const VisitRow &p = rows[i], &q = rows[i + 1];
    const S Ri = t.R(rows, i), Rj = t.R(rows, i + 1);
    // The limit day itself passes: after a visit on 15 January, 15 April is accepted and 16 April
    // gives 917.
    if (q.date > xbase::add_months(p.date, 3))
      report(a, Finding::error(917, "(" + Ri + t.L + dmy(p.date) + ", " + Rj + t.L + dmy(q.date) + ")"));
    if (q.date != p.next)
      report(a, Finding::error(from_2308 ? 1988 : 918, "(" + Rj + t.L + dmy(q.date) + ", " + Ri + "VISIT_NXT=" + dmy(p.next) + ")"));
    // Only the three-character heading must agree, so J06.0 and J06.9 pass together. COVID records
    // are exempt, their diagnoses being judged by covid_days.
    if (!a.ctx.record.LCOVID19 && p.mkb.substr(0, 3) != q.mkb.substr(0, 3))
      report(a, Finding::error(1520, "(" + Ri + "COD_MKB=" + p.mkb + ", " + Rj + "COD_MKB=" + q.mkb + "')"));
    if (p.mut_fd != q.mut_fd)
      report(a, Finding::error(1522, "(" + Ri + "MUT_FD=" + xbase::str(p.mut_fd, 1, 0) + ", " + Rj + "MUT_FD=" +
                                         xbase::str(q.mut_fd, 1, 0) + ")"));
    if (p.over_base != q.over_base)
      report(a, Finding::error(1639, "(" + Ri + "OVER_BASE=" + xbase::str(p.over_base, 2, 0) + ", " + Rj +
                                         "OVER_BASE=" + xbase::str(q.over_base, 2, 0) + ")"));
    // Works in one direction: COVID tags may not appear after a visit without them, while the
    // reverse order is not reported here.
    if (covid_tags(q.tags) && !covid_tags(p.tags))
      report(a, Finding::error(1857, S("на записи "_cp) + xbase::str(static_cast<double>(i + 1), 2, 0) +
                                         S(" посещения # "_cp) + std::to_string(p.recno) + " " + p.guid1 +
                                         " PARAM_EX='" + p.tags + S("', на записи "_cp) +
                                         xbase::str(static_cast<double>(i + 2), 2, 0) + S(" посещения # "_cp) +
                                         std::to_string(q.recno) + " " + q.guid1 + " PARAM_EX='" + q.tags + "'"));
  }
}

void several_visits(CheckArgs& a, const Walk& w, const Texts& t) {
  const std::vector<VisitRow>& rows = w.rows;
  const VisitRow &first = rows.front(), &last = rows.back();
  if (first.tele)
    report(a, Finding::error(1652, "(" + t.F + " " + t.L + dmy(first.date) + ", COD_SPEC='" +
                                       xbase::str(first.cod_spec, 4, 0) + "' " + first.spec_name + ")"));
  // The year runs from the first visit. It is measured to the next appointment of the last visit,
  // or to that visit's own date when no appointment is set. With a first visit on 10 January 2023
  // the last accepted day is 10 January 2024.
  const Date limit = xbase::add_months(first.date, 12);
  if (last.next.empty() && last.date > limit)
    report(a, Finding::error(914, "(" + t.F + " " + t.L + dmy(first.date) + ", " + t.Z + " " + t.L + dmy(last.date) + ")"));
  else if (last.next > limit)
    report(a, Finding::error(926, "(" + t.F + " " + t.L + dmy(first.date) + ", " + t.Z + " VISIT_NXT=" + dmy(last.next) + ")"));
  if (a.ctx.record.LCOVID19) covid_days(a, w, t, first.date, last.date);
  pair_tests(a, rows, t);
}

// Needs at least one row; with a single visit, first and last are the same row.
void summary_dates(CheckArgs& a, const std::vector<VisitRow>& rows, const Texts& t) {
  const S& rp = a.report_period();
  const bool from_2308 = rp >= "202308";
  const VisitRow &first = rows.front(), &last = rows.back();
  RecordView& r = a.rec;
  if (last.next > xbase::add_months(last.date, 3))
    report(a, Finding::error(925, "(" + t.R(rows, rows.size() - 1) + t.L + dmy(last.date) + ", VISIT_NXT=" + dmy(last.next) + ")"));
  // DATE_POST is looked at only when DATE_BEG agrees, so one wrong start does not give two
  // findings.
  if (r.date("DATE_BEG"_f) != first.date)
    report(a, Finding::error(from_2308 ? 1989 : 909, "(" + t.F + " " + t.L + dmy(first.date) + ")"));
  else if (r.date("DATE_POST"_f) != first.date)
    report(a, Finding::error(from_2308 ? 1990 : 1170,
                             "(DATE_POST=" + dmy(r.date("DATE_POST"_f)) + ", " + t.F + " " + t.L + dmy(first.date) + ")"));
  // Before 202308 VISIT_DATE is tested first and DATE_VIPIS only when it agrees; from 202308
  // DATE_VIPIS alone is tested.
  if (!from_2308 && r.date("VISIT_DATE"_f) != last.date)
    report(a, Finding::error(912, "(" + t.Z + " VISIT_DATE=" + dmy(last.date) + ")"));
  else if (r.date("DATE_VIPIS"_f) != last.date)
    report(a, Finding::error(from_2308 ? 1992 : 1172,
                             "(DATE_VIPIS=" + dmy(r.date("DATE_VIPIS"_f)) + ", " + t.Z + " " + t.L + dmy(last.date) + ")"));
  if (r.date("VISIT_NXT"_f) != last.next)
    report(a, Finding::error(913, S("(на итоговой записи по обращению VISIT_NXT="_cp) + dmy(r.date("VISIT_NXT"_f)) + ", " +
                                      t.Z + " VISIT_NXT=" + dmy(last.next) + ")"));
  const bool before_2205 = rp < "202205";
  const S z_next = "(" + t.Z + " VISIT_NXT=" + dmy(last.next) + ")";
  // Result 2 requires a next appointment after the last visit, and other results forbid one.
  // Before 202205 the result also chooses the date DATE_END must equal: the appointment for 2, the
  // last visit for the rest.
  if (r.n("RSLT"_f) == 2) {
    if (before_2205 && r.date("DATE_END"_f) != last.next) report(a, Finding::error(911, z_next));
    if (last.next.empty()) report(a, Finding::error(915, z_next));
  } else {
    if (before_2205 && r.date("DATE_END"_f) != last.date)
      report(a, Finding::error(910, "(" + t.Z + " VISIT_DATE=" + dmy(last.date) + ")"));
    if (!last.next.empty()) report(a, Finding::error(916, z_next));
  }
  // From 202205 DATE_END must equal the last visit's date whatever the result.
  if (!before_2205 && r.date("DATE_END"_f) != last.date)
    report(a, Finding::error(from_2308 ? 1991 : 1879, "(" + t.Z + " " + t.L + dmy(last.date) + ")"));
}

}  // namespace

Status PDEFVISOBR(CheckArgs& a) {
  RecordView& r = a.rec;
  Summary s;
  s.guid1 = r.text("GUID1"_f);
  s.place = r.n("PLACE"_f);
  s.cod_spec = r.n("COD_SPEC"_f);
  s.purpose = r.raw("PURPOSE"_f);
  s.iddoct = r.raw("IDDOCT"_f);
  s.mkb = r.text("COD_MKB"_f);
  s.ds1_pr = r.n("DS1_PR"_f);
  s.pr_d_n = r.n("PR_D_N"_f);
  s.c_zab = r.n("C_ZAB"_f);
  s.post = r.date("DATE_POST"_f);
  s.vipis = r.date("DATE_VIPIS"_f);
  s.covid = a.ctx.record.LCOVID19;
  // Taken while the area still stands on the summary; these are the values the visits are compared
  // with.
  const std::vector<SavedField> saved = save_fields(r, shared_fields(a));
  auto walked = walk_visits(a, s, saved);
  if (!walked) return walked.take_error();
  Walk& w = *walked;
  // Ends the check here, because the texts and date tests below take the front and back of the
  // rows.
  if (w.rows.empty()) {
    report(a, Finding::error(907));
    return ok_status();
  }
  if (!w.last_visit) report(a, Finding::error(1525));
  if (!w.diagnosis) report(a, Finding::error(s.covid ? 1854 : 1530));
  // Compared as texts with two decimals, so that the rounding error of a floating-point sum does
  // not count: 1.1 + 2.2 and 3.3 both read 3.30.
  if (s.place == 7 && xbase::str(r.num("UET"_f), 5, 2) != xbase::str(w.uet, 5, 2))
    report(a, Finding::error(906, "(UET=" + xbase::str(r.num("UET"_f), 5, 2) +
                                      S(", сумма УЕТ по записям посещений - "_cp) + xbase::str(w.uet, 5, 2) + ")"));
  const std::size_t n = w.rows.size();
  if (n < 99) {
    // The count is written to the summary even for a single visit, which is then reported as well.
    LORGIS_TRY(r.put("CNT_VISIT"_f, xbase::Value(static_cast<double>(n))));
    if (n < 2) report(a, Finding::error(1701, S("(кол-во посещений "_cp) + std::to_string(n) + ")"));
  } else {
    report(a, Finding::error(1701, S("и не более 99 (кол-во посещений "_cp) + std::to_string(n) + ")"));
  }
  // Orders by next appointment, then visit date, then remote visits after others. A row without an
  // appointment goes last, because false sorts before true: a visit of 3 March with next 10 March
  // precedes the visit of 10 March with none. Equal rows keep their case order.
  std::stable_sort(w.rows.begin(), w.rows.end(), [](const VisitRow& x, const VisitRow& y) {
    const auto key = [](const VisitRow& v) { return std::make_tuple(v.next.empty(), v.next, v.date, v.tele); };
    return key(x) < key(y);
  });
  // Filled after the sort, since F and Z name whichever rows now stand at the ends.
  Texts t;
  t.L = a.report_period() >= "202308" ? S("дата пос.="_cp) : S("VISIT_DATE=");
  t.F = S("на записи первого посещения # "_cp) + std::to_string(w.rows.front().recno) + " " + w.rows.front().guid1;
  t.Z = S("на записи последнего посещения # "_cp) + std::to_string(w.rows.back().recno) + " " + w.rows.back().guid1;
  if (n > 1) several_visits(a, w, t);
  summary_dates(a, w.rows, t);
  return ok_status();
}

Status appeal_visits(CheckArgs& a) {
  // Other records pass untouched; PDEFVISOBR itself does not test that it was given a summary
  // record.
  if (a.ctx.run.NVID != 1 || a.loop.usl_ok != 3 || a.loop.obr_vis != 1) return ok_status();
  return PDEFVISOBR(a);
}

}  // namespace lorgis::import
