// Form 4's round-the-clock and reanimation tables and the hospital sheets.
#include <gtest/gtest.h>

#include <map>

#include "forms/form4/form4_hospital.h"
#include "form4_cells.h"
#include "text/cp866.h"

namespace lorgis::forms {
namespace {

// Checks which numbered cells a hospital fact fills and how the filled rows become sheets.
// add_round_the_clock and add_reanimation add a set of values to a row and to a HospitalTotals;
// STACKS lays the round-the-clock rows out on three sheets, and PSTACALL builds the hospital texts
// of a run from both sorts of rows. The totals handed to a print are those gathered while its rows
// were filled. Counts and money are in hundredths. Apart from the repeated 100 the sample values
// differ, so the number in a cell tells which value reached it.
HospitalValues values() {
  HospitalValues v;
  v.n = 100;    // 1 treated
  v.d = 700;    // 7 days
  v.ns = 100;
  v.ds = 600;
  v.cd = 200;
  v.cs = 5000;
  v.ck = 0;
  v.m = 100000;  // 1000.00
  v.k = 120000;  // 1200.00
  v.s = 300;
  v.v = 9000;
  v.x1 = 1000;
  v.x2 = 500;
  return v;
}

// The place picks the block: place 5 fills cells 4 to 9, place 9 fills cells 15 to 18, and both
// fill 23 to 26. The above-base row of place 15 goes where place 5 does. The days shown are the
// 600 of ds, not the 700 of d.
TEST(Form4Hospital, RoundTheClockCells) {
  struct Case {
    const char* what;
    HospitalFacts f;
    bool extra;
    std::map<int, Hundredths> cells;
  };
  HospitalFacts place5{5, 0, 0, 0, 0};
  HospitalFacts place9{9, 0, 0, 0, 0};
  HospitalFacts above{15, 3, 0, 0, 0};
  // Cell 36 is 100000 + 5000 = 105000, while cell 37 stays at 120000 because ck is 0. With extra
  // financing cell 38 is x1 + x2 = 1500, and cells 39 to 41 repeat the count, days and 120000 of
  // the above-base row.
  const std::vector<Case> cases = {
      {"place 5",
       place5,
       false,
       {{4, 100}, {5, 600}, {6, 100000}, {7, 120000}, {8, 300}, {9, 9000}, {23, 100}, {24, 600}, {25, 100000},
        {26, 120000}, {31, 200}, {32, 5000}, {36, 105000}, {37, 120000}}},
      {"place 9 with reanimation",
       place9,
       false,
       {{15, 100}, {16, 600}, {17, 100000}, {18, 120000}, {23, 100}, {24, 600}, {25, 100000}, {26, 120000},
        {31, 200}, {32, 5000}, {36, 105000}, {37, 120000}}},
      {"above the base with extra financing",
       above,
       true,
       {{4, 100}, {5, 600}, {6, 100000}, {7, 120000}, {8, 300}, {9, 9000}, {23, 100}, {24, 600}, {25, 100000},
        {26, 120000}, {31, 200}, {32, 5000}, {36, 105000}, {37, 120000}, {38, 1500}, {39, 100}, {40, 600},
        {41, 120000}}},
  };
  for (const Case& c : cases) {
    SectionRow row;
    // The totals start empty for each case and come out the same in all three: neither the place
    // nor the extra 1500 changes them.
    HospitalTotals t;
    add_round_the_clock(row, c.f, values(), c.extra, t);
    EXPECT_EQ(filled(row), c.cells) << c.what;
    EXPECT_EQ(t.sum1, 105000) << "the sum and the care sum, in kopecks";
    EXPECT_EQ(t.sum2, 120000);
    EXPECT_EQ(t.treated, 100);
  }
}

TEST(Form4Hospital, ReanimationCells) {
  SectionRow row;
  HospitalTotals t;
  HospitalFacts f{4, 0, 2, 0, 0};
  // The first two cells are the other way round from the round-the-clock table: cell 4 holds the
  // 700 of days and cell 5 the count. Cell 17 is again x1 + x2 = 1500.
  add_reanimation(row, f, values(), true, t);
  EXPECT_EQ(filled(row), (std::map<int, Hundredths>{{4, 700},
                                                     {5, 100},
                                                     {6, 100000},
                                                     {7, 120000},
                                                     {8, 300},
                                                     {9, 9000},
                                                     {15, 100},
                                                     {16, 600},
                                                     {17, 1500},
                                                     {18, 700},
                                                     {19, 100},
                                                     {20, 120000},
                                                     {21, 100},
                                                     {22, 600}}));
  // A reanimation count goes to its own total, apart from the treated total of the round-the-clock
  // rows.
  EXPECT_EQ(t.other, 100);
}

// The caption fits profil 0, the breakdown by bed profile; a test of another breakdown that cares
// about the caption has to replace it.
HospitalPrint print(int profil, bool no_index) {
  HospitalPrint p;
  p.profil = profil;
  p.caption = text::from_utf8("Профиль коек");
  p.no_index = no_index;
  p.period = "201503";
  p.footer = {text::from_utf8("-------------ВСЕГО по стационару------------")};
  return p;
}

TEST(Form4Hospital, ThreeSheetsOfRoundTheClockCare) {
  SectionRows rows;
  HospitalTotals t;
  const std::string surgery = text::from_utf8("Хирургия");
  const std::string therapy = text::from_utf8("Терапия");
  add_round_the_clock(rows.at({surgery, "", 100, "0"}), {5, 0, 0, 0, 0}, values(), false, t);
  // Therapy's two keys differ only in the last field, so they are separate rows until STACKS
  // merges them for the first sheet: 1000.00 + 1000.00 = 2000.00. Surgery alone has 1000.00 and
  // all three rows make 3000.00, so 2000.00 shows the merge.
  add_round_the_clock(rows.at({therapy, "", 80, "0"}), {5, 0, 0, 0, 0}, values(), false, t);
  add_round_the_clock(rows.at({therapy, "", 80, "1"}), {5, 0, 0, 0, 1}, values(), false, t);
  Sheet all, unfinished, short_stay;
  auto w = STACKS(all, unfinished, short_stay, rows, t, print(0, true));
  ASSERT_TRUE(w.ok()) << w.error().message;
  // joined() gives UTF-8, so plain literals can be searched for, without the conversion the keys
  // need.
  const std::string a = joined(all), u = joined(unfinished), s = joined(short_stay);
  EXPECT_NE(a.find("Хирургия"), std::string::npos);
  EXPECT_NE(a.find("Терапия"), std::string::npos);
  EXPECT_EQ(u.find("Хирургия"), std::string::npos) << "a 100 percent row only on the first sheet";
  EXPECT_NE(u.find("Терапия"), std::string::npos);
  EXPECT_NE(s.find("Терапия"), std::string::npos);
  EXPECT_NE(a.find("2000.00"), std::string::npos) << "therapy's two rows merged on the first sheet";
  EXPECT_NE(a.find("б/инд"), std::string::npos) << "captions with the sums without indexation";
  EXPECT_NE(a.find("ВСЕГО по стационару"), std::string::npos) << "the footer";
  EXPECT_EQ(a.find("Пролеченные с/реан."), std::string::npos) << "no place-9 rows: their block drops";
  EXPECT_GT(*w, 80);
}

TEST(Form4Hospital, OtherBreakdownsLeaveTheSecondAndThirdSheetsEmpty) {
  SectionRows rows;
  HospitalTotals t;
  add_round_the_clock(rows.at({"A", "", 0, "1"}), {5, 0, 0, 0, 1}, values(), false, t);
  Sheet all, unfinished, short_stay;
  ASSERT_TRUE(STACKS(all, unfinished, short_stay, rows, t, print(1, false)).ok());
  // The whole sheet is compared: without rows it still gets its caption and the no-data line. The
  // fact has the same last field as therapy's second row in the test above; here the breakdown is
  // 1 instead of 0.
  EXPECT_EQ(joined(unfinished), " \nКС по незакончившим курс лечения\nНет данных за выбранный период\n");
  // Searching back from position 0 can match only at the very start, so this checks how the sheet
  // begins and leaves the rest of the long caption open.
  EXPECT_EQ(joined(short_stay).rfind(" \nКС по краткосрочной госпитализации (оплата", 0), 0u);
  EXPECT_EQ(joined(all).find("б/инд"), std::string::npos) << "without the no-index sums";
}

TEST(Form4Hospital, OnlyPlaceNineRowsKeepTheAllPatientsBlockEmpty) {
  SectionRows rows;
  HospitalTotals t;
  add_round_the_clock(rows.at({"A", "", 0, "0"}), {9, 0, 0, 0, 0}, values(), false, t);
  Sheet all, unfinished, short_stay;
  ASSERT_TRUE(STACKS(all, unfinished, short_stay, rows, t, print(0, false)).ok());
  const std::string a = joined(all);
  // add_round_the_clock fills cells 23 to 26 for place 9 too, yet the block for all patients is
  // not printed when no row of another place stands beside it.
  EXPECT_EQ(a.find("Всего по пролеченным"), std::string::npos);
  EXPECT_NE(a.find("Пролеченные с/реан."), std::string::npos);
}

TEST(Form4Hospital, BillingGroupNamesArePrintedShort) {
  SectionRows rows;
  HospitalTotals t;
  add_round_the_clock(rows.at({text::from_utf8("  5.       Терапия"), "", 0, "0"}), {5, 0, 0, 0, 0}, values(), false,
                      t);
  Sheet all, unfinished, short_stay;
  HospitalPrint p = print(4, false);
  p.caption = text::from_utf8("KПГ");
  ASSERT_TRUE(STACKS(all, unfinished, short_stay, rows, t, p).ok());
  // The name loses its leading spaces and the padding after the number: "  5.       Терапия"
  // becomes "5.Терапия".
  EXPECT_NE(joined(all).find("5.Терапия"), std::string::npos) << joined(all);
}

TEST(Form4Hospital, HospitalSheets) {
  Form4Run run;
  const Sheet title = {text::from_utf8("Итоги")};
  HospitalTotals t;
  // With both sets of rows empty PSTACALL returns 0 and does not even write the title, so the same
  // run can be used for the next call.
  EXPECT_EQ(*PSTACALL(run, title, {}, {}, t, print(0, false), {}), 0);
  EXPECT_TRUE(run.ATEXT11.empty()) << "no hospital rows: no sheets";

  SectionRows rean;
  add_reanimation(rean.at({"R", "", 0, ""}), {4, 0, 0, 0, 0}, values(), false, t);
  auto w = PSTACALL(run, title, {}, rean, t, print(0, false), {});
  ASSERT_TRUE(w.ok());
  // One reanimation row is enough to bring out the other sheets too, each with the title and a
  // no-data line. The spaces on the separating lines and at the end of the day-stay line are part
  // of the expected text.
  EXPECT_EQ(joined(run.ATEXT11), "Итоги\n \nКруглосуточный стационар\nНет данных за выбранный период\n");
  EXPECT_NE(joined(run.ATEXT2).find("Реанимация"), std::string::npos);
  // The footer is printed with the reanimation table, even though there are no round-the-clock
  // rows.
  EXPECT_NE(joined(run.ATEXT2).find("ВСЕГО по стационару"), std::string::npos);
  EXPECT_EQ(joined(run.ATEXT3), "Итоги\n  \nДневной стационар при КС\nНет данных за выбранный период \n");
}

}  // namespace
}  // namespace lorgis::forms
