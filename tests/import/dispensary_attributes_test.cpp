/*
 * Tests the checks on dispensary examination attributes: phone, mobile team, form, age, health
 * group, observation, refusal, work done earlier and specialty. Most tests are tables for
 * run_direct, whose rows give a file type, a period, a builder for the record, the expected codes
 * and, where needed, a setter for the context. The setter supplies what the checks read beside the
 * record, such as the role, the purpose and the age periods. Small wrappers fit checks with extra
 * arguments to the table. PDEFDISP is driven by hand instead, because its result is the fields it
 * writes into the record.
 */
#include <gtest/gtest.h>

#include "import/checks/dispensary/dispensary_attributes.h"
#include "onko_fixture.h"
#include "text/cp866.h"
#include "xbase/dates.h"

namespace lorgis::import {
namespace {

using testkit::RecordBuilder;
using testkit::run_direct;
using xbase::Value;

// A record of a dispensary examination of the type (0: an ordinary visit)
// with DETAIL and one attribute set.
std::function<void(RecordBuilder&)> disp(int type, int detail, const char* field, Value v) {
  // The attribute is set last, so it wins if it names DISP_TYP or DETAIL.
  return [=](RecordBuilder& b) { b.set("DISP_TYP", Value(type)).set("DETAIL", Value(detail)).set(field, v); };
}

// A row sets one of the three attributes, yet all three checks run on it, so a check that wrongly
// reacts to another's record shows up as an extra code.
Status all_three(CheckArgs& a) {
  LORGIS_TRY(PCHTEL(a));
  LORGIS_TRY(PCHVBR(a));
  return PCHDISP_ORG(a);
}

// DETAIL 0 marks a final record and other values a component. The form is required on a final
// record of type 4, where 0 gives 1218 and 5 gives 1217, and is refused with 1216 on its component
// or on type 1. A mobile team in a hospital file gives 1006 even though the record has a
// dispensary type.
TEST(DispensaryAttributes, PhoneTeamAndForm) {
  run_direct(
      {
          {"phone on a dispensary record", 1, "202406", disp(1, 0, "TEL", Value("89001234567")), {}},
          {"phone on a visit", 1, "202406", disp(0, 0, "TEL", Value("89001234567")), {1005}},
          {"mobile team", 1, "202406", disp(1, 1, "VBR", Value(1)), {}},
          {"mobile team 2", 1, "202406", disp(1, 1, "VBR", Value(2)), {1007}},
          {"mobile team on a visit", 1, "202406", disp(0, 0, "VBR", Value(1)), {1006}},
          {"mobile team in a hospital file", 2, "202406", disp(1, 0, "VBR", Value(1)), {1006}},
          {"type 4 final record", 1, "202406", disp(4, 0, "DISP_ORG", Value(2)), {}},
          {"type 4 final record without form", 1, "202406", disp(4, 0, "DISP_ORG", Value(0)), {1218}},
          {"type 4 form 5", 1, "202406", disp(4, 0, "DISP_ORG", Value(5)), {1217}},
          {"form on a component", 1, "202406", disp(4, 1, "DISP_ORG", Value(1)), {1216}},
          {"form on type 1", 1, "202406", disp(1, 0, "DISP_ORG", Value(1)), {1216}},
          {"nothing set on a visit", 1, "202406", disp(0, 0, "VBR", Value(0)), {}},
      },
      all_three);
}

using S = std::string;

// A dispensary record (type, DETAIL) of a patient born on the date, the
// case ending on 10.06.2024; the age periods of its examination and the
// loop's role (2 final, 1 component) given.
std::function<void(RecordBuilder&)> exam(int type, int detail, const char* birth,
                                         std::vector<std::pair<S, Value>> more = {}) {
  // Everything is captured by value because the builder runs after exam() has returned; birth is a
  // bare pointer, so it must be a literal or live as long.
  return [=](RecordBuilder& b) {
    b.set("DISP_TYP", Value(type)).set("DETAIL", Value(detail)).set("DATE", Value(xbase::stod(birth)));
    b.set("DISP_SPEC", Value(27)).set("PR_D_N", Value(3));
    // Applied last so that a row can replace the defaults above, as the observation rows do with
    // PR_D_N and the plan rows with DISP_SPEC.
    for (const auto& [f, v] : more) b.set(f, v);
  };
}
std::function<void(CheckArgs&)> ages(const char* periods, int role = 2) {
  return [=](CheckArgs& a) {
    a.ctx.record.AAGEDISP = app::FFILLMAS(periods, "N");
    // The end date is kept in two fields of the context, and a setter that skips this copy leaves
    // the second one unfilled.
    a.ctx.record.DDATE_END0 = a.ctx.record.DDATE_END;
    a.loop.disp_role = role;
    // Taken from the record and not passed in, so the loop's copy cannot drift from the DETAIL
    // given to exam().
    a.loop.detail = a.rec.n("DETAIL");
  };
}
Status age_kind1(CheckArgs& a) { return PCHAGEDISP(a, 1, a.loop.period); }
// The same mismatch has its own code for each kind: outside the periods is 413 for kind 1 and 571
// for kind 2.
Status age_kind2(CheckArgs& a) { return PCHAGEDISP(a, 2, a.loop.period); }

// Type 1 is due every third year below 40: 24 divides by 3, 25 does not and gives 1425, while 41
// passes without dividing. A birth on 20.12.2006 makes 18 by calendar year but 17 in full years on
// 10.06.2024, hence 1426. Age 25 outside the periods gives 413 alone, and with no periods at all
// it gives nothing, so the third-year rule is reached just for an age inside the periods.
TEST(DispensaryAges, EveryThirdYearAndPeriods) {
  run_direct(
      {
          {"type 1 at 24", 1, "202406", exam(1, 0, "20000101"), {}, ages("18-99")},
          {"type 1 at 25", 1, "202406", exam(1, 0, "19990101"), {1425}, ages("18-99")},
          {"type 1 at 41", 1, "202406", exam(1, 0, "19830101"), {}, ages("18-99")},
          {"type 1 at 18, born in December", 1, "202406", exam(1, 0, "20061220"), {1426}, ages("18-99")},
          {"outside the periods", 1, "202406", exam(1, 0, "19990101"), {413}, ages("40-99")},
          {"no periods: nothing to test", 1, "202406", exam(1, 0, "19990101"), {}, ages("")},
          {"type 2 at 30 in full years", 1, "202406", exam(2, 0, "19940301"), {}, ages("18-99")},
          {"type 7, 17 in full years, 18 by year, before 202205", 1, "202204",
           exam(7, 0, "20041201"), {1597}, ages("17-99")},
      },
      age_kind1);
  run_direct({{"preventive outside the periods", 1, "202406", exam(3, 0, "19990101"), {571}, ages("40-99")}},
             age_kind2);
}

// The type 4 plan row of specialty 27: age period 1.00 .. 1.00, ages 1.00
// to 1.02 (years.months).
void type4_plan(CheckArgs& a) {
  std::vector<std::vector<Value>> rows = {{Value(4), Value(27), Value(1.0), Value(1.0), Value(1.0), Value(1.02),
                                           Value(xbase::stod("20100101")), Value(xbase::Date())}};
  // The key is the type in two characters, the specialty in four and the start date; 6 is the
  // width in front of the date. An empty DATE_END leaves the row open.
  a.ref.DISPSPC =
      DatedCopy(TableCopy({"TYP", "SPECIAL_ID", "AGE_BEGIN", "AGE_END", "AGE_1", "AGE_2", "DATE_BEG", "DATE_END"}, rows,
                          {" 4  2720100101"}),
                6, app::DatedSpec{"DATE_BEG", "DATE_END", app::Window::kDay});
}

TEST(DispensaryAges, Type4AgainstThePlan) {
  auto with_plan = [](bool plan) {
    return [plan](CheckArgs& a) {
      ages("1")(a);
      // Without the plan the table is replaced by an empty one, so the probe does not depend on
      // rows the reference data may already hold.
      if (plan) type4_plan(a);
      else a.ref.DISPSPC = DatedCopy();
    };
  };
  // From 10.05.2023 to 10.06.2024 is 1 year 1 month, or 1.01, inside 1.00 to 1.02; a birth on
  // 10.02.2023 gives 1.04 and 479. A missing row, or an AGE_DISP of 2 outside the row's period,
  // gives the same 479, so an absent plan is an error and not a reason to skip the test.
  run_direct(
      {
          {"1 year 1 month", 1, "202406", exam(4, 0, "20230510", {{"AGE_DISP", Value(1.0)}}), {}, with_plan(true)},
          {"1 year 4 months", 1, "202406", exam(4, 0, "20230210", {{"AGE_DISP", Value(1.0)}}), {479}, with_plan(true)},
          {"no plan row for the age period", 1, "202406", exam(4, 0, "20230510", {{"AGE_DISP", Value(1.0)}}), {479},
           with_plan(false)},
          {"another age period", 1, "202406", exam(4, 0, "20230510", {{"AGE_DISP", Value(2.0)}}), {479},
           with_plan(true)},
      },
      age_kind2);
}

TEST(DispensaryAttributes, DerivedFromTheSpecialties) {
  struct Case {
    const char* name;
    S own, main_tags;
    // Zero, with empty main_tags, means there is no main record, and the record is judged by its
    // own tags.
    int main_spec;
    std::vector<int> codes;
    int disp_typ, disp_spec, detail;
    double age_disp;
  };
  // With a main record, type and age come from its tags and DISP_SPEC from its specialty;
  // otherwise DISP_SPEC is the record's own 27. AGE_DISP is filled for type 4 and needs a single
  // age: 3 is stored, 1-2 gives 1633 and leaves 0. Components of types 2 and 4 get DETAIL 4, even
  // over an own tag of 1, while type 1 keeps 0. A main record that is itself a component or has no
  // type gives 1632 and nothing is filled.
  const Case cases[] = {
      {"final record", "{DISP_TYP=1}{DISP_LEVEL=1}{AGE=18-39}", "", 0, {}, 1, 27, 0, 0},
      {"type 4 one age", "{DISP_TYP=4}{AGE=3}", "", 0, {}, 4, 27, 0, 3},
      {"type 4 two ages", "{DISP_TYP=4}{AGE=1-2}", "", 0, {1633}, 4, 27, 0, 0},
      {"component of a type 1", "", "{DISP_TYP=1}{AGE=18-99}", 330, {}, 1, 330, 0, 0},
      {"component without DETAIL of a type 2", "", "{DISP_TYP=2}", 330, {}, 2, 330, 4, 0},
      {"own DETAIL 1 on a type 4", "{DISP_TYP=4}{DETAIL=1}", "{DISP_TYP=4}{AGE=1}", 330, {}, 4, 330, 4, 1},
      {"main record of a component specialty", "", "{DISP_TYP=1}{DETAIL=2}", 330, {1632}, 0, 0, 0, 0},
      {"main record without a type", "", "{KDC=1}", 330, {1632}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // A new harness for each case keeps collected errors and written fields from leaking into the
    // next one.
    testkit::LoopHarness h(1, 55, "202406");
    RecordBuilder b(1, 55, "202406");
    b.set("GUID2", Value("G1"));
    auto wa = testkit::make_working_copy(h.ws, h.dir.path(), {b});
    // ASSERT leaves the test at once, which matters because the next line dereferences the result;
    // EXPECT would carry on with a failed one.
    ASSERT_TRUE(wa.ok());
    ASSERT_TRUE((*wa)->go_to(1).ok());
    RecordView rec(**wa);
    LoopState loop;
    loop.cod_spec = 27;
    h.ctx.record.CPARAM_EX = c.own;
    CheckArgs a{h.ctx, rec, h.ref, loop, xbase::stod("20260101")};
    ASSERT_TRUE(PDEFDISP(a, c.main_spec, c.main_tags).ok());
    std::vector<int> got;
    for (const AERRELEM& e : h.ctx.record.AERR) got.push_back(e.code);
    // Whole vectors are compared, so the order and number of codes count too. The case name is
    // added because all cases share these lines.
    EXPECT_EQ(got, c.codes) << c.name;
    EXPECT_EQ(rec.n("DISP_TYP"), c.disp_typ) << c.name;
    EXPECT_EQ(rec.n("DISP_SPEC"), c.disp_spec) << c.name;
    EXPECT_EQ(rec.n("DETAIL"), c.detail) << c.name;
    EXPECT_DOUBLE_EQ(rec.num("AGE_DISP"), c.age_disp) << c.name;
  }
}

// The role has to fit the DETAIL of the record: the tables pair final_role with DETAIL 0 and
// component with DETAIL 1.
void role(CheckArgs& a, int r) {
  a.loop.disp_role = r;
  a.loop.detail = a.rec.n("DETAIL");
}
void final_role(CheckArgs& a) { role(a, 2); }
void component(CheckArgs& a) { role(a, 1); }
void kdc(CheckArgs& a) { a.ctx.record.LKDC = true; }
void visit(CheckArgs& a) { a.loop.purpose = "Л "_cp; }

// Unlike exam(), this sets no dispensary type, so the record stays an ordinary one apart from the
// listed fields.
std::function<void(RecordBuilder&)> fields(std::vector<std::pair<S, Value>> f) {
  return [=](RecordBuilder& b) {
    for (const auto& [k, v] : f) b.set(k, v);
  };
}

TEST(DispensaryAttributes, Group) {
  // The age here goes by calendar year: born on 01.12.1985, the patient is 38 on 10.06.2024 but
  // turns 39 that year, so group 1 gives 430. KDC records accept group 1 too, and another group
  // there gets a code of its own, 1629.
  run_direct(
      {
          {"group 1 at 30", 1, "202406", exam(1, 0, "19940101", {{"SG", Value(1)}}), {}, final_role},
          {"group 1 turning 39", 1, "202406", exam(1, 0, "19851201", {{"SG", Value(1)}}), {430}, final_role},
          {"group 3", 1, "202406", exam(1, 0, "19940101", {{"SG", Value(3)}}), {1630}, final_role},
          {"group on type 2", 1, "202406", exam(2, 0, "19940101", {{"SG", Value(1)}}), {1628}, final_role},
          {"group on a visit", 1, "202406", fields({{"SG", Value(1)}}), {1628}},
          {"KDC group 2", 1, "202406", fields({{"SG", Value(2)}}), {1629}, kdc},
          {"KDC group 1", 1, "202406", fields({{"SG", Value(1)}, {"DATE", Value(xbase::stod("19940101"))}}), {}, kdc},
      },
      [](CheckArgs& a) {
        // The setters of this table do not fill the second end date as ages() does, so it is
        // copied here before the check.
        a.ctx.record.DDATE_END0 = a.ctx.record.DDATE_END;
        return PCHSG(a);
      });
}

TEST(DispensaryAttributes, Observation) {
  // Purpose and tele are read when the check runs, after the setter, so what visit() puts into the
  // loop reaches the check as arguments.
  auto check = [](CheckArgs& a) { return PCHPR_D_N(a, a.loop.purpose, a.loop.tele); };
  run_direct(
      {
          {"dispensary 3", 1, "202406", exam(1, 0, "19940101"), {}, final_role},
          {"dispensary 4", 1, "202406", exam(1, 0, "19940101", {{"PR_D_N", Value(4)}}), {962}, final_role},
          {"dispensary 0", 1, "202406", exam(1, 0, "19940101", {{"PR_D_N", Value(0)}}), {1782}, final_role},
          {"dispensary 0 on a refusal", 1, "202406",
           exam(1, 1, "19940101", {{"PR_D_N", Value(0)}, {"P_OTK", Value(1)}}), {}, component},
          {"refusal with 1", 1, "202406", exam(1, 1, "19940101", {{"PR_D_N", Value(1)}, {"P_OTK", Value(1)}}), {1445},
           component},
          {"visit 6", 1, "202406", fields({{"PR_D_N", Value(6)}}), {}, visit},
          {"visit 3", 1, "202406", fields({{"PR_D_N", Value(3)}}), {962}, visit},
          {"visit with result 4", 1, "202406", fields({{"PR_D_N", Value(4)}, {"RES_DOSM", Value(1)}}), {1304}, visit},
          {"appeal 2 from 202208", 1, "202406", fields({{"PR_D_N", Value(2)}, {"OBR_VIS", Value(1)}}), {}, visit},
          {"appeal 4", 1, "202406", fields({{"PR_D_N", Value(4)}, {"OBR_VIS", Value(1)}}), {1910}, visit},
          {"appeal 2 before 202208", 1, "202206", fields({{"PR_D_N", Value(2)}, {"OBR_VIS", Value(1)}}), {1521},
           visit},
          {"KDC", 1, "202406", fields({{"PR_D_N", Value(1)}}), {959},
           [](CheckArgs& a) {
             // The visit purpose is set as well because without it PR_D_N 1 gives 958, as the next
             // row shows, and 959 would not be seen on its own.
             visit(a);
             kdc(a);
           }},
          {"prevention purpose", 1, "202406", fields({{"PR_D_N", Value(1)}}), {958}},
          {"hospital file", 2, "202406", fields({{"PR_D_N", Value(1)}}), {962}},
          {"purpose 1.3 without", 1, "202406", fields({{"USL_OK", Value(3)}, {"P_CEL", Value("1.3")}}), {1781}},
          {"telemedicine 2 before 202401", 1, "202312", fields({{"PR_D_N", Value(2)}}), {1653},
           [](CheckArgs& a) {
             visit(a);
             a.loop.tele = true;
           }},
      },
      check);
}

TEST(DispensaryAttributes, RefusalAndDoneEarlier) {
  run_direct(
      {
          {"refusal", 1, "202406", exam(1, 1, "19940101", {{"P_OTK", Value(1)}}), {}, component},
          {"refusal 3", 1, "202406", exam(1, 1, "19940101", {{"P_OTK", Value(3)}}), {1458}, component},
          {"partial refusal of 27 from 202403", 1, "202406", exam(1, 1, "19940101", {{"P_OTK", Value(2)}}), {2056},
           component},
          {"partial refusal of 27 before", 1, "202401", exam(1, 1, "19940101", {{"P_OTK", Value(2)}}), {1459},
           component},
          {"partial refusal of 2364", 1, "202406",
           exam(1, 1, "19940101", {{"P_OTK", Value(2)}, {"COD_SPEC", Value(2364)}}), {},
           [](CheckArgs& a) {
             // The code 2364 is set both in the record and in the loop state, so the two agree
             // whichever the check reads. For this specialty a partial refusal is accepted, while
             // 27 gets 1459 in 202401 and 2056 in 202406.
             component(a);
             a.loop.cod_spec = 2364;
           }},
          {"refusal of a done-earlier, type 3", 1, "202406",
           exam(3, 1, "19940101", {{"P_OTK", Value(1)}, {"DISP_OUT", Value(1)}}), {1431}, component},
          {"refusal of a done-earlier, type 9", 1, "202406",
           exam(9, 1, "19940101", {{"P_OTK", Value(1)}, {"DISP_OUT", Value(1)}}), {1789}, component},
          {"refusal of a done-earlier, type 1", 1, "202406",
           exam(1, 1, "19940101", {{"P_OTK", Value(1)}, {"DISP_OUT", Value(1)}}), {1112}, component},
          {"refusal on a visit", 1, "202406", fields({{"P_OTK", Value(1)}}), {967}},
      },
      PCHP_OTK);
  // The mark belongs on components, and type 2 is refused it with 1788 just as a final record is.
  // In the last row the work ended on 10.06.2024, before DATE_POST 12.06.2024, and the mark is
  // absent, so 1435 asks for it.
  run_direct(
      {
          {"done earlier", 1, "202406", exam(1, 1, "19940101", {{"DISP_OUT", Value(1)}}), {}, component},
          {"done earlier 2", 1, "202406", exam(1, 1, "19940101", {{"DISP_OUT", Value(2)}}), {1432}, component},
          {"done earlier on a final record", 1, "202406", exam(1, 0, "19940101", {{"DISP_OUT", Value(1)}}), {1788},
           final_role},
          {"done earlier on type 2", 1, "202406", exam(2, 1, "19940101", {{"DISP_OUT", Value(1)}}), {1788},
           component},
          {"done earlier at stage 2", 1, "202406",
           exam(1, 1, "19940101", {{"DISP_OUT", Value(1)}, {"DISP_LEVEL", Value(2)}}), {1433}, component},
          {"type 9 other than 2967", 1, "202406", exam(9, 1, "19940101", {{"DISP_OUT", Value(1)}}), {1433},
           component},
          {"before the start without the mark", 1, "202406",
           exam(1, 1, "19940101", {{"DATE_POST", Value(xbase::stod("20240612"))}}), {1435}, component},
      },
      PCHDISP_OUT);
}

TEST(DispensaryAttributes, ResultOfObservation) {
  auto check = [](CheckArgs& a) { return CHRES_DOSM(a, a.loop.purpose); };
  // A result of 1 is refused under different codes depending on the record: 1305 for dialysis,
  // 1306 in a hospital file, 1307 on a dispensary record or a dental visit with a Z diagnosis. On
  // a plain visit 2 passes and 3 gives 1306.
  run_direct(
      {
          {"visit 2", 1, "202406", fields({{"RES_DOSM", Value(2)}}), {}, visit},
          {"visit 3", 1, "202406", fields({{"RES_DOSM", Value(3)}}), {1306}, visit},
          {"dialysis", 1, "202406", fields({{"RES_DOSM", Value(1)}}), {1305},
           [](CheckArgs& a) {
             visit(a);
             a.ctx.record.LDIAL = true;
           }},
          {"dispensary record", 1, "202406", exam(1, 0, "19940101", {{"RES_DOSM", Value(1)}}), {1307}, visit},
          {"hospital file", 2, "202406", fields({{"RES_DOSM", Value(1)}}), {1306}},
          {"dental Z diagnosis", 1, "202406",
           fields({{"RES_DOSM", Value(1)}, {"PLACE", Value(7)}, {"COD_MKB", Value("Z01.2")}}), {1307},
           [](CheckArgs& a) { a.loop.place = 7; }},
      },
      check);
}

TEST(DispensaryAttributes, SpecialtyInThePlan) {
  auto check = [](CheckArgs& a) { return PCHDISPSPC(a, a.loop.period); };
  // No setter is given, so the plan comes from the kit's reference data: it has specialty 27 for
  // type 1 but not 101. A record without a dispensary type is passed over.
  run_direct(
      {
          {"therapist on type 1", 1, "202406", exam(1, 0, "19940101"), {}},
          {"gynaecologist on type 1", 1, "202406", exam(1, 0, "19940101", {{"DISP_SPEC", Value(101)}}), {656}},
          {"not a dispensary record", 1, "202406", fields({}), {}},
      },
      check);
}

}  // namespace
}  // namespace lorgis::import
