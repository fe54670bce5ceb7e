/*
 * Builds small sets of records for appeals and single visits, runs one check on each and compares
 * the error codes and detail texts with the expected ones. In the appeal probes the summary is
 * record 1 and its visits follow from record 2, joined to it by GUID2, so the expected texts name
 * numbers and identifiers of that layout. A probe gives a check, a kind of file, an edit of the
 * record, an edit of the check's arguments, the expected errors and the records that follow. The
 * visit count test drives the check by hand, because it must look at the record and the position
 * afterwards.
 */
#include <gtest/gtest.h>

#include "import/checks/care/visits.h"
#include "test_kit.h"
#include "text/cp866.h"
#include "xbase/dates.h"

namespace lorgis::import {
namespace {

using testkit::guid;
using testkit::LoopHarness;
using testkit::Probe;
using testkit::RecordBuilder;
using testkit::run_probes;
using testkit::with;
using xbase::stod;
using xbase::Value;
using S = std::string;

// An appeal "A" from `first` to `last`: the summary record (the probe's
// record) and its visits on the given dates, each naming the next one.
void summary_of(RecordBuilder& b, const char* first, const char* last) {
  // GUID2 ties the appeal together: visits_of writes the same guid("A") there. OBR_VIS tells the
  // two sorts apart, 1 on the summary and 2 on a visit.
  b.set("GUID1", Value(guid("A"))).set("GUID2", Value(guid("A"))).set("OBR_VIS", Value(1));
  b.set("DATE_BEG", Value(stod(first))).set("DATE_POST", Value(stod(first)));
  // The summary's own visit date is the day of the last visit, so three fields move together with
  // `last`. A probe that wants them to disagree must change one of them after this call.
  b.set("DATE_END", Value(stod(last))).set("DATE_VIPIS", Value(stod(last))).set("VISIT_DATE", Value(stod(last)));
}
std::vector<RecordBuilder> visits_of(const char* period, const char* first, const char* last,
                                     std::vector<const char*> dates) {
  // The period goes into each builder and shows up in the identifiers the probes expect: for
  // "202405" the first visit, being record 2, is G202405-2.
  std::vector<RecordBuilder> v;
  for (std::size_t i = 0; i < dates.size(); ++i) {
    RecordBuilder b(1, 55, period);
    b.set("GUID2", Value(guid("A"))).set("OBR_VIS", Value(2));
    // These two dates span the whole appeal and are equal on all its visits; the loop below sets
    // the visit's own single day.
    b.set("DATE_POST", Value(stod(first))).set("DATE_VIPIS", Value(stod(last)));
    for (const char* f : {"DATE_BEG", "DATE_END", "VISIT_DATE"}) b.set(f, Value(stod(dates[i])));
    // For the dates 02.05 and 10.05 the first visit gets VISIT_NXT 10.05 and the last gets none
    // from here. A test that needs a planned visit after the last one sets it on back().
    if (i + 1 < dates.size()) b.set("VISIT_NXT", Value(stod(dates[i + 1])));
    v.push_back(b);
  }
  return v;
}
auto appeal(const char* first, const char* last) {
  // The lambda keeps the pointers, not copies of the text, and runs later inside run_probes, so
  // callers pass string literals.
  return [first, last](RecordBuilder& b) { summary_of(b, first, last); };
}

TEST(Visits, AppealAgainstItsVisits) {
  const char* p = "202405";
  auto two = visits_of(p, "20240502", "20240510", {"20240502", "20240510"});
  auto deleted = two;
  // Index 1 is the second visit and record 3 of the copy, hence "#3" in the expected text of error
  // 920.
  deleted[1].set("DELETED", Value(1));
  auto other_mkb = two;
  other_mkb[1].set("COD_MKB", Value("K29.7"));
  auto fund_holder = [](CheckArgs& a) { a.ctx.record.LMASTER2 = true; };
  // An appeal needs at least two visits: none gives 907, one gives 1701 with the count. A visit
  // whose PLACE differs from the summary's is not counted, so that probe gives 907 as if no visit
  // were there, and not 1701.
  run_probes({
      {"two visits", PDEFVISOBR, 1, appeal("20240502", "20240510"), {}, {}, two},
      {"no visits", PDEFVISOBR, 1, appeal("20240502", "20240510"), {}, {{907, ""}}},
      {"one visit", PDEFVISOBR, 1, appeal("20240510", "20240510"), {}, {{1701, S("(кол-во посещений 1)"_cp)}},
       visits_of(p, "20240510", "20240510", {"20240510"})},
      {"a visit of another kind of place is no visit of the appeal", PDEFVISOBR, 1, appeal("20240510", "20240510"), {},
       {{907, ""}}, {visits_of(p, "20240510", "20240510", {"20240510"})[0].set("PLACE", Value(7))}},
      {"a visit removed otherwise", PDEFVISOBR, 1, appeal("20240502", "20240510"), {},
       {{920, S("(поле DELETED, на записи посещения #3 "_cp) + guid("G202405-3") +
                  S(" - '1', на итоговой записи по обращению - '0')"_cp)}},
       deleted},
      {"the last visit is not the summary's", PDEFVISOBR, 1,
       [](RecordBuilder& b) {
         summary_of(b, "20240502", "20240510");
         // Only the summary gets the other speciality. Both visits keep the builder's, so the last
         // visit no longer matches the summary and 1525 is expected.
         b.set("COD_SPEC", Value(49));
       },
       {}, {{1525, ""}}, two},
      {"visits of two diagnoses", PDEFVISOBR, 1, appeal("20240502", "20240510"), {},
       {{1520, S("(на записи  1-го посещения # 2 "_cp) + guid("G202405-2") + " COD_MKB=J06.9, " +
                   S("на записи  2-го посещения # 3 "_cp) + guid("G202405-3") + " COD_MKB=K29.7')"}},
       other_mkb},
      {"summary begins before the first visit", PDEFVISOBR, 1,
       [](RecordBuilder& b) {
         summary_of(b, "20240502", "20240510");
         // This has to follow summary_of, which writes DATE_BEG itself. 01.05 is one day before
         // the first visit on 02.05, the smallest gap that gives 1989.
         b.set("DATE_BEG", Value(stod("20240501")));
       },
       {}, {{1989, S("(на записи первого посещения # 2 "_cp) + guid("G202405-2") + S(" дата пос.=02.05.2024)"_cp)}}, two},
      {"summary ends before the last visit", PDEFVISOBR, 1,
       [](RecordBuilder& b) {
         summary_of(b, "20240502", "20240510");
         // The mirror of the probe above: 09.05 is one day before the last visit on 10.05, while
         // DATE_VIPIS and VISIT_DATE stay at 10.05, so the error comes from DATE_END alone.
         b.set("DATE_END", Value(stod("20240509")));
       },
       {}, {{1991, S("(на записи последнего посещения # 3 "_cp) + guid("G202405-3") + S(" дата пос.=10.05.2024)"_cp)}},
       two},
      {"fund-holder flags agree", PDEFVISOBR, 1, appeal("20240502", "20240510"), fund_holder, {}, two},
  }, p);
}

TEST(Visits, VisitsThreeMonthsAndOneDayApart) {
  // Visits on 01.01.2024 and 02.04.2024: more than 3 months between them.
  const char* p = "202404";
  // Three months from 01.01.2024 end on 01.04.2024. A second visit on 02.04 is one day over and
  // gives 917; the other probe puts it on 01.04 exactly and expects silence, which pins the limit
  // as inclusive.
  auto v = visits_of(p, "20240101", "20240402", {"20240101", "20240402"});
  run_probes({
      {"3 months and 1 day", PDEFVISOBR, 1, appeal("20240101", "20240402"), {},
       {{917, S("(на записи  1-го посещения # 2 "_cp) + guid("G202404-2") + S(" дата пос.=01.01.2024, "_cp) +
                  S("на записи  2-го посещения # 3 "_cp) + guid("G202404-3") + S(" дата пос.=02.04.2024)"_cp)}},
       v},
      {"3 months", PDEFVISOBR, 1, appeal("20240101", "20240401"), {}, {},
       visits_of(p, "20240101", "20240401", {"20240101", "20240401"})},
  }, p);
}

TEST(Visits, VisitsWithoutTheirNextVisit) {
  auto v = visits_of("202405", "20240502", "20240510", {"20240502", "20240510"});
  // visits_of planned the second visit for its real date, 10.05. Moving the plan to 09.05 makes
  // the two disagree by a day, and the text of 1988 quotes both dates.
  v[0].set("VISIT_NXT", Value(stod("20240509")));
  run_probes({
      {"the second visit is not the planned one", PDEFVISOBR, 1, appeal("20240502", "20240510"), {},
       {{1988, S("(на записи  2-го посещения # 3 "_cp) + guid("G202405-3") + S(" дата пос.=10.05.2024, "_cp) +
                   S("на записи  1-го посещения # 2 "_cp) + guid("G202405-2") + " VISIT_NXT=09.05.2024)"}},
       v},
  });
}

// An appeal may span twelve months from its first visit: its last visit,
// or the visit the last one plans, later than that is an error; a planned
// visit more than three months after the last one is another.
TEST(Visits, AppealSpanAndPlannedVisit) {
  const char* p = "202412";
  // Visits three months apart, so no pair of them is too far apart.
  auto year_and_more = visits_of(p, "20240101", "20250102",
                                 {"20240101", "20240401", "20240701", "20241001", "20250101", "20250102"});
  // The last visit, 15.12.2024, lies within twelve months of 01.01.2024, so 914 stays away and
  // only the plan can be at fault.
  auto planned_late = visits_of(p, "20240101", "20241215", {"20240101", "20240401", "20240701", "20241001", "20241215"});
  // 15.01.2025 is past the twelve months but just one month after the last visit. That isolates
  // 926 from 925.
  planned_late.back().set("VISIT_NXT", Value(stod("20250115")));
  auto planned_far = visits_of(p, "20240502", "20240510", {"20240502", "20240510"});
  // The opposite arrangement: 01.09 is more than three months after 10.05, whose limit is 10.08,
  // yet well inside the year that began on 02.05. Only 925 is expected.
  planned_far.back().set("VISIT_NXT", Value(stod("20240901")));
  // 31.12.2024 is the last day of the twelve months counted from 01.01.2024, and no step between
  // visits exceeds three months, so neither limit is crossed.
  auto within = visits_of(p, "20240101", "20241231", {"20240101", "20240401", "20240701", "20241001", "20241231"});
  // An appeal that goes on: the summary plans the same next visit as its
  // last visit, with the result "continues".
  auto going_on = [](const char* first, const char* last, const char* next) {
    // Capturing by value matters, since the parameters of going_on are gone by the time run_probes
    // calls this lambda.
    return [=](RecordBuilder& b) {
      summary_of(b, first, last);
      b.set("VISIT_NXT", Value(stod(next))).set("RSLT", Value(2));
    };
  };
  // In the first probe the six visits are records 2 to 7, so the text of 914 names #2 and #7. Its
  // last two visits are a day apart, 01.01.2025 and 02.01.2025, to step over the year without a
  // gap of more than three months.
  run_probes({
      {"last visit more than 12 months after the first", PDEFVISOBR, 1, appeal("20240101", "20250102"), {},
       {{914, S("(на записи первого посещения # 2 "_cp) + guid("G202412-2") + S(" дата пос.=01.01.2024, "_cp) +
                  S("на записи последнего посещения # 7 "_cp) + guid("G202412-7") + S(" дата пос.=02.01.2025)"_cp)}},
       year_and_more},
      {"the visit planned after the last one beyond 12 months", PDEFVISOBR, 1,
       going_on("20240101", "20241215", "20250115"), {},
       {{926, ""}}, planned_late},
      {"the planned visit more than 3 months after the last one", PDEFVISOBR, 1,
       going_on("20240502", "20240510", "20240901"), {},
       {{925, ""}}, planned_far},
      {"twelve months to the day", PDEFVISOBR, 1, appeal("20240101", "20241231"), {}, {}, within},
  }, p);
}

// A COVID-19 appeal: its first and last days' diagnoses must make one of
// the allowed pairs.
TEST(Visits, CovidAppealDiagnosesOfItsFirstAndLastDay) {
  const char* p = "202405";
  auto covid = [](CheckArgs& a) { a.ctx.record.LCOVID19 = true; };
  auto j_then_u = visits_of(p, "20240502", "20240510", {"20240502", "20240510"});
  // With the COVID-19 flag set, the pair J06.9 and U07.1 is accepted. Without it, two visits of
  // different diagnoses give 1520, as the K29.7 probe in the first test shows.
  j_then_u[1].set("COD_MKB", Value("U07.1"));
  auto summary_u = [](RecordBuilder& b) {
    summary_of(b, "20240502", "20240510");
    b.set("COD_MKB", Value("U07.1"));
  };
  run_probes({
      {"J then J is no pair", PDEFVISOBR, 1, appeal("20240502", "20240510"), covid,
       {{1855, S("(на записи первого посещения # 2 "_cp) + guid("G202405-2") + " DS1=J06.9;" +
                   S("на записи последнего посещения # 3 "_cp) + guid("G202405-3") + " DS1=J06.9)"}},
       visits_of(p, "20240502", "20240510", {"20240502", "20240510"})},
      {"J then U07.1", PDEFVISOBR, 1, summary_u, covid, {}, j_then_u},
  }, p);
  // A visit of a COVID-19 speciality after one of another speciality.
  auto to_covid_speciality = visits_of(p, "20240502", "20240510", {"20240502", "20240510"});
  // Only the second visit changes speciality. The summary in the probe takes 130 as well, because
  // a summary that differs from its last visit would bring 1525.
  to_covid_speciality[1].set("COD_SPEC", Value(130));
  // The check tells the speciality by its PARAM_EX, which the expected text quotes for both
  // visits: empty for the first one, this string for the second. So the speciality has to be in
  // the reference data before the check runs.
  auto covid_speciality = [](CheckArgs& a) { testkit::add_specialty(a.ref, 130, "{DS1_ITOG=U07.1}"); };
  run_probes({
      {"the second visit by a COVID-19 speciality", PDEFVISOBR, 1,
       [](RecordBuilder& b) {
         summary_of(b, "20240502", "20240510");
         b.set("COD_SPEC", Value(130));
       },
       covid_speciality,
       {{1857, S("на записи  1 посещения # 2 "_cp) + guid("G202405-2") + S(" PARAM_EX='', на записи  2 посещения # 3 "_cp) +
                   guid("G202405-3") + " PARAM_EX='{DS1_ITOG=U07.1}'"}},
       to_covid_speciality},
  }, p);
}

TEST(Visits, VisitCountIsWrittenBelow99) {
  // The two values stand on either side of the rule: 2 is a count to be written, 99 is the first
  // one refused.
  for (int n : {2, 99}) {
    SCOPED_TRACE(n);
    LoopHarness h(1, 55, "202405");
    RecordBuilder head(1, 55, "202405");
    summary_of(head, "20240510", "20240510");
    // The mark 7 is neither 2 nor 99, so afterwards it shows whether the check wrote the field or
    // left it alone.
    head.set("CNT_VISIT", Value(7));
    std::vector<RecordBuilder> recs{head};
    std::vector<const char*> dates(static_cast<std::size_t>(n), "20240510");
    auto v = visits_of("202405", "20240510", "20240510", dates);
    // visits_of planned each next visit for the same day, 10.05. Blank dates take the plans out of
    // this test.
    for (auto& r : v) r.set("VISIT_NXT", Value(xbase::Date()));
    recs.insert(recs.end(), v.begin(), v.end());
    ASSERT_TRUE(h.prepare(recs).ok());
    ASSERT_TRUE(h.src->go_to(1).ok());
    RecordView rec(*h.src);
    LoopState loop;
    CheckArgs a{h.ctx, rec, h.ref, loop, stod("20240610")};
    ASSERT_TRUE(PDEFVISOBR(a).ok());
    // The visits lie at record 2 and beyond, so the check must come back to the summary before it
    // returns; the read of CNT_VISIT below relies on this.
    EXPECT_EQ(h.src->recno(), 1u);
    // Two visits replace the 7 by 2. With 99 the old 7 stays.
    EXPECT_EQ(rec.n("CNT_VISIT"), n < 99 ? n : 7);
    bool many = false;
    // Error 1701 serves both ends of the range, so the detail text is compared too. Other errors
    // are passed over here.
    for (const auto& e : h.ctx.record.AERR)
      if (e.code == 1701) many = e.detail == S("и не более 99 (кол-во посещений 99)"_cp);
    EXPECT_EQ(many, n == 99);
  }
}

TEST(Visits, AppealKind) {
  auto obr = [](int v, std::vector<std::pair<std::string, Value>> more = {}) {
    more.push_back({"OBR_VIS", Value(v)});
    return with(more);
  };
  // Values other than the known ones give 895, an appeal in a hospital file 896, a preventive or
  // urgent one 897. The dental probe sets the place in the record and in the loop state, and with
  // a Z diagnosis gives 898.
  run_probes({
      {"single visit", PCHOBR_VIS, 1, obr(0), {}, {}},
      {"appeal", PCHOBR_VIS, 1, obr(1), {}, {}},
      {"value 3", PCHOBR_VIS, 1, obr(3), {}, {{895, "(Obr_Vis=3)"}}},
      {"appeal in a hospital file", PCHOBR_VIS, 2, obr(1), {}, {{896, "(Obr_Vis=1)"}}},
      {"preventive appeal", PCHOBR_VIS, 1, obr(1, {{"PURPOSE", Value(S("П "_cp))}}), {}, {{897, "(Obr_Vis=1)"}}},
      {"urgent appeal", PCHOBR_VIS, 1, obr(2), [](CheckArgs& a) { a.ctx.record.LNEOTLOG = true; }, {{897, "(Obr_Vis=2)"}}},
      {"dental appeal of a Z diagnosis", PCHOBR_VIS, 1, obr(1, {{"PLACE", Value(7)}, {"COD_MKB", Value("Z01.2")}}),
       [](CheckArgs& a) { a.loop.place = 7; }, {{898, "(Obr_Vis=1)"}}},
  });
}

TEST(Visits, PlannedNextVisit) {
  // The result defaults to 2, the one that calls for a next visit; probes of a finished visit pass
  // 1.
  auto next = [](const char* d, int rslt = 2) { return with({{"VISIT_NXT", Value(stod(d))}, {"RSLT", Value(rslt)}}); };
  const S v = "(Visit_Nxt=10.06.2024)";
  // The record's visit is on 10.05.2024, so 11.08 is three months and a day later and 09.05 a day
  // too early. The last probe has both a late date and result 1, yet expects nothing, because
  // OBR_VIS 1 in the loop state ends the check early.
  run_probes({
      {"interrupted visit", PCHVISIT_NXT, 1, next("20240610"), {}, {}},
      {"finished visit with a next visit", PCHVISIT_NXT, 1, next("20240610", 1), {}, {{1524, v + ", (Rslt=1)"}}},
      {"next visit in a hospital file", PCHVISIT_NXT, 2, next("20240610"), {}, {{1523, v}}},
      {"telemedicine", PCHVISIT_NXT, 1, next("20240610"), [](CheckArgs& a) { a.loop.tele = true; }, {{1651, v}}},
      {"more than 3 months later", PCHVISIT_NXT, 1, next("20240811"), {},
       {{1993, S(": дата пос.=10.05.2024', VISIT_NXT='11.08.2024'"_cp)}}},
      {"before the visit", PCHVISIT_NXT, 1, next("20240509"), {}, {{1994, S(": дата пос.=10.05.2024', VISIT_NXT='09.05.2024'"_cp)}}},
      {"interrupted without a next visit", PCHVISIT_NXT, 1, with({{"RSLT", Value(2)}}), {},
       {{1587, "(Visit_Nxt=  .  .    ), (Rslt=2)"}}},
      {"appeal: nothing more", PCHVISIT_NXT, 1, next("20240910", 1), [](CheckArgs& a) { a.loop.obr_vis = 1; }, {}},
  });
  // Same rule, one day over three months from 10.02.2023, but for this older period the error is
  // 1529 and its text is worded differently.
  run_probes({
      {"more than 3 months later before 202308", PCHVISIT_NXT, 1, next("20230511"), {},
       {{1529, ": VISIT_DATE=10.02.2023', VISIT_NXT='11.05.2023'"}}},
  }, "202302");
}

TEST(Visits, VisitDatesBefore202308) {
  const char* p = "202305";
  auto on = [](std::vector<std::pair<std::string, Value>> f) { return with(f); };
  // The builder's visit is on 10.05.2023, and most probes move one date by a day from it. For a
  // dispensary component the distance counts back from May 2023: 10.04.2022 is 13 months and gives
  // 1429. Speciality 2353 may reach into the previous year, so 10.01.2022 passes and 10.01.2021
  // gives 1428.
  run_probes({
      {"single visit", CHVISIT_DATE, 1, {}, {}, {}},
      {"no visit date", CHVISIT_DATE, 1, on({{"VISIT_DATE", Value(xbase::Date())}}), {}, {{288, ""}}},
      {"begin before the visit", CHVISIT_DATE, 1, on({{"DATE_BEG", Value(stod("20230509"))}}), {},
       {{291, "(Date_Beg=09.05.2023, Visit_Date=10.05.2023)"}}},
      {"end after the visit", CHVISIT_DATE, 1, on({{"DATE_END", Value(stod("20230511"))}}), {},
       {{1880, "(Date_End=11.05.2023, Visit_Date=10.05.2023)"}}},
      {"appeal visit outside the appeal", CHVISIT_DATE, 1, on({{"DATE_POST", Value(stod("20230511"))}}),
       [](CheckArgs& a) { a.loop.obr_vis = 2; }, {{904, ""}}},
      {"paraclinic end after the visit", CHVISIT_DATE, 3, on({{"DATE_END", Value(stod("20230511"))}}), {},
       {{1134, "(Date_End=11.05.2023, Visit_Date=10.05.2023)"}}},
      {"paraclinic without visit date", CHVISIT_DATE, 3, on({{"VISIT_DATE", Value(xbase::Date())}}), {}, {{1132, ""}}},
      {"hospital bed with a visit date", CHVISIT_DATE, 2, on({{"VISIT_DATE", Value(stod("20230510"))}}), {},
       {{287, "(Visit_Date=10.05.2023)"}}},
      {"dispensary component after the case", CHVISIT_DATE, 1, on({{"VISIT_DATE", Value(stod("20230511"))}}),
       [](CheckArgs& a) { a.loop.disp_typ = 1; a.loop.disp_role = 1; }, {{419, ""}}},
      {"component 13 months before the month of discharge", CHVISIT_DATE, 1,
       on({{"VISIT_DATE", Value(stod("20220410"))}}),
       [](CheckArgs& a) { a.loop.disp_typ = 1; a.loop.disp_role = 1; }, {{1429, ""}}},
      {"specialty 2353 in the previous year", CHVISIT_DATE, 1,
       on({{"VISIT_DATE", Value(stod("20220110"))}, {"COD_SPEC", Value(2353)}}),
       [](CheckArgs& a) { a.loop.disp_typ = 1; a.loop.disp_role = 1; a.loop.cod_spec = 2353; }, {}},
      {"specialty 2353 two years before", CHVISIT_DATE, 1,
       on({{"VISIT_DATE", Value(stod("20210110"))}, {"COD_SPEC", Value(2353)}}),
       [](CheckArgs& a) { a.loop.disp_typ = 1; a.loop.disp_role = 1; a.loop.cod_spec = 2353; }, {{1428, ""}}},
      // The windows of particular specialties are rows of the check rules.
      {"specialty 2353 without its rule", CHVISIT_DATE, 1,
       on({{"VISIT_DATE", Value(stod("20220110"))}, {"COD_SPEC", Value(2353)}}),
       [](CheckArgs& a) {
         // The same dates passed two probes earlier with the rules in place. With the rules
         // emptied the speciality loses its wider window, and January 2022 falls under the general
         // limit, error 1429.
         a.loop.disp_typ = 1; a.loop.disp_role = 1; a.loop.cod_spec = 2353;
         a.ref.rules = {};
       }, {{1429, ""}}},
      {"specialty 2365 of type 8 over 36 months before, under 40", CHVISIT_DATE, 1,
       on({{"VISIT_DATE", Value(stod("20200110"))}, {"COD_SPEC", Value(2365)}, {"DATE", Value(stod("19900101"))}}),
       [](CheckArgs& a) { a.loop.disp_typ = 8; a.loop.disp_role = 1; a.loop.cod_spec = 2365; }, {{1427, ""}}},
      {"specialty 2365 of type 8 within 36 months, under 40", CHVISIT_DATE, 1,
       on({{"VISIT_DATE", Value(stod("20210110"))}, {"COD_SPEC", Value(2365)}, {"DATE", Value(stod("19900101"))}}),
       [](CheckArgs& a) { a.loop.disp_typ = 8; a.loop.disp_role = 1; a.loop.cod_spec = 2365; }, {}},
      {"specialty 2365 of another type", CHVISIT_DATE, 1,
       on({{"VISIT_DATE", Value(stod("20210110"))}, {"COD_SPEC", Value(2365)}, {"DATE", Value(stod("19900101"))}}),
       [](CheckArgs& a) { a.loop.disp_typ = 1; a.loop.disp_role = 1; a.loop.cod_spec = 2365; }, {{1429, ""}}},
  }, p);
  // For these periods a planned next visit must equal DATE_END. The first probe sets both to
  // 20.04.2022; the second sets the plan alone and gets 1526.
  run_probes({
      {"before 202205: end as the next visit", CHVISIT_DATE, 1,
       on({{"VISIT_NXT", Value(stod("20220420"))}, {"DATE_END", Value(stod("20220420"))}}), {}, {}},
      {"before 202205: end other than the next visit", CHVISIT_DATE, 1,
       on({{"VISIT_NXT", Value(stod("20220420"))}}), {}, {{1526, " VISIT_NXT='20.04.2022'"}}},
  }, "202203");
}

}  // namespace
}  // namespace lorgis::import
