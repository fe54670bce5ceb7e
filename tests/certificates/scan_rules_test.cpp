// The scan's rules for one statement row: used or skipped, sign and side;
// and the second МО number read with the first.
#include <gtest/gtest.h>

#include "certificates/engine/statement_values.h"
#include "engine_fixture.h"

namespace lorgis::certificates {
namespace {

// The cases fill this struct by position, so a field added or moved here shifts the values after
// it in each of them; several neighbours are plain ints, and the compiler would not notice.
struct RowCase {
  const char* what;
  int year;
  int vidatt, filter, vidmz;
  bool resubmitted_rule;
  // Two separate passes: pass is the data pass, which sorts rows by whether they are dated, and
  // attachment is the pass over attached patients.
  int pass, attachment;
  int over_mz, pr_nov, month;
  bool dated;
  int hmp_id, over_base, fin_src, attach;
  bool used;
};

// Most cases change one or two values of the plain row and state whether it still counts, so a
// failing case points at the rule concerned.
TEST(ScanRules, RowsUsedOrSkipped) {
  const RowCase cases[] = {
      {"a plain row", 2011, 1, 0, 2, true, 1, 1, 0, 0, 3, false, 0, 0, 0, 0, true},
      {"data pass 1 skips dated rows", 2011, 1, 0, 2, true, 1, 1, 0, 0, 3, true, 0, 0, 0, 0, false},
      {"data pass 2 needs a date", 2011, 1, 0, 2, true, 2, 1, 0, 0, 3, false, 0, 0, 0, 0, false},
      {"VIDATT 3 skips patients of fund-holders", 2010, 3, 0, 2, true, 1, 1, 0, 0, 3, false, 0, 0, 0, 7, false},
      {"VIDATT 4 keeps them", 2010, 4, 0, 2, true, 1, 1, 0, 0, 3, false, 0, 0, 0, 7, true},
      {"VIDATT 4 skips the МО's own attached", 2010, 4, 0, 2, true, 1, 1, 0, 0, 3, false, 0, 0, 0, 101, false},
      {"filter 2 keeps high-tech rows", 2016, 1, 2, 2, true, 1, 1, 0, 0, 3, false, 5, 0, 0, 0, true},
      {"filter 2 skips others", 2016, 1, 2, 2, true, 1, 1, 0, 0, 3, false, 0, 0, 0, 0, false},
      {"filter 8 needs federal transfers", 2016, 1, 8, 2, true, 1, 1, 0, 0, 3, false, 5, 0, 1, 0, false},
      {"over-base rows need additional financing", 2016, 1, 0, 2, true, 1, 1, 0, 0, 3, false, 0, 2, 0, 0, false},
      {"pass 2 of attachment skips over-order rows 2017-2020", 2018, 2, 0, 2, true, 1, 2, 1, 0, 3, false, 0, 0, 0, 0,
       false},
      {"a re-submitted row of pass 2 of attachment before 2021", 2018, 2, 0, 2, true, 1, 2, 0, 2, 3, false, 0, 0, 0, 0,
       true},
      {"a re-submitted row when re-submissions are excluded", 2018, 1, 0, 2, false, 1, 1, 0, 2, 3, false, 0, 0, 0, 0,
       false},
      {"a re-submitted row counted over the plan after the first month", 2018, 1, 0, 1, false, 1, 1, 0, 2, 4, false, 0,
       0, 0, 0, true},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.what);
    EngineCall call;
    call.kind = 1;
    call.vidatt = c.vidatt;
    call.filter = c.filter;
    call.vidmz = c.vidmz;
    call.pass = c.pass;
    call.resubmitted_rule = c.resubmitted_rule;
    ScanState s;
    // ScanState keeps a pointer to the call, so call must live as long as s; both are made anew
    // for each case.
    s.call = &call;
    s.year = c.year;
    // The period stays at March whatever the month of the row. The last case sets month 4, which
    // lies within 3 to 5 but after the first month, and that is what lets its re-submitted row
    // count.
    s.period = std::to_string(c.year) + "03";
    s.mo = 101;
    s.attachment = c.attachment;
    s.nbeg = 3;
    s.nend = 5;
    StatementValues r;
    r.place = 1;
    r.purpose = "L ";
    r.month = c.month;
    r.over_mz = c.over_mz;
    r.pr_nov = c.pr_nov;
    r.hmp_id = c.hmp_id;
    r.over_base = c.over_base;
    r.fin_src = c.fin_src;
    r.attach = c.attach;
    // Otherwise the date stays empty, which data pass 1 requires and data pass 2 refuses.
    if (c.dated) r.date_lech = xbase::Date::from_ymd(c.year, 1, 1);
    bool v = false, t = false;
    // The lambda names 7 and 101 as fund-holders. An attach of 7 is thus another fund-holder's
    // patient, skipped under VIDATT 3 and kept under 4, while 101 is the МО being scanned. What v
    // and t receive is not checked here.
    EXPECT_EQ(scan_row_used(s, r, [](int mo) { return mo == 7 || mo == 101; }, v, t), c.used);
  }
}

// One row and one state are changed step by step, so each expectation depends on the lines before
// it. As s only points to call, later changes to call reach the scan functions without s being set
// again.
TEST(ScanRules, SignSideAndOtherMo) {
  EngineCall call;
  call.vidmz = 1;
  call.resubmitted_rule = false;
  call.vidatt = 2;
  ScanState s;
  s.call = &call;
  s.year = 2014;
  s.mo = 101;
  s.nbeg = 3;
  StatementValues r;
  r.pr_nov = 2;
  r.month = 3;
  EXPECT_EQ(scan_sign(s, r), 1);  // counted positively in the first month
  r.month = 4;
  EXPECT_EQ(scan_sign(s, r), -1);  // and taken back later
  // In 2014, with VIDATT 2, the side follows the attachment pass.
  s.attachment = 1;
  EXPECT_EQ(scan_side(s, r), 1);
  s.attachment = 2;
  EXPECT_EQ(scan_side(s, r), 2);
  r.npplpu = 55;
  EXPECT_EQ(scan_other_mo(s, r, 2), 55);
  // With sub-rows switched off the result is 0, although npplpu is still 55.
  call.subrows = false;
  EXPECT_EQ(scan_other_mo(s, r, 2), 0);
  // Before 2013 side 1 is the fund-holder's own attached population.
  s.year = 2010;
  s.fund_holder = true;
  call.vidatt = 1;
  r.attach = 101;
  // The attachment pass is still 2 from above, yet the side is 1: in 2010 it is attach being equal
  // to s.mo, 101, that decides.
  EXPECT_EQ(scan_side(s, r), 1);
  r.attach = 5;
  EXPECT_EQ(scan_side(s, r), 2);
}

class SecondNumber : public testing::EngineFixture {};

// The same two rows, 10 under number 116 and 5 under 541, are loaded for October of two years. The
// call names only 116. In 2010 the later number is read along with it, giving 15; in 2011 it is
// not, giving 10.
TEST_F(SecondNumber, RowsUnderTheLaterNumberCountInItsWindowOnly) {
  places(1, {{1, {"Л "}}});
  const std::vector<testing::Ved> rows = {{.mo = 116, .month = 10, .key = "12_2_12", .visit = 1, .sum = 10},
                                          {.mo = 541, .month = 10, .key = "12_2_12", .visit = 1, .sum = 5}};
  EngineCall c;
  c.kind = 1;
  c.mo = 116;
  c.month = 10;
  settings.CSETYEAR = "2010";
  statements(rows);
  auto t = run(c, FMASNULL(Layout::kPolyclinic));
  ASSERT_TRUE(t.ok());
  // Row 0 is the head row, so its column 2 shows what was summed over both numbers.
  EXPECT_EQ(t->side(2)[0].column(2), units(15));
  // The statement table of 2010 is closed before the rows are loaded again under the new year;
  // otherwise the second run could still meet the first one's table.
  ASSERT_TRUE(ws.close("VED").ok());
  settings.CSETYEAR = "2011";
  statements(rows);
  t = run(c, FMASNULL(Layout::kPolyclinic));
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(t->side(2)[0].column(2), units(10));
}

}  // namespace
}  // namespace lorgis::certificates
