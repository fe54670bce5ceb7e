// The identification accounts: which rows of data pass 2 are counted again,
// what the polyclinic adds and settles in AIDENT, and that the form's
// month totals hold such care once.
#include <gtest/gtest.h>

#include "certificates/identification.h"
#include "certificates/table_sum.h"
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

class IdentificationEngine : public testing::EngineFixture {};

TEST_F(IdentificationEngine, PolyclinicCareCountsOnceInTheQuarter) {
  settings.CSETYEAR = "2010";
  places(1, {{1, {"Л "}}, {7, {"У "}}});
  statements({{.month = 3, .place = 1, .date_lech = xbase::stod("20100115"), .key = " 3_2_ 3", .visit = 2,
               .sum = 100.4},
              {.month = 3, .place = 7, .purpose = "У ", .date_lech = xbase::stod("20100210"), .key = "12_2_12",
               .visit = 1, .sum = 50.3, .uet = 4},
              {.month = 3, .place = 1, .date_lech = xbase::stod("20100305"), .key = " 3_2_ 3", .visit = 1, .sum = 30}});
  EngineEnv e = env();
  e.nbeg = 1;
  e.nend = 3;
  e.lident = true;
  CertTable aident;
  e.aident = &aident;
  EngineCall call;
  call.vidoth = 3;
  call.pass = 2;
  call.month = 3;
  call.mo = 101;
  call.mo_name = "MO";
  const CertRow tmpl = FMASNULL(Layout::kPolyclinic);
  auto t = FSPRAVKA(e, {}, call, tmpl);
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

}  // namespace
}  // namespace lorgis::certificates
