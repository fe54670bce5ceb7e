// The fund-holder's debts in form 10: the split of a month, the final sums
// with the debt, the paraclinic debt and the carry over the months.
#include <gtest/gtest.h>

#include "certificates/form10/form10_debts.h"

namespace lorgis::certificates {
namespace {

constexpr int kW = 72;

// A part with one financing row whose columns are given in whole units.
PrintedPart part_of(std::initializer_list<std::pair<int, int>> cells, std::string key = "10_2_10", int width = kW) {
  PrintedPart part(2);
  for (PrintedRow& r : part) r.v.assign(static_cast<std::size_t>(width + 12), 0);
  part[1].key = std::move(key);
  for (auto [k, v] : cells) {
    part[1].v[static_cast<std::size_t>(k)] = units(v);
    part[0].v[static_cast<std::size_t>(k)] = units(v);
  }
  return part;
}

struct SplitCase {
  int base, executors, repaid, previous;
  int month_debt, repaid_debt, against_month, against_previous;
};

TEST(Form10Debts, TheFundHolderSplitsItsMonth) {
  const SplitCase cases[] = {
      {100, -150, 0, 0, 50, 0, 0, 0},     // executors beyond the base: the month's debt
      {100, -150, 30, 0, 50, 0, 30, 0},   // the repayment goes against it
      {100, -150, 80, 20, 50, 0, 50, 20}, // and what is left against the previous debt
      {200, -50, 0, 100, 0, 100, 0, 0},   // a surplus repays the previous debt
      {200, -150, 40, 100, 0, 50, 0, 40}, // in part; the repayment covers the rest
      {200, -50, 40, 0, 0, 0, 0, 0},      // no debt at all
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.base) + " " + std::to_string(c.executors) + " " + std::to_string(c.repaid) + " " +
                 std::to_string(c.previous));
    PrintedPart p = part_of({{11, c.base}, {14, c.executors}, {34, c.repaid}, {46, c.previous}});
    fund_holder_split(p, kW);
    for (std::size_t row : {0u, 1u}) {
      EXPECT_EQ(p[row].v[50], units(c.month_debt));
      EXPECT_EQ(p[row].v[51], units(c.repaid_debt));
      EXPECT_EQ(p[row].v[kW + 10], units(c.against_month));
      EXPECT_EQ(p[row].v[kW + 11], units(c.against_previous));
    }
  }
}

TEST(Form10Debts, TheMonthsDebtIsPaidAndCarried) {
  PrintedPart p = part_of({{16, 700}, {28, 900}, {38, 1000}, {46, 20}, {50, 50}});
  PDOLG_FD(p, kW, 2016, 3);
  EXPECT_EQ(p[1].v[16], units(750));
  EXPECT_EQ(p[0].v[28], units(950));
  EXPECT_EQ(p[1].v[47], units(1050));
  EXPECT_EQ(p[1].v[48], units(70));
  EXPECT_EQ(p[0].v[48], units(70));
}

TEST(Form10Debts, TwoContractsOf2015CarryNoDebt) {
  struct Case {
    const char* key;
    int month;
    bool without_debt;
  };
  for (const Case& c : {Case{"52_2_52", 5, true}, Case{"52_2_52", 4, false}, Case{"59_2_59", 8, true},
                        Case{"59_2_59", 7, false}, Case{"52_2_52", 6, false}, Case{"10_2_10", 9, false}}) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.month));
    PrintedPart p = part_of({{34, 0}, {38, 1000}, {46, 20}, {50, 50}}, c.key);
    PDOLG_FD(p, kW, 2015, c.month);
    EXPECT_EQ(p[1].v[48], c.without_debt ? 0 : units(70));
    // Whatever the repayment holds.
    PrintedPart q = part_of({{34, 30}, {38, 1000}, {46, 20}, {50, 50}, {kW + 10, 30}, {kW + 11, 0}}, c.key);
    PDOLG_FD(q, kW, 2015, c.month);
    EXPECT_EQ(q[1].v[48], c.without_debt ? 0 : units(70));
    EXPECT_EQ(q[0].v[50], c.without_debt ? units(20) : units(50));
  }
}

