// The methodology of the index system: the calculation of a hospital row
// and of outpatient group rows, slot by slot, and the reading of an МО
// month from the statements and the plans.
#include "certificates/settlement/methodology.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "text/cp866.h"

namespace lorgis::certificates {
namespace {

using namespace meth;
using testing::EngineFixture;
using testing::Ved;
using testing::Value;

// A hospital МО whose plan-task is 100 patients (105 less 5 newborns), 80
// of them within the federal norm, treats 90 for 900,000: the 10 above the
// norm are paid at half the average cost and the accepted sum takes 0.99.
TEST(Methodology, HospitalPaysAboveTheFederalNormAtHalfCost) {
  CertRow r = FMASNULL(Layout::kMethodology);
  r[kHospPlanTask] = units(100);
  r[kHospFederalNorm] = units(80);
  r[kHospActual] = units(90);
  r[kHospStatementSum] = units(900000);
  methodology_hospital(r);
  const std::vector<std::pair<int, Fixed>> expected = {
      {2, units(100)},    {3, units(80)},     {4, units(90)},     {5, units(90)},     {6, units(80)},
      {7, units(10)},     {8, units(10000)},  {9, units(5000)},   {10, units(850000)}, {11, units(800000)},
      {12, units(50000)}, {13, units(841500)}, {14, units(900000)}, {15, units(58500)}, {16, units(8500)},
      {17, units(50000)}, {18, units(900000)}};
  for (auto [k, v] : expected) EXPECT_EQ(r.column(k), v) << "slot " << k;
}

TEST(Methodology, HospitalWithinTheNormKeepsVolumesAndShowsNoSums) {
  CertRow r = FMASNULL(Layout::kMethodology);
  r[kHospPlanTask] = units(100);
  r[kHospFederalNorm] = units(100);
  r[kHospActual] = units(120);
  r[kHospStatementSum] = units(50000);
  methodology_hospital(r);
  EXPECT_EQ(r[kHospAccepted], units(100));
  EXPECT_EQ(r[kHospWithinNorm], units(100));
  EXPECT_EQ(r[kHospAboveNorm], 0);
  for (int k = 8; k <= 17; ++k) EXPECT_EQ(r.column(k), 0) << k;
}

struct GroupCase {
  const char* period;
  double average, task, actual, sum, planned_share, preventive;
  // Expected slots 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17.
  std::array<double, 12> slots;
};

TEST(Methodology, OutpatientGroupRows) {
  const GroupCase cases[] = {
      // Actual above the plan-task and the average: over-fulfilment capped at the task.
      {"201001", 80, 100, 120, 12000, 0, 0, {20, 20, 100, 0, 0, 0, 0, 0, 12000, 12000, 0, 0}},
      // Before 200705: 0.45 and 0.5 of the average cost, and 0.2 of the sum for the share.
      {"200703", 80, 100, 120, 12000, 10, 30, {20, 20, 100, 25, 900, 1000, 2400, 4300, 12000, 16300, 0, 4300}},
      // Before 200705 an under-fulfilled task takes 0.99 of the sum with the increase.
      {"200703", 80, 100, 90, 9000, 10, 20, {10, -10, 100, 22.2, 450, 0, 1800, 2250, 9000, 11138, -112, 2138}},
      // 200705..201101: 0.05 of the sum when the share is met and the task is not under-fulfilled.
      {"201101", 80, 100, 100, 10000, 10, 20, {20, 0, 100, 20, 0, 0, 500, 500, 10000, 10500, 0, 500}},
      {"201101", 80, 100, 99, 10000, 10, 20, {19, -1, 101.01, 20.2, 0, 0, 0, 0, 10000, 10000, 0, 0}},
      // From 201102 no increase.
      {"201102", 80, 100, 100, 10000, 10, 20, {20, 0, 100, 20, 0, 0, 0, 0, 10000, 10000, 0, 0}},
      // Without visits the cost and the share stay 0.
      {"201001", 80, 100, 0, 0, 10, 0, {0, -100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(std::string(c.period) + " actual " + std::to_string(c.actual));
    CertSide rows(2, FMASNULL(Layout::kMethodology));
    CertRow& g = rows[1];
    g[kGroup] = units(1);
    g[kPlanAverage] = to_fixed(c.average);
    g[kPlanTask] = to_fixed(c.task);
    g[kActual] = to_fixed(c.actual);
    g[kStatementSum] = to_fixed(c.sum);
    g[kPlannedShare] = to_fixed(c.planned_share);
    g[kActualShare] = to_fixed(c.preventive);
    methodology_outpatient(rows, c.period, true);
    const int slots[] = {5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(g.column(slots[i]), to_fixed(c.slots[i])) << "slot " << slots[i];
    EXPECT_EQ(g.name, "-" + methodology_group_name(1));
    for (int k = 10; k <= 17; ++k) EXPECT_EQ(rows[0].column(k), g.column(k)) << "collected " << k;
  }
}

TEST(Methodology, OneGroupOfFormEightCollectsNothing) {
  CertSide rows(2, FMASNULL(Layout::kMethodology));
  rows[1][kGroup] = units(2);
  rows[1][kActual] = units(10);
  rows[1][kStatementSum] = units(1000);
  methodology_outpatient(rows, "201001", false);
  EXPECT_EQ(rows[1][kStatementSum], units(1000));
  EXPECT_EQ(rows[0][kStatementSum], 0);
}

class MethodologyReading : public EngineFixture {
 protected:
  void plans(double yearly, double monthly, double share) {
    table("PLANY", "PLANY",
          {{"YEAR", 'C', 4, 0}, {"NPPLPU", 'N', 4, 0}, {"VISPOL", 'N', 9, 0}, {"VISSTPOLD", 'N', 9, 0},
           {"VISSTPOLN", 'N', 9, 0}},
          {{Value(settings.CSETYEAR), Value(101), Value(yearly), Value(0), Value(7)}}, {"YEAR + STR(NPPLPU,4)"});
    table("PLANM", "PLANM",
          {{"YEAR", 'C', 4, 0}, {"NPPLPU", 'N', 4, 0}, {"MONTH", 'N', 2, 0}, {"VISPOL", 'N', 9, 0},
           {"VISSTPOLD", 'N', 9, 0}, {"VISSTPOLN", 'N', 9, 0}, {"UVP", 'N', 5, 1}, {"VISSTACK", 'N', 9, 0},
           {"VISNOVORK", 'N', 9, 0}, {"FEDNORMSTK", 'N', 9, 0}},
          {{Value(settings.CSETYEAR), Value(101), Value(3), Value(monthly), Value(0), Value(0), Value(share), Value(105),
            Value(5), Value(80)}},
          {"YEAR + STR(NPPLPU,4) + STR(MONTH,2)"});
  }
  MethodologyEnv menv() { return MethodologyEnv{ws, settings, rules, [this](int, int) { return financed; }}; }
  CertificateRules rules = delivered_certificate_rules();
  bool financed = true;
};

TEST_F(MethodologyReading, OutpatientGroupsFromTheStatementsAndThePlans) {
  settings.CSETYEAR = "2010";
  statements({{.place = 1, .purpose = "Л ", .key1 = " 3_1_ 3", .visit1 = 2, .sum1 = 100, .key = "-1", .visit = 5,
               .sum = 999},
              {.place = 2, .purpose = "П ", .key = "12_2_12", .visit = 3, .sum = 150},
              {.place = 1, .purpose = "П ", .key = "12_2_12", .visit = 4, .sum = 0},  // no sum: ignored
              {.place = 1, .purpose = "Л ", .date_lech = xbase::Date::from_ymd(2010, 1, 5), .key = "12_2_12",
               .visit = 9, .sum = 900},  // earlier care: not read
              {.place = 6, .purpose = "Д ", .key = "12_2_12", .visit = 1, .sum = 700}});
  plans(4, 4, 50);
  auto rows = FMETODIKA(menv(), 1, 101, "MO 101", 9, 3);
  ASSERT_TRUE(rows.ok()) << rows.error().describe();
  // The МО row, the polyclinic, the day hospital, and the home hospital for its yearly plan.
  ASSERT_EQ(rows->size(), 4u);
  EXPECT_EQ((*rows)[0].name, "MO 101");
  const CertRow& poly = (*rows)[1];
  EXPECT_EQ(poly[kActual], units(5));  // the uninsured slot left out from 200904
  EXPECT_EQ(poly[kStatementSum], units(250));
  EXPECT_EQ(poly[kActualShare], units(60));  // 3 preventive of 5 visits
  EXPECT_EQ(poly[kPlanAverage], units(4));
  EXPECT_EQ(poly[kPlannedShare], units(50));
  // 200705..201101: the share is met and the task exceeded: 5 % of 250.
  EXPECT_EQ(poly[kIncreaseShare], fround(units(250) / 20, 0));
  EXPECT_EQ((*rows)[2][kGroup], units(2));
  EXPECT_EQ((*rows)[2][kStatementSum], units(700));
  EXPECT_EQ((*rows)[3][kGroup], units(3));
  EXPECT_EQ((*rows)[3][kPlanAverage], units(7));
  EXPECT_EQ((*rows)[0][kIncrease], poly[kIncrease]);
}

TEST_F(MethodologyReading, AnUnfinancedOutpatientMonthGivesNothingFrom200904) {
  settings.CSETYEAR = "2010";
  statements({{.key = "12_2_12", .visit = 1, .sum = 100}});
  financed = false;
  auto rows = FMETODIKA(menv(), 1, 101, "MO 101", 9, 3);
  ASSERT_TRUE(rows.ok());
  EXPECT_TRUE(rows->empty());
  settings.CSETYEAR = "2008";  // earlier periods are always read
  ASSERT_TRUE(ws.close("VED").ok());
  statements({{.key = "12_2_12", .visit = 1, .sum = 100}});
  rows = FMETODIKA(menv(), 1, 101, "MO 101", 9, 3);
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(rows->size(), 2u);
}

TEST_F(MethodologyReading, HospitalRowLeavesOutNewbornsAndStandardCases) {
  settings.CSETYEAR = "2010";
  settings.CNOVOROGD = "1500";
  statements({{.place = 5, .purpose = "К ", .nppdoctor = 2000, .key1 = " 3_1_ 3", .visit1 = 40, .sum1 = 400000,
               .key = "12_2_12", .visit = 50, .sum = 500000},
              {.place = 5, .purpose = "К ", .nppdoctor = 1500, .key = "12_2_12", .visit = 7, .sum = 70000}});
  plans(0, 0, 0);
  auto rows = FMETODIKA(menv(), 2, 101, "MO 101", 9, 3);
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->size(), 1u);
  const CertRow& r = (*rows)[0];
  EXPECT_EQ(r[kHospActual], units(90));
  EXPECT_EQ(r[kHospPlanTask], units(100));
  EXPECT_EQ(r[kHospFederalNorm], units(80));
  EXPECT_EQ(r[kHospSumCoefficient], units(841500));
}

// January 2007, before the increases were cut: the polyclinic and the day
// hospital of МО 101 read from the statements (every population slot,
// uninsured included, before 200904) and the plans, then calculated.
//   Polyclinic (group 1): visits 20 + 60 (Л, two slots) + 40 (П) + 20 (Л,
//   uninsured) = 140, sums 2000 + 6000 + 4135 + 1900 = 14035, preventive 40.
//     Plans: average 100 (PLANY), task 120, share 25 (PLANM).
//     5: 140 > 100, 140 > 120 and 100 < 120, so 120 - 100 = 20; 6: 140 - 120 = 20;
//     7: 14035 / 140 = 100.25; 9: 40 x 100 / 140 = 28.57 -> 28.6;
//     10: 100.25 x 20 x 0.45 = 902.25 -> 902; 11: 100.25 x 20 x 0.5 = 1002.5 -> 1003;
//     12: 25 <= 28.6, 14035 x 0.2 = 2807; 13: 902 + 1003 + 2807 = 4712;
//     15: task met (6 >= 0), 4712 + 14035 = 18747; 17: 4712; 16: 4712 - 4712 = 0.
//   Day hospital (group 2): 10 cases for 7000; average 15, task 12.
//     5: 10 is above neither, 0; 6: 10 - 12 = -2; 7: 700; no increase;
//     15: task under-fulfilled, (0 + 7000) x 0.99 = 6930; 17: -70; 16: -70 - 0 = -70.
//   The МО row (form 9 collects): 10 902, 11 1003, 12 2807, 13 4712,
//   14 21035, 15 25677, 16 -70, 17 4642.
TEST_F(MethodologyReading, IncreasesOfTheOldCoefficients) {
  settings.CSETYEAR = "2007";
  methodology_january_2007();
  auto rows = FMETODIKA(menv(), 1, 101, "MO 101", 9, 1);
  ASSERT_TRUE(rows.ok()) << rows.error().describe();
  ASSERT_EQ(rows->size(), 3u);  // no home hospital: neither rows nor plans
  const std::vector<std::pair<int, double>> want[] = {
      {{10, 902}, {11, 1003}, {12, 2807}, {13, 4712}, {14, 21035}, {15, 25677}, {16, -70}, {17, 4642}, {18, 0}},
      {{2, 100}, {3, 120}, {4, 140}, {5, 20}, {6, 20}, {7, 100.25}, {8, 25}, {9, 28.6}, {10, 902}, {11, 1003},
       {12, 2807}, {13, 4712}, {14, 14035}, {15, 18747}, {16, 0}, {17, 4712}, {18, 1}},
      {{2, 15}, {3, 12}, {4, 10}, {5, 0}, {6, -2}, {7, 700}, {8, 0}, {9, 0}, {10, 0}, {11, 0}, {12, 0}, {13, 0},
       {14, 7000}, {15, 6930}, {16, -70}, {17, -70}, {18, 2}},
  };
  for (std::size_t i = 0; i < 3; ++i)
    for (auto [k, v] : want[i]) EXPECT_EQ((*rows)[i].column(k), to_fixed(v)) << "row " << i << " slot " << k;
  EXPECT_EQ((*rows)[0].name, "MO 101");
  EXPECT_EQ((*rows)[1].name, "-" + methodology_group_name(1));
  EXPECT_EQ((*rows)[2].name, "-" + methodology_group_name(2));
}

TEST_F(MethodologyReading, Mo116IsReadWithTheRowsStoredUnder541) {
  settings.CSETYEAR = "2011";
  statements({{.mo = 116, .key = "12_2_12", .visit = 1, .sum = 100},
              {.mo = 541, .key = "12_2_12", .visit = 2, .sum = 300}});
  auto rows = FMETODIKA(menv(), 1, 116, "MO 116", 9, 3);
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[1][kActual], units(3));
  EXPECT_EQ((*rows)[1][kStatementSum], units(400));
}

}  // namespace
}  // namespace lorgis::certificates
