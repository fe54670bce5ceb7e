// The walkers of the МО tree: the leaves under a browser row, the leaves
// with data, the first leaf with data of a kind; LPU left as found.
#include <gtest/gtest.h>

#include "forms_fixture.h"

namespace lorgis::forms {
namespace {

using testing::FormsFixture;
using xbase::Value;
using S = std::vector<std::string>;

class Walkers : public FormsFixture {
 protected:
  // LPU is where the browser left it: record, order and scope.
  void expect_left_on(std::uint32_t recno) {
    // The walkers move LPU through the tree as they go, so a test takes the record number after
    // on() and passes it here to prove the walk put the row back.
    EXPECT_EQ(lpu->recno(), recno);
    EXPECT_EQ(lpu->order(), 2);
  }
};

TEST_F(Walkers, LeavesUnderARowInTheBrowsersOrder) {
  // Siblings come in the order of the key parent + name, not by code: under 1 "Аптека" (102)
  // precedes "Больница" (101), and under 2 "Амбулатория" (202) precedes "Округ" (20), so 202 comes
  // before 201.
  struct Case {
    int node;
    S leaves;
  } cases[] = {
      {0, {"102", "101", "202", "201"}},  // territories by name, then their МО by name
      {1, {"102", "101"}},
      {2, {"202", "201"}},
      {20, {"201"}},
      {101, {"101"}},  // a leaf is itself
  };
  for (const Case& c : cases) {
    // Node 0 is the root and has no row in LPU, so on(0) would fail its search; the walk from the
    // root starts with LPU on territory 1.
    on(c.node == 0 ? 1 : c.node);
    const std::uint32_t at = lpu->recno();
    TreeTables t = tree();
    S seen;
    // The callback takes no argument: LPU itself stands on the leaf during the call, and NPP is
    // read from there.
    ASSERT_TRUE(GODOWN1(t, c.node, [&] {
                  seen.push_back(std::to_string(static_cast<int>(lpu->get("NPP")->num())));
                  return ok_status();
                }).ok());
    EXPECT_EQ(seen, c.leaves) << c.node;
    EXPECT_EQ(visited.size(), c.leaves.size()) << "a progress line per leaf";
    expect_left_on(at);
    // The progress lines pile up in the fixture, so they are dropped before the next case counts
    // its own.
    visited.clear();
  }
}

TEST_F(Walkers, ACodeNotInTheTreeIsTheCurrentRow) {
  on(202);
  TreeTables t = tree();
  S seen;
  // No row has code 999, so the walk falls back to the row LPU stands on, 202, which is itself a
  // leaf.
  ASSERT_TRUE(GODOWN1(t, 999, [&] {
                seen.push_back(std::to_string(static_cast<int>(lpu->get("NPP")->num())));
                return ok_status();
              }).ok());
  EXPECT_EQ(seen, S{"202"});
}

TEST_F(Walkers, LeavesWithDataAndTheTypeFilter) {
  storage::WorkArea& ved = statements({{Value(101), Value(3), Value(1), Value(0), Value(0), Value(0), Value(1)},
                                       {Value(201), Value(5), Value(1), Value(0), Value(0), Value(0), Value(5)}});
  // Only the tariff of 202 falls in the tree's year 2024; the one of 102 is dated 2023 and must
  // not bring 102 into the leaves.
  storage::WorkArea& tarpf = tariffs({{Value(2), Value(202), Value(xbase::Date::from_ymd(2024, 2, 1))},
                                      {Value(2), Value(102), Value(xbase::Date::from_ymd(2023, 2, 1))}});
  on(1);
  const std::uint32_t at = lpu->recno();
  TreeTables t = tree();
  t.VED = &ved;
  t.TARPF = &tarpf;
  // 202 has no statement rows, so it appears only through its tariff, and only with vid 1. The
  // type filter drops 101, whose TYPE2 is true, and keeps 201, whose TYPE2 is false.
  struct Case {
    const char* name;
    LeafDataTest test;
    S leaves;
  } cases[] = {
      {"statement rows", {}, {"101", "201"}},
      {"and a per-capita tariff of the year", {.tarpf = true, .vid = 1}, {"101", "202", "201"}},
      {"no per-capita tariff for hospital care", {.tarpf = true, .vid = 2}, {"101", "201"}},
      {"outpatient МО only", {.type_filter = 1}, {"201"}},
  };
  for (const Case& c : cases) {
    std::vector<Leaf> out;
    ASSERT_TRUE(GODOWN3(t, 0, out, c.test).ok()) << c.name;
    EXPECT_EQ(codes_of(out), c.leaves) << c.name;
    expect_left_on(at);
  }
  std::vector<Leaf> out;
  // The rows carry categories 1 (МО 101) and 5 (МО 201); asking for 1 finds both, asking for 2
  // finds neither.
  ASSERT_TRUE(GODOWN4(t, 0, out, ved, 1).ok());
  EXPECT_EQ(codes_of(out), (S{"101", "201"})) << "category 1 and 1 + 4";
  out.clear();
  ASSERT_TRUE(GODOWN4(t, 0, out, ved, 2).ok());
  EXPECT_TRUE(out.empty());
}

TEST_F(Walkers, TheFirstLeafWithDataOfAKind) {
  // МО 201: an over-base row in March at place 1; МО 101: an extra tariff
  // in May at place 2.
  storage::WorkArea& ved = statements({{Value(201), Value(3), Value(1), Value(4), Value(0), Value(0), Value(1)},
                                       {Value(101), Value(5), Value(2), Value(0), Value(3), Value(0), Value(1)}});
  on(1);
  TreeTables t = tree();
  t.VED = &ved;
  // The leaves are visited as 102, 101, 202, 201. The over-base row of 201 is thus reached on the
  // fourth visit, while the extra tariff of 101 ends the search on the second. A search that finds
  // nothing visits every leaf under its node: 4 from the root, 2 under territory 2.
  struct Case {
    const char* name;
    int node;
    DataQuestion q;
    bool found;
    std::size_t visited;  // leaves visited before the answer
  } cases[] = {
      {"over base in the months", 0, {.form = 6, .kind = 2, .month_from = 1, .month_to = 3, .places = {1}}, true, 4},
      {"over base outside the months", 0, {.form = 6, .kind = 2, .month_from = 4, .month_to = 12, .places = {1}}, false, 4},
      {"over base 4 not for a day stay", 0,
       {.form = 6, .kind = 2, .month_from = 1, .month_to = 3, .places = {1}, .vid_stac = 1}, false, 4},
      {"an extra tariff stops at the first leaf that has it", 0,
       {.form = 6, .kind = 1, .month_from = 5, .month_to = 5, .places = {2}}, true, 2},
      {"only the row's subtree", 2, {.form = 6, .kind = 1, .month_from = 5, .month_to = 5, .places = {2}}, false, 2},
  };
  for (const Case& c : cases) {
    visited.clear();
    auto found = GODOWN5(t, c.node, c.q);
    // A search without a match is still ok; the answer is the value inside, so the two are checked
    // apart.
    ASSERT_TRUE(found.ok()) << c.name;
    EXPECT_EQ(*found, c.found) << c.name;
    EXPECT_EQ(visited.size(), c.visited) << c.name;
  }
}

TEST_F(Walkers, TheWholeSelectionOfTheBrowser) {
  storage::WorkArea& ved = statements({{Value(201), Value(3), Value(1), Value(4), Value(0), Value(0), Value(1)}});
  TreeTables t = tree();
  t.VED = &ved;
  const DataQuestion over{.form = 6, .kind = 2, .month_from = 1, .month_to = 12, .places = {1}};
  on(1);
  const std::uint32_t at = lpu->recno();
  // The only statement row belongs to 201 under territory 2, so territory 1 alone has nothing and
  // the answer turns true once the whole list is taken.
  EXPECT_FALSE(*FVIEWDLO17(t, 0, over)) << "the highlighted territory alone";
  EXPECT_TRUE(*FVIEWDLO17(t, 1, over)) << "every territory of the list";
  expect_left_on(at);
  DataQuestion form10 = over;
  form10.form = 10;
  // 202 has no rows of its own; 201 is in district 20 of the same territory 2, so only the wider
  // selection reaches it.
  on(202);
  EXPECT_FALSE(*FVIEWDLO17(t, 0, form10)) << "the row's subtree";
  EXPECT_TRUE(*FVIEWDLO17(t, 1, form10)) << "every row under its top territory";
}

}  // namespace
}  // namespace lorgis::forms

