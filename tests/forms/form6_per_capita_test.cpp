// Form 6 per-capita financing: when a run includes it, which tariff types
// a month reads, the sums of a count row, and the reading of TARPF and PCNT.
#include <gtest/gtest.h>

#include "forms/form6/form6_per_capita.h"
#include "forms_fixture.h"

namespace lorgis::forms {
namespace {

using xbase::Value;

// The defaults equal the included base row of WhichRunsIncludeIt (VIDFIN 1, VIDMZ 2, VIDPF 2,
// VIDATT 1), so a test that overrides nothing works on a run that has per-capita financing.
// Changing a default here shifts the tariff-type and sum tests as well.
Form6Setup setup(int kind, int year, int vidtar = 1, bool extra = false) {
  Form6Setup s;
  s.c.VID = kind;
  s.year = year;
  s.c.VIDTAR = vidtar;
  s.c.VIDFIN = 1;
  s.c.VIDMZ = 2;
  s.c.VIDOTH = 3;
  s.c.VIDPF = 2;
  s.c.VIDATT = 1;
  s.extra = extra;
  return s;
}

// The first row is included, and the seven after it each change one value of it: the year to 2012,
// vidfin, vidmz, vidpf, vidatt, vidstac, and last the fund holder flag. Each change alone must
// exclude the run. Kind 4 follows its own rule: it is included without a fund holder and with
// vidatt and vidstac at 3. Kind 18 stays out with the values that admit kind 1.
TEST(Form6PerCapita, WhichRunsIncludeIt) {
  struct Case {
    int kind, year, vidfin, vidmz, vidpf, vidatt, vidstac;
    bool fund_holder, included;
  } cases[] = {
      {1, 2020, 1, 2, 2, 1, 0, true, true},   {1, 2012, 1, 2, 2, 1, 0, true, false},
      {1, 2020, 2, 2, 2, 1, 0, true, false},  {1, 2020, 1, 1, 2, 1, 0, true, false},
      {1, 2020, 1, 2, 0, 1, 0, true, false},  {1, 2020, 1, 2, 2, 3, 0, true, false},
      {1, 2020, 1, 2, 2, 1, 3, true, false},  {1, 2020, 1, 2, 2, 1, 0, false, false},
      {4, 2020, 3, 2, 3, 3, 3, false, true},  {4, 2020, 3, 2, 8, 1, 0, false, false},
      {18, 2020, 1, 2, 2, 1, 0, true, false}, {19, 2020, 1, 2, 3, 2, 0, true, true},
  };
  for (const Case& c : cases) {
    Form6Setup s = setup(c.kind, c.year);
    s.c.VIDFIN = c.vidfin;
    s.c.VIDMZ = c.vidmz;
    s.c.VIDPF = c.vidpf;
    s.c.VIDATT = c.vidatt;
    s.c.VIDSTAC = c.vidstac;
    EXPECT_EQ(per_capita_included(s, c.fund_holder), c.included) << c.kind << " " << c.year;
  }
}

// The five numbers of PerCapitaTypes are TARPF types, the main tariff first and tariff A second; 0
// means no such type. Kind 1 has main type 2 and kind 4 type 1, while vidtar 8 drops the main type
// and leaves 7 alone. Type 9 needs both the extra flag and November 2023: the October row with the
// same flag still ends in 0.
TEST(Form6PerCapita, TariffTypesOfAMonth) {
  struct Case {
    int kind, year, month, vidtar;
    bool extra;
    PerCapitaTypes types;
  } cases[] = {
      {1, 2013, 5, 1, false, {2, 0, 0, 0, 0}},  {1, 2013, 5, 4, false, {2, 0, 3, 0, 0}},
      {4, 2015, 5, 7, false, {1, 5, 0, 0, 0}},  {1, 2015, 5, 7, false, {2, 4, 0, 0, 0}},
      {1, 2017, 5, 1, true, {2, 6, 0, 0, 0}},   {1, 2021, 5, 1, false, {2, 7, 0, 0, 0}},
      {1, 2022, 12, 1, false, {2, 7, 0, 8, 0}}, {1, 2023, 11, 1, true, {2, 7, 0, 8, 9}},
      {1, 2023, 10, 1, true, {2, 7, 0, 8, 0}},  {4, 2024, 11, 1, true, {1, 0, 0, 0, 10}},
      {1, 2021, 5, 8, false, {0, 7, 0, 0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(per_capita_types(setup(c.kind, c.year, c.vidtar, c.extra), c.month), c.types)
        << c.kind << " " << c.year << " " << c.month;
}

TEST(Form6PerCapita, SumsOfACountRow) {
  PerCapitaTariffs t;
  t.main = 12.345;
  t.a = 1.005;
  t.c = 2.5;
  t.d = 3;
  import::PerCapitaRow row{3, 1000, 999.5};
  // 2021: main and A with the population of CNT; each product rounded to kopecks first.
  auto share = per_capita_share(setup(1, 2021), 5, t, row);
  // Populations are held in hundredths, so a CNT of 1000 becomes 100000. Tariff A gives 1.005 *
  // 1000 = 1005.00, or 100500 kopecks.
  EXPECT_EQ(share.amounts.population, 100000);
  EXPECT_EQ(share.amounts.sum_a, 100500);
  EXPECT_EQ(share.amounts.total, 1234500 + 100500);
  EXPECT_EQ(share.tariff, 1235);
  // 1.005 has no exact binary form and lies slightly below the half, so 101 needs a rounding that
  // treats it as the decimal 1.005; plain binary rounding would give 100.
  EXPECT_EQ(share.tariff_a, 101);
  // From 2023 the population is CNT_PF (one decimal).
  share = per_capita_share(setup(1, 2023, 1, true), 11, t, row);
  EXPECT_EQ(share.amounts.population, 99950);
  EXPECT_EQ(share.amounts.sum_c, 249875);
  EXPECT_EQ(share.amounts.sum_d, 299850);
  // C gives 2.5 * 999.5 = 2498.75 and D gives 3 * 999.5 = 2998.50. The main and A products have
  // four decimals, so the expected total rounds them separately, as the share does.
  EXPECT_EQ(share.amounts.total, xbase::to_kopecks(xbase::fround(12.345 * 999.5, 2)) +
                                     xbase::to_kopecks(xbase::fround(1.005 * 999.5, 2)) + 249875 + 299850);
  // Programme 8: tariff A with CNT alone.
  share = per_capita_share(setup(1, 2021, 8), 5, t, row);
  // With the main tariff left out, the A amount is the total itself and sum_a stays 0, so the same
  // money is not reported twice.
  EXPECT_EQ(share.amounts.total, 100500);
  EXPECT_EQ(share.amounts.sum_a, 0);
  // 2017 with extra financing: A also to the extra column.
  share = per_capita_share(setup(1, 2017, 1, true), 5, t, row);
  EXPECT_EQ(share.amounts.extra_a, 100500);
  EXPECT_EQ(per_capita_key(3), " 3_2_ 3");
}

class Form6PerCapitaTables : public testing::FormsFixture {};

// May has two type 2 tariffs: one ends on 1 May, the other starts on 2 May. The month takes the
// one valid on its first day, so the end date is inclusive and 10.5 wins. June takes 11.25, whose
// empty DATE_END means it is still open.
TEST_F(Form6PerCapitaTables, TariffsOnTheFirstDayAndTheCountsOfTheMonth) {
  table("TARPF", "TARPF",
        {{"TYP", 'N', 2, 0}, {"COD_LPU", 'N', 4, 0}, {"DATE_TAR", 'D', 8, 0}, {"DATE_END", 'D', 8, 0},
         {"TARIF", 'N', 12, 2}},
        {{Value(2), Value(201), Value(xbase::Date::from_ymd(2021, 1, 1)), Value(xbase::Date::from_ymd(2021, 5, 1)),
          Value(10.5)},
         {Value(2), Value(201), Value(xbase::Date::from_ymd(2021, 5, 2)), Value(xbase::Date()), Value(11.25)},
         {Value(7), Value(201), Value(xbase::Date::from_ymd(2021, 1, 1)), Value(xbase::Date()), Value(1.5)}},
        {"STR(TYP,2) + STR(COD_LPU,4) + DTOS(DATE_TAR)"});
  // Insurer 5 is stored before insurer 3 on purpose of the check below: the rows must come back in
  // index order. The June row and the type 1 row must be filtered out.
  auto& pcnt = table("PCNT", "PCNT",
                     {{"TYP", 'N', 2, 0}, {"DAT", 'D', 8, 0}, {"COD_LPU", 'N', 4, 0}, {"COD_SMO", 'N', 2, 0},
                      {"CNT", 'N', 10, 0}, {"CNT_PF", 'N', 12, 1}},
                     {{Value(2), Value(xbase::Date::from_ymd(2021, 5, 1)), Value(201), Value(5), Value(100), Value(0)},
                      {Value(2), Value(xbase::Date::from_ymd(2021, 5, 1)), Value(201), Value(3), Value(40), Value(0)},
                      {Value(2), Value(xbase::Date::from_ymd(2021, 6, 1)), Value(201), Value(3), Value(70), Value(0)},
                      {Value(1), Value(xbase::Date::from_ymd(2021, 5, 1)), Value(201), Value(3), Value(9), Value(0)}},
                     {"STR(TYP,2) + LEFT(DTOS(DAT),6) + STR(COD_LPU,4) + STR(COD_SMO,2)"});
  auto* tarpf = ws.find("TARPF");
  ASSERT_NE(tarpf, nullptr);
  const Form6Setup s = setup(1, 2021);
  auto may = read_per_capita_tariffs(*tarpf, per_capita_types(s, 5), 201, 2021, 5);
  ASSERT_TRUE(may);
  EXPECT_DOUBLE_EQ(may->main, 10.5);
  EXPECT_DOUBLE_EQ(may->a, 1.5);
  auto june = read_per_capita_tariffs(*tarpf, per_capita_types(s, 6), 201, 2021, 6);
  ASSERT_TRUE(june);
  EXPECT_DOUBLE_EQ(june->main, 11.25);
  auto none = read_per_capita_tariffs(*tarpf, per_capita_types(s, 6), 202, 2021, 6);
  // An institution without tariffs is a successful read with nothing in it, which callers can tell
  // apart from a failed read.
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->any());
  auto rows = import::per_capita_rows(pcnt, 2, "202105", 201);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[0].insurer, 3);
  EXPECT_DOUBLE_EQ((*rows)[0].cnt, 40);
  EXPECT_EQ((*rows)[1].insurer, 5);
}

}  // namespace
}  // namespace lorgis::forms
