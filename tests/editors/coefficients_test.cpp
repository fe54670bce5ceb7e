/*
 * Checks the coefficient tables below the screens: how a year's grid is filled from stored rows,
 * what saving writes back, how one month is copied onto another, and which columns and months can
 * be edited. The saving tests open a work copy with one record per month, change cells in it,
 * save, and then look at the stored table by key or by row count. The copy has to be open before
 * its cells are touched. The column rules are plain functions and are tested without tables.
 */
#include <gtest/gtest.h>

#include "editors/tariff_coefficient_columns.h"
#include "editors/tariff_coefficients.h"
#include "editors/territorial_coefficients.h"
#include "editors_fixture.h"
#include "text/cp866.h"

namespace lorgis::editors {
namespace {

using lorgis::text::str;

class TariffCoefficientsTest : public testing::EditorsFixture {
 protected:
  void SetUp() override {
    editor_operator();
    const std::string K = str("К"_cp);
    // 2016: all-МО rows of March for columns 5 (КС) and 6 (ДС); МО 101 has
    // its own КС row; February holds rows of two МО.
    dict_table("KFT", {{2016, 3, 0, 5, K, "", 0, 1.05},
                       {2016, 3, 0, 6, " ", "", 0, 1.1},
                       {2016, 3, 101, 5, K, "", 0, 1.2},
                       {2016, 2, 0, 5, K, "", 0, 0.8},
                       {2016, 2, 102, 6, " ", "", 0, 0.7}});
  }

