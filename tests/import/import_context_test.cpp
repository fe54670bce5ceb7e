/*
 * Checks the state an import carries: what a start derives from the year and month, what each kind
 * of reset clears, and how a record reports reads of values it has not yet set itself. The context
 * keeps this state in groups for the run, the record, the file and the counts. The reset tests
 * fill members directly with values unlike their cleared ones, call one reset, and check both what
 * went and what stayed. The tests share no objects, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "import/core/file_kinds.h"
#include "import/core/import_context.h"
#include "xbase/dates.h"

namespace lorgis::import {
namespace {

// The first and last day come from the calendar: month 2 of 2024 must end on 20240229, a leap day.
// The last patient field depends on the period too: SOC for 202501, ATTACH for both 2024 cases.
TEST(ImportContext, StartSetsPeriodSeparatorAndPatientFields) {
  const struct {
    const char* year;
    int month;
    const char* period;
    const char* first;
    const char* last;
    bool soc;
  } cases[] = {
      {"2024", 12, "202412", "20241201", "20241231", false},
      {"2025", 1, "202501", "20250101", "20250131", true},
      {"2024", 2, "202402", "20240201", "20240229", false},
  };
  for (const auto& c : cases) {
    ImportContext ctx;
    ctx.start(c.year, c.month);
    EXPECT_EQ(ctx.run.CYEARMONTH, c.period);
    EXPECT_EQ(ctx.run.CREDSTR, "\r\n        ");
    EXPECT_EQ(xbase::dtos(ctx.run.first_day), c.first);
    EXPECT_EQ(xbase::dtos(ctx.run.last_day), c.last);
    EXPECT_EQ(ctx.run.AFLDPACIENT.front(), "NUMBER");
    EXPECT_EQ(ctx.run.AFLDPACIENT.back(), c.soc ? "SOC" : "ATTACH") << c.period;
  }
}

TEST(ImportContext, RecordResetClearsFindingsAndTagsOnly) {
  ImportContext ctx;
  ctx.record.AERR.push_back({203, "(Cod_Lpu=1)", ""});
  ctx.record.CERRVARNING = "w";
  ctx.record.CERREDIT = "e";
  ctx.record.LKDC = ctx.record.LDIAL = ctx.record.LTLT = true;
  // This flag resets to true, unlike the three above, so it has to start as false for the check to
  // prove anything.
  ctx.record.LBED_VIPIS = false;
  ctx.record.CPARAM_EX = "{KDC=1}";
  ctx.record.LKSG = true;
  ctx.record.CKSG_NUM2 = "st12.001";
  ctx.record.NRECBEDFIRST = 7;
  ctx.reset_record();
  EXPECT_TRUE(ctx.record.AERR.empty());
  EXPECT_TRUE(ctx.record.CERRVARNING.empty());
  EXPECT_TRUE(ctx.record.CERREDIT.empty());
  EXPECT_FALSE(ctx.record.LKDC || ctx.record.LDIAL || ctx.record.LTLT);
  EXPECT_TRUE(ctx.record.LBED_VIPIS);
  EXPECT_TRUE(ctx.record.CPARAM_EX.empty());
  // The members of the МО's own records wait for their own reset.
  EXPECT_TRUE(ctx.record.LKSG);
  EXPECT_EQ(ctx.record.NRECBEDFIRST, 7u);
  ctx.reset_own_record();
  EXPECT_FALSE(ctx.record.LKSG);
  // The cleared value here is the text "0", not an empty string, so code testing this member for
  // emptiness would not see it as reset.
  EXPECT_EQ(ctx.record.CKSG_NUM2, "0");
  EXPECT_EQ(ctx.record.NRECBEDFIRST, 0u);
}

// A part of the file checked on its own must know when a record read a
// member that an earlier record would have left: a read before the
// record's own assignment is noticed, a read after it is not.
TEST(ImportRecord, ReadsOfForgottenCarriedMembersAreNoticed) {
  const xbase::Date may = xbase::Date::from_ymd(2024, 5, 1);
  const struct {
    const char* name;
    std::function<void(ImportRecord&)> walk;
    bool noticed;
  } cases[] = {
      {"nothing read", [](ImportRecord&) {}, false},
      {"a date compared before its assignment", [&](ImportRecord& r) { (void)(r.DDATE_END < may); r.DDATE_END = may; },
       true},
      {"a date assigned, then compared", [&](ImportRecord& r) { r.DDATE_END = may; (void)(r.DDATE_END < may); }, false},
      {"a period compared before its assignment", [](ImportRecord& r) { (void)(r.CYM2 >= "202202"); }, true},
      {"a period set, then compared", [](ImportRecord& r) { r.CYM2.set("202405"); (void)(r.CYM2 >= "202202"); }, false},
      {"a flag tested", [](ImportRecord& r) { (void)!r.LKSG; }, true},
      {"a list read, then changed in place",
       [](ImportRecord& r) {
         // Calling get() already counts as a read, so the write that follows comes too late to
         // prevent the notice.
         const std::string& list = r.CMEDUS_IDSRC.get();
         r.CMEDUS_IDSRC.mutable_ref() = list + "_A16";
       },
       true},
      {"a list overwritten in place, then read",
       [](ImportRecord& r) {
         // Taking mutable_ref() with no read before it counts as the record's own assignment, so
         // the read below goes unnoticed.
         r.CMEDUS_IDSRC.mutable_ref().assign("A16");
         (void)r.CMEDUS_IDSRC->empty();
       },
       false},
      {"a member copied into another reads the first", [](ImportRecord& r) { r.DDATE_END0 = r.DDATE_END; }, true},
  };
  for (const auto& c : cases) {
    ImportRecord r;
    r.CYM2 = "202311";
    // Forgetting must follow the assignment above, since an assignment makes a member known again
    // and the period cases would then go unnoticed.
    r.forget_carried();
    c.walk(r);
    EXPECT_EQ(r.read_carried_while_unknown(), c.noticed) << c.name;
    // Known values (no forget) are never noticed.
    r.clear_carried_watch();
    // The same record is walked again. For the flag case, which never assigns, a false result
    // needs the clearing both to drop the earlier notice and to end the member's unknown state.
    c.walk(r);
    EXPECT_FALSE(r.read_carried_while_unknown()) << c.name;
  }
  // Forgetting keeps the value: a read still returns what was there.
  ImportRecord r;
  r.CYM2 = "202311";
  r.forget_carried();
  EXPECT_EQ(r.CYM2.get(), "202311");
  EXPECT_TRUE(r.read_carried_while_unknown());
}

TEST(ImportContext, FileStageResetsInSteps) {
  ImportContext ctx;
  ctx.file.APR_NOV2 = {"202401"};
  ctx.file.AKOEFF.push_back({"202405", {}});
  // The act holds the financing insurer 57, the act number, the record number 3 and that record's
  // GUID1.
  ctx.file.ANUM_ACT1.push_back({57, "A1", {}, 3, "G"});
  ctx.file.ABED_DOP.push_back({4, 2});
  ctx.file.NID_GOSPIT = 9;
  ctx.counts.NOK = 5;
  ctx.counts.ADELETED[1] = 2;
  ctx.reset_file_stage();
  EXPECT_TRUE(ctx.file.ABED_DOP.empty());
  EXPECT_EQ(ctx.file.NID_GOSPIT, 0);
  // What the working copy and the period tables filled stays.
  EXPECT_EQ(ctx.file.APR_NOV2.size(), 1u);
  EXPECT_EQ(ctx.file.AKOEFF.size(), 1u);
  EXPECT_EQ(ctx.file.ANUM_ACT1.size(), 1u);
  // The coefficients go with the period tables, while the accepted periods need the separate call
  // below. A caller that wants an empty file state has to make both calls besides the file stage
  // reset.
  ctx.reset_period_tables();
  EXPECT_TRUE(ctx.file.AKOEFF.empty());
  ctx.reset_accepted_periods();
  EXPECT_TRUE(ctx.file.APR_NOV2.empty());
  ctx.reset_counters();
  EXPECT_EQ(ctx.counts.NOK, 0);
  EXPECT_EQ(ctx.counts.ADELETED[1], 0);
}

// Kinds are looked up by number. Prefixes are compared as single lower-case characters, so a
// change of case fails as well.
TEST(FileKinds, TextsAndPrefixes) {
  EXPECT_EQ(file_kind(1).text, "по поликлинике"_cp);
  EXPECT_EQ(file_kind(4).working_prefix, 'f');
  EXPECT_EQ(file_kind(2).kept_prefix, 't');
  EXPECT_EQ(file_kind(3).text, "по параклинике"_cp);
}

}  // namespace
}  // namespace lorgis::import
