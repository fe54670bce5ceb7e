/*
 * Tests the checks on removal codes, sanctions, the acts that carry them and resubmitted records.
 * Most tests describe a record by a small edit function, run it through the import loop and
 * compare the error codes. The last two run the loop first, then clear the record state and call
 * one routine directly, so that its own findings or field changes can be seen. Statement months
 * and act dates must be kept in step, because many rules turn on which month a date falls in.
 */
#include <gtest/gtest.h>

#include "import/checks/patient/sanction_checks.h"
#include "test_kit.h"
#include "text/cp866.h"
#include "xbase/dates.h"

namespace lorgis::import {
namespace {

using testkit::LoopHarness;
using testkit::RecordBuilder;
using testkit::run_cases;
using xbase::stod;
using S = std::string;

// A record with its removal code and sanction; a sanction comes with its
// act, dated three days after the statement month (the harness's today is
// five days after it).
auto removed(int del, int sank, int tip, const char* act_date = "20240603") {
  return [=](RecordBuilder& b) {
    b.set("DELETED", del).set("SANK", sank).set("S_TIP", tip);
    // An act is added only with a sanction, since an act without one is an error of its own. Its
    // number follows the kind: "0" for kind 0, where another number gives 1353, and "A1"
    // otherwise.
    if (sank > 0) b.set("DATE_ACT", stod(act_date)).set("NUM_ACT", tip == 0 ? "0" : "A1");
  };
}

TEST(SanctionChecks, RemovalCodesAndSanctions) {
  // The cases for 2022 pass their own act dates, the third of the following month, as the default
  // belongs to 202405. Sanction 273 shows the turn of the rule: with removal code 3 it gives 517
  // in 202203 and nothing in 202204.
  run_cases({
      {"payable", 1, "202405", removed(0, 0, 0), {}},
      {"removal code 4", 1, "202405", removed(4, 0, 0), {229, 517, 1031}},
      {"over volume 212 before 202204", 1, "202203", removed(3, 212, 1, "20220403"), {}},
      {"over volume 273 before 202204", 1, "202203", removed(3, 273, 1, "20220403"), {517}},
      {"over volume 273 from 202204", 1, "202204", removed(3, 273, 1, "20220503"), {}},
      {"over volume 274", 1, "202204", removed(3, 274, 1, "20220503"), {}},
      {"over volume kind 0", 1, "202204", removed(3, 273, 0, "20220503"), {1031}},
      {"expert control valid reason", 1, "202405", removed(5, 11, 0), {}},
      {"expert control reason from the 2nd", 1, "202405", removed(5, 12, 1), {956}},
      {"expert control unknown reason", 1, "202405", removed(5, 99, 1), {956}},
      {"expert control over-volume code", 1, "202405", removed(5, 273, 1), {517}},
      {"payable with a sanction", 1, "202405", removed(0, 11, 0), {517}},
  });
}

TEST(SanctionChecks, Acts) {
  auto act = [](const char* date, S num, int sank, int tip) {
    return [=](RecordBuilder& b) {
      b.set("DELETED", sank ? 5 : 0).set("SANK", sank).set("S_TIP", tip).set("NUM_ACT", num);
      // An empty date leaves DATE_ACT as the builder made it, which gives the case of a sanction
      // without an act.
      if (*date) b.set("DATE_ACT", stod(date));
    };
  };
  // A date inside the statement month, 20240520 for 202405, gives 1350 unless the import mode is
  // "5". A missing partner is reported twice, once for the date and once for the number.
  run_cases({
      {"act of a sanction", 1, "202405", act("20240603", "0", 11, 0), {}},
      {"act dated in the statement month", 1, "202405", act("20240520", "0", 11, 0), {1350}},
      {"act dated in mode 5", 1, "202405", act("20240520", "0", 11, 0), {}, [](LoopHarness& h) { h.ctx.run.import_mode = "5"; }},
      {"act number not 0 for kind 0", 1, "202405", act("20240603", "12", 11, 0), {1353}},
      {"act number of kind 1", 1, "202405", act("20240603", S("00-12/А"_cp), 11, 1), {}},
      {"act number of zeros", 1, "202405", act("20240603", "000", 11, 1), {1354}},
      {"act without sanction", 1, "202405", act("20240603", "5", 0, 0), {1351, 1355}},
      {"sanction without act", 1, "202405", act("", "", 11, 0), {1352, 1356}},
  });
}

TEST(SanctionChecks, EarlierActsOfTheSameInsurer) {
  // The file state keeps earlier act dates and act numbers in separate lists, so both are seeded.
  // A record that differs in both gets two codes, one that repeats both gets none.
  auto first_act = [](LoopHarness& h) {
    h.ctx.file.ADATE_ACT1.push_back({36, "", stod("20240602"), 7, "G7"});
    h.ctx.file.ANUM_ACT1.push_back({36, "A1", {}, 7, "G7"});
  };
  run_cases({
      {"another date and number", 1, "202405",
       [](RecordBuilder& b) { b.set("DELETED", 5).set("SANK", 11).set("S_TIP", 1).set("DATE_ACT", stod("20240603")).set("NUM_ACT", "B2"); },
       {1358, 1357}, first_act},
      {"same act", 1, "202405",
       [](RecordBuilder& b) { b.set("DELETED", 5).set("SANK", 11).set("S_TIP", 1).set("DATE_ACT", stod("20240602")).set("NUM_ACT", "A1"); },
       {}, first_act},
  });
}

TEST(SanctionChecks, ResubmittedRecords) {
  auto sent = [](int pr_nov, int del_prev, const char* month) {
    return [=](RecordBuilder& b) {
      // All the record's dates move to the tenth of the given month, 202410 giving 20241010, so
      // that no date is left in another month to raise codes of its own.
      const xbase::Date day = xbase::stod(S(month) + "10");
      b.set("PR_NOV", pr_nov).set("DEL_PREV", del_prev).set("DATE_BEG", day).set("DATE_END", day).set("DATE_POST", day)
          .set("DATE_VIPIS", day).set("VISIT_DATE", day);
    };
  };
  run_cases({
      {"pr_nov 2", 1, "202405", sent(2, 0, "202405"), {1683}},
      {"resubmitted in its own month", 1, "202405", sent(1, 0, "202405"), {1884}},
      {"own month in an МО correction file", 1, "202405", sent(1, 0, "202405"), {},
       [](LoopHarness& h) { h.ctx.run.LFILE_MO = h.ctx.run.LFILE_KORR = true; }},
      {"del_prev 5 without pr_nov", 1, "202405", sent(0, 5, "202405"), {1699}},
      {"del_prev 9 in 202410", 1, "202410", sent(0, 9, "202410"), {1697}},
      {"del_prev 9 in 202411 without pr_nov", 1, "202411", sent(0, 9, "202411"), {2179}},
      {"del_prev 4 in 202411", 1, "202411", sent(0, 4, "202411"), {2180}},
  });
}

TEST(SanctionChecks, RevisedRecordIdIsARoutineOnly) {
  LoopHarness h(1, 55, "202405");
  auto r = h.run({RecordBuilder(1, 55, "202405").set("REV_ID", 12)});
  ASSERT_TRUE(r.ok());
  // The loop reports nothing for this REV_ID, so the 1686 expected below comes from the direct
  // call alone.
  EXPECT_TRUE(h.mek_codes().empty());
  ASSERT_TRUE(h.src->go_to(1).ok());
  h.ctx.record = {};
  RecordView rec(*h.src);
  LoopState loop;
  CheckArgs a{h.ctx, rec, h.ref, loop, stod("20240601")};
  ASSERT_TRUE(PCHREV_ID(a).ok());
  ASSERT_EQ(h.ctx.record.AERR.size(), 1u);
  EXPECT_EQ(h.ctx.record.AERR[0].code, 1686);
  EXPECT_EQ(h.ctx.record.AERR[0].detail, "(Rev_Id=12, Pr_Nov=0)");
}

TEST(SanctionChecks, InterTerritorialRemovalIsCleared) {
  LoopHarness h(1, 55, "202405");
  auto r = h.run({RecordBuilder(1, 55, "202405").set("DELETED", 3).set("SANK", 273).set("S_TIP", 1)});
  ASSERT_TRUE(r.ok());
  ASSERT_TRUE(h.src->go_to(1).ok());
  h.ctx.record = {};
  // The flag is set after the run, so the loop handles the record as an ordinary one and the
  // direct call is the one made under LMTR.
  h.ctx.run.LMTR = true;
  RecordView rec(*h.src);
  LoopState loop;
  CheckArgs a{h.ctx, rec, h.ref, loop, stod("20240601")};
  ASSERT_TRUE(CHDELETED(a).ok());
  EXPECT_TRUE(h.ctx.record.AERR.empty());
  EXPECT_EQ(rec.n("DELETED"), 0);
  EXPECT_EQ(rec.n("SANK"), 0);
  // The edit note is searched for the text, not compared whole, so other text around it does not
  // fail the test.
  EXPECT_NE(h.ctx.record.CERREDIT.find(S("Очищено поле DELETED' (было DELETED=3), очищено поле SANK (было SANK=273), "
                                         "очищено поле S_TIP (было S_TIP=1): мед.помощь"_cp)),
            S::npos)
      << h.ctx.record.CERREDIT;
}

}  // namespace
}  // namespace lorgis::import
