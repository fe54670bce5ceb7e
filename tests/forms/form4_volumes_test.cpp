// Form 4's volumes table: the cell of each kind of row and the table as
// printed.
#include <gtest/gtest.h>

#include "form4_cells.h"

#include "common/golden_bytes.h"
#include "form4_cells.h"
#include "forms/form4/form4_volumes.h"
#include "text/cp866.h"

namespace lorgis::forms {
namespace {

// Turns a cell into a pair, which gtest can compare and print. In the expectations {0, 0} stands
// for a row that has no cell.
std::pair<int, int> rc(VolumeCell c) { return {c.row, c.col}; }

TEST(Form4Volumes, ParaclinicCellsByYear) {
  struct Case {
    const char* purpose;
    int stacionar, year;
    std::pair<int, int> cell;
  };
  // The department picks the row: 0 gives 6, 1 gives 10, 2 gives 11 and 3 gives 9. The purpose,
  // read by the year's own list, picks the column: "26" in 2024 and "7 " in 2019 both land in
  // column 5. One-digit purposes carry a trailing blank.
  const Case cases[] = {
      {"26", 0, 2024, {6, 5}},  {"31", 3, 2024, {9, 15}}, {"90", 1, 2024, {10, 14}}, {"22", 2, 2020, {11, 7}},
      {"7 ", 0, 2019, {6, 5}},  {"6 ", 1, 2019, {10, 11}}, {"18", 2, 2015, {11, 9}},
      // Purposes of the other period and unknown departments have no cell.
      {"7 ", 0, 2024, {0, 0}},  {"26", 0, 2019, {0, 0}},  {"26", 5, 2024, {0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rc(paraclinic_volume_cell(c.purpose, c.stacionar, c.year)), c.cell)
        << c.purpose << " " << c.stacionar << " " << c.year;
}

TEST(Form4Volumes, ParaclinicCountsAlsoInTheLastRow) {
  VolumeTable t;
  add_paraclinic_volume(t, "27", 1, 2024, 300);
  add_paraclinic_volume(t, "99", 1, 2024, 500);
  EXPECT_EQ(t.cells[10][6], 300);
  EXPECT_EQ(t.cells[13][6], 300);
  // Summing the whole table catches amounts in unexpected cells. The 300 of purpose "27" stands
  // twice, in rows 10 and 13, which makes 600; the 500 of "99" would raise the total wherever it
  // landed.
  Hundredths all = 0;
  for (const auto& row : t.cells)
    for (Hundredths v : row) all += v;
  EXPECT_EQ(all, 600) << "a purpose without a cell stays out";
}

TEST(Form4Volumes, OutpatientAndInpatientCells) {
  struct Case {
    const char* what;
    OutpatientVolumeFacts f;
    std::pair<int, int> cell;
  };
  // The defaults describe a plain visit: no episode, no dispensary kind, no component. A case
  // names only the facts that move it to another cell.
  auto facts = [](int place, const char* purpose, int obr_vis = 0, int disp_typ = 0, int detail = 0) {
    return OutpatientVolumeFacts{place, text::from_utf8(purpose), obr_vis, disp_typ, detail};
  };
  const std::vector<Case> cases = {
      {"a place-1 treatment visit", facts(1, "Л"), {1, 2}},
      {"a home treatment visit", facts(2, "Л"), {2, 2}},
      {"an episode record never", facts(1, "Л", 1), {0, 0}},
      {"a preventive visit", facts(1, "П"), {3, 2}},
      {"a dispensary case record is not a preventive visit", facts(1, "П", 0, 1, 0), {0, 0}},
      {"a dispensary component is", facts(1, "П", 0, 1, 1), {3, 2}},
      {"a home preventive visit", facts(2, "П", 0, 3, 0), {4, 2}},
      {"dental", facts(7, "Л"), {5, 2}},
      {"the day hospital", facts(6, "Д"), {7, 4}},
      {"the home hospital", facts(6, "Н"), {8, 4}},
  };
  for (const Case& c : cases) EXPECT_EQ(rc(outpatient_volume_cell(c.f)), c.cell) << c.what;
  const InpatientVolumeCell round_the_clock = inpatient_volume_cell(5, text::from_utf8("К"));
  EXPECT_EQ(rc(round_the_clock.cell), std::make_pair(10, 3));
  EXPECT_FALSE(round_the_clock.patients);
  // Places 5 and 14 share cell (10, 3) for this purpose, so the cell alone can't tell them apart;
  // only the patients flag differs.
  const InpatientVolumeCell reanimation = inpatient_volume_cell(14, text::from_utf8("К"));
  EXPECT_EQ(rc(reanimation.cell), std::make_pair(10, 3));
  EXPECT_TRUE(reanimation.patients);
  const InpatientVolumeCell day_stay = inpatient_volume_cell(5, text::from_utf8("Д"));
  EXPECT_EQ(rc(day_stay.cell), std::make_pair(11, 4));
  EXPECT_TRUE(day_stay.patients);
}

TEST(Form4Volumes, TableOfBothPeriods) {
  VolumeTable t;
  t.add(1, 2, 1200);
  t.add(10, 3, 300);
  t.add(12, 16, 700);
  // This amount lands in (6, 5) and once more in row 13, so the golden also holds a row that was
  // not added by hand.
  add_paraclinic_volume(t, "26", 0, 2024, 200);
  Sheet sheet;
  auto width = VOLUMES(sheet, 0, t, 2024);
  ASSERT_TRUE(width.ok()) << width.error().message;
  lorgis::testing::expect_golden_bytes(sheet_text(sheet), "forms", "form4_volumes_2024.txt");
  VolumeTable old;
  // A table of its own, because purpose "19" is looked up by the year 2015 and the rows above
  // belong to 2024.
  add_paraclinic_volume(old, "19", 1, 2015, 400);
  Sheet before;
  ASSERT_TRUE(VOLUMES(before, 0, old, 2015).ok());
  lorgis::testing::expect_golden_bytes(sheet_text(before), "forms", "form4_volumes_2015.txt");
  // The sheet holds code page bytes, so the sought words are converted first. A UTF-8 literal
  // would not match, and the check below that a caption is absent would then pass whatever was
  // printed.
  EXPECT_NE(sheet_text(before).find(text::from_utf8("Диализ")), std::string::npos);
  EXPECT_EQ(sheet_text(before).find(text::from_utf8("Иные")), std::string::npos) << "the empty last columns go";
}

TEST(Form4Volumes, NothingCountedNothingPrinted) {
  Sheet sheet;
  // A table of zeros is no error: the call succeeds with width 0 and leaves the sheet untouched,
  // without even a heading.
  auto width = VOLUMES(sheet, 0, VolumeTable{}, 2024);
  ASSERT_TRUE(width.ok());
  EXPECT_EQ(*width, 0);
  EXPECT_TRUE(sheet.empty());
}

}  // namespace
}  // namespace lorgis::forms
