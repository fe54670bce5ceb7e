// The deduction for dental work above the quarter's plan and the row that
// receives the other financing.
#include "certificates/settlement/dental_over_plan.h"

#include <gtest/gtest.h>

#include "certificates/engine/slots.h"
#include "engine_fixture.h"

namespace lorgis::certificates {
namespace {

using testing::EngineFixture;
using testing::Value;

class DentalOverPlan : public EngineFixture {
 protected:
  // The quarter January-March: plans of 10 units a month; dental rows whose
  // 3 units a month are uninsured (the insured slot's sum has no units).
  void quarter(const std::string& year) {
    settings.CSETYEAR = year;
    std::vector<testing::Ved> rows;
    for (int m = 1; m <= 3; ++m) {
      rows.push_back({.month = m, .place = 7, .purpose = "У ", .key1 = " 3_1_ 3", .sum1 = 900, .key = "-1",
                      .sum = 180, .uet = 3});
    }
    statements(rows);
    std::vector<testing::Row> plan;
    for (int m = 1; m <= 3; ++m) plan.push_back({Value(year), Value(101), Value(m), Value(10.0)});
    table("PLANM", "PLANM", {{"YEAR", 'C', 4, 0}, {"NPPLPU", 'N', 4, 0}, {"MONTH", 'N', 2, 0}, {"UET_ALL", 'N', 9, 2}},
          plan, {"YEAR + STR(NPPLPU,4) + STR(MONTH,2)"});
  }
  DentalOverPlanCall call(int month) {
    DentalOverPlanCall c;
    c.month = month;
    c.mo = 101;
    c.mo_name = "MO 101";
    c.side = 2;
    c.decimals = 0;
    c.financed = [](int, int) { return true; };
    return c;
  }
  CertTable with_rows() {
    CertTable t;
    CertRow tmpl = FMASNULL(Layout::kPolyclinic);
    t.side(2) = {tmpl, tmpl};
    t.side(2)[1].key = "12_2_12";
    return t;
  }
};

TEST_F(DentalOverPlan, QuarterFigures) {
  quarter("2010");
  auto q = dental_quarter(ws, settings, call(3));
  ASSERT_TRUE(q.ok());
  EXPECT_EQ(q->planned, units(30));
  EXPECT_EQ(q->all, units(9));      // the fixture's units sit in the plain slot
  EXPECT_EQ(q->insured, 0);         // ... which is uninsured
  EXPECT_EQ(q->sum, units(3240));
  // 4 units above the plan at 360 a unit.
  EXPECT_EQ(dental_deduction({units(5), units(9), units(9), units(3240)}, 0), units(1440));
  EXPECT_EQ(dental_deduction({units(10), units(9), units(9), units(3240)}, 0), 0);
  EXPECT_EQ(dental_deduction({units(5), units(6), 0, units(100)}, 2), 0);  // no units: price 0
}

TEST_F(DentalOverPlan, InsuredUnitsAboveThePlanAreDeductedAtQuarterEnds) {
  struct Case {
    const char* year;
    int month;
    double deduction;
  };
  // Each quarter month holds 10 insured units for 610 roubles; the plan is
  // 8 units in the quarter's first and last months: 14 units above it at
  // 61.00 a unit.
  const Case cases[] = {{"2011", 6, 854}, {"2011", 5, 0}, {"2012", 3, 854}, {"2012", 6, 0},
                        {"2010", 12, 0},  {"2008", 9, 854}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.year) + " month " + std::to_string(c.month));
    settings.CSETYEAR = c.year;
    const int first = (c.month - 1) / 3 * 3 + 1;
    std::vector<testing::Ved> rows;
    for (int m = first; m <= first + 2; ++m)
      rows.push_back({.month = m, .place = 7, .purpose = "У ", .key = "12_2_12", .sum = 610, .uet = 10});
    statements(rows);
    table("PLANM", "PLANM", {{"YEAR", 'C', 4, 0}, {"NPPLPU", 'N', 4, 0}, {"MONTH", 'N', 2, 0}, {"UET_ALL", 'N', 9, 2}},
          {{Value(c.year), Value(101), Value(first), Value(8.0)},
           {Value(c.year), Value(101), Value(first + 2), Value(8.0)}},
          {"YEAR + STR(NPPLPU,4) + STR(MONTH,2)"});
    CertTable t = with_rows();
    ASSERT_TRUE(SNQTOUET(ws, settings, call(c.month), t, FMASNULL(Layout::kPolyclinic), nullptr).ok());
    EXPECT_EQ(t.side(2)[0][poly::kDentalDeduction], to_fixed(c.deduction));
    // From 2010 a deduction gets insurer 53's row (from 201012), made when missing.
    const bool row_added = c.deduction != 0 && std::string(c.year) >= "2010";
    ASSERT_EQ(t.side(2).size(), row_added ? 3u : 2u);
    if (row_added) {
      EXPECT_EQ(t.side(2)[2].key, "53_2_53");
    }
    ASSERT_TRUE(ws.close("VED").ok());
    ASSERT_TRUE(ws.close("PLANM").ok());
  }
}

