/*
 * Pins the finding codes that the checks of conditions, payment method, kind, form and purpose of
 * care give for a record. Most tests are tables for run_cases: a file kind (1 polyclinic, 2
 * hospital, 3 paraclinic, 4 ambulance), a month, changes to a default record, the expected codes
 * and, where needed, a step that prepares the harness. EveryMismatchHasItsCode instead calls one
 * routine at a time through run_probes and sets the working values in CheckArgs by hand. Many rows
 * come in pairs around a date or month at which a rule changes, so the month and the record's
 * dates have to be changed together.
 */
#include <gtest/gtest.h>

#include "import/checks/care/care_kind_checks.h"
#include "test_kit.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"

namespace lorgis::import {
namespace {

using testkit::LoopHarness;
using testkit::RecordBuilder;
using testkit::run_cases;
using testkit::run_probes;
using testkit::with;
using xbase::stod;
using xbase::Value;
using S = std::string;

// Adds a specialty with tags to the fixture and puts the record on it.
auto specialty(int code, S tags) {
  // The step runs later, inside the harness, so code and tags are captured by value. It only adds
  // the specialty to the reference data; the case has to set COD_SPEC to the same code, as the row
  // with 300 below does.
  return [code, tags](LoopHarness& h) {
    testkit::add_specialty(h.ref, code, tags);
  };
}

// A mismatch may give more than one code: the ambulance call with conditions 3 expects 1786 and
// then 1493. In the last row the specialty's tag asks for conditions 1 while the record states 3.
TEST(CareKindChecks, ConditionsOfCare) {
  run_cases({
      {"hospital bed with purpose К and conditions 2", 2, "202405", with({{"USL_OK", Value(2)}, {"PODR", Value(0)}}), {1372}},
      {"ambulance call with conditions 3", 4, "202405", with({{"USL_OK", Value(3)}}), {1786, 1493}},
      {"paraclinic by its specialty's tag", 3, "202405", with({{"COD_SPEC", Value(300)}, {"USL_OK", Value(3)}}), {1589},
       specialty(300, "{USL_OK=1}")},
  });
}

TEST(CareKindChecks, PaymentMethod) {
  // The fund holder flag belongs to the file, not to the record, so it is set in the context. With
  // it the default polyclinic record gives 1411, and IDSP 25 clears it.
  auto fund_holder = [](LoopHarness& h) { h.ctx.file.LMASTER = true; };
  run_cases({
      {"polyclinic visit of a fund holder expects 25", 1, "202405", {}, {1411}, fund_holder},
      {"polyclinic visit of a fund holder with 25", 1, "202405", with({{"IDSP", Value(25)}}), {}, fund_holder},
      {"ambulance 24 outside inter-territorial files", 4, "202405", with({{"IDSP", Value(24)}}), {1411}},
      {"paraclinic 29", 3, "202405", with({{"IDSP", Value(29)}}), {1411}},
  });
}

// The record states payment method 28 both times. A case ended on 31.12.2023 may keep it; one
// ended a day later must have 32, so the check has to report it. The file month is 202401 in both
// rounds, which leaves the end date as the only difference.
TEST(CareKindChecks, HighTechDayStayIsPaidByTheCaseFrom2024) {
  for (auto [end, expected] : {std::pair{"20231231", 28}, std::pair{"20240101", 32}}) {
    LoopHarness h(2, 55, "202401");
    ASSERT_TRUE(h.run({RecordBuilder(2, 55, "202401").set("USL_OK", 2).set("HMP_ID", 501).set("IDSP", 28)}).ok());
    ASSERT_TRUE(h.src->go_to(1).ok());
    // The full run above has already filled the context. It is cleared so that AERR holds just
    // what the direct call of PCHIDSP adds, and the end date is then put in by hand.
    h.ctx.record = {};
    h.ctx.record.DDATE_END = stod(end);
    RecordView rec(*h.src);
    ASSERT_TRUE(rec.put("OVER_BASE", Value(0)).ok());  // the over-base tag of the method left aside
    LoopState loop;
    // The check reads the conditions from the loop state, which is new here and has to agree with
    // the record's USL_OK.
    loop.usl_ok = 2;
    CheckArgs a{h.ctx, rec, h.ref, loop, stod("20240201")};
    ASSERT_TRUE(PCHIDSP(a).ok());
    EXPECT_EQ(h.ctx.record.AERR.empty(), expected == 28) << end;
    if (expected == 32) {
      ASSERT_EQ(h.ctx.record.AERR.size(), 1u);
      EXPECT_EQ(h.ctx.record.AERR[0].detail, S("IdSp=\"28\", д.б. \"32\" (USL_OK=2)"_cp));
    }
  }
}

// The same kind is judged differently by specialty and month. Kind 12 passes for an urgent visit,
// but without the urgent specialty gives 1486 in 202402 and 2071 in 202405. For an urgent visit 13
// passes as well, and 11 gives 1488.
TEST(CareKindChecks, KindOfCare) {
  auto urgent = specialty(301, "{NEOTLOG=1}");
  run_cases({
      {"empty kind of care", 1, "202405", with({{"VIDPOM", Value(0)}}), {567}},
      {"hospital kind 13", 2, "202405", with({{"VIDPOM", Value(13)}}), {1477}},
      {"urgent visit 13", 1, "202405", with({{"COD_SPEC", Value(301)}, {"P_CEL", Value("1.1")}, {"FOR_POM", Value(2)}}), {}, urgent},
      {"urgent visit 12", 1, "202405",
       with({{"COD_SPEC", Value(301)}, {"P_CEL", Value("1.1")}, {"FOR_POM", Value(2)}, {"VIDPOM", Value(12)}}), {}, urgent},
      {"urgent visit 11", 1, "202405",
       with({{"COD_SPEC", Value(301)}, {"P_CEL", Value("1.1")}, {"FOR_POM", Value(2)}, {"VIDPOM", Value(11)}}), {1488}, urgent},
      {"specialist 12 before 202403", 1, "202402", with({{"VIDPOM", Value(12)}}), {1486}},
      {"specialist 12 from 202403", 1, "202405", with({{"VIDPOM", Value(12)}}), {2071}},
      {"feldsher", 1, "202405", with({{"KVAL", Value(S("Ф"_cp))}}), {1485}},
      {"therapist level", 1, "202405", with({{"COD_SPEC", Value(302)}}), {2070}, specialty(302, "{TERAP=1}")},
      {"ambulance therapist team", 4, "202405", with({{"COD_SPEC", Value(303)}}), {1476}, specialty(303, "{TERAP=1}")},
  });
}

TEST(CareKindChecks, FormOfCare) {
  // Puts the whole stay on a single day so that its end falls exactly where the caller wants it;
  // the referral fields NPR_MO and NPR_DATE are emptied. The month given in the row must match
  // this day.
  auto bed = [](const char* end, int form) {
    return with({{"FOR_POM", Value(form)}, {"DATE_BEG", Value(stod(end))}, {"DATE_POST", Value(stod(end))},
                 {"DATE_VIPIS", Value(stod(end))}, {"DATE_END", Value(stod(end))}, {"NPR_MO", Value("")},
                 {"NPR_DATE", Value(xbase::Date())}});
  };
  // Form 2 on a 24-hour bed gives 1490 for a stay that ended on 31.01.2022 and nothing for one
  // that ended the next day.
  run_cases({
      {"form 0", 1, "202405", with({{"FOR_POM", Value(0)}}), {515}},
      {"form 4", 1, "202405", with({{"FOR_POM", Value(4)}}), {515}},
      {"polyclinic form 2", 1, "202405", with({{"FOR_POM", Value(2)}}), {1491}},
      {"24-hour bed form 2 ending 31.01.2022", 2, "202201", bed("20220131", 2), {1490}},
      {"24-hour bed form 2 ending 01.02.2022", 2, "202202", bed("20220201", 2), {}},
      // No tariff size is kept for over-base beds (616).
      {"24-hour over-base bed form 1", 2, "202405", with({{"FOR_POM", Value(1)}, {"OVER_BASE", Value(1)}, {"NPR_MO", Value("")}, {"NPR_DATE", Value(xbase::Date())}}),
       {616, 560}},
      {"ambulance form 3", 4, "202405", with({{"FOR_POM", Value(3)}}), {1500}},
  });
}

// A visit marked PR_D_N 1 with the default purpose gives 1183, and 1.3 satisfies the check. On a
// hospital bed a stated purpose is itself the mismatch; from 202408 only the code changes, from
// 1308 to 2169.
TEST(CareKindChecks, VisitPurpose) {
  run_cases({
      {"single visit 1.0", 1, "202405", {}, {}},
      {"dispensary observation visit", 1, "202405", with({{"PR_D_N", Value(1)}}), {1183}},
      {"dispensary observation visit 1.3", 1, "202405", with({{"PR_D_N", Value(1)}, {"P_CEL", Value("1.3")}}), {}},
      {"hospital bed with a purpose before 202408", 2, "202405", with({{"P_CEL", Value("1.0")}}), {1308}},
      {"hospital bed with a purpose from 202408", 2, "202408", with({{"P_CEL", Value("1.0")}}), {2169}},
  });
}

TEST(CareKindChecks, ExpectedPurposeOfAVisit) {
  // July and June 2024 lie on both sides of a change: with {DN=2} and no purpose stated, June
  // expects 1.0, while in July several purposes are possible.
  const xbase::Date jul24 = stod("20240701"), jun24 = stod("20240601"), dec19 = stod("20191201");
  struct Case {
    VisitPurpose v;
    const char* expected;
  } cases[] = {
      {{1, "Л ", "J06.9", 0, 0, "{NEOTLOG=1}", jul24, "", 0}, "1.1"},
      {{1, "Л ", "J06.9", 0, 0, "{DN=2}", jul24, "4.1", 0}, "4.1"},
      {{1, "Л ", "J06.9", 0, 0, "{DN=2}", jul24, "1.0", 0}, "1.3, 4.1, 4.2"},
      {{1, "Л ", "J06.9", 0, 0, "{DN=2}", jul24, "1.0", 1}, "1.8"},
      {{1, "Л ", "J06.9", 0, 0, "{DN=2}", jun24, "", 0}, "1.0"},
      {{7, "Л ", "Z01.2", 0, 0, "", jul24, "", 0}, "2.6"},
      {{2, "Л ", "J06.9", 0, 0, "", jul24, "", 0}, "1.2"},
      {{1, "Л ", "J06.9", 0, 2, "", jul24, "", 0}, "1.3"},
      {{1, "Л ", "J06.9", 0, 3, "", jul24, "", 0}, "1.0"},
      {{1, "Л ", "J06.9", 1, 0, "", jul24, "", 0}, "3.0"},
      {{1, "Л ", "J06.9", 2, 0, "", jul24, "", 0}, "1.0"},
      {{1, "Л ", "J06.9", 1, 1, "", dec19, "", 0}, "1.3"},
  };
  // The answer may be a list, compared as text with its order and separators. With {DN=2} in July
  // a stated 4.1 is one of the possible purposes and comes back alone; a stated 1.0 is not, so the
  // full "1.3, 4.1, 4.2" is returned.
  for (const Case& c : cases) EXPECT_EQ(FDEFP_CEL(c.v), c.expected) << c.v.tags << " " << c.v.place;
  VisitPurpose preventive{1, "П "_cp, "Z00.0", 0, 0, "{CZ=1}", jul24, "", 0};
  EXPECT_EQ(FDEFP_CEL(preventive), "2.3");
}

// Each expected value of the conditions, kind and form of care with the
// code its mismatch gives, one routine on one record.
TEST(CareKindChecks, EveryMismatchHasItsCode) {
  auto fields = [](std::vector<std::pair<std::string, Value>> f) { return with(std::move(f)); };
  auto none = [](CheckArgs&) {};
  // Only the pointer is captured, so `ym` must outlive the probe, as a string literal does.
  auto month = [](const char* ym) { return [ym](CheckArgs& a) { a.ctx.record.CYM2 = ym; }; };
  // Each row names the routine, the file kind, the record's fields, a change to the arguments and
  // the expected codes with their detail text. An empty list at the end expects no finding, as for
  // the paraclinic bed ended on 01.02.2022.
  run_probes({
      {"visit at the day hospital's place", PCHUSL_OK, 1, {}, [](CheckArgs& a) { a.loop.place = 6; }, {{1497, "(Usl_Ok=3)"}}},
      {"visit of round-the-clock conditions", PCHUSL_OK, 1, fields({{"USL_OK", Value(1)}}), none, {{1498, ""}}},
      {"high-tech stay of kind 31", PCHVIDPOM, 2, {}, [](CheckArgs& a) { a.ctx.record.LHMP = true; }, {{327, ""}}},
      {"call of kind 13", PCHVIDPOM, 4, fields({{"VIDPOM", Value(13)}}), none, {{1475, ""}}},
      {"paraclinic examination of kind 31", PCHVIDPOM, 3, fields({{"VIDPOM", Value(31)}}), none, {{1543, ""}}},
      {"paraclinic bed of kind 13", PCHVIDPOM, 3, fields({{"USL_OK", Value(1)}}), none, {{1592, ""}}},
      {"test record with a kind", PCHVIDPOM, 1, {}, [](CheckArgs& a) { a.loop.detail = 2; }, {{1480, ""}}},
      {"dispensary therapist before 202403", PCHVIDPOM, 1, {},
       [](CheckArgs& a) {
         // Three values together lead to 1481: the dispensary type, the therapist tag and a month
         // before 202403. The same tag and month without the type give 1484 further down.
         a.loop.disp_typ = 1;
         a.ctx.record.CPARAM_EX = "{TERAP=1}";
         a.ctx.record.CYM2 = "202402";
       },
       {{1481, ""}}},
      {"dispensary feldsher", PCHVIDPOM, 1, fields({{"KVAL", Value(S("Ф"_cp))}}), [](CheckArgs& a) { a.loop.disp_typ = 1; },
       {{1482, ""}}},
      {"dispensary specialist before 202403", PCHVIDPOM, 1, fields({{"VIDPOM", Value(12)}}),
       [](CheckArgs& a) {
         // Without the dispensary type, kind 12 in 202402 gives 1486 in KindOfCare; here it is
         // 1483.
         a.loop.disp_typ = 1;
         a.ctx.record.CYM2 = "202402";
       },
       {{1483, ""}}},
      {"therapist before 202403", PCHVIDPOM, 1, {},
       [](CheckArgs& a) {
         // The tag is written straight into the working value, so no specialty has to be added as
         // in KindOfCare, where the same tag in 202405 gives 2070.
         a.ctx.record.CPARAM_EX = "{TERAP=1}";
         a.ctx.record.CYM2 = "202402";
       },
       {{1484, ""}}},
      {"IVF at the day hospital", PCHVIDPOM, 1, {},
       [](CheckArgs& a) {
         // Both the place and the tag are set for this probe; place 6 alone is what makes
         // PCHUSL_OK report 1497 in the first row.
         a.loop.place = 6;
         a.ctx.record.CPARAM_EX = "{EKO=1}";
       },
       {{1487, ""}}},
      {"telemedicine", PCHVIDPOM, 1, {}, [](CheckArgs& a) { a.loop.tele = true; }, {{1654, ""}}},
      {"urgent visit of form 3", PCHFOR_POM, 1, {}, [](CheckArgs& a) { a.ctx.record.LNEOTLOG = true; }, {{1492, "(For_Pom='3')"}}},
      {"day stay of form 1", PCHFOR_POM, 2, fields({{"USL_OK", Value(2)}, {"FOR_POM", Value(1)}}), none, {{1499, ""}}},
      {"paraclinic examination of form 1", PCHFOR_POM, 3, fields({{"FOR_POM", Value(1)}}), none, {{1563, ""}}},
      {"paraclinic bed of form 2 ending 31.01.2022", PCHFOR_POM, 3, fields({{"USL_OK", Value(1)}, {"FOR_POM", Value(2)}}),
       [](CheckArgs& a) { a.ctx.record.DDATE_END = stod("20220131"); }, {{1635, ""}}},
      {"paraclinic bed of form 2 ending 01.02.2022", PCHFOR_POM, 3, fields({{"USL_OK", Value(1)}, {"FOR_POM", Value(2)}}),
       [](CheckArgs& a) { a.ctx.record.DDATE_END = stod("20220201"); }, {}},
      {"specialist from 202403", PCHVIDPOM, 1, fields({{"VIDPOM", Value(12)}}), month("202405"), {{2071, ""}}},
  });
}

}  // namespace
}  // namespace lorgis::import