  // KOEFF of the row, -1 when there is none.
  double kft(int month, int mo, int place, const std::string& purpose) {
    // The whole index key is built, each part at its fixed width, or the seek misses. For March,
    // МО 101, place 5 and "К" it is "2016" + " 3" + " 101" + " 5" + "К ", then 15 blanks and "0".
    storage::WorkArea& t = *ws.find("KFT");
    const std::string key = xbase::str(2016, 4) + xbase::str(month, 2) + xbase::str(mo, 4) + xbase::str(place, 2) +
                            xbase::padr(purpose, 2) + xbase::padr(" ", 15) + "0";
    EXPECT_TRUE(t.seek_key(key).ok());
    if (!t.found() || t.deleted()) return -1;
    return t.get("KOEFF")->num();
  }
  int rows_of(int month) {
    storage::WorkArea& t = *ws.find("KFT");
    int n = 0;
    EXPECT_TRUE(t.go_top().ok());
    while (!t.eof()) {
      // Comparing the month alone is enough because the seeded rows are all of 2016. Rows of every
      // МО are counted together.
      if (!t.deleted() && app::field_num(t, "MONTH") == month) ++n;
      EXPECT_TRUE(t.skip(1).ok());
    }
    return n;
  }
  void set_cell(int month, int column, double v) {
    storage::WorkArea& c = *ws.find("TKOEFF");
    // The record number of the work copy is the month, so no seek is needed: March is record 3.
    ASSERT_TRUE(c.go_to(static_cast<std::uint32_t>(month)).ok());
    ASSERT_TRUE(c.put(work_field(column), xbase::Value(v)).ok());
    ASSERT_TRUE(c.commit().ok());
  }
  double cell(int month, int column) {
    storage::WorkArea& c = *ws.find("TKOEFF");
    EXPECT_TRUE(c.go_to(static_cast<std::uint32_t>(month)).ok());
    return c.get(work_field(column))->num();
  }
};

TEST_F(TariffCoefficientsTest, TheWorkCopyTakesTheOwnValueElseTheAllMoValueElseOne) {
  ASSERT_TRUE(open_tariff_copy(ws, settings.CPATHTMP, 2016, 101).ok());
  // The four cells take the three sources in turn: МО 101 has its own 1.2 for column 5, which
  // beats the 1.05 of all МО; column 6 has only the all-МО 1.1; column 16 in March and column 5 in
  // April have no row and give 1.0.
  EXPECT_DOUBLE_EQ(cell(3, 5), 1.2);
  EXPECT_DOUBLE_EQ(cell(3, 6), 1.1);
  EXPECT_DOUBLE_EQ(cell(3, 16), 1.0);
  EXPECT_DOUBLE_EQ(cell(4, 5), 1.0);
}

TEST_F(TariffCoefficientsTest, SavingWritesAnOwnRowOnlyWhereItDiffersFromTheAllMoRow) {
  ASSERT_TRUE(open_tariff_copy(ws, settings.CPATHTMP, 2016, 101).ok());
  set_cell(3, 6, 1.1);    // equal to the all-МО value: nothing written
  set_cell(3, 5, 1.3);    // own row rewritten
  set_cell(4, 16, 0);     // zero counts as 1.0: nothing written
  set_cell(4, 17, 1.5);   // no row anywhere, not 1.0: appended
  set_cell(3, 18, 0.9);   // differs from the (missing) all-МО row: appended
  auto refused = PSAVEKFT(ws, 2016, 101);
  ASSERT_TRUE(refused.ok()) << refused.error().describe();
  EXPECT_TRUE(refused->empty());
  EXPECT_EQ(kft(3, 101, 6, " "), -1);
  EXPECT_DOUBLE_EQ(kft(3, 101, 5, str("К"_cp)), 1.3);
  // Of the two April cells only column 17 became a row. March has its three seeded rows plus
  // column 18, while column 5 was rewritten in place. That leaves no row for column 14, so saving
  // by itself does not copy column 5 there; set_cell fills just the one column.
  EXPECT_EQ(rows_of(4), 1);
  EXPECT_EQ(rows_of(3), 4);
}

TEST_F(TariffCoefficientsTest, ACopyReplacesTheTargetMonthOfEveryMo) {
  auto copied = copy_tariff_month(ws, 2016, 3, 2016, 2);
  ASSERT_TRUE(copied.ok()) << copied.error().describe();
  EXPECT_FALSE(copied->refused);
  // February's two rows gave way to March's three. The row of МО 102 has no counterpart in March,
  // so it goes instead of staying beside the copied ones.
  EXPECT_EQ(rows_of(2), 3);
  EXPECT_EQ(rows_of(3), 3);
  EXPECT_EQ(kft(2, 102, 6, " "), -1);
  EXPECT_DOUBLE_EQ(kft(2, 101, 5, str("К"_cp)), 1.2);
  ASSERT_TRUE(open_tariff_copy(ws, settings.CPATHTMP, 2016, 101).ok());
  // The work copy was opened after the month was copied, so the cell is first set to 1.0; the 1.2
  // found below can then come only from take_copied_values.
  set_cell(2, 5, 1.0);
  ASSERT_TRUE(take_copied_values(*ws.find("TKOEFF"), 2, 101, copied->rows).ok());
  EXPECT_DOUBLE_EQ(cell(2, 5), 1.2);
}

TEST_F(TariffCoefficientsTest, ACopyOntoALockedRowChangesNothing) {
  storage::Workspace other;
  auto o = other.use(dir + "/KFT.dbf", "KFT", storage::ShareMode::kShared);
  ASSERT_TRUE(o.ok());
  // Record 5 is the row of МО 102; the other February row, record 4, stays free. One locked row is
  // enough to refuse the whole month, and the refusal comes as a flag in a successful result, not
  // as an error.
  ASSERT_TRUE((*o)->lock_record(5).ok());  // a February row
  auto copied = copy_tariff_month(ws, 2016, 3, 2016, 2);
  ASSERT_TRUE(copied.ok());
  EXPECT_TRUE(copied->refused);
  EXPECT_EQ(rows_of(2), 2);
  EXPECT_DOUBLE_EQ(kft(2, 102, 6, " "), 0.7);
}

TEST(TariffCoefficientColumnsTest, ColumnsAndEditWindowsByYear) {
  EXPECT_EQ(tariff_coefficient_columns(2011).shown.size(), 9u);
  EXPECT_EQ(tariff_coefficient_columns(2013).filled.size(), 11u);
  EXPECT_EQ(tariff_coefficient_columns(2014).shown.back().number, 13);
  const KoefColumnYears& y2016 = tariff_coefficient_columns(2016);
  EXPECT_EQ(y2016.shown.front().copied_to, 14);
  // Months are compared as year and month in one string. The same column is open in 201609 and
  // closed in 201610, so these two calls pin down its last month.
  EXPECT_TRUE(koef_cell_editable(y2016.shown.front(), "201609", "201004", ""));
  EXPECT_FALSE(koef_cell_editable(y2016.shown.front(), "201610", "201004", ""));
  EXPECT_FALSE(koef_cell_editable(y2016.shown[2], "201507", "201004", ""));  // births from 201508
  const KoefColumn& reanimation = tariff_coefficient_columns(2011).shown[7];
  EXPECT_FALSE(koef_cell_editable(reanimation, "201101", "201004", ""));  // CBEG9K never began
  EXPECT_TRUE(koef_cell_editable(reanimation, "201101", "201004", "201001"));
  // The place number alone does not give the column: place 5 becomes 22 with "Д" and {DIAL=1}, but
  // 19 with "К" and a last argument of 1.
  EXPECT_EQ(copied_row_column(5, "Д"_cp, "{DIAL=1}", 0), 22);
  EXPECT_EQ(copied_row_column(15, "Д"_cp, "", 0), 12);
  EXPECT_EQ(copied_row_column(5, "К"_cp, "", 1), 19);
  EXPECT_EQ(copied_row_column(6, " ", "{EKO=1}", 0), 18);
  EXPECT_EQ(copied_row_column(10, "19", "", 0), 13);
  EXPECT_EQ(copied_row_column(3, " ", "", 0), 0);
}

class TerritorialCoefficientsTest : public testing::EditorsFixture {
 protected:
  void SetUp() override {
    editor_operator();
    dict_table("KOEFF", {{2008, 1, 10, 1.2, 1.0, 1.0, false}, {2008, 2, 10, 1.3, 1.1, 1.0, false}});
  }
  void set(int month, const char* field, const xbase::Value& v) {
    storage::WorkArea& c = *ws.find(kTerritorialCopy);
    ASSERT_TRUE(c.go_to(static_cast<std::uint32_t>(month)).ok());
    ASSERT_TRUE(c.put(field, v).ok());
    ASSERT_TRUE(c.commit().ok());
  }
  // The seek also leaves KOEFF on the row it finds, and the test reads KOEFFS from there right
  // after has(2).
  bool has(int month) {
    storage::WorkArea& t = *ws.find("KOEFF");
    EXPECT_TRUE(t.seek_key(xbase::str(10, 4) + xbase::str(2008, 4) + xbase::str(month, 2)).ok());
    return t.found() && !t.deleted();
  }
};

TEST_F(TerritorialCoefficientsTest, NeutralRowsGoAndOthersAreWritten) {
  ASSERT_TRUE(open_territorial_copy(ws, settings.CPATHTMP, 10, 2008).ok());
  set(1, "KOEFF", xbase::Value(0.0));  // zero becomes 1.0: the row is neutral and goes
  set(2, "KOEFFS", xbase::Value(1.2));
  set(3, "KOEFLOWS", xbase::Value(true));  // the lowering alone makes a row
  auto refused = save_territorial_copy(ws, 10, 2008);
  ASSERT_TRUE(refused.ok()) << refused.error().describe();
  EXPECT_TRUE(refused->empty());
  EXPECT_FALSE(has(1));
  ASSERT_TRUE(has(2));
  EXPECT_DOUBLE_EQ(ws.find("KOEFF")->get("KOEFFS")->num(), 1.2);
  EXPECT_TRUE(has(3));
  // April was never changed in the work copy, and a neutral month gets no row.
  EXPECT_FALSE(has(4));
}

}  // namespace
}  // namespace lorgis::editors
