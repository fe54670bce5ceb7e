// The per-capita payments of an МО month: which tariffs a call uses, the
// rows made from the attached-population counts, and the engine's call.
#include "certificates/sums/per_capita.h"

#include <gtest/gtest.h>

#include "certificates/engine/slots.h"
#include "engine_fixture.h"

namespace lorgis::certificates {
namespace {

using testing::Value;

// Tariff of type t: t roubles, so a used type shows by its value.
double tariff_by_type(int type) { return type; }
// n roubles in the fixed-point scale of Tariff, which keeps nine decimals: to_tariff(0.1234567) is
// 123456700.
Tariff rub(int n) { return n * kTariffOne; }

TEST(PerCapitaTariffs, TheTypesOfACall) {
  struct Case {
    int kind;
    const char* period;
    int vidtar;
    bool extra;
    // Filled by position as t1, t3, tx, t8, t9, t10. Since tariff_by_type returns the type number,
    // rub(7) in tx means that type 7 was looked up.
    PerCapitaTariffs want;
  };
  // t1 is the base: type 2 for kind 1, type 1 for kind 4. Several types share tx: 4 or 5 by VIDTAR
  // 7 or 8, 6 for extra financing in 201705, 7 in the cases of kind 1 from 2020. The pairs
  // 202310/202311 and 202410/202411 mark the first months of types 9 and 10, which also need extra
  // financing.
  const Case cases[] = {
      {1, "201501", 1, false, {rub(2), 0, 0, 0, 0, 0}},
      {4, "201501", 1, false, {rub(1), 0, 0, 0, 0, 0}},
      {1, "201501", 4, false, {rub(2), rub(3), 0, 0, 0, 0}},
      {1, "201501", 7, false, {rub(2), 0, rub(4), 0, 0, 0}},
      {4, "201601", 8, false, {rub(1), 0, rub(5), 0, 0, 0}},
      {1, "202001", 1, false, {rub(2), 0, rub(7), 0, 0, 0}},
      {1, "202212", 1, false, {rub(2), 0, rub(7), rub(8), 0, 0}},
      {1, "202311", 1, true, {rub(2), 0, rub(7), rub(8), rub(9), 0}},
      {1, "202310", 1, true, {rub(2), 0, rub(7), rub(8), 0, 0}},
      {1, "201705", 1, true, {rub(2), 0, rub(6), 0, 0, 0}},
      {1, "201705", 1, false, {rub(2), 0, 0, 0, 0, 0}},
      {4, "202411", 1, true, {rub(1), 0, 0, 0, 0, rub(10)}},
      {4, "202410", 1, true, {rub(1), 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    PerCapitaCall call;
    call.kind = c.kind;
    call.period = c.period;
    call.vidtar = c.vidtar;
    call.extra_financing = c.extra;
    // t1 is filled even for VIDTAR 8; the base sum is left out later, in PFILLPD, as
    // CountsByYearSidesAndQuarterReports shows.
    const PerCapitaTariffs t = per_capita_tariffs(call, tariff_by_type);
    const std::string what = std::to_string(c.kind) + " " + c.period + " " + std::to_string(c.vidtar);
    EXPECT_EQ(t.t1, c.want.t1) << what;
    EXPECT_EQ(t.t3, c.want.t3) << what;
    EXPECT_EQ(t.tx, c.want.tx) << what;
    EXPECT_EQ(t.t8, c.want.t8) << what;
    EXPECT_EQ(t.t9, c.want.t9) << what;
    EXPECT_EQ(t.t10, c.want.t10) << what;
  }
}

class PerCapita : public testing::EngineFixture {
 protected:
  void counts(const std::vector<testing::Row>& rows) {
    // The index takes only year and month from DAT, so the day does not matter. Type 2, March
    // 2023, МО 101 and insurer 12 give the key " 2202303 10112". pcnt must be set here before
    // fill() passes it on.
    pcnt = &table("PCNT", "PCNT",
                  {{"TYP", 'N', 2, 0}, {"DAT", 'D', 8, 0}, {"COD_LPU", 'N', 4, 0}, {"COD_SMO", 'N', 2, 0},
                   {"CNT", 'N', 10, 0}, {"CNT_PF", 'N', 12, 1}},
                  rows, {"STR(TYP,2) + LEFT(DTOS(DAT),6) + STR(COD_LPU,4) + STR(COD_SMO,2)"});
  }
  // CNT and CNT_PF are separate arguments so that a test can give them different values and show
  // which one the period uses.
  static testing::Row count(int typ, const char* date, int mo, int smo, double cnt, double cnt_pf) {
    return {Value(typ), Value(xbase::ctod(date)), Value(mo), Value(smo), Value(cnt), Value(cnt_pf)};
  }
  CertTable fill(PerCapitaCall c, const std::function<double(int)>& tariff = tariff_by_type) {
    // Each call starts from an empty table, so repeated fills in a test do not add up. views is a
    // member and is shared by the fills of one test.
    CertTable t;
    CertRow tmpl = FMASNULL(c.kind == 4 ? Layout::kAmbulance : Layout::kPolyclinic);
    if (c.kind == 1) tmpl.add_working_slots();
    // EXPECT and not ASSERT, because an ASSERT returns without a value and cannot stand in a
    // function that returns a table.
    EXPECT_TRUE(PFILLPD(pcnt, tariff, c, t, tmpl, nullptr, views).ok());
    return t;
  }
  storage::WorkArea* pcnt = nullptr;
  PerCapitaViews views;
};

TEST_F(PerCapita, ARowPerCountRecordOnTheSideOfTheAttachment) {
  settings.CSETYEAR = "2023";
  // The first two records fit the call; the others miss it by month, type or МО. Their counts 77,
  // 55 and 66 occur nowhere else, so a record taken by mistake shows.
  counts({count(2, "01.03.2023", 101, 12, 900, 1000), count(2, "01.03.2023", 101, 39, 0, 10.5),
          count(2, "01.04.2023", 101, 12, 0, 77), count(1, "01.03.2023", 101, 12, 0, 55),
          count(2, "01.03.2023", 102, 12, 0, 66)});
  PerCapitaCall c;
  c.period = "202303";
  c.mo = 101;
  c.mo_name = "MO";
  // vidatt 2 puts the rows on side 1; with vidatt 1 they go to side 2, as the 2022 test shows.
  c.vidatt = 2;
  CertTable t = fill(c);
  ASSERT_TRUE(t.side(2).empty());
  const CertSide& s = t.side(1);
  ASSERT_EQ(s.size(), 3u);  // the total row and one row per record
  using namespace poly;
  EXPECT_EQ(s[1].key, "12_2_12");
  EXPECT_EQ(s[2].key, "39_2_39");
  // From 2023 the count is CNT_PF; type 2 (2 roubles) is the base, type 7
  // the extra from 2020, type 8 from 202212 for the posts.
  EXPECT_EQ(s[1][kPopulation], units(1000));
  EXPECT_EQ(s[1][kPerCapitaBase], units(2000));
  EXPECT_EQ(s[1][kPerCapitaExtra], units(7000));
  EXPECT_EQ(s[1][kRegionalTransfer], units(7000));
  EXPECT_EQ(s[1][kPostsPerCapita], units(8000));
  // 2000 + 7000 + 8000 = 17000. The regional transfer repeats the 7000 of the extra sum and is not
  // added a second time.
  EXPECT_EQ(s[1][kPerCapitaTotal], units(17000));
  EXPECT_EQ(s[1][kPolyclinicTotal], units(17000));
  EXPECT_EQ(s[2][kPopulation], to_fixed(10.5));
  EXPECT_EQ(s[2][kPerCapitaBase], units(21));
  // The period 202303 lies after 202212, when type 8 starts for kind 1, and before 202311, when
  // type 9 does.
  EXPECT_TRUE(views.pf8);
  EXPECT_FALSE(views.pf9);
  // The total row is left to the settlement.
  EXPECT_EQ(s[0][kPerCapitaTotal], 0);
}

// 10.0045 x 1000 = 10004.50 roubles: the tariff is multiplied with all
// its decimals and only the product rounded (a tariff cut to thousandths,
// 10.005, would give 10005.00).
TEST_F(PerCapita, TheTariffKeepsItsDecimalsUntilTheProductIsRounded) {
  settings.CSETYEAR = "2023";
  counts({count(2, "01.03.2023", 101, 12, 0, 1000), count(2, "01.03.2023", 101, 39, 0, 3)});
  PerCapitaCall c;
  c.period = "202303";
  c.mo = 101;
  c.mo_name = "MO";
  c.vidatt = 2;
  // Types other than 2 and 7 cost 0 here, so type 8, also asked for in 202303, adds nothing to the
  // sums.
  CertTable t = fill(c, [](int type) { return type == 2 ? 10.0045 : type == 7 ? 1.005 : 0.0; });
  const CertSide& s = t.side(1);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[1][poly::kPerCapitaBase], from_kopecks(1000450));
  // 1.005 x 3 = 3.015, half away from zero: 3.02 (the double 1.005 is
  // 1.00499999999999989...).
  EXPECT_EQ(s[2][poly::kPerCapitaExtra], from_kopecks(302));
  EXPECT_EQ(to_tariff(0.1234567), 123456700);
  // 2.5 x 3 = 7.5, rounded to 0 decimals, half away from zero: 8.
  EXPECT_EQ(tariff_times(to_tariff(2.5), units(3), 0), units(8));
}

TEST_F(PerCapita, CountsByYearSidesAndQuarterReports) {
  // CNT and CNT_PF differ in both records, so reading the wrong field would give 1000 and 0 in
  // place of 900 and 100.
  counts({count(2, "01.06.2022", 101, 12, 900, 1000), count(2, "01.06.2022", 101, 12, 100, 0)});
  PerCapitaCall c;
  c.period = "202206";
  c.mo = 101;
  c.vidatt = 1;
  CertTable t = fill(c);
  ASSERT_TRUE(t.side(1).empty());
  ASSERT_EQ(t.side(2).size(), 3u);
  // Before 2023 the count is CNT; a second record of one insurer makes a
  // row of its own.
  EXPECT_EQ(t.side(2)[1][poly::kPopulation], units(900));
  EXPECT_EQ(t.side(2)[2][poly::kPopulation], units(100));
  EXPECT_EQ(t.side(2)[2].key, "12_2_12");
  c.nend = 6;
  c.nbeg = 4;
  t = fill(c);
  // Over a range of months, here 4 to 6, the population stays 0, while the sum is still reckoned
  // from the count: 900 x 2 = 1800.
  EXPECT_EQ(t.side(2)[1][poly::kPopulation], 0);
  EXPECT_EQ(t.side(2)[1][poly::kPerCapitaBase], units(1800));
  // No tariff: nothing is added.
  t = fill(c, [](int) { return 0.0; });
  // Not even the total row is made when every tariff is 0.
  EXPECT_TRUE(t.empty());
  // VIDTAR 8 takes no base sum.
  c.vidtar = 8;
  t = fill(c);
  EXPECT_EQ(t.side(2)[1][poly::kPerCapitaBase], 0);
  // 900 x 4 = 3600: for kind 1 VIDTAR 8 takes type 4 in tx, in place of type 7, which would give
  // 6300.
  EXPECT_EQ(t.side(2)[1][poly::kPerCapitaExtra], units(3600));
}

TEST_F(PerCapita, AmbulanceRates) {
  counts({count(1, "01.11.2024", 101, 12, 0, 100)});
  PerCapitaCall c;
  c.kind = 4;
  c.period = "202411";
  c.mo = 101;
  struct Case {
    int vidtar;
    bool extra;
    Fixed per_capita, regional, federal;
  };
  // With 100 people the sums show the types: 1 x 100 = 100 is the base, 10 x 100 = 1000 the extra
  // financing, 5 x 100 = 500 the type of VIDTAR 7 and 8. VIDTAR 7 adds it to the base (600) and
  // shows it as the regional part; VIDTAR 8 takes it alone and leaves that part 0.
  const Case cases[] = {
      {1, false, units(100), 0, 0},
      {1, true, units(1100), 0, units(1000)},
      {7, false, units(600), units(500), 0},
      {8, false, units(500), 0, 0},
      {2, false, 0, 0, 0},
  };
  for (const Case& k : cases) {
    c.vidtar = k.vidtar;
    c.extra_financing = k.extra;
    CertTable t = fill(c);
    // The total row and one record row are there even for VIDTAR 2, which carries the population
    // and no sums.
    ASSERT_EQ(t.side(2).size(), 2u) << k.vidtar;
    const CertRow& r = t.side(2)[1];
    EXPECT_EQ(r[amb::kPopulation], units(100)) << k.vidtar;
    EXPECT_EQ(r[amb::kPerCapita], k.per_capita) << k.vidtar << " " << k.extra;
    EXPECT_EQ(r[amb::kRegionalPart], k.regional) << k.vidtar;
    EXPECT_EQ(r[amb::kFederalIndicators], k.federal) << k.vidtar;
  }
}

TEST_F(PerCapita, TheEngineAddsThemForAFundHolderFrom2013) {
  settings.CSETYEAR = "2015";
  places(1, {{1, {"Л "}}});
  statements({});
  counts({count(2, "01.03.2015", 101, 12, 1000, 0)});
  // One tariff of type 2 with a blank DATE_END, in force from January 2015 and still open in
  // March. The other types have no record, so the base sum is the one to check.
  table("TARPF", "TARPF",
        {{"TYP", 'N', 2, 0}, {"COD_LPU", 'N', 4, 0}, {"DATE_TAR", 'D', 8, 0}, {"DATE_END", 'D', 8, 0},
         {"TARIF", 'N', 14, 2}},
        {{Value(2), Value(101), Value(xbase::ctod("01.01.2015")), Value(xbase::Date()), Value(50.25)}},
        {"STR(TYP,2) + STR(COD_LPU,4) + DTOS(DATE_TAR)"});
  EngineCall call;
  call.month = 3;
  call.mo = 101;
  call.mo_name = "MO";
  call.vidatt = 2;
  fund_holder = true;
  auto t = run(call, FMASNULL(Layout::kPolyclinic));
  ASSERT_TRUE(t.ok());
  ASSERT_GE(t->side(1).size(), 2u);
  EXPECT_EQ(t->side(1)[1].key, "12_2_12");
  EXPECT_EQ(t->side(1)[1][poly::kPopulation], units(1000));
  // Before 2023 the count is CNT: 1000 x 50.25 = 50250.
  EXPECT_EQ(t->side(1)[1][poly::kPerCapitaBase], units(50250));
  // Not a fund-holder, or data pass 2: none.
  fund_holder = false;
  t = run(call, FMASNULL(Layout::kPolyclinic));
  ASSERT_TRUE(t.ok());
  EXPECT_TRUE(t->side(1).empty());
  // Set back to true so that the pass is the one condition that differs from the first run.
  fund_holder = true;
  call.pass = 2;
  t = run(call, FMASNULL(Layout::kPolyclinic));
  ASSERT_TRUE(t.ok());
  EXPECT_TRUE(t->side(1).empty());
}

}  // namespace
}  // namespace lorgis::certificates