// June 2006 is read from the June table when it holds the МО's month (its
// rows stand in for the statements' June), else from the statements.
TEST_F(DentalOverPlan, June2006ReadsTheJuneTableWhenItHoldsTheMo) {
  settings.CSETYEAR = "2006";
  std::vector<testing::Ved> rows;
  for (int m = 4; m <= 6; ++m)
    rows.push_back({.month = m, .place = 7, .purpose = "У ", .key = "12_2_12", .sum = 610, .uet = 10});
  statements(rows);
  struct Case {
    int june_mo;
    double units, sum;
  };
  // The June table's month: 20 units for 1220 roubles.
  for (const Case& c : {Case{101, 40, 2440}, Case{102, 30, 1830}}) {
    SCOPED_TRACE(c.june_mo);
    june_2006_statements({{.mo = c.june_mo, .month = 6, .place = 7, .purpose = "У ", .key = "12_2_12", .sum = 1220,
                           .uet = 20}});
    auto q = dental_quarter(ws, settings, call(6));
    ASSERT_TRUE(q.ok()) << q.error().describe();
    EXPECT_EQ(q->all, units(c.units));
    EXPECT_EQ(q->insured, units(c.units));  // before 2009 every unit counts
    EXPECT_EQ(q->sum, units(c.sum));
    ASSERT_TRUE(ws.close("VED0606").ok());
  }
}

TEST_F(DentalOverPlan, NothingOnASideWithoutRows) {
  quarter("2011");
  CertTable t;
  ASSERT_TRUE(SNQTOUET(ws, settings, call(3), t, FMASNULL(Layout::kPolyclinic), nullptr).ok());
  EXPECT_TRUE(t.empty());
}

TEST_F(DentalOverPlan, OtherFinancingGetsItsRowOnSideTwoFrom2010) {
  settings.CSETYEAR = "2010";
  statements({});
  table("OTHER", "OTHER", {{"YEAR", 'C', 4, 0}, {"NPPLPU", 'N', 4, 0}, {"MONTH", 'N', 2, 0}, {"SUM_MUN", 'N', 14, 2}},
        {{Value("2010"), Value(101), Value(5), Value(100.0)}}, {"YEAR + STR(NPPLPU,4) + STR(MONTH,2)"});
  CertTable t;
  ASSERT_TRUE(SNQTOUET(ws, settings, call(5), t, FMASNULL(Layout::kPolyclinic), nullptr).ok());
  ASSERT_EQ(t.side(2).size(), 2u);  // the total row and insurer 3's row before 201012
  EXPECT_EQ(t.side(2)[1].key, " 3_2_ 3");
  DentalOverPlanCall one = call(5);
  one.side = 1;
  ASSERT_TRUE(SNQTOUET(ws, settings, one, t, FMASNULL(Layout::kPolyclinic), nullptr).ok());
  EXPECT_TRUE(t.side(1).empty());
  settings.CSETYEAR = "2009";
  CertTable before;
  ASSERT_TRUE(SNQTOUET(ws, settings, call(5), before, FMASNULL(Layout::kPolyclinic), nullptr).ok());
  EXPECT_TRUE(before.empty());
}

}  // namespace
}  // namespace lorgis::certificates
