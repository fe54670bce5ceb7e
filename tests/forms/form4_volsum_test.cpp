// Form 4's volumes and sums of outpatient and dental care: which cells a
// valued row feeds, and the table's columns for each kind.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "form4_cells.h"
#include "forms/form4/form4_volsum.h"
#include "text/cp866.h"

namespace lorgis::forms {
namespace {

// Count 2, units 3, sum 10, extra 1 (in whole units).
RowValues values() {
  RowValues v;
  // Amounts are in hundredths, so 200 is a count of 2.00 and 1000 a sum of 10.00. The four values
  // all differ, so a cell fed from the wrong field shows in the comparison.
  v.n = 200;
  v.u = 300;
  v.k = 1000;
  v.x = 100;
  return v;
}

// Makes the facts of a visit at place 1, with the purpose converted from UTF-8 to the code page.
// The change runs last, so it can also override the place and purpose. Without one the
// std::function is empty, and calling it would throw, hence the test before the call.
VolumeSumFacts row(const char* purpose, const std::function<void(VolumeSumFacts&)>& change = {}) {
  VolumeSumFacts f;
  f.f.place = 1;
  f.f.purpose = text::from_utf8(purpose);
  if (change) change(f);
  return f;
}

TEST(Form4VolumeSums, Cells) {
  struct Case {
    const char* what;
    VolumeSumFacts f;
    std::map<int, Hundredths> cells;
  };
  // The four total cells take one value each: 25 the count, 26 the units, 28 the sum and 31 the
  // extra. Cases that don't feed all four, such as an episode record, spell out their whole map
  // instead.
  const std::map<int, Hundredths> totals = {{25, 200}, {26, 300}, {28, 1000}, {31, 100}};
  // The map is taken by value, so each case gets its own copy. insert leaves a key that is already
  // there alone, so a total cell given by a case would keep that case's number.
  auto with_totals = [&](std::map<int, Hundredths> cells) {
    cells.insert(totals.begin(), totals.end());
    return cells;
  };
  const std::vector<Case> cases = {
      {"a preventive visit", row("П"), with_totals({{3, 200}, {4, 300}, {5, 1000}, {9, 200}, {10, 300}, {11, 1000}})},
      {"a single illness visit", row("Л"), with_totals({{6, 200}, {7, 300}, {8, 1000}, {9, 200}, {10, 300}, {11, 1000}})},
      {"a dental visit whose PURP7 says illness", row("П", [](auto& f) { f.purp7_l = true; }),
       with_totals({{6, 200}, {7, 300}, {8, 1000}, {9, 200}, {10, 300}, {11, 1000}})},
      {"urgent care", row("Л", [](auto& f) { f.urgent = true; }), with_totals({{14, 200}, {15, 300}, {16, 1000}})},
      {"a rehabilitation visit counts as an episode too", row("Л", [](auto& f) { f.f.reabil2 = true; }),
       with_totals({{19, 200}, {20, 300}, {21, 200}, {22, 1000}, {27, 200}})},
      {"a visit of an episode", row("Л", [](auto& f) { f.f.obr_vis = 2; }),
       with_totals({{19, 200}, {20, 300}, {22, 1000}})},
      {"an episode record: its count only", row("Л", [](auto& f) { f.f.obr_vis = 1; }), {{21, 200}, {27, 200}}},
      {"an episode above the base programme, of COVID-19",
       row("Л",
           [](auto& f) {
             // Next to the plain episode record above, these two facts together add cells 33 and
             // 42, and both take the count of 200.
             f.f.obr_vis = 1;
             f.f.over_base = 8;
             f.f.covid = true;
           }),
       {{21, 200}, {27, 200}, {33, 200}, {42, 200}}},
      {"the in-depth examination's case record: no visit counted",
       row("П", [](auto& f) { f.f.disp_typ = 9; }),
       {{37, 200}, {39, 1000}, {4, 300}, {5, 1000}, {10, 300}, {11, 1000}, {26, 300}, {28, 1000}, {31, 100}}},
      {"the reproductive examination's component",
       row("П",
           [](auto& f) {
             // With detail 1 the row keeps the ordinary preventive cells, counts included, and
             // adds 54 and 55. The case record of kind 9 above loses its counts in 3, 9 and 25.
             f.f.disp_typ = 10;
             f.f.detail = 1;
           }),
       with_totals({{54, 200}, {55, 1000}, {3, 200}, {4, 300}, {5, 1000}, {9, 200}, {10, 300}, {11, 1000}})},
      {"observation, the diabetes school and above-base sums",
       row("Л",
           [](auto& f) {
             // Three facts on one row show that they add up: 47, 48, 50, 51 and 59 come on top of
             // the single illness visit. Cell 59 takes the sum alone.
             f.f.dn2 = true;
             f.f.school_diab = true;
             f.f.over_base = 11;
           }),
       with_totals({{6, 200}, {7, 300}, {8, 1000}, {9, 200}, {10, 300}, {11, 1000}, {47, 200}, {48, 1000},
                    {50, 200}, {51, 1000}, {59, 1000}})},
      {"a dental visit above the base programme", row("Л", [](auto& f) { f.f.over_base = 8; }),
       with_totals({{6, 200}, {7, 300}, {8, 1000}, {9, 200}, {10, 300}, {11, 1000}, {32, 200}, {34, 1000}})},
  };
  for (const Case& c : cases) {
    // A new row for each case, as the amounts of earlier cases would otherwise still stand in its
    // cells. The whole map is compared, so a cell too many fails just like a missing one.
    SectionRow r;
    add_volume_sum(r, c.f, values());
    EXPECT_EQ(filled(r), c.cells) << c.what;
  }
}

TEST(Form4VolumeSums, TablesOfBothKinds) {
  SectionRows rows;
  const SectionKey key{text::from_utf8("Стоматолог"), text::from_utf8("взр"), 0, ""};
  // The rows start empty, so at() has to make the row for a new key here, unlike std::map::at,
  // which would throw.
  add_volume_sum(rows.at(key), row("Л", [](auto& f) { f.f.dn2 = true; }), values());
  Sheet dental;
  // The same rows go to both tables: 18 asks for the dental one and 17, below, for the outpatient
  // one. The period picks the single-visit caption.
  ASSERT_TRUE(VOLSUM(dental, 0, 18, rows, 0, "202401").ok());
  const std::string d = joined(dental);
  EXPECT_NE(d.find("Объемы и суммы по стоматологии"), std::string::npos);
  EXPECT_NE(d.find("3.33"), std::string::npos) << "the price of a unit of work: 10.00 / 3.00";
  EXPECT_NE(d.find("компл.пос."), std::string::npos) << "the single-visit caption from 2023";
  EXPECT_EQ(d.find("диспансерное"), std::string::npos) << "the outpatient groups are not the dental table's";
  Sheet outpatient;
  ASSERT_TRUE(VOLSUM(outpatient, 0, 17, rows, 0, "202201").ok());
  const std::string o = joined(outpatient);
  EXPECT_NE(o.find("Объемы и суммы по АПП"), std::string::npos);
  EXPECT_EQ(o.find("3.33"), std::string::npos) << "no price of a unit for outpatient care";
  EXPECT_NE(o.find("диспансерное"), std::string::npos);
  EXPECT_EQ(o.find("компл.пос."), std::string::npos) << "the single-visit caption before 2023";
  Sheet none;
  // Without rows the call still succeeds, with 0 as its value and the sheet left empty. The value
  // is read only after the ok check.
  auto w = VOLSUM(none, 0, 17, SectionRows{}, 0, "202401");
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(*w, 0);
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace lorgis::forms
