// The identification accounts: which rows of data pass 2 are counted again,
// what the polyclinic adds and settles in AIDENT, and that the form's
// month totals hold such care once.
#include <gtest/gtest.h>

#include <array>

#include "certificates/sums/identification.h"
#include "certificates/engine/slots.h"
#include "certificates/engine/table_sum.h"
#include "common/golden_bytes.h"
#include "engine_fixture.h"

namespace lorgis::certificates {
namespace {

using testing::Ved;

TEST(Identification, WhichRowsAreIdentifiedLater) {
  struct Case {
    bool lident;
    int vidoth, pass, month, nbeg;
    const char* date;
    bool expected;
  };
  const Case cases[] = {
      {true, 3, 2, 3, 1, "20100215", true},   // an earlier month of the period
      {true, 3, 2, 3, 1, "20100228", true},   // the last day of the month before
      {true, 3, 2, 3, 1, "20100301", false},  // the month itself
      {true, 3, 2, 3, 2, "20100131", false},  // before NBEG
      {true, 3, 2, 1, 1, "20091215", false},  // January
      {true, 3, 1, 3, 1, "20100215", false},  // data pass 1
      {true, 2, 2, 3, 1, "20100215", false},  // report kind 2
      {false, 3, 2, 3, 1, "20100215", false}, // identification reports off
      {true, 3, 2, 3, 1, "", false},          // no treatment date
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    const IdentificationScope s{c.lident, c.vidoth, c.pass, c.month, c.nbeg, "2010"};
    EXPECT_EQ(identified_later(s, xbase::stod(c.date)), c.expected);
  }
}

// Data pass 2 of March in a first-quarter report with identification on.
class IdentificationEngine : public testing::EngineFixture {
 protected:
  Result<CertTable> march_pass_two(int kind, CertTable& aident, const CertRow& tmpl) {
    EngineEnv e = env();
    e.nbeg = 1;
    e.nend = 3;
    e.lident = true;
    e.aident = &aident;
    EngineCall call;
    call.kind = kind;
    call.vidoth = 3;
    call.pass = 2;
    call.month = 3;
    call.mo = 101;
    call.mo_name = "MO";
    return FSPRAVKA(e, {}, call, tmpl);
  }
};

TEST_F(IdentificationEngine, PolyclinicCareCountsOnceInTheQuarter) {
  settings.CSETYEAR = "2010";
  places(1, {{1, {"Л "}}, {7, {"У "}}});
  statements({{.month = 3, .place = 1, .date_lech = xbase::stod("20100115"), .key = " 3_2_ 3", .visit = 2,
               .sum = 100.4},
              {.month = 3, .place = 7, .purpose = "У ", .date_lech = xbase::stod("20100210"), .key = "12_2_12",
               .visit = 1, .sum = 50.3, .uet = 4},
              {.month = 3, .place = 1, .date_lech = xbase::stod("20100305"), .key = " 3_2_ 3", .visit = 1, .sum = 30}});
  CertTable aident;
  const CertRow tmpl = FMASNULL(Layout::kPolyclinic);
  auto t = march_pass_two(1, aident, tmpl);
  ASSERT_TRUE(t.ok());
  // The month's own care (treated in March) is not identification.
  ASSERT_EQ(aident.side(2).size(), 2u);
  const CertRow& ident = aident.side(2)[1];
  EXPECT_EQ(ident.key, "-1");
  EXPECT_EQ(ident.column(2), units(151));   // 100.4 + 50.3 rounded to roubles
  EXPECT_EQ(ident.column(30), units(101));  // the difference of the rounding on the first place
  EXPECT_EQ(ident.column(32), units(50));
  EXPECT_EQ(ident.column(33), units(2));
  EXPECT_EQ(ident.column(35), units(4));
  EXPECT_EQ(ident.column(11), units(151));
  EXPECT_EQ(aident.side(2)[0].column(2), units(151));
  // Added negative into the month, only the March care is left.
  CertTable month;
  PWORK9_M(1, *t, month, tmpl, tmpl.width(), 1, 2010);
  PWORK9_IDENT(1, aident, tmpl.width(), 1);
  PWORK9_M(1, aident, month, tmpl, tmpl.width(), 1, 2010);
  EXPECT_EQ(month.side(2)[0].column(2), units(30));
}

// Where the hospital's identification figures go: row 1, row 2 (volumes),
// the identification row and its executor sub-row, per kind of stay.
TEST(Identification, HospitalFiguresByKindOfStay) {
  struct Case {
    const char* what;
    int place;
    const char* purpose;
    bool newborn;
    int year;
    // {slot, row 1, row 2, identification row, sub-row}
    std::vector<std::array<int, 5>> slots;
  };
  // Terms: W 2 patients, C 5 care days, Bs 3 stays, Bd 7 bed-days, M 100, Cs 40.
  const Case cases[] = {
      {"main case, other patients, 2009", 5, "К ", false, 2009,
       {{2, 0, 2, 2, 2}, {6, 0, 5, 5, 5}, {10, 0, 0, 100, 100}, {11, 40, 0, 40, 40}, {14, 0, 0, 140, 140},
        {15, 100, 0, 100, 100}}},
      {"main case, other patients, 2010", 5, "К ", false, 2010,
       {{2, 0, 2, 2, 2}, {6, 0, 5, 5, 5}, {10, 0, 0, 100, 100}, {11, 40, 0, 40, 40}, {14, 0, 0, 140, 140}}},
      {"main case, newborn", 15, "К ", true, 2010,
       {{3, 0, 2, 2, 2}, {6, 0, 5, 5, 5}, {10, 100, 0, 100, 100}, {11, 40, 0, 40, 40}, {14, 0, 0, 140, 140}}},
      {"reanimation", 14, "К ", false, 2010, {{7, 0, 3, 3, 3}, {12, 100, 0, 100, 100}, {14, 0, 0, 140, 140}}},
      {"day hospital before 201107", 6, "Д ", false, 2010,
       {{8, 0, 2, 2, 2}, {13, 100, 0, 100, 100}, {14, 0, 0, 140, 140}}},
      {"day hospital from 201107", 6, "Д ", false, 2011,
       {{9, 0, 7, 7, 7}, {13, 100, 0, 100, 100}, {14, 0, 0, 140, 140}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StatementValues v;
    v.place = c.place;
    v.purpose = text::from_utf8(c.purpose);
    PopulationValues pop;
    EngineCall call;
    RouteFacts f{v, pop, call, c.year, c.year * 100 + 8};
    f.newborn = c.newborn;
    Terms t;
    t[Term::kW] = units(2);
    t[Term::kC] = units(5);
    t[Term::kBs] = units(3);
    t[Term::kBd] = units(7);
    t[Term::kM] = units(100);
    t[Term::kCs] = units(40);
    const CertRow tmpl = FMASNULL(Layout::kHospitalA);
    CertTable aident;
    IdentRows rows = FADDIDENT(2, aident, 2, 202, tmpl, "MO", "MO 202", {});
    add_hospital_identification(rows, f, t);
    ASSERT_NE(rows.subrow, nullptr);
    std::array<int, 5> expected{};
    for (int k = 2; k <= 17; ++k) {
      expected = {k, 0, 0, 0, 0};
      for (const auto& e : c.slots)
        if (e[0] == k) expected = e;
      SCOPED_TRACE(k);
      EXPECT_EQ(rows.total->column(k), units(expected[1]));
      EXPECT_EQ(rows.volumes->column(k), units(expected[2]));
      EXPECT_EQ(rows.row->column(k), units(expected[3]));
      EXPECT_EQ(rows.subrow->column(k), units(expected[4]));
    }
  }
}

TEST_F(IdentificationEngine, HospitalCareCountsOnceInTheQuarter) {
  settings.CSETYEAR = "2010";
  places(2, {{5, {"К "}}, {14, {"К "}}, {6, {"Д "}}});
  statements({{.month = 3, .place = 5, .purpose = "К ", .date_lech = xbase::stod("20100115"), .key = " 3_2_ 3",
               .visit = 1, .sum = 20000.4, .bed_day = 9, .care = 2, .care_sum = 300.4},
              {.month = 3, .place = 14, .purpose = "К ", .date_lech = xbase::stod("20100210"), .key = "12_2_12",
               .visit = 1, .sum = 5000.3, .bed_day = 2},
              {.month = 3, .place = 6, .purpose = "Д ", .date_lech = xbase::stod("20100220"), .key = "12_2_12",
               .visit = 1, .sum = 7000.5, .bed_day = 10},
              {.month = 3, .place = 5, .purpose = "К ", .date_lech = xbase::stod("20100305"), .key = " 3_2_ 3",
               .visit = 1, .sum = 1000, .bed_day = 3}});
  CertTable aident;
  const CertRow tmpl = FMASNULL(Layout::kHospitalA);
  auto t = march_pass_two(2, aident, tmpl);
  ASSERT_TRUE(t.ok()) << t.error().describe();
  lorgis::testing::expect_golden_bytes(testing::dump(aident), "certificates", "engine_identification_hospital_2010.txt");
  // The identification row's sums are whole roubles adding up to its
  // rounded statement total.
  const CertRow& ident = aident.side(2)[3];
  EXPECT_EQ(ident.key, "-1");
  EXPECT_EQ(ident.column(14), units(32302));
  EXPECT_EQ(ident.column(10) + ident.column(11) + ident.column(12) + ident.column(13), units(32302));
  // Added negative into the month, only the March patient is left.
  CertTable month;
  PWORK9_M(2, *t, month, tmpl, tmpl.width(), 1, 2010);
  PWORK9_IDENT(2, aident, tmpl.width(), 1);
  PWORK9_M(2, aident, month, tmpl, tmpl.width(), 1, 2010);
  EXPECT_EQ(month.side(2)[1].column(2), units(1));
  EXPECT_EQ(month.side(2)[0].column(14), units(1000));
}

}  // namespace
}  // namespace lorgis::certificates
