// Form 9 on a small installation: the МО/contract view of one МО, byte for
// byte in code page 866, the attachment window and the no-data message.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/reference_lookups.h"
#include "certificates/form9/form9.h"
#include "common/golden_bytes.h"
#include "engine_fixture.h"
#include "screen/user_dialog.h"

namespace lorgis::certificates {
namespace {

using testing::Ved;

class Form9 : public testing::EngineFixture {
 protected:
  Form9() {
    settings.CPATHTMP = dir + "/tmp/";
    ::mkdir(settings.CPATHTMP.c_str(), 0700);
    report.NBEG = report.NEND = 3;
    // МО 101 is financed through insurers from 2006.
    // Every МО of the tree is financed through insurers from 2006.
    std::vector<testing::Row> fns;
    for (int mo : {101, 102, 201, 202})
      fns.push_back({xbase::Value(mo), xbase::Value(3), xbase::Value(2006), xbase::Value(1), xbase::Value(0),
                     xbase::Value(0)});
    table("FNS", "FNS",
          {{"NPPLPU", 'N', 4, 0}, {"SMOFIN", 'N', 2, 0}, {"YEARBEG", 'N', 4, 0}, {"MONTHBEG", 'N', 2, 0},
           {"YEAREND", 'N', 4, 0}, {"MONTHEND", 'N', 2, 0}},
          fns, {"STR(NPPLPU,4)"});
  }
  // `scope`: LPU scoped as the МО list leaves it.
  std::string run(const Form9Choices& c, int mo = 101, std::optional<std::string> scope = {}) {
    on(mo);
    if (scope) lpu->set_scope(*scope);
    std::string shown;
    forms::SinkServices services;
    services.folder = settings.CPATHTMP;
    // A menu of views: each view once, in order, then Esc.
    int chosen = 0;
    services.menu = [&](const std::vector<std::string>& titles) {
      return chosen < static_cast<int>(titles.size()) ? ++chosen : 0;
    };
    services.view = [&](const std::string& title, const std::string& file, int format) {
      shown += "== " + title + " (" + std::to_string(format) + ")\r\n" + lorgis::testing::file_bytes(file);
    };
    forms::ReportSink sink(services);
    forms::ReportRun r(settings, ws, dialog, report, sink);
    r.pick_insurer = [this] { return picked; };
    r.progress = [this](std::string_view line) { progress.push_back(text::to_utf8(std::string(line))); };
    Status st = SVOD9(r, c);
    EXPECT_TRUE(st.ok()) << st.error().describe();
    return shown;
  }
  // Several МО in both territories: two insurers' contracts, the uninsured
  // row, and МО 202 with no rows in the month.
  void region_statements() {
    std::vector<Ved> rows;
    for (auto [place, purpose] : {std::pair{1, "Л "}, std::pair{5, "К "}}) {
      for (int mo : {101, 102, 201}) {
        const double k = mo % 100;
        rows.push_back({.mo = mo, .place = place, .purpose = purpose, .key = " 3_2_ 3", .visit = k,
                        .sum = 1000 * k + 0.4, .bed_day = 5 * k});
        rows.push_back({.mo = mo, .place = place, .purpose = purpose, .key = "12_2_12", .visit = 2, .sum = 500.6 + k,
                        .bed_day = 9});
      }
      rows.push_back({.mo = 101, .place = place, .purpose = purpose, .key = "-1", .visit = 1, .sum = 70, .bed_day = 3});
      rows.push_back({.mo = 202, .month = 4, .place = place, .purpose = purpose, .key = "12_2_12", .visit = 1, .sum = 9});
    }
    statements(rows);
  }
  std::optional<int> picked;
  std::vector<std::string> progress;
  screen::RecordingDialog dialog;
  forms::ReportContext report;
};

TEST_F(Form9, PolyclinicOfOneMoIn2008) {
  settings.CSETYEAR = "2008";
  places(1, {{1, {"Л ", "П "}}, {7, {"У "}}});
  statements({{.place = 1, .purpose = "Л ", .key1 = " 3_1_ 3", .visit1 = 2, .sum1 = 100.4, .key = "12_2_12",
               .visit = 3, .sum = 200.3},
              {.place = 7, .purpose = "У ", .key = "-1", .visit = 1, .sum = 30.6, .uet = 2}});
  Form9Choices c;
  const std::string shown = run(c);
  lorgis::testing::expect_golden_bytes(shown, "certificates", "form9_polyclinic_2008.txt");
}

TEST_F(Form9, HospitalOfOneMoIn2009) {
  // МО 101 is the later number of МО 439 from 200904: an earlier month.
  settings.CSETYEAR = "2009";
  places(2, {{5, {"К "}}});
  statements({{.place = 5, .purpose = "К ", .key = " 3_2_ 3", .visit = 2, .sum = 30000.5, .bed_day = 18},
              {.place = 5, .purpose = "К ", .key = "-1", .visit = 1, .sum = 9000, .bed_day = 7}});
  Form9Choices c;
  c.vid = 2;
  lorgis::testing::expect_golden_bytes(run(c), "certificates", "form9_hospital_2009.txt");
}

// Before June 2007 the polyclinic prints its methodology columns "(-)",
// "(+)" and "Итого" and the final settlement in column 21; the hospital
// keeps the 34 columns the engine fills, its financing rows without the
// volumes and per-category sums of columns 2 to 14.
TEST_F(Form9, OldLayoutsOfMarch2007) {
  settings.CSETYEAR = "2007";
  places(1, {{1, {"Л ", "П "}}, {7, {"У "}}});
  places(2, {{5, {"К "}}});
  statements({{.place = 1, .purpose = "Л ", .key1 = " 3_1_ 3", .visit1 = 2, .sum1 = 100.4, .key = "12_2_12",
               .visit = 3, .sum = 200.3},
              {.place = 1, .purpose = "П ", .key = " 3_2_ 3", .visit = 1, .sum = 50.5},
              {.place = 7, .purpose = "У ", .key = "-1", .visit = 1, .sum = 30.6, .uet = 2},
              {.place = 5, .purpose = "К ", .key = " 3_2_ 3", .visit = 2, .sum = 30000.5, .bed_day = 18},
              {.place = 5, .purpose = "К ", .key = "-1", .visit = 1, .sum = 9000, .bed_day = 7}});
  const struct {
    int vid;
    const char* golden;
  } cases[] = {{1, "form9_polyclinic_2007.txt"}, {2, "form9_hospital_2007.txt"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.golden);
    Form9Choices c;
    c.vid = k.vid;
    lorgis::testing::expect_golden_bytes(run(c), "certificates", k.golden);
  }
}

// January 2007: the МО row prints the methodology increase 4712 of the
// fixture's month (worked out in MethodologyReading.IncreasesOfTheOldCoefficients)
// in the first methodology column and in "Всего" (21035 + 4712 = 25747) and
// "Окончат|расчет"; the contract rows print their statement sums.
TEST_F(Form9, MethodologyColumnsOfJanuary2007) {
  settings.CSETYEAR = "2007";
  report.NBEG = report.NEND = 1;
  places(1, {{1, {"Л ", "П "}}, {2, {"Л ", "П "}}, {6, {"Д ", "Н "}}});
  methodology_january_2007();
  const std::string before = lorgis::testing::file_bytes(dir + "/VED2007.dbf");
  lorgis::testing::expect_golden_bytes(run(Form9Choices{}), "certificates", "form9_polyclinic_methodology_2007.txt");
  EXPECT_EQ(lorgis::testing::file_bytes(dir + "/VED2007.dbf"), before) << "the statements are only read";
}

// A quarter of 2010 with identification reports: care of a patient
// identified in March but treated in January is in the March statements
// (data pass 2) and comes off the quarter once, so the form shows the
// January and March care of the statements of data pass 1 and the March
// care of data pass 2 treated in March.
TEST_F(Form9, HospitalQuarterWithIdentifiedPatients) {
  settings.CSETYEAR = "2010";
  report.NBEG = 1;
  report.NEND = 3;
  report.LIDENT = true;
  places(2, {{5, {"К "}}, {6, {"Д "}}});
  statements({{.mo = 102, .month = 1, .place = 5, .purpose = "К ", .key = " 3_2_ 3", .visit = 2, .sum = 30000.5, .bed_day = 18},
              {.mo = 102, .month = 3, .place = 5, .purpose = "К ", .key = " 3_2_ 3", .visit = 1, .sum = 12000, .bed_day = 6},
              {.mo = 102, .month = 3, .place = 5, .purpose = "К ", .date_lech = xbase::stod("20100120"), .key = "12_2_12",
               .visit = 1, .sum = 15000.4, .bed_day = 8, .care = 2, .care_sum = 400},
              {.mo = 102, .month = 3, .place = 6, .purpose = "Д ", .date_lech = xbase::stod("20100302"), .key = "12_2_12",
               .visit = 1, .sum = 3000, .bed_day = 5}});
  // МО 101's own rows end in 200903; МО 102 is read whole.
  Form9Choices c;
  c.vid = 2;
  c.vidoth = 3;
  lorgis::testing::expect_golden_bytes(run(c, 102), "certificates", "form9_hospital_identification_2010.txt");
}

// From the МО list LPU is scoped to the district's rows: the run still
// finds the МО's territory and its rows, and the list keeps its scope.
TEST_F(Form9, FromTheMoListOfADistrict) {
  settings.CSETYEAR = "2009";
  places(1, {{1, {"Л "}}});
  statements({{.mo = 201, .key = "12_2_12", .visit = 2, .sum = 300}});
  Form9Choices c;
  const std::string scoped = run(c, 201, std::string("  20"));
  EXPECT_EQ(lpu->scope_top(), std::optional<std::string>("  20"));
  lpu->set_scope(std::nullopt);
  EXPECT_NE(scoped, "");
  EXPECT_EQ(scoped, run(c, 201));
}

TEST_F(Form9, NothingToShowAndTheAttachmentWindow) {
  settings.CSETYEAR = "2009";
  places(1, {{1, {"Л "}}});
  statements({{.month = 5, .key = "12_2_12", .visit = 1, .sum = 10}});
  Form9Choices c;
  EXPECT_EQ(run(c), "");
  ASSERT_FALSE(dialog.transcript().empty());
  EXPECT_NE(text::to_utf8(dialog.transcript().back()).find("Нет данных по выбранным критериям!"), std::string::npos);
  settings.CBEGATTACH = "200912";
  settings.CENDATTACH = "201012";
  c.vidatt = 2;
  EXPECT_EQ(run(c), "");
  EXPECT_NE(text::to_utf8(dialog.transcript().back()).find("можно посмотреть только с декабря 2009г."),
            std::string::npos);
}

TEST_F(Form9, MonthsOfAnMoLeftOutAreRowsOfTheRuleTable) {
  // Delivered: МО 101's rows from 200904 are read under МО 439.
  settings.CSETYEAR = "2009";
  report.NBEG = report.NEND = 4;
  places(1, {{1, {"Л "}}});
  statements({{.month = 4, .key = "12_2_12", .visit = 1, .sum = 10}});
  Form9Choices c;
  EXPECT_EQ(run(c), "");
  // A rule table without that row shows the month.
  table("MORULE", "MORULE", app::mo_rule_fields(),
        {{xbase::Value("F9_SKIP"), xbase::Value(541), xbase::Value(0), xbase::Value(""), xbase::Value("")}});
  EXPECT_NE(run(c), "");
}

// The four views of a territory's МО (polyclinic and hospital), of all
// territories, and of one insurer, byte for byte.
struct ViewCase {
  const char* golden;
  int vid, typ;
  std::vector<int> answers;  // to "Посмотрим Справку по ВСЕМ СМО?"
  std::optional<int> insurer;
};

TEST_F(Form9, ViewsOfSeveralMo) {
  const ViewCase cases[] = {
      {"form9_views_polyclinic_2009.txt", 1, 1, {}, {}},
      {"form9_views_hospital_2009.txt", 2, 1, {}, {}},
      {"form9_views_territories_2009.txt", 1, 2, {}, {}},
      {"form9_one_insurer_2009.txt", 1, 1, {2}, 12},
      {"form9_one_insurer_territories_2009.txt", 2, 2, {2}, 3},
  };
  // 2009: МО 101's own rows are read until 200904.
  settings.CSETYEAR = "2009";
  places(1, {{1, {"Л "}}});
  places(2, {{5, {"К "}}});
  region_statements();
  for (const ViewCase& vc : cases) {
    SCOPED_TRACE(vc.golden);
    dialog = screen::RecordingDialog(vc.answers);
    picked = vc.insurer;
    Form9Choices c;
    c.vid = vc.vid;
    c.typ = vc.typ;
    lorgis::testing::expect_golden_bytes(run(c), "certificates", vc.golden);
    ASSERT_FALSE(dialog.transcript().empty());
    EXPECT_NE(text::to_utf8(dialog.transcript().front()).find("Посмотрим Справку по ВСЕМ СМО?"), std::string::npos);
  }
}

// All territories of 2010 by the fund-holders' attached patients: МО 102
// (Город) and МО 201 (Район) are fund-holders, МО 202 treats patients
// attached to both. Each fund-holder's own care is its side 1, the
// executor's its side 2 with МО 202's sub-row; the executor's methodology
// for the surcharge is computed once per territory.
TEST_F(Form9, FundHoldersOfAllTerritoriesIn2010) {
  settings.CSETYEAR = "2010";
  settings.CBEGATTACH = "200912";
  settings.CENDATTACH = "201012";
  fund_holders({102, 201});
  places(1, {{1, {"Л "}}});
  statements({{.mo = 102, .attach = 102, .key = "12_2_12", .visit = 4, .sum = 1000.4},
              {.mo = 202, .attach = 102, .key = "12_2_12", .visit = 1, .sum = 300},
              {.mo = 202, .attach = 102, .key = " 3_2_ 3", .visit = 2, .sum = 250.5},
              {.mo = 201, .attach = 201, .key = " 3_2_ 3", .visit = 3, .sum = 800},
              {.mo = 202, .attach = 201, .key = "12_2_12", .visit = 1, .sum = 200}});
  Form9Choices c;
  c.typ = 2;
  c.vidatt = 2;
  lorgis::testing::expect_golden_bytes(run(c), "certificates", "form9_fund_holders_2010.txt");
  int computed = 0;
  for (const std::string& line : progress) computed += line.rfind("-Район, Амбулатория", 0) == 0;
  EXPECT_EQ(computed, 2) << "once in each territory";
}

TEST_F(Form9, NoInsurerChosenEndsTheReport) {
  settings.CSETYEAR = "2010";
  places(1, {{1, {"Л "}}});
  region_statements();
  dialog = screen::RecordingDialog({2});
  picked.reset();
  Form9Choices c;
  c.typ = 1;
  EXPECT_EQ(run(c), "");
  EXPECT_EQ(dialog.transcript().size(), 1u);
}

}  // namespace
}  // namespace lorgis::certificates
