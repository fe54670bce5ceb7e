// Rows of the form 4 in-patient tables: groups flattened with their details
// as text, and the sum cells of one row added into another.
#include <gtest/gtest.h>

#include "forms/form4/form4_rows.h"
#include "text/cp866.h"

namespace lorgis::forms {
namespace {

using xbase::Value;

TEST(Form4Rows, GroupsWithTheirDetailsSortedAndAsText) {
  std::vector<reports::REPCOL> cols(5);
  cols[3].decimals = 0;
  cols[4].decimals = 2;
  // Cells: name, code, kind, count, sum; a sixth cell is not a column.
  auto row = [](const char* name, double n, double sum) {
    return reports::Row{Value(std::string(text::from_utf8(name))), Value(1.0), Value(2.0), Value(n), Value(sum),
                        Value(9.0)};
  };
  std::vector<RowGroup> groups = {{row("Терапия", 3, 300.5), {row("яблоко", 2, 200.5), row("Арбуз", 1, 0)}}};
  std::vector<std::string> progress;
  const auto out = FSV4E_1(groups, cols, 1, 4, [&](std::string_view s) { progress.push_back(text::to_utf8(std::string(s))); });
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(progress, std::vector<std::string>{"Терапия"});
  EXPECT_EQ(out[0].size(), 5u) << "the group row keeps its numbers, as wide as the columns";
  EXPECT_EQ(out[0][4].num(), 300.5);
  // Details sorted by the upper-cased name, the cells from the fourth on
  // as text in their column's decimals, an empty value blank.
  EXPECT_EQ(text::to_utf8(out[1][0].str()), "Арбуз");
  EXPECT_EQ(out[1][3].str(), "1");
  EXPECT_EQ(out[1][4].str(), "");
  EXPECT_EQ(out[1][2].num(), 2.0) << "the first cells as they are";
  EXPECT_EQ(out[2][4].str(), "200.50");
}

TEST(Form4Rows, OnlyTheSumCellsAreAdded) {
  reports::Row dst(41, Value(1.0)), src(41, Value(2.0));
  PMASK2(dst, src);
  for (int c = 1; c <= 41; ++c) {
    const bool sum = (c >= 4 && c <= 9) || (c >= 15 && c <= 18) || (c >= 23 && c <= 26) || (c >= 31 && c <= 33) ||
                     (c >= 36 && c <= 41);
    EXPECT_EQ(dst[c - 1].num(), sum ? 3.0 : 1.0) << c;
  }
}

}  // namespace
}  // namespace lorgis::forms
