// Form 6 of the patients of other territories over a small other-territory
// table: the rows it takes (and the patients of other regions it leaves
// out), the views of each breakdown (golden, code page 866), the no-data
// message, the run without the other-territory table (its file named, no
// error), and the year's statements back under VED afterwards.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/golden_bytes.h"
#include "forms/form6/form6_run.h"
#include "forms/road/report_sink.h"
#include "screen/user_dialog.h"
#include "statement_fixture.h"

namespace lorgis::forms {
namespace {

namespace fs = std::filesystem;
using testing::FieldValues;
using xbase::Value;

// A round-the-clock stay at place 5. The statistical count and days repeat the plain ones, and
// both sums are equal, so a view shows the same figures whichever of the two fields it reads. The
// settlement code is what the region filter goes by.
FieldValues stay(int mo, int month, const char* key, int cases, int days, double sum, const char* city) {
  return {{"NPPLPU", Value(mo)},      {"MONTH", Value(month)},     {"PLACE", Value(5)},
          {"PURPOSE", Value(text::from_utf8("К "))}, {"NPPDOCTOR", Value(30)}, {"SMOFIN", Value(key)},
          {"VISIT", Value(cases)},    {"BED_DAY", Value(days)},    {"BED_STAT", Value(days)},
          {"VISIT_STAT", Value(cases)}, {"SUMMA", Value(sum)},     {"SUM_K", Value(sum)},
          {"CODCITY", Value(city)}};
}

class Form6OtherTerritories : public testing::StatementFixture {
 protected:
  Form6OtherTerritories() {
    // Settlement codes begin with the region, so 2501000001 is at home and 2600000001 is not. The
    // code 25000000 has the home digits but names no settlement, and the home run leaves it out
    // too.
    settings.home_region = "25";
    settings.APLACE1.assign(4, {});
    app::PlaceOfCare place;
    place.code = 5;
    place.purposes = {text::from_utf8("К ")};
    settings.APLACE1[1].push_back(place);
    settings.CPATHTMP = dir + "/tmp/";
    fs::create_directories(settings.CPATHTMP);
    // The year's table gets 9 cases and 90 days, unlike anything in the other table, so reading
    // the wrong one would change the goldens.
    year_and_other({stay(201, 2, " 1_1_  1", 9, 90, 9000, "2501000001")},
                   {stay(201, 1, " 1_1_  1", 2, 12, 3000.5, "2501000001"),
                    stay(201, 2, " 2_1_  2", 1, 4, 1200, "2501000001"),
                    stay(201, 3, " 1_1_  1", 1, 7, 2100, "2600000001"),
                    stay(201, 3, " 1_1_  1", 1, 5, 1500, "25000000")});
  }

  // The run's views and messages; `status` gets what SVOD6EXT returned.
  std::string run(int breakdown, int vidreg, int vidstac = 0, Status* status = nullptr) {
    on(201);
    ReportChoices c;
    c.TYP = 0;
    c.VID = 2;
    c.VIDEXT = 1;
    c.VIDFIN = 3;
    c.VIDOTH = 3;
    c.VIDSTAC = vidstac;
    c.VIDPOP = 3;
    c.VIDMZ = 2;
    c.VIDTAR = 1;
    c.VIDRAZR = breakdown;
    c.VIDREG = vidreg;
    std::string shown;
    SinkServices services;
    services.folder = settings.CPATHTMP;
    int picks = 0;
    // Answers 1, then 2, then 0 for every later call, so the run can pick two views and then finds
    // nothing more chosen.
    services.menu = [&](const std::vector<std::string>&) { return ++picks <= 2 ? picks : 0; };
    services.view = [&](const std::string& title, const std::string& file, int format) {
      // The file is read during the call, as the temporary folder must be empty once the run is
      // over. The "== " in front marks a view and the "-- " below a message; the tests look for
      // "== " to tell whether anything was shown.
      shown += "== " + title + " (" + std::to_string(format) + ")\r\n" + lorgis::testing::file_bytes(file);
    };
    screen::RecordingDialog dialog;
    ReportContext report;
    report.NBEG = 1;
    report.NEND = 3;
    report.APOP.fill({false, true});
    report.LFIN = [](const std::string&) { return true; };
    {
      // The sink and the run end with this block, before the checks below look at the temporary
      // folder and at the table under VED.
      ReportSink sink(services);
      ReportRun r(settings, ws, dialog, report, sink);
      Status st = SVOD6EXT(r, c);
      // A caller that passes a status judges it itself; otherwise an error fails the test here.
      if (status != nullptr) *status = st;
      else EXPECT_TRUE(st.ok()) << st.error().describe();
    }
    for (const auto& l : dialog.transcript()) shown += "-- " + l + "\r\n";
    // Holds after each run, whether it showed views, gave only a message or lacked its table.
    EXPECT_TRUE(fs::is_empty(settings.CPATHTMP));
    storage::WorkArea* ved = ws.find("VED");
    EXPECT_NE(ved->table().path().find("ved2024"), std::string::npos) << "the year's statements are back";
    return shown;
  }
};

TEST_F(Form6OtherTerritories, ByMoAndByInsurer) {
  // The same rows are broken down twice, and each run opens and puts back the tables by itself, so
  // the second also shows that the first left them usable.
  lorgis::testing::expect_golden_bytes(run(1, 0), "forms", "form6_ext_by_mo.txt");
  lorgis::testing::expect_golden_bytes(run(3, 0), "forms", "form6_ext_by_insurer.txt");
}

TEST_F(Form6OtherTerritories, OtherRegionsAndTheWholeRegionLeftOut) {
  // The home run keeps 2 + 1 cases with 12 + 4 days, which gives the 3 and 16 sought below. The
  // two stays left out have 7 and 5 days.
  const std::string all = run(1, 0), home = run(1, 1);
  // All four stays, or only the two of home settlements: 5 cases or 3.
  EXPECT_NE(home.find(text::from_utf8("│      3│     16│")), std::string::npos) << home;
  EXPECT_NE(all.find(text::from_utf8("иногородние")), std::string::npos);
  EXPECT_NE(home.find(text::from_utf8("б/з др.регионов и безадресных")), std::string::npos);
  lorgis::testing::expect_golden_bytes(home, "forms", "form6_ext_home_region.txt");
}

TEST_F(Form6OtherTerritories, NoRowsGiveTheHospitalMessage) {
  // No status is passed, so run() also checks that finding no data does not count as an error.
  const std::string shown = run(1, 0, 2);  // high-tech care only: none
  EXPECT_EQ(shown.find("== "), std::string::npos) << shown;
  EXPECT_NE(shown.find(text::from_utf8("Сообщение|Стационар : нет данных по выбранным критериям|")), std::string::npos)
      << shown;
}

TEST_F(Form6OtherTerritories, WithoutTheOtherTerritoryTableTheFileIsNamed) {
  // The fixture has just made this file. The test stops if it can't be removed, since the run
  // would then find the table and prove nothing.
  ASSERT_TRUE(fs::remove(dir + "/ext2024.dbf"));
  Status st;
  // The check in run() that VED is back on the year's table applies here too, although the other
  // table could not be opened.
  const std::string shown = run(1, 0, 0, &st);
  EXPECT_TRUE(st.ok()) << "the message alone, no second error: " << st.error().describe();
  EXPECT_NE(shown.find(text::from_utf8("Сообщение|Невозможен коллективный доступ к файлу|")), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("ext2024"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("== "), std::string::npos) << "nothing shown\n" << shown;
}

}  // namespace
}  // namespace lorgis::forms
