// The prophylactic-examination surcharge of the polyclinic certificate
// before 2013: where the increase of the methodology goes by the
// attachment choice and the window, and the executors' 5 % with the run's
// cache of their methodology.
#include "certificates/settlement/surcharge.h"

#include <gtest/gtest.h>

#include "certificates/settlement/methodology.h"
#include "certificates/engine/slots.h"

namespace lorgis::certificates {
namespace {

using poly::kSurcharge;
using poly::kVisitSums;

CertRow poly_row(const char* key, double visit_sums) {
  CertRow r = FMASNULL(Layout::kPolyclinic);
  r.add_working_slots();
  r.key = key;
  r[kVisitSums] = to_fixed(visit_sums);
  return r;
}

// A side: the total row, an insured row with two executors (МО 201, 202)
// and the uninsured row.
CertSide side_with_executors() {
  CertSide side{poly_row("", 0), poly_row(" 3_2_ 3", 3000), poly_row("-1", 500)};
  CertRow a = poly_row(" 3_2_ 3", 1010), b = poly_row(" 3_2_ 3", 1990);
  a.other_mo = 201;
  b.other_mo = 202;
  side[1].subrows = {a, b};
  side[2].subrows = {poly_row("-1", 500)};
  side[2].subrows[0].other_mo = 201;
  return side;
}

CertSide methodology_with_increase(double increase) {
  CertSide rows(1, FMASNULL(Layout::kMethodology));
  rows[0][meth::kIncrease] = to_fixed(increase);
  return rows;
}

SurchargeCall call(const char* period, int side, int vidatt) {
  SurchargeCall c;
  c.period = period;
  c.side = side;
  c.vidatt = vidatt;
  c.month = 3;
  c.begin_attach = "200912";
  c.end_attach = "201012";
  return c;
}

TEST(Surcharge, WhereTheMethodologyIncreaseGoes) {
  struct Case {
    const char* period;
    int side, vidatt;
    double increase;
    double total;  // the side's surcharge total afterwards
  };
  const Case cases[] = {
      {"200906", 1, 2, 120, 120},   // outside the window: every side takes the increase
      {"200906", 2, 3, -40, -40},   // a decrease too
      {"201003", 1, 1, 120, 0},     // inside: side 2 only
      {"201003", 2, 1, 0, 0},       // inside: only a positive increase
      {"201003", 2, 1, 120, 120},   // VIDATT 1: the increase
      {"201003", 2, 3, 120, 150},   // VIDATT 3: 5 % of the insured rows' visit sums (3000)
      {"201003", 2, 4, 120, 151},   // VIDATT 4: 5 % of each executor's visit sums, 51 + 100 (rounded apart)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.period) + " side " + std::to_string(c.side) + " vidatt " + std::to_string(c.vidatt));
    CertSide side = side_with_executors();
    ASSERT_TRUE(PMETOD2013(side, methodology_with_increase(c.increase), 2, call(c.period, c.side, c.vidatt)).ok());
    EXPECT_EQ(side[0][kSurcharge], to_fixed(c.total));
  }
}

TEST(Surcharge, ExecutorsGetFivePerCentEachRoundedToRoubles) {
  CertSide side = side_with_executors();
  PDOPLISP4(side);
  EXPECT_EQ(side[1].subrows[0][kSurcharge], units(51));  // 50.50 -> 51
  EXPECT_EQ(side[1].subrows[1][kSurcharge], units(100));  // 99.50 -> 100
  EXPECT_EQ(side[1][kSurcharge], units(151));
  EXPECT_EQ(side[2].subrows[0][kSurcharge], 0);  // the uninsured row takes none
  EXPECT_EQ(side[0][kSurcharge], units(151));
}

TEST(Surcharge, ExecutorsOfAFundHolderByTheirOwnMethodologyKeptOverTheRun) {
  MethodologyCache cache;
  std::vector<int> computed;
  SurchargeCall c = call("201003", 2, 2);
  c.cache = &cache;
  c.fund_holder = [](int mo) { return mo == 202; };  // a fund-holder executor gets nothing
  c.methodology = [&](int mo, std::string_view) -> Result<CertSide> {
    computed.push_back(mo);
    return methodology_with_increase(mo == 201 ? 10 : 0);
  };
  std::vector<std::string> shown;
  c.progress = [&](std::string_view line) { shown.emplace_back(line); };
  for (int report_month = 0; report_month < 2; ++report_month) {
    CertSide side = side_with_executors();
    side[1].subrows[0].name = "MO 201";
    // No methodology rows of the МО itself (a fund-holder): data pass 1, side 2, VIDATT 2.
    ASSERT_TRUE(PMETOD2013(side, {}, 2, c).ok());
    EXPECT_EQ(side[1].subrows[0][kSurcharge], units(51));
    EXPECT_EQ(side[1].subrows[1][kSurcharge], 0);
    EXPECT_EQ(side[0][kSurcharge], units(51));
  }
  EXPECT_EQ(computed, std::vector<int>{201});  // once over the run
  EXPECT_EQ(shown, std::vector<std::string>{"-MO 201"});
  EXPECT_EQ(cache.size(), 1u);

  CertSide side = side_with_executors();
  c.pass = 2;  // other passes take no surcharge
  ASSERT_TRUE(PMETOD2013(side, {}, 2, c).ok());
  EXPECT_EQ(side[0][kSurcharge], 0);
}

}  // namespace
}  // namespace lorgis::certificates
