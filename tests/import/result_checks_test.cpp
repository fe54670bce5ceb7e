/*
 * Tests how a record's result code is judged, both through the whole import loop and by calling a
 * check routine alone. The loop tests build a record, edit its fields, in places load
 * allowed-result rules into the reference data, run the loop and compare the error codes it
 * leaves. The direct tests hand a routine a CheckArgs whose loop and record state they set
 * themselves. Either way the rules, flags and state must be in place before the run or call that
 * reads them.
 */
#include <gtest/gtest.h>

#include "import/checks/care/result_checks.h"
#include "test_kit.h"
#include "text/cp866.h"
#include "xbase/dates.h"

namespace lorgis::import {
namespace {

using testkit::LoopHarness;
using testkit::RecordBuilder;
using testkit::run_cases;
using testkit::run_probes;
using testkit::with;
using S = std::string;

// Runs `fn` on the first record of a built file after the loop.
template <class Fn>
void on_record(RecordBuilder b, Fn fn) {
  // The run comes before the view is made, because the view reads h.src, the table holding the
  // built record. A failed ASSERT returns from this helper alone: fn is then not called, but the
  // test body goes on to its next on_record.
  LoopHarness h(1, 55, "202405");
  ASSERT_TRUE(h.run({b}).ok());
  ASSERT_TRUE(h.src->go_to(1).ok());
  // The run has left its own findings in the record state; after this reset, what fn finds there
  // comes from its own calls.
  h.ctx.record = {};
  RecordView rec(*h.src);
  LoopState loop;
  CheckArgs a{h.ctx, rec, h.ref, loop, xbase::stod("20240601")};
  fn(a);
}

TEST(ResultChecks, ResultTextForOtherChecks) {
  on_record(RecordBuilder(1, 55, "202405").set("RSLT", 14), [](CheckArgs& a) {
    EXPECT_EQ(FDEFRSLT(a), S("(Rslt=14 - \"Результат 14\")"_cp));
  });
  // Result 99 has no name to add, so the number stands alone. In the case after it 14 does have a
  // name, but USL_OK 0 still leaves it out.
  on_record(RecordBuilder(1, 55, "202405").set("RSLT", 99), [](CheckArgs& a) { EXPECT_EQ(FDEFRSLT(a), "(Rslt=99)"); });
  on_record(RecordBuilder(1, 55, "202405").set("RSLT", 14).set("USL_OK", 0),
            [](CheckArgs& a) { EXPECT_EQ(FDEFRSLT(a), "(Rslt=14)"); });
}

// Rules of allowed results: kind, allowed list, conditions.
auto rules(std::vector<std::vector<const char*>> rows) {
  // The rows are captured by value because the returned setup runs later, when the argument of
  // rules is gone.
  return [rows](LoopHarness& h) {
    std::vector<std::vector<xbase::Value>> values;
    for (const auto& r : rows) {
      std::vector<xbase::Value> v{xbase::Value(std::atoi(r[0])), xbase::Value(r[1])};
      // A short row is padded to five conditions so that it fits the nine columns named below:
      // {"3", "1,2"} becomes 3, "1,2", five blanks and the two dates.
      for (std::size_t i = 2; i < 7; ++i) v.push_back(xbase::Value(i < r.size() ? r[i] : ""));
      v.push_back(xbase::Value(xbase::stod("20100101")));
      // An empty end date leaves the rule open, which the cases of 202405 depend on.
      v.push_back(xbase::Value(xbase::Date()));
      values.push_back(v);
    }
    h.ref.RSLTVLD = TableCopy({"TYP", "RSLT", "COND1", "COND2", "COND3", "COND4", "COND5", "DATE_BEG", "DATE_END"}, values);
  };
}

// The final record of a dispensary case of a type, with its result.
auto final_record(int type, int rslt, int level = 1) {
  return with({{"DISP_TYP", xbase::Value(type)}, {"DISP_SPEC", xbase::Value(27)}, {"ISHOD", xbase::Value(6)},
               {"DISP_LEVEL", xbase::Value(level)}, {"RSLT", xbase::Value(rslt)}, {"P_CEL", xbase::Value("")},
               {"IDSP", xbase::Value(30)}, {"VIDPOM", xbase::Value(type == 10 ? 13 : 12)}, {"PR_D_N", xbase::Value(3)},
               {"GUID2", xbase::Value(std::string(testkit::kOwnGuid))},
               {"C_ZAB", xbase::Value(0)}});
}

TEST(ResultChecks, ResultsByKindOfRecord) {
  // The first case blanks both the result and the outcome and so expects two codes; the others
  // change the result alone.
  run_cases({
      {"empty result of a visit", 1, "202405", with({{"RSLT", xbase::Value(0)}, {"ISHOD", xbase::Value(0)}}), {296, 301}},
      {"result outside V009", 1, "202405", with({{"RSLT", xbase::Value(99)}}), {297}},
      {"paraclinic result 1", 3, "202405", with({{"RSLT", xbase::Value(1)}}), {1539}},
      {"ambulance result 16", 4, "202405", with({{"RSLT", xbase::Value(16)}}), {772}},
  });
}

TEST(ResultChecks, AllowedResultsOfVisits) {
  // The built visit has result 1 and МО 55. COD_LPU=54,55 therefore applies its row, while
  // COD_LPU=54 skips it and the next row, which allows 2, refuses the result with 921. A row with
  // an unknown criterion is reported as 1040 and skipped in the same way. The last case tells the
  // kinds apart: judged as kind 3 its result 1 would pass, but the purpose makes it kind 1, where
  // 2 is allowed.
  run_cases({
      {"rule allows the result", 1, "202405", {}, {}, rules({{"3", "1,2"}})},
      {"rule refuses the result", 1, "202405", with({{"RSLT", xbase::Value(3)}}), {921}, rules({{"3", "1,2"}})},
      {"no rule of the kind", 1, "202405", {}, {1040}, rules({{"1", "1,2"}})},
      {"condition on the МО holds", 1, "202405", {}, {}, rules({{"3", "1", "COD_LPU=54,55"}})},
      {"condition on the МО fails, next rule", 1, "202405", {}, {921}, rules({{"3", "1", "COD_LPU=54"}, {"3", "2"}})},
      {"unknown criterion: the row does not apply", 1, "202405", {}, {1040, 921},
       rules({{"3", "1", "SEX=1"}, {"3", "2"}})},
      {"empty value holds", 1, "202405", {}, {}, rules({{"3", "1", "PR_D_N="}})},
      {"purpose П is kind 1", 1, "202405",
       with({{"PURPOSE", xbase::Value(S("П"_cp))}, {"P_CEL", xbase::Value("2.6")}, {"COD_MKB", xbase::Value("Z00.0")}}), {921},
       rules({{"1", "2"}, {"3", "1"}})},
  });
}

TEST(ResultChecks, UnknownCriterionNamesItself) {
  LoopHarness h(1, 55, "202405");
  rules({{"3", "1", "SEX=1"}})(h);
  ASSERT_TRUE(h.run({RecordBuilder(1, 55, "202405")}).ok());
  // The file has one record, so the state left after the loop is that record's. The size is
  // asserted first because the two elements are indexed below.
  ASSERT_EQ(h.ctx.record.AERR.size(), 2u);
  EXPECT_EQ(h.ctx.record.AERR[0].detail, S("неучтенное \"Имя_критерия\" <SEX> (PR_D_N=0)"_cp));
  EXPECT_EQ(h.ctx.record.AERR[1].detail, "PR_D_N=0");
}

TEST(ResultChecks, DispensaryResultsGiveTheHealthGroup) {
  struct Case {
    int type, rslt, level;
    const char* period;
    std::vector<int> codes;
    const char* gz;
  } cases[] = {
      {2, 23, 1, "202405", {}, "3"},
      {1, 55, 1, "202405", {}, "3а"},
      {1, 57, 2, "202405", {586}, ""},
      {1, 21, 1, "202405", {1179}, ""},
      {3, 74, 1, "202405", {}, "3б"},
      {10, 78, 1, "202405", {}, "2"},
      {10, 76, 1, "202405", {2121}, ""},
      {10, 76, 1, "202406", {}, "2"},
      {10, 17, 1, "202404", {}, "1"},
      {10, 76, 2, "202405", {}, "2"},
  };
  // Pairs of rows differ in one input. Type 10 with result 76 is refused at level 1 in 202405, but
  // accepted at level 1 in 202406 and at level 2 already in 202405. Where the result is refused,
  // the expected health group is blank.
  for (const Case& c : cases) {
    LoopHarness h(1, 55, c.period);
    h.ctx.file.LMASTER = true;  // a non-fund-holder may not hold type 10
    RecordBuilder b(1, 55, c.period);
    final_record(c.type, c.rslt, c.level)(b);
    ASSERT_TRUE(h.run({b}).ok());
    std::vector<int> mine;
    // Code 1411 is left out of the comparison; any other code the row does not list fails the
    // case.
    for (int code : h.mek_codes())
      if (code != 1411) mine.push_back(code);
    EXPECT_EQ(mine, c.codes) << c.type << " " << c.rslt << " " << c.period << "\n" << h.list(1);
    // The group is read back from the table, so this also proves that the loop wrote it to the
    // record. The expected text is converted from UTF-8 first, since the field holds code page
    // bytes.
    ASSERT_TRUE(h.src->go_to(1).ok());
    EXPECT_EQ(RecordView(*h.src).text("GZ"), S(text::from_utf8(c.gz))) << c.type << " " << c.rslt;
  }
}

// Each result test of a kind of record or of a dispensary record with the
// code it gives, PCHRSLT on one record.
TEST(ResultChecks, EveryResultTestHasItsCode) {
  auto rslt = [](int v) { return with({{"RSLT", xbase::Value(v)}}); };
  auto fields = [](std::vector<std::pair<std::string, xbase::Value>> f) { return with(std::move(f)); };
  // The final record of a dispensary case of the type.
  auto final_of = [](int type) {
    // A routine called alone does not get the case type and role from a loop pass, so the probe
    // sets them; role 2 is the final record, role 1 a component.
    return [type](CheckArgs& a) {
      a.loop.disp_typ = type;
      a.loop.disp_role = 2;
    };
  };
  // Neighbouring rows mark the limits of a rule: a high-tech stay is refused with result 6 but not
  // 5, an evacuation call with 2 but not 3. In the detail of code 1762 outcome 6 and result 2
  // appear as 306 and 302, that is with 300 added.
  run_probes({
      {"dialysis service record", PCHRSLT, 1, {}, [](CheckArgs& a) { a.loop.detail = 3; }, {{813, ""}}},
      {"visit of an appeal", PCHRSLT, 1, {}, [](CheckArgs& a) { a.loop.obr_vis = 2; }, {{893, ""}}},
      {"high-tech stay with result 6", PCHRSLT, 2, rslt(6), [](CheckArgs& a) { a.ctx.record.LHMP = true; }, {{670, ""}}},
      {"high-tech stay with result 5", PCHRSLT, 2, rslt(5), [](CheckArgs& a) { a.ctx.record.LHMP = true; }, {}},
      {"dialysis day stay with result 4", PCHRSLT, 1, fields({{"USL_OK", xbase::Value(2)}, {"RSLT", xbase::Value(4)}}),
       [](CheckArgs& a) {
         // The loop state has its own usl_ok beside the record's USL_OK field, so both are set to
         // 2 to agree.
         a.loop.usl_ok = 2;
         a.ctx.record.LDIALSLUCH = true;
       },
       {{1362, ""}}},
      {"billing-group stay with result 9", PCHRSLT, 2, rslt(9),
       [](CheckArgs& a) {
         a.ctx.record.LKSG = true;
         a.ctx.record.CYM2 = "202405";
         a.ctx.record.CKSG_NUM2 = "st01.001";
       },
       {{1917, ""}}},
      {"paraclinic bed with result 1", PCHRSLT, 3, fields({{"USL_OK", xbase::Value(1)}, {"RSLT", xbase::Value(1)}}), {},
       {{1590, ""}}},
      {"thrombolysis call with result 1", PCHRSLT, 4, {}, [](CheckArgs& a) { a.ctx.record.LTLT = true; }, {{773, ""}}},
      {"evacuation call with result 2", PCHRSLT, 4, rslt(2), [](CheckArgs& a) { a.ctx.record.LEVAC = true; }, {{863, ""}}},
      {"evacuation call with result 3", PCHRSLT, 4, rslt(3), [](CheckArgs& a) { a.ctx.record.LEVAC = true; }, {}},
      {"dialysis visit with result 16", PCHRSLT, 1, rslt(16), [](CheckArgs& a) { a.ctx.record.LDIAL = true; }, {{474, ""}}},
      {"dialysis visit with outcome 6 and result 2", PCHRSLT, 1, fields({{"ISHOD", xbase::Value(6)}, {"RSLT", xbase::Value(2)}}),
       [](CheckArgs& a) { a.ctx.record.LDIAL = true; }, {{1762, "(Ishod=306, Rslt=302)"}}},
      {"component of an examination with a result", PCHRSLT, 1, {},
       [](CheckArgs& a) {
         a.loop.disp_typ = 1;
         a.loop.disp_role = 1;
       },
       {{421, ""}}},
      {"refusal of an examination", PCHRSLT, 1, fields({{"P_OTK", xbase::Value(1)}, {"RSLT", xbase::Value(17)}}), final_of(1),
       {{976, ""}}},
      {"suspicion of cancer in health group 1", PCHRSLT, 1, fields({{"DS_ONK", xbase::Value(1)}, {"RSLT", xbase::Value(17)}}),
       final_of(1), {{2123, ""}}},
      {"type 2 with a result of type 1", PCHRSLT, 1, rslt(17), final_of(2), {{452, ""}}},
      {"type 3 with a result of type 1", PCHRSLT, 1, rslt(17), final_of(3), {{574, ""}}},
      {"type 4 with a result of type 1", PCHRSLT, 1, rslt(17), final_of(4), {{575, ""}}},
      {"type 7 with a result of type 1", PCHRSLT, 1, rslt(17), final_of(7), {{477, ""}}},
      {"type 10 second level with a first-level result", PCHRSLT, 1, fields({{"DISP_LEVEL", xbase::Value(2)}, {"RSLT", xbase::Value(78)}}),
       final_of(10), {{2122, ""}}},
  });
  // The month applies to a whole table of probes, so this row needs its own call. Result 17 is
  // accepted for type 10 in 202404, as the health group test shows, and refused here.
  run_probes({{"type 10 from 202406 with a result of type 1", PCHRSLT, 1, rslt(17), final_of(10), {{2132, ""}}}}, "202406");
}

}  // namespace
}  // namespace lorgis::import
