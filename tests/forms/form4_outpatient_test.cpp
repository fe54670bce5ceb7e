// Form 4's outpatient tables: which cells a valued row feeds, and the
// tables as printed.
#include <gtest/gtest.h>

#include <map>

#include "forms/form4/form4_outpatient.h"
#include "form4_cells.h"
#include "text/cp866.h"

namespace lorgis::forms {
namespace {

StatementFacts facts(int place, const char* purpose) {
  StatementFacts f;
  f.place = place;
  f.purpose = text::from_utf8(purpose);
  return f;
}

// Count 2, sum 10, extra 1 (in whole units).
RowValues values() {
  // The four values differ from each other, so a cell fed from the wrong field shows up in the
  // comparison.
  RowValues v;
  v.n = 200;
  v.k = 1000;
  v.u = 300;
  v.x = 100;
  return v;
}

// The map lists every cell the row should fill. It is compared as a whole, so an extra cell fails
// a case just as a missing one does.
struct RoutingCase {
  const char* what;
  StatementFacts f;
  std::map<int, Hundredths> cells;
};

// A visit feeds the pair of its place and purpose, the total in 18-19 and the extra sum in 23. An
// episode record skips all of these and feeds 21-22. A dispensary case lies between: its sum
// reaches the total in 19, but its count stays out of 6 and 18, since a case is not a visit.
TEST(Form4Outpatient, CellsOfOutpatientCare) {
  auto with = [](StatementFacts f, auto change) {
    change(f);
    return f;
  };
  const std::vector<RoutingCase> cases = {
      {"a place-1 \"Л \" row", facts(1, "Л"), {{4, 200}, {5, 1000}, {18, 200}, {19, 1000}, {23, 100}}},
      {"a place-2 preventive row", facts(2, "П"), {{16, 200}, {17, 1000}, {18, 200}, {19, 1000}, {23, 100}}},
      {"an episode record only in 21-22", with(facts(1, "Л"), [](auto& f) { f.obr_vis = 1; }), {{21, 200}, {22, 1000}}},
      {"a rehabilitation visit also in 21-22",
       with(facts(1, "Л"), [](auto& f) { f.reabil2 = true; }),
       {{4, 200}, {5, 1000}, {18, 200}, {19, 1000}, {21, 200}, {22, 1000}, {23, 100}}},
      {"a dispensary case record: count only in its case column",
       with(facts(1, "П"), [](auto& f) { f.disp_typ = 1; }),
       {{7, 1000}, {8, 200}, {10, 1000}, {19, 1000}, {23, 100}}},
      {"a dispensary component counts as a visit",
       with(facts(1, "П"), [](auto& f) {
         // With detail 1 the record is a visit within the examination, so its count now reaches 6
         // and 18. Compare the case above, where the count of 200 appears in cell 8 only.
         f.disp_typ = 3;
         f.detail = 1;
       }),
       {{6, 200}, {7, 1000}, {12, 200}, {13, 1000}, {18, 200}, {19, 1000}, {23, 100}}},
      {"the in-depth examination case",
       with(facts(1, "П"), [](auto& f) { f.disp_typ = 9; }),
       {{7, 1000}, {8, 200}, {10, 1000}, {19, 1000}, {23, 100}, {24, 200}, {26, 1000}}},
      {"the reproductive examination component",
       with(facts(1, "П"), [](auto& f) {
         // The reproductive examination's own pair, 41-42, comes on top of the dispensary cells:
         // the 200 visits stand in 6, 9, 18 and 41 at once.
         f.disp_typ = 10;
         f.detail = 1;
       }),
       {{6, 200}, {7, 1000}, {9, 200}, {10, 1000}, {18, 200}, {19, 1000}, {23, 100}, {41, 200}, {42, 1000}}},
      {"covid episode", with(facts(1, "Л"), [](auto& f) {
         // For a covid episode only the count is repeated, in 29; a covid visit repeats count and
         // sum, in 30 and 31.
         f.obr_vis = 1;
         f.covid = true;
       }),
       {{21, 200}, {22, 1000}, {29, 200}}},
      {"covid visit",
       with(facts(2, "Л"), [](auto& f) { f.covid = true; }),
       {{14, 200}, {15, 1000}, {18, 200}, {19, 1000}, {23, 100}, {30, 200}, {31, 1000}}},
      {"dispensary observation and the diabetes school",
       with(facts(1, "Л"), [](auto& f) {
         // Both flags are set on one row to show that they do not exclude each other: each adds
         // its own pair to the ordinary visit cells.
         f.dn2 = true;
         f.school_diab = true;
       }),
       {{4, 200}, {5, 1000}, {18, 200}, {19, 1000}, {23, 100}, {34, 200}, {35, 1000}, {37, 200}, {38, 1000}}},
      {"above the base programme: episode",
       with(facts(1, "Л"), [](auto& f) {
         // Above the base programme an episode repeats its count in 45, while a visit repeats its
         // sum in 46, as the next case shows. Neither fills the other's cell.
         f.obr_vis = 1;
         f.over_base = 11;
       }),
       {{21, 200}, {22, 1000}, {45, 200}}},
      {"above the base programme: visit sum",
       with(facts(1, "Л"), [](auto& f) { f.over_base = 11; }),
       {{4, 200}, {5, 1000}, {18, 200}, {19, 1000}, {23, 100}, {46, 1000}}},
  };
  for (const RoutingCase& c : cases) {
    SectionRow row;
    add_outpatient_care(row, c.f, values());
    EXPECT_EQ(filled(row), c.cells) << c.what;
  }
}

// The key's last part keeps feldshers' rows apart from the rest. The qualification stays "Ф" when
// the place changes to 7, so the empty key there comes from the place alone; at place 2 it comes
// from the qualification.
TEST(Form4Outpatient, FeldsherKey) {
  StatementFacts f = facts(1, "Л");
  f.kval = text::from_utf8("Ф");
  EXPECT_EQ(feldsher_key(f), "F");
  f.place = 7;
  EXPECT_EQ(feldsher_key(f), "");
  f.place = 2;
  f.kval = text::from_utf8("В");
  EXPECT_EQ(feldsher_key(f), "");
}

// Dental care splits each amount three ways: count in 4, units in 7, sum in 10. An examination
// repeats them in 6, 9 and 12. An episode uses 15-17 instead, but unlike an outpatient episode it
// still feeds the extra sum in 23.
TEST(Form4Outpatient, CellsOfDentalCare) {
  auto with = [](StatementFacts f, auto change) {
    change(f);
    return f;
  };
  const std::vector<RoutingCase> cases = {
      {"a visit", facts(7, "Л"), {{4, 200}, {7, 300}, {10, 1000}, {23, 100}}},
      {"an examination visit",
       with(facts(7, "П"), [](auto& f) { f.disp_typ = 4; }),
       {{4, 200}, {6, 200}, {7, 300}, {9, 300}, {10, 1000}, {12, 1000}, {23, 100}}},
      {"an episode above the base programme",
       with(facts(7, "Л"), [](auto& f) {
         f.obr_vis = 1;
         f.over_base = 8;
       }),
       {{15, 200}, {16, 300}, {17, 1000}, {19, 200}, {20, 1000}, {23, 100}}},
  };
  for (const RoutingCase& c : cases) {
    SectionRow row;
    add_dental(row, c.f, values());
    EXPECT_EQ(filled(row), c.cells) << c.what;
  }
}

TEST(Form4Outpatient, GeneralAndFeldsherTables) {
  SectionRows rows;
  const std::string therapist = text::from_utf8("Терапевт");
  StatementFacts f = facts(1, "Л");
  add_outpatient_care(rows.at({therapist, text::from_utf8("взр"), 80, ""}), f, values());
  // Same name, type and percent as the row above, but under the feldsher key. The general table
  // merges the two, 10.00 + 10.00 = 20.00, and the feldsher table shows this one alone.
  add_outpatient_care(rows.at({therapist, text::from_utf8("взр"), 80, "F"}), f, values());
  add_outpatient_care(rows.at({therapist, text::from_utf8("взр"), 100, ""}), f, values());
  StatementFacts episode = f;
  episode.obr_vis = 1;
  // The episode goes into the existing 100 percent row, so no third line appears, and its separate
  // cells leave the price of a visit unchanged.
  add_outpatient_care(rows.at({therapist, text::from_utf8("взр"), 100, ""}), episode, values());
  Sheet sheet;
  // The period lies between two changes of captions, so the newer episode caption and the older
  // extra-financing caption are both expected. Another period would need other expectations below.
  auto width = POLAPMP(sheet, 0, rows, 0, "202301");
  ASSERT_TRUE(width.ok()) << width.error().message;
  const std::string text = joined(sheet);
  const auto general = text.find("Общий");
  const auto feldsher = text.find("Фельдшера");
  // These must stop the test: the positions are used to cut the text below, and substr throws when
  // it starts at npos.
  ASSERT_NE(general, std::string::npos);
  ASSERT_NE(feldsher, std::string::npos);
  EXPECT_GT(*width, 80);
  // Two rows in the general table (80 merged from both, and 100), one in
  // the feldsher table; the price of a visit is 1000/2 = 5.00.
  const std::string first = text.substr(general, feldsher - general);
  const std::string second = text.substr(feldsher);
  auto count = [](const std::string& s, const std::string& what) {
    std::size_t n = 0;
    for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(first, "Терапевт"), 2u);
  EXPECT_EQ(count(second, "Терапевт"), 1u);
  EXPECT_NE(first.find("20.00"), std::string::npos) << "the merged row's sum";
  EXPECT_NE(first.find("5.00"), std::string::npos) << "the price of a visit";
  EXPECT_NE(first.find("Обращения/"), std::string::npos) << "the episode caption from 2022";
  EXPECT_NE(first.find("МБТ субъекта"), std::string::npos) << "the extra-financing caption before 2024";
  EXPECT_EQ(first.find("МБТ ФФОМС"), std::string::npos);
  EXPECT_NE(text.find("Cумма"), std::string::npos) << "the caption's Latin C is kept";
}

TEST(Form4Outpatient, EmptyRowsPrintNothing) {
  Sheet sheet;
  auto width = POLSTOM(sheet, 0, SectionRows{}, 0, "201501");
  ASSERT_TRUE(width.ok());
  // Without rows not even a heading is printed, and the width of 0 tells the caller that nothing
  // was added.
  EXPECT_EQ(*width, 0);
  EXPECT_TRUE(sheet.empty());
}

TEST(Form4Outpatient, PrintOrderIsByUpperCaseNameTypeAndPercent) {
  SectionRows rows;
  rows.at({text::from_utf8("хирург"), "", 100, ""});
  rows.at({text::from_utf8("Хирург"), "", 80, ""});
  rows.at({text::from_utf8("Акушер"), "", 100, ""});
  // The two surgeons differ only in case, so they tie by name and the percent decides. Compared
  // byte by byte, the capital letter would come first and put the 80 percent row ahead.
  const auto keys = print_order(rows, true);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(text::to_utf8(keys[0].name), "Акушер");
  // STR(100, 2) overflows to "**", which sorts before " 80".
  EXPECT_EQ(keys[1].percent, 100);
  EXPECT_EQ(keys[2].percent, 80);
}

}  // namespace
}  // namespace lorgis::forms
