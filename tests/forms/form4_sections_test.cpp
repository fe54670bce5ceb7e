// Section rows of form 4: rows by key, merging by name, type and percent,
// the zero-safe ratios and the generator rows.
#include <gtest/gtest.h>

#include "forms/form4/form4_sections.h"
#include "text/cp866.h"

namespace lorgis::forms {
namespace {

TEST(Form4Sections, RowsByKeyAndTheirMerging) {
  SectionRows rows;
  const std::string name = text::from_utf8("Терапевт");
  // Cells are held in hundredths and numbered from 1, so 3 is stored as 300.
  rows.at({name, "vzr", 80, ""}).add(4, to_hundredths(3));
  rows.at({name, "vzr", 80, "F"}).add(4, to_hundredths(2));
  rows.at({name, "vzr", 80, "F"}).add(20, to_hundredths(7));  // not a merged cell
  rows.at({name, "vzr", 100, ""}).add(4, to_hundredths(1));
  EXPECT_EQ(rows.rows().size(), 3u) << "the feldsher flag and the percent each make their own row";

  // Merging drops the last key part, so the plain and "F" rows at 80 percent meet under "": 300 +
  // 200 = 500. The range takes in cells 4 to 19, leaving out 20.
  const SectionRows all = rows.merged({{4, 19}});
  ASSERT_EQ(all.rows().size(), 2u) << "80 and 100 percent stay apart";
  EXPECT_EQ(all.rows().at({name, "vzr", 80, ""}).cell(4), 500);
  EXPECT_EQ(all.rows().at({name, "vzr", 80, ""}).cell(20), 0) << "only the named cells are added";

  // The filter sees the original key, before its last part is dropped, so just the 200 of the "F"
  // row remains.
  const SectionRows feldsher =
      rows.merged({{4, 19}}, [](const SectionKey& k, const SectionRow&) { return k.extra == "F"; });
  ASSERT_EQ(feldsher.rows().size(), 1u);
  EXPECT_EQ(feldsher.rows().begin()->second.cell(4), 200);
}

TEST(Form4Sections, SubRowsMergeByTerritory) {
  SectionRows rows;
  rows.at({"A", "", 100, "5"}).subrows["  12"].add(4, 100);
  rows.at({"A", "", 100, "9"}).subrows["  12"].add(4, 250);
  rows.at({"A", "", 100, "9"}).subrows["  13"].add(4, 100);
  // Extras "5" and "9" fall together into one row, and their sub-rows are matched by key: 100 +
  // 250 = 350 for "  12", while "  13" stays apart.
  const SectionRows m = rows.merged({{4, 4}});
  const SectionRow& r = m.rows().begin()->second;
  ASSERT_EQ(r.subrows.size(), 2u);
  EXPECT_EQ(r.subrows.at("  12").cell(4), 350);
}

TEST(Form4Sections, RatiosAreZeroSafeAndRounded) {
  struct Case {
    Hundredths p, q;
    double expected;
  };
  // Both operands are hundredths, so the scale cancels: 100000/300 is 1000.00 / 3.00 = 333.33. A
  // zero divisor gives 0, and the sign is kept.
  const std::vector<Case> cases = {{100000, 300, 333.33}, {200, 300, 0.67}, {500, 0, 0}, {-100, 300, -0.33}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ratio_value(c.p, c.q), c.expected) << c.p << "/" << c.q;
}

TEST(Form4Sections, GeneratorRowsComputeTheRatiosOfTheSet) {
  reports::ColumnSet set;
  set.columns.resize(6);
  set.columns[3].decimals = 0;
  set.columns[4].decimals = 2;
  set.columns[5].decimals = 2;
  // Ratio operands are cell numbers from 1, while `columns` is indexed from 0: cell 5 over cell 4
  // is 100 / 3 = 33.33. The row never stores cell 6 itself.
  set.columns[5].ratio = reports::Ratio{5, 4, true};
  SectionRow row;
  row.add(4, to_hundredths(3));
  row.add(5, to_hundredths(100));
  const reports::Row r = section_row(set, {"N", "", 80, ""}, row);
  EXPECT_EQ(r[2].num(), 80);
  EXPECT_EQ(r[3].num(), 3);
  EXPECT_EQ(r[4].num(), 100);
  EXPECT_DOUBLE_EQ(r[5].num(), 33.33);
  // The same numbers again, with only the detail flag changed.
  row.detail = true;
  const reports::Row d = section_row(set, {"N", "", 0, ""}, row);
  EXPECT_EQ(d[3].str(), "3");
  EXPECT_EQ(d[5].str(), "33.33") << "a detail row's numbers are text, so the totals leave them out";
  EXPECT_FALSE(d[2].is_number()) << "percent 0 prints blank";
}

}  // namespace
}  // namespace lorgis::forms