namespace lorgis::forms {
namespace {

class Selection : public testing::FormsFixture {};

TEST_F(Selection, TheHighlightedRowOrEveryRowOfTheList) {
  statements({{201, 1, 1, 0, 0, 0, 0}, {102, 1, 1, 0, 0, 0, 0}});
  // The rows are the selected codes whether or not they have data; the leaves are those under them
  // with statement rows, here 201 and 102. So 101 alone gives a row but no leaf, and 2 gives leaf
  // 201 through district 20.
  struct Case {
    int row, typ;
    std::vector<int> rows;
    std::vector<std::string> leaves;
  } cases[] = {
      {101, 0, {101}, {}},
      {101, 1, {102, 101}, {"102"}},
      {2, 0, {2}, {"201"}},
      {1, 1, {1, 2}, {"102", "201"}},
  };
  for (const Case& c : cases) {
    on(c.row);
    const std::uint32_t at = lpu->recno();
    TreeTables t = tree();
    // statements() opens its table under the alias VED, by which it is found again here.
    t.VED = ws.find("VED");
    auto rows = selection_rows(t, c.typ);
    ASSERT_TRUE(rows.ok());
    EXPECT_EQ(*rows, c.rows) << c.row << " " << c.typ;
    std::vector<Leaf> leaves;
    ASSERT_TRUE(selection_leaves(t, c.typ, leaves, {}).ok());
    EXPECT_EQ(codes_of(leaves), c.leaves) << c.row << " " << c.typ;
    EXPECT_EQ(lpu->recno(), at);
    EXPECT_EQ(lpu->order(), 2);
  }
}

}  // namespace
}  // namespace lorgis::forms
