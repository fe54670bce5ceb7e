// Whole tables compared with golden files (tests/reports/golden).
#include <gtest/gtest.h>

#include "golden.h"
#include "report_fixture.h"

namespace lorgis::reports {
namespace {

using namespace lorgis::reports::testing;

// Takes UTF-8 so the tables can be written as plain literals. A failure is recorded and an empty
// document returned, so the test goes on to its golden comparison rather than reading a missing
// value.
REPDOC generate(std::string_view title_utf8, std::vector<REPGRP> top, std::vector<REPGRP> second,
                std::vector<REPCOL> cols, std::vector<Row> rows, GeneratorOptions o = {}) {
  auto r = MYGENER1(text::from_utf8(title_utf8), std::move(top), std::move(second), std::move(cols),
                    std::move(rows), o);
  // The error may be read only when there is one, hence the condition inside the message.
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : text::to_utf8(r.error().describe()));
  return r.ok() ? std::move(r).value() : REPDOC{};
}

// Totals, percentages and average costs, with a row whose divisors are zero.
REPDOC totals_and_ratios() {
  // Group and ratio numbers count columns from 1. In the first row the percentage is 30 / 150 *
  // 100 = 20.0, column 3 over column 5, and the average is 4500.5 / 150 = 30.00, column 6 over
  // column 5. The last field of Ratio separates the two: false for the percentage, true for the
  // plain quotient.
  return generate(
      " |Средняя стоимость в поликлинике", {grp("Посещения", 2, 5)}, {},
      {col("Наименование территории", 25), col("Л.-д.", 5, 0, "ZT"), col("Проф.", 5, 0, "ZT"),
       col("%", 4, 1, "Z", Ratio{3, 5, false}), col("Всего|посещ.", 6, 0, "ZT"),
       col("Сумма", 5, 2, "ZT"), col("Ср.|ст-ть", 5, 2, "Z", Ratio{6, 5, true})},
      {{txt("Центральный район"), 120, 30, 20.0, 150, 4500.5, 30.0},
       {txt("Северный район"), 0, 0, 0.0, 0, 0, 0.0},
       {txt("Южный район"), 10, 5, 33.3, 15, 300, 20.0}});
}

TEST(ReportGolden, TotalsAndRatiosWithZeroDivisors) {
  expect_golden("totals_and_ratios", render(as_text(totals_and_ratios())));
}

// The same document as above, so the two golden files should differ only in how the lines are
// drawn.
TEST(ReportGolden, PlainAsciiScheme) {
  expect_golden("totals_and_ratios_ascii", render(as_text(totals_and_ratios()), BoxScheme::kAscii));
}

// Two top-level groups, each holding a second-level group; wrapped captions;
// an empty block dropped.
TEST(ReportGolden, GroupsInsideGroups) {
  std::vector<REPCOL> cols = {col("Наименование МО", 20)};
  // k shifts a whole block of five columns. Column 1 is the name, so k = 0 fills columns 2 to 6
  // and k = 5 fills 7 to 11. The ratios follow: sum over cases is 4 / 2 and then 9 / 7, sum over
  // days 4 / 3 and then 9 / 8. Adding a column to the block means changing the step, the ratios
  // and the group ranges together.
  for (int k : {0, 5}) {
    cols.push_back(col("Случ.", 5, 0, "ZTD"));
    cols.push_back(col("Дни|лечен", 5, 0, "ZTD"));
    cols.push_back(col("Сумма", 5, 2, "ZTD"));
    cols.push_back(col("Случая", 6, 2, "Z", Ratio{k + 4, k + 2, true}));
    cols.push_back(col("Дня лечения", 6, 2, "Z", Ratio{k + 4, k + 3, true}));
  }
  // Each second-level group covers the two ratio columns of its block and lies wholly inside the
  // top-level group above it. The cells agree with the ratios: 45000 / 12 = 3750 and 45000 / 96 =
  // 468.75.
  REPDOC doc = generate(" |Средняя стоимость в ДС и СД",
                        {grp("В дневном стационаре", 2, 6), grp("В стационаре на дому", 7, 11)},
                        {grp("Ср.ст-ть", 5, 6), grp("Ср.ст-ть", 10, 11)}, std::move(cols),
                        {{txt("Городская поликлиника № 1"), 12, 96, 45000.0, 3750.0, 468.75, 3, 20,
                          6000.0, 2000.0, 300.0},
                         {txt("Больница"), 4, 30, 9000.0, 2250.0, 300.0, 0, 0, 0, 0, 0}});
  expect_golden("groups_inside_groups", render(as_text(doc)));
}

// A second-level group that lies in no top-level group shows its caption
// all the same, and no header row stays empty.
TEST(ReportGolden, SecondLevelGroupOutsideTopLevel) {
  // The ratios are 50000 / 100 = 500 and 50000 / 250.5 = 199.6; the second row has zeros
  // throughout, divisors included.
  REPDOC doc = generate(
      " |Средняя стоимость в стоматологии", {}, {grp("Ср.ст-ть", 5, 6)},
      {col("Наименование МО", 20), col("Посещ.", 6, 0, "ZT"), col("УЕТ", 3, 2, "ZT"),
       col("Сумма", 5, 2, "ZT"), col("Посещ.", 6, 2, "Z", Ratio{4, 2, true}),
       col("УЕТ", 6, 2, "Z", Ratio{4, 3, true})},
      {{txt("Стоматология"), 100, 250.5, 50000.0, 500.0, 199.6}, {txt("Детская"), 0, 0, 0, 0, 0}});
  expect_golden("second_level_alone", render(as_text(doc)));
}

// Top-level groups beside a second-level group of its own; a column outside
// every group whose caption is the tallest.
TEST(ReportGolden, MixedGroupLevels) {
  // Columns 3 and 4 sit under two levels, columns 5 and 6 under the second level only, and column
  // 7 under none. The bars in the last caption break it into four lines, which sets the height of
  // the header.
  REPDOC doc = generate("Объемы по стационару", {grp("Круглосуточный стационар", 2, 4)},
                        {grp("Пролечено", 3, 4), grp("Дневной", 5, 6)},
                        {col("Наименование", 12), col("Всего", 6, 0, "T"), col("Взр.", 5, 0, "T"),
                         col("Дети", 5, 0, "T"), col("Случаи", 6, 0, "T"), col("Дни", 5, 0, "T"),
                         col("Пролечен|в кругл.|стац-ре|всего", 8, 0, "T")},
                        {{txt("МО-1"), 10, 7, 3, 2, 14, 12}});
  expect_golden("mixed_group_levels", render(as_text(doc)));
}

// Two tables and free lines in one document: indents, footer, long texts
// with a list dash, fill characters, no numbering and a left-aligned title.
TEST(ReportGolden, SeveralTablesJoined) {
  TEXTDOC text;
  text.lines.push_back(text::from_utf8("Реестр договоров по финансированию"));
  // These options apply to the first table only; the second gets its own set below.
  GeneratorOptions o;
  o.footer = text::from_utf8("Исполнитель: отдел планирования и финансирования медицинской помощи");
  o.left_indent = 2;
  o.right_indent = 1;
  // The first text is longer than its column of 14 and begins with a list dash, so it wraps with
  // an indent. The row of empty texts still takes a line, and "Итого|по МО" is an ordinary row
  // here, not a computed total.
  FAADDTEXT(text, generate("Договоры", {grp("Начало", 3, 4)}, {},
                           {col("Наименование", 14), col("Код", 4), col("Год", 4), col("Мес", 3)},
                           {{txt("  - Поликлиника детская городская"), txt("12"), 2024.0, 1.0},
                            {txt(""), txt(""), txt(""), txt("")},
                            {txt("Итого|по МО"), txt("7"), 2025.0, 12.0}},
                           o));
  // FAADDTEXT appends to what is already there, so this blank line ends up between the two tables.
  text.lines.push_back("");
  GeneratorOptions plain;
  plain.number_columns = false;
  plain.centre_title = false;
  // Only an empty text takes the dashes: the first row shows them and the second shows its word.
  REPCOL dashed = col("Примечание", 10, 0, "", std::nullopt, '-');
  // 1234567.50 needs ten characters, so the column of 8 has to widen.
  FAADDTEXT(text,
            generate("Объемы", {}, {}, {col("МО", 6), col("Сумма", 8, 2, "T"), dashed},
                     {{txt("МО-1"), 1234567.5, txt("")}, {txt("МО-2"), 0.0, txt("есть")}}, plain));
  expect_golden("several_tables_joined", render(text));
}

// Four blocks of a hospital table; the block of all treated patients holds
// nothing, so its columns, its ratios and both its group captions go.
TEST(ReportGolden, EmptyBlockDropsWithItsGroups) {
  std::vector<REPCOL> cols = {col("Наименование территории", 25)};
  // Three blocks of five after the name, at columns 2 to 6, 7 to 11 and 12 to 16. The columns
  // added after the loop are therefore 17 to 19, which is why the last ratio is 18 over 17.
  for (int k : {0, 5, 10}) {
    cols.push_back(col("Пролеч", 6, 0, "ZTD"));
    cols.push_back(col("К/дни|(стат)", 6, 0, "ZTD"));
    cols.push_back(col("Сумма", 5, 2, "ZTD"));
    cols.push_back(col("Пролеч", 6, 2, "Z", Ratio{k + 4, k + 2, true}));
    cols.push_back(col("К/дня|(стат)", 6, 2, "Z", Ratio{k + 4, k + 3, true}));
  }
  cols.push_back(col("К/дни", 6, 0, "ZTD"));
  cols.push_back(col("Сумма", 5, 2, "ZTD"));
  cols.push_back(col("Ср.ст.|к/дня", 6, 2, "Z", Ratio{18, 17, true}));
  // Expands eight numbers into the nineteen cells of a row, in the order of cols. Quotients are
  // guarded against zero divisors: 800000 / 40 = 20000, but a block with no patients gets 0.0. The
  // third block is filled with zeros in every row, which is what makes it empty.
  auto row = [](std::string_view name, double t, double d, double s, double t2, double d2,
                double s2, double cd, double cs) {
    return Row{txt(name),
               t,
               d,
               s,
               t > 0 ? s / t : 0.0,
               d > 0 ? s / d : 0.0,
               t2,
               d2,
               s2,
               t2 > 0 ? s2 / t2 : 0.0,
               d2 > 0 ? s2 / d2 : 0.0,
               0,
               0,
               0,
               0,
               0,
               cd,
               cs,
               cd > 0 ? cs / cd : 0.0};
  };
  // The ranges are given for all nineteen columns, the empty block included; the generator has to
  // renumber what is left.
  REPDOC doc = generate(" |Средняя стоимость в круглосуточном стационаре",
                        {grp("Пролеченные", 2, 6), grp("Пролеченные c реан.", 7, 11),
                         grp("Всего по пролеченным", 12, 16), grp("По уходу", 17, 19)},
                        {grp("Ср.ст-ть", 5, 6), grp("Ср.ст-ть", 10, 11), grp("Ср.ст-ть", 15, 16)},
                        std::move(cols),
                        {row("Центральный район", 40, 400, 800000, 0, 0, 0, 12, 6000),
                         row("Южный район", 10, 90, 150000, 2, 30, 90000, 0, 0)});
  // 19 columns less the 5 of the empty block. Only three of those carry the D flag; the two ratio
  // columns go because the columns they divide are gone.
  EXPECT_EQ(doc.widths.size(), 14u);
  expect_golden("empty_block_dropped", render(as_text(doc)));
}

}  // namespace
}  // namespace lorgis::reports
