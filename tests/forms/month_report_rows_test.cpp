// Row groups, header rows and subtotal rows of the МО month report.
#include <gtest/gtest.h>

#include "forms/month_report/month_report_rows.h"
#include "text/cp866.h"

namespace lorgis::forms::month_report {
namespace {

using reports::Row;
using xbase::Value;

// Checks the row helpers of the month report on hand-made rows: choosing a group, turning totals
// into text, and placing header and subtotal rows among the details. The tests share one set of
// five columns, the last two totalled, and rows that carry extra cells behind them for grouping.
// Cells are compared as strings in which a number is marked, so text and numbers cannot be
// confused.
std::vector<reports::REPCOL> columns() {
  std::vector<reports::REPCOL> cols(5);
  cols[0].width = 6;
  for (std::size_t c = 3; c < 5; ++c) cols[c].total = true;
  cols[4].decimals = 2;
  return cols;
}

// Cells 5 to 7 lie behind the five columns: an empty one, the group and the place. FILLPRN2 counts
// from one, so it is given 7 and 8.
Row row(const char* name, double n, double sum, const char* group = "", const char* place = "") {
  return {Value(text::from_utf8(name)), Value("взр"), Value(100), Value(n), Value(sum), Value(""),
          Value(text::from_utf8(group)), Value(place)};
}

// A cell still numeric gets a "#", for example "#12.000000", so a match with "12" proves the
// conversion to text.
std::string cell(const Row& r, std::size_t c) {
  return r[c].is_string() ? text::to_utf8(r[c].str()) : "#" + std::to_string(r[c].num());
}

// Attachment is decided before the insurer; insurer 0 or 5 matters once the patient is attached
// elsewhere.
TEST(MonthReportRows, GroupOfARow) {
  EXPECT_EQ(row_group(false, 7, 101, 0), kAttachedGroup) << "not a fund holder: one group";
  EXPECT_EQ(row_group(true, 101, 101, 0), kAttachedGroup) << "attached and uninsured stays in group 1";
  EXPECT_EQ(row_group(true, 7, 101, 0), kUninsuredGroup);
  EXPECT_EQ(row_group(true, 7, 101, 5), kPerformerGroup);
}

TEST(MonthReportRows, EmptyNumericRowAndTotalRowAsText) {
  const auto cols = columns();
  std::vector<Row> rows;
  STREMPTYN(rows, cols);
  ASSERT_EQ(rows[0].size(), 5u);
  EXPECT_EQ(cell(rows[0], 0), "");
  EXPECT_EQ(cell(rows[0], 2), "") << "the first three cells of untotalled columns are blank";
  EXPECT_TRUE(rows[0][3].is_number());
  rows[0][3] = Value(12);
  rows[0][4] = Value(3.5);
  // The column's decimals shape the text: 12 stays "12", 3.5 becomes "3.50".
  CHANGEN_C(rows, cols, 0);
  EXPECT_EQ(cell(rows[0], 3), "12");
  EXPECT_EQ(cell(rows[0], 4), "3.50");
}

TEST(MonthReportRows, FundHolderGroupsGetHeaderRowsWithTheirTotals) {
  const auto cols = columns();
  std::vector<Row> out;
  // A header totals the rows of its own call, 1 + 2 = 3 and 2.5 + 1 = 3.50, although both calls
  // append to one list.
  ADDPRN(kAttachedGroup, out, {row("a", 1, 2.5), row("b", 2, 1)}, cols, true, true);
  ADDPRN(kUninsuredGroup, out, {row("c", 4, 4)}, cols, true, true);
  ASSERT_EQ(out.size(), 10u);
  EXPECT_EQ(cell(out[0], 0), "МО-Фондодержатель");
  EXPECT_EQ(cell(out[0], 3), "3");
  EXPECT_EQ(cell(out[0], 4), "3.50");
  EXPECT_EQ(cell(out[1], 0), "");
  EXPECT_EQ(cell(out[5], 0), "------") << "separator as wide as the first column";
  EXPECT_EQ(cell(out[7], 0), "Незастрахованные");
  EXPECT_EQ(cell(out[7], 3), "4");
  std::vector<Row> grouped;
  ADDPRN(kUninsuredGroup, grouped, {row("c", 4, 4)}, cols, true, false);
  EXPECT_EQ(grouped.size(), 1u) << "no uninsured header in grouped tables";
  std::vector<Row> plain;
  ADDPRN(kAttachedGroup, plain, {row("a", 1, 2.5)}, cols, false, true);
  EXPECT_EQ(plain.size(), 1u) << "no headers for another МО";
}

TEST(MonthReportRows, GroupedRowsGetSubtotalsAndTheReanimationLine) {
  const auto cols = columns();
  const std::vector<Row> rows = {row("a", 1, 1, "СМО-1", "15"), row("b", 2, 2, "СМО-1", "9"),
                                 row("c", 4, 4, "СМО-2", "5")};
  // The reanimation line stands between the row of place 15 and that of place 9, and the СМО-1
  // subtotal spans both: 1 + 2 = 3.
  const std::vector<Row> out = FILLPRN2(rows, cols, 7, 8);
  std::vector<std::string> names;
  for (const Row& r : out) names.push_back(cell(r, 0));
  const std::vector<std::string> expected = {"",      "СМО-1", "",    "  a", "", "", " --Пролеч.с реанимацией--", "",
                                             "  b",   "",      "СМО-2", "",   "  c"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(cell(out[1], 3), "3");
  EXPECT_EQ(cell(out[1], 4), "3.00");
  EXPECT_EQ(cell(out[10], 3), "4");
  EXPECT_TRUE(out[3][3].is_number()) << "details stay numbers";
  // With 8 passed one argument later the place becomes a second subtotal level, so " -15" counts
  // row a alone.
  const std::vector<Row> second = FILLPRN2(rows, cols, 7, 0, 8);
  EXPECT_EQ(cell(second[3], 0), " -15");
  EXPECT_EQ(cell(second[3], 3), "1");
}

}  // namespace
}  // namespace lorgis::forms::month_report
