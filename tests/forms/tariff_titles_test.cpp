// Programme prefixes of the titles, the no-data title and total rows
// turned to text.
#include <gtest/gtest.h>

#include "forms/rows/tariff_titles.h"
#include "text/cp866.h"

namespace lorgis::forms {
namespace {

using xbase::Value;

// Checks the text that goes around a report's figures: the programme wording in titles, the
// wrapped title shown when there is no data, and a total row turned from numbers into strings. The
// functions are called directly, without tables or a workspace. Titles are converted to UTF-8
// before they are compared with the literals here.
TEST(TariffTitles, ProgrammePrefixByProgrammeAndTariff) {
  struct Case {
    int programme, tariff;
    const char* text;
  };
  // The tariff is varied only for programme 2, where 1 and 2 add a note and 3 adds none.
  // Programmes 1 and 9 give an empty prefix.
  const Case cases[] = {
      {1, 3, ""},
      {2, 1, "по Программе модернизации(по полному тарифу)"},
      {2, 2, "по Программе модернизации(по тарифу ГЛАВФОНД)"},
      {2, 3, "по Программе модернизации"},
      {3, 3, "(включая Программу модернизации за счет средств ГЛАВФОНД)"},
      {4, 1, "(включая одноканальное финансирование)"},
      {5, 3, "(общ., включая Программу модернизации за счет средств ГЛАВФОНД, одноканальное финансирование)"},
      {6, 3, " по поэтапному переходу на|преимущественно одноканальное финансирование"},
      {7, 3, "(включая доп.финансовое обеспечение ТП ОМС)"},
      {8, 3, " по доп.финансовому обеспечению ТП ОМС"},
      {9, 3, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(text::to_utf8(PTITLETAR(c.programme, c.tariff)), c.text) << c.programme;
}

TEST(TariffTitles, NoDataTitleIsWrappedAndEveryLineStartsWithABar) {
  // A bar inside the given title becomes a space when the text fits on one line.
  EXPECT_EQ(text::to_utf8(FMASTITLE(text::from_utf8("Итоги|за январь"))), "|Итоги за январь");
  const std::string long_title = text::from_utf8(
      "Сводный отчет по поликлинике|за период с января по декабрь 2024 г.|по всем МО области (застрахованные)");
  const std::string wrapped = FMASTITLE(long_title);
  ASSERT_EQ(wrapped.front(), '|');
  std::size_t lines = 0, from = 0;
  // The distance between bars is a line's length with its bar; the first bar, at position 0,
  // measures 0.
  for (std::size_t bar = wrapped.find('|'); bar != std::string::npos; bar = wrapped.find('|', bar + 1)) {
    EXPECT_LE(bar - from, 71u) << "a line is at most 70 columns with its bar";
    from = bar;
    ++lines;
  }
  EXPECT_EQ(lines, 2u);
}

TEST(TariffTitles, TotalRowBecomesTextFromTheFirstColumnGiven) {
  std::vector<reports::REPCOL> cols(4);
  cols[1].decimals = 0;
  cols[2].decimals = 2;
  cols[3].decimals = 1;
  std::vector<reports::Row> rows = {{Value("name"), Value(12), Value(3.5), Value(7.25)},
                                    {Value("next"), Value(1), Value(1.0), Value(1.0)}};
  CHANGEN_C(rows, cols, 0);
  EXPECT_EQ(rows[0][0].str(), "name");
  EXPECT_EQ(rows[0][1].str(), "12");
  EXPECT_EQ(rows[0][2].str(), "3.50");
  EXPECT_EQ(rows[0][3].str(), "7.25") << "any decimals print two";
  EXPECT_TRUE(rows[1][1].is_number()) << "other rows stay numbers";
  // Rows are numbered from 0 but columns from 1: column 3 is cell 2, so cell 1 stays a number.
  CHANGEN_C(rows, cols, 1, 3);
  EXPECT_TRUE(rows[1][1].is_number());
  EXPECT_EQ(rows[1][2].str(), "1.00");
  CHANGEN_C(rows, cols, 5);  // no such row: nothing happens
}

}  // namespace
}  // namespace lorgis::forms