TEST(Form10Debts, TheParaclinicDebtIsPaidFromWhatIsAvailable) {
  // V 100 against Q 150: 100 paid, 50 carried.
  PrintedPart p = part_of({{2, 100}, {29, 150}, {30, 500}}, "10_2_10", 36);
  PDOLG_PAR(p, 2017);
  EXPECT_EQ(p[1].v[30], units(400));
  EXPECT_EQ(p[1].v[32], units(50));
  EXPECT_EQ(p[0].v[30], units(400));
  EXPECT_EQ(p[0].v[32], units(50));
  // Enough available: all paid, nothing carried.
  PrintedPart q = part_of({{2, 200}, {29, 150}, {30, 500}}, "10_2_10", 36);
  PDOLG_PAR(q, 2017);
  EXPECT_EQ(q[1].v[30], units(350));
  EXPECT_EQ(q[1].v[32], 0);
  // Column 5 counts before 2016.
  PrintedPart r = part_of({{2, 100}, {5, 50}, {29, 150}, {30, 500}}, "10_2_10", 36);
  PDOLG_PAR(r, 2015);
  EXPECT_EQ(r[1].v[32], 0);
  // No debt and no negative paraclinic sums: nothing changes.
  PrintedPart s = part_of({{2, 100}, {30, 500}, {32, 7}}, "10_2_10", 36);
  PDOLG_PAR(s, 2017);
  EXPECT_EQ(s[1].v[30], units(500));
  EXPECT_EQ(s[1].v[32], units(7));
}

TEST(Form10Debts, DebtsCarryOverThreeMonths) {
  const DebtColumns cols;
  const int months[3][2] = {{10, 20}, {20, 5}, {5, 7}};  // previous, carried
  PrintedPart acc = part_of({{46, months[0][0]}, {48, months[0][1]}});
  for (int m = 1; m < 3; ++m) {
    const PrintedPart month = part_of({{46, months[m][0]}, {48, months[m][1]}});
    for (std::size_t row : {0u, 1u})
      for (int k : {46, 48}) acc[row].v[static_cast<std::size_t>(k)] += month[row].v[static_cast<std::size_t>(k)];
    carry_debt(acc, month, cols);
    // The opening debt of the first month stays; the debt carried is the
    // latest month's.
    EXPECT_EQ(acc[1].v[46], units(10));
    EXPECT_EQ(acc[1].v[48], units(months[m][1]));
    EXPECT_EQ(acc[0].v[48], units(months[m][1]));
  }
}

TEST(Form10Debts, TheLastMonthPaysThePreviousDebtFromTheBase) {
  const DebtColumns cols;
  const PrintedPart part3 = part_of({{46, 10}});
  PrintedPart small = part_of({{11, 6}, {38, 100}});
  settle_debt(small, part3, cols);
  EXPECT_EQ(small[1].v[46], units(10));
  EXPECT_EQ(small[1].v[47], units(94));
  EXPECT_EQ(small[1].v[48], units(4));
  EXPECT_EQ(small[0].v[48], units(4));
  PrintedPart large = part_of({{11, 50}, {38, 100}});
  settle_debt(large, part3, cols);
  EXPECT_EQ(large[1].v[47], units(90));
  EXPECT_EQ(large[1].v[48], 0);
}

TEST(Form10Debts, TheCombinedReportSettlesFromItsHiddenSums) {
  // Kind 14: previous debt 28, carried 31, final 30 (already holding the
  // other kinds' money), base and total of the polyclinic in hidden slots.
  const DebtColumns cols{28, 31, 30, 42, 43, true, 2016, 3};
  const PrintedPart part3 = part_of({{28, 10}}, "10_2_10", 36);
  PrintedPart part1 = part_of({{30, 150}, {42, 6}, {43, 100}}, "10_2_10", 36);
  settle_debt(part1, part3, cols);
  // 150 - 100 + (100 - 6): the base pays what it can; 4 is carried.
  EXPECT_EQ(part1[1].v[30], units(144));
  EXPECT_EQ(part1[1].v[31], units(4));
  EXPECT_EQ(part1[0].v[31], units(4));
}

TEST(Form10Debts, TwoContractsOf2015CarryNoDebtFromTheirMonths) {
  const PrintedPart part3 = part_of({{46, 10}}, "52_2_52");
  DebtColumns cols;
  cols.year = 2015;
  for (const auto& [month, carried] : std::vector<std::pair<int, int>>{{4, 4}, {5, 0}, {9, 0}}) {
    cols.month = month;
    PrintedPart part1 = part_of({{11, 6}, {38, 100}}, "52_2_52");
    settle_debt(part1, part3, cols);
    EXPECT_EQ(part1[1].v[48], units(carried)) << month;
  }
}

}  // namespace
}  // namespace lorgis::certificates
