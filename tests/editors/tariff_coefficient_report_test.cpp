/*
 * Checks the coefficient report from the choice of a column to the finished text. report_column
 * places a single row; read_tariff_coefficients gathers a month's KFT rows by МО, with names and
 * territories from LPU; write_tariff_coefficient_report turns the month into a file and returns
 * false when there is nothing to write. The LPU work area is shared with the list on screen, so
 * reading must look past its scope and then put its order, scope and row back.
 */
#include "editors/tariff_coefficient_report.h"

#include <gtest/gtest.h>

#include "app/territory_browser.h"
#include "editors_fixture.h"
#include "text/cp866.h"

namespace lorgis::editors {
namespace {

using testing::Row;

using lorgis::text::str;

TEST(TariffCoefficientReportTest, RowsLandInTheirColumns) {
  struct Case {
    int place;
    const char* purpose;
    const char* tag;
    int care;
    int column;
  };
  // Each case is place, purpose, tag, care and the expected column. Place 6 spreads over four
  // columns by its tag: none gives 6, the two DIAL values 7 and 8, EKO 9. Place 3 gets 0, outside
  // the 3 to 22 the others use.
  const Case cases[] = {
      {1, " ", "", 0, 3},          {2, " ", "", 0, 4},          {7, " ", "", 0, 5},
      {6, " ", "", 0, 6},          {6, " ", "{DIAL=1}", 0, 7},  {6, " ", "{DIAL=2}", 0, 8},
      {6, " ", "{EKO=1}", 0, 9},   {5, " ", "", 0, 10},         {15, " ", "", 0, 11},
      {9, " ", "", 0, 12},         {14, " ", "", 0, 13},        {4, " ", "", 0, 16},
      {10, " ", "", 0, 21},        {10, "19", "", 0, 22},       {3, " ", "", 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(report_column({c.place, c.purpose, c.tag, c.care, {}}), c.column) << "place " << c.place << " " << c.tag;
  // For places 5 and 15 the purpose matters as well: К keeps them in 10 and 11, Д moves them to 17
  // and 18. Within place 5, care 1 or a tag then picks a narrower column, such as 14 or 19.
  const std::string K = str("К"_cp), D = str("Д"_cp);
  EXPECT_EQ(report_column({5, K, "", 0, {}}), 10);
  EXPECT_EQ(report_column({15, K, "", 0, {}}), 11);
  EXPECT_EQ(report_column({5, K, "", 1, {}}), 14);
  EXPECT_EQ(report_column({5, K, "{BEREM=1}", 0, {}}), 15);
  EXPECT_EQ(report_column({5, D, "", 0, {}}), 17);
  EXPECT_EQ(report_column({15, D, "", 0, {}}), 18);
  EXPECT_EQ(report_column({5, D, "{DIAL=1}", 0, {}}), 19);
  EXPECT_EQ(report_column({5, D, "{DIAL=2}", 0, {}}), 20);
}

class TariffCoefficientReportFileTest : public testing::EditorsFixture {
 protected:
  void SetUp() override {
    // The second number is the parent: 0 marks a territory, another value is the code of the
    // territory the МО belongs to.
    dict_table("LPU", {{10, 0, str("Северная территория"_cp)},
                       {20, 0, str("Александровская территория"_cp)},
                       {101, 10, str("Городская больница"_cp)},
                       {201, 20, str("Районная больница"_cp)},
                       {202, 20, str("Амбулатория"_cp)}});
    const std::string K = str("К"_cp), D = str("Д"_cp);
    // The third number is the МО, with 0 for the general rows. The April row of МО 202 must not be
    // counted, so March leaves that МО with one row.
    dict_table("KFT", {{2016, 3, 0, 5, K, "", 0, 1.05},
                       {2016, 3, 0, 6, " ", "", 0, 1.1},
                       {2016, 3, 0, 6, " ", "{DIAL=1}", 0, 0.95},
                       {2016, 3, 101, 5, K, "", 0, 1.2},
                       {2016, 3, 101, 5, K, "", 1, 1.25},
                       {2016, 3, 201, 5, D, "{DIAL=2}", 0, 0.9},
                       {2016, 3, 202, 14, " ", "", 0, 1.5},
                       {2016, 4, 202, 1, " ", "", 0, 2.0}});
  }
};

TEST_F(TariffCoefficientReportFileTest, TheMonthReportMatchesItsGoldenFile) {
  const std::string path = settings.CPATHTMP + "SVOD16.TXT";
  auto made = write_tariff_coefficient_report(ws, 2016, 3, path);
  ASSERT_TRUE(made.ok()) << made.error().describe();
  EXPECT_TRUE(*made);
  testing::expect_golden(file_bytes(path), "svod16_2016_03.txt");
}

// The screen is opened from the territory list (LPU scoped to the
// territories) or from the МО list of a territory (scoped to its МО): every
// МО of the month keeps its name, its territory and its coefficients, as
// in the whole table, and the list gets its order, scope and row back.
TEST_F(TariffCoefficientReportFileTest, EveryMoIsNamedWhateverTheListShows) {
  struct Line {
    int mo;
    std::string territory, name;
    std::size_t rows;  // KFT rows of the МО in March, counted by hand
  };
  // Ordered by МО code, not by name: 201 stands before 202 although Амбулатория sorts before
  // Районная.
  const std::vector<Line> expected = {{0, "", str("Все МО, кроме:"_cp), 3},
                                      {101, str("Северная территория"_cp), str("Городская больница"_cp), 2},
                                      {201, str("Александровская территория"_cp), str("Районная больница"_cp), 1},
                                      {202, str("Александровская территория"_cp), str("Амбулатория"_cp), 1}};
  screen::RecordingDialog d;
  app::Road r = road(d);
  storage::WorkArea& lpu = *ws.find("LPU");
  const std::string path = settings.CPATHTMP + "SVOD16.TXT";
  for (const int list : {0, 20}) {
    SCOPED_TRACE(list == 0 ? "territory list" : "МО list of territory 20");
    ASSERT_TRUE(lpu.set_order(2).ok());
    app::scope_lpu(r, list);
    // The last row of the scope is chosen so that a mere return to the top would be noticed.
    ASSERT_TRUE(lpu.go_bottom().ok());
    const std::uint32_t at = lpu.recno();
    auto mos = read_tariff_coefficients(ws, 2016, 3);
    ASSERT_TRUE(mos.ok()) << mos.error().describe();
    ASSERT_EQ(mos->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const KftReportMo& m = (*mos)[i];
      EXPECT_EQ(m.mo, expected[i].mo);
      EXPECT_EQ(m.territory, expected[i].territory) << "МО " << m.mo;
      EXPECT_EQ(m.name, expected[i].name) << "МО " << m.mo;
      EXPECT_EQ(m.rows.size(), expected[i].rows) << "МО " << m.mo;
    }
    auto made = write_tariff_coefficient_report(ws, 2016, 3, path);
    ASSERT_TRUE(made.ok()) << made.error().describe();
    // The run without a scope uses the same golden file, so the list shown must not affect the
    // text.
    testing::expect_golden(file_bytes(path), "svod16_2016_03.txt");
    EXPECT_EQ(lpu.order(), 2);
    EXPECT_EQ(lpu.scope_top(), std::optional<std::string>(xbase::str(list, 4)));
    EXPECT_EQ(lpu.scope_bottom(), std::optional<std::string>(xbase::str(list, 4)));
    EXPECT_EQ(lpu.recno(), at);
  }
}

TEST_F(TariffCoefficientReportFileTest, AMonthWithoutRowsWritesNothing) {
  const std::string path = settings.CPATHTMP + "SVOD16.TXT";
  auto made = write_tariff_coefficient_report(ws, 2016, 5, path);
  ASSERT_TRUE(made.ok());
  // A month without rows is a successful outcome with the value false, not an error.
  EXPECT_FALSE(*made);
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace lorgis::editors
