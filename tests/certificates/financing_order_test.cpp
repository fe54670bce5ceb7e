// Order of the financing rows, the reference rows, rounding of a column to
// whole roubles, the summing of tables and the joining of contracts.
#include <gtest/gtest.h>

#include "certificates/engine/financing_order.h"
#include "certificates/engine/table_sum.h"
#include "text/cp866.h"
#include "xbase/numbers.h"

namespace lorgis::certificates {
namespace {

// The row starts from the blank template of the layout, so whatever is not set here keeps the
// template's value. The amount goes into column 2 as a raw Fixed: a plain 50 is not fifty whole
// units, which need units() or to_fixed().
CertRow financing(Layout l, std::string key, std::string_view text, Fixed col2 = 0) {
  CertRow r = FMASNULL(l);
  r.key = std::move(key);
  r.financing_text = std::string(text);
  r.column(2) = col2;
  return r;
}

// Reads the order of a side after sorting. Callers pass 1 to skip row 0, which holds the total and
// has no place in the order.
std::vector<std::string> keys(const CertSide& s, std::size_t first) {
  std::vector<std::string> out;
  for (std::size_t i = first; i < s.size(); ++i) out.push_back(s[i].key);
  return out;
}

TEST(Amounts, RoundingMatchesTheRuntimesMoneyRounding) {
  const double cases[] = {2.345, -2.345, 0.5, -0.5, 1.499, 12.005, 0.0, 99999.995, -7.125};
  // The fixed-point rounding must agree with the double-based one for both signs and for halves
  // such as 2.345 that a double cannot hold exactly. A difference would make sums drift from
  // amounts rounded in doubles.
  for (double v : cases)
    for (int dec = 0; dec <= 2; ++dec)
      EXPECT_EQ(fround(to_fixed(v), dec), to_fixed(xbase::fround(v, dec))) << v << " dec " << dec;
  EXPECT_EQ(mul_round(to_fixed(123.45), units(3), 2), to_fixed(370.35));
  // 10 / 3 = 3.333 is cut to 3.33 at two decimals, while 2 / 3 below goes up to 0.667 at three, so
  // the last argument is the number of decimals kept.
  EXPECT_EQ(div_round(units(10), units(3), 2), to_fixed(3.33));
  EXPECT_EQ(div_round(units(2), units(3), 3), to_fixed(0.667));
  EXPECT_EQ(div_round(units(5), 0, 2), 0);  // a division by zero gives 0
}

TEST(FinancingOrder, SortTextByEra) {
  const std::string name(std::string_view("Страх"_cp));
  struct Case {
    const char* key;
    int year;
    std::string expected;
  };
  // The prefix carries the order, because a blank sorts before a digit or a letter. In 2009 it is
  // a blank and the middle number of the key; from 2010 insurer 3 gets two blanks and other
  // insurers one. The uninsured row has no prefix in either era and so falls behind the rest.
  const Case cases[] = {
      {" 3_1_ 3", 2009, " 1" + text::upper(name)},
      {"12_2_12", 2009, " 2" + text::upper(name)},
      {"-1", 2009, text::upper(name)},
      {" 3_2_ 3", 2010, "  " + text::upper(name)},
      {"12_2_12", 2010, " " + text::upper(name)},
      {"-1", 2012, text::upper(name)},
  };
  for (const Case& c : cases) EXPECT_EQ(financing_sort_text(c.key, name, c.year), c.expected) << c.key << c.year;
}

TEST(FinancingOrder, InsurerThreeFirstUninsuredLast) {
  const Layout l = Layout::kPolyclinic;
  // The input is deliberately out of order: the uninsured row stands first, and insurer 3 has the
  // name that comes last in the alphabet, so only its special rank can bring it to the front.
  CertSide side = {FMASNULL(l), financing(l, "-1", "Незастрахованные"_cp),
                   financing(l, "12_2_12", "Ромашка"_cp), financing(l, " 3_2_ 3", "Янтарь"_cp),
                   financing(l, "20_2_20", "альфа"_cp), financing(l, "21_2_21", "Альфа"_cp)};
  // Sorting starts at index 1, which leaves the total in row 0.
  FSORTSMOFIN(side, 1, 2012);
  // "альфа" and "Альфа" upper-case alike: the earlier stays first.
  EXPECT_EQ(keys(side, 1), (std::vector<std::string>{" 3_2_ 3", "20_2_20", "21_2_21", "12_2_12", "-1"}));
  // Under the older rule the middle number of the key decides first and the name second. The name
  // of the third row precedes the others in the alphabet, yet its key 12_2_12 puts it last, and
  // insurer 3 gets no preference.
  CertSide old = {FMASNULL(l), financing(l, "12_2_12", "Б"_cp), financing(l, " 3_1_ 3", "Я"_cp),
                  financing(l, "12_1_12", "В"_cp)};
  FSORTSMOFIN(old, 1, 2008);
  EXPECT_EQ(keys(old, 1), (std::vector<std::string>{"12_1_12", " 3_1_ 3", "12_2_12"}));
}

TEST(FinancingOrder, ReferenceRows) {
  const Layout l = Layout::kPolyclinic;
  CertSide side = {FMASNULL(l), financing(l, " 3_2_ 3", "a", 50), financing(l, "53_2_53", "b", 80),
                   financing(l, "12_2_12", "c", 80), financing(l, "-1", "d", -500)};
  // The results are optional indexes into the side itself, so they count row 0 although the search
  // starts at 1. The last argument is the column whose amounts decide the largest row.
  ReferenceRows r = reference_rows(side, 1, "201012", 2);
  EXPECT_EQ(r.insurer3, 1u);
  EXPECT_EQ(r.insurer53, 2u);
  EXPECT_EQ(r.largest, 3u);  // a later row wins a tie
  EXPECT_EQ(r.uninsured, 4u);
  // Insurer 53 is reported for 201012 but not for 201011, so the rule switches on the month and
  // not on the year.
  EXPECT_FALSE(reference_rows(side, 1, "201011", 2).insurer53);
  // Before 2010 insurer 3 is the row of population 1.
  EXPECT_FALSE(reference_rows(side, 1, "200912", 2).insurer3);
  // A row with an amount below zero does not qualify as the largest, so the result stays unset and
  // a caller must have a fallback.
  CertSide negative = {FMASNULL(l), financing(l, "12_2_12", "c", -1)};
  EXPECT_FALSE(reference_rows(negative, 1, "201201", 2).largest);
  EXPECT_EQ(reference_column(Layout::kHospitalA, 2017), 14);
  EXPECT_EQ(reference_column(Layout::kHospitalA, 2018), 17);
  EXPECT_EQ(reference_column(Layout::kHospitalC, 2018), 20);
}

TEST(FinancingOrder, RoundColumnToRoubles) {
  const Layout l = Layout::kPolyclinic;
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, double>> rows;  // key, value
    int decimals;
    double total;
    std::vector<double> after;
  };
  // In the first case the sum 31.2 becomes 31 while the rows round to 10 + 10 + 10 = 30, and the
  // missing 1 goes to the uninsured row. In the third, -20.8 becomes -21 against -20, and the last
  // row takes the -1.
  const Case cases[] = {
      {"difference to the uninsured row", {{" 3_2_ 3", 10.4}, {"12_2_12", 10.4}, {"-1", 10.4}}, 0, 31, {10, 10, 11}},
      {"difference to the largest row", {{" 3_2_ 3", 10.4}, {"12_2_12", 20.4}, {"15_2_15", 10.4}}, 0, 41,
       {10, 21, 10}},
      {"no uninsured and only negative rows: the last row", {{" 3_2_ 3", -10.4}, {"12_2_12", -10.4}}, 0, -21,
       {-10, -11}},
      {"two decimals only add up", {{" 3_2_ 3", 10.45}, {"-1", 0.01}}, 2, 10.46, {10.45, 0.01}},
      {"no difference", {{" 3_2_ 3", 10.6}, {"-1", 0.2}}, 0, 11, {11, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CertSide side = {FMASNULL(l)};
    for (const auto& [key, v] : c.rows) side.push_back(financing(l, key, "", to_fixed(v)));
    // The reference rows are found from the amounts before rounding, as the argument is evaluated
    // before the column is changed.
    PROUNDCOL(side, 1, 2, reference_rows(side, 1, "201201", 2), c.decimals);
    // Row 0 was left blank above, so this total is written by the rounding and must equal the sum
    // of the adjusted rows.
    EXPECT_EQ(side[0].column(2), to_fixed(c.total));
    for (std::size_t i = 0; i < c.after.size(); ++i) EXPECT_EQ(side[i + 1].column(2), to_fixed(c.after[i])) << i;
  }
}

TEST(TableSum, AddsTotalsMatchesKeysAndSortsNewRows) {
  const Layout l = Layout::kPolyclinic;
  const CertRow tmpl = FMASNULL(l);
  CertTable month1, month2, sum;
  CertRow total = tmpl;
  total.name = "MO";
  total.territory = "T";
  total.column(2) = 30;
  month1.side(2) = {total, financing(l, "12_2_12", "Б", 10), financing(l, "-1", "Н", 20)};
  month2.side(2) = {total, financing(l, " 3_2_ 3", "Я", 5), financing(l, "12_2_12", "Б", 1)};
  // The sum starts empty and grows by one month per call, so the first call has to create the rows
  // and the second has to match them by key.
  PWORK9_M(1, month1, sum, tmpl, 29, 1, 2011);
  PWORK9_M(1, month2, sum, tmpl, 29, 1, 2011);
  ASSERT_EQ(sum.side(2).size(), 4u);
  EXPECT_TRUE(sum.side(1).empty());
  EXPECT_EQ(sum.side(2)[0].name, "MO");
  EXPECT_EQ(sum.side(2)[0].territory, "T");
  // Totals are added from the totals, 30 + 30 = 60, and not rebuilt from the rows, which come to
  // 36 here.
  EXPECT_EQ(sum.side(2)[0].column(2), 60);
  EXPECT_EQ(keys(sum.side(2), 1), (std::vector<std::string>{" 3_2_ 3", "12_2_12", "-1"}));
  EXPECT_EQ(sum.side(2)[2].column(2), 11);
}

TEST(TableSum, HospitalVolumeRowsAndSubRowsOfExecutors) {
  const Layout l = Layout::kHospitalA;
  const CertRow tmpl = FMASNULL(l);
  CertTable src, sum;
  auto names = [](std::string_view k) { return std::string(k); };
  // The call also creates the volume rows ahead of the financing row, so the returned index is 3
  // and not 1. It must be used instead of a guessed position.
  const std::size_t r = FADDVED(2, src, 2, "12_2_12", tmpl, "MO", names);
  src.side(2)[1].column(2) = units(4);
  src.side(2)[1].column(10) = units(99);  // only slots 2..9 of the volume rows are summed
  CertRow& row = src.side(2)[r];
  row.column(10) = units(7);
  find_subrow(row, 55, tmpl, "EX");
  row.subrows[0].column(10) = units(7);
  // Adding the same table twice doubles what is summed: 4 becomes 8 in the volume row and 7
  // becomes 14 in the sub-row.
  PWORK9_M(2, src, sum, tmpl, 39, 2, 2010);
  PWORK9_M(2, src, sum, tmpl, 39, 2, 2010);
  EXPECT_EQ(sum.side(2)[1].name, volume_row_name(2));
  EXPECT_EQ(sum.side(2)[1].column(2), units(8));
  EXPECT_EQ(sum.side(2)[1].column(10), 0);
  ASSERT_EQ(sum.side(2)[3].subrows.size(), 1u);
  EXPECT_EQ(sum.side(2)[3].subrows[0].column(10), units(14));
  CertTable plain;
  PWORK9_M(2, src, plain, tmpl, 39, 1, 2010);  // VIDATT 1 keeps no sub-rows
  EXPECT_TRUE(plain.side(2)[3].subrows.empty());
}

TEST(TableSum, JoiningContractsMakesOneRowPerInsurer) {
  const Layout l = Layout::kPolyclinic;
  const CertRow tmpl = FMASNULL(l);
  CertTable t;
  CertRow total = tmpl;
  total.name = "MO";
  // The first number of the key names the insurer. The three rows starting with 3 join to 1 + 2 +
  // 4 = 7, even the one whose last number is 15, and the uninsured row stays apart with its 8.
  t.side(2) = {total, financing(l, " 3_1_ 3", "x", 1), financing(l, " 3_2_ 3", "y", 2),
               financing(l, " 3_2_15", "z", 4), financing(l, "-1", "u", 8)};
  // The rows get their insurer's name before the join, and the joined row shows that name in place
  // of x, y or z.
  name_rows_by_insurer(t.side(2), 1, [](int code) { return "insurer " + std::to_string(code); });
  const CertTable joined = join_contracts(1, t, tmpl, 29, 1, 2012);
  ASSERT_EQ(joined.side(2).size(), 3u);
  EXPECT_EQ(joined.side(2)[1].key, " 3");
  EXPECT_EQ(joined.side(2)[1].financing_text, "insurer 3");
  EXPECT_EQ(joined.side(2)[1].column(2), 7);
  EXPECT_EQ(joined.side(2)[2].key, "-1");
  EXPECT_EQ(joined.side(2)[2].column(2), 8);
}

}  // namespace
}  // namespace lorgis::certificates
