// Form 10 on a small installation: the views byte for byte in code page
// 866, the questions asked headless, Esc after the first МО, the no-data
// message, one insurer, and the statement tables left as they were.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include "certificates/form10/form10.h"
#include "common/golden_bytes.h"
#include "engine_fixture.h"
#include "forms/road/form_dispatch.h"
#include "screen/user_dialog.h"

namespace lorgis::certificates {
namespace {

using testing::Ved;

std::vector<std::string> files_in(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') out.emplace_back(e->d_name);
    ::closedir(d);
  }
  return out;
}

class Form10 : public testing::EngineFixture {
 protected:
  Form10() {
    settings.CPATHTMP = dir + "/tmp/";
    ::mkdir(settings.CPATHTMP.c_str(), 0700);
    report.NBEG = report.NEND = 3;
    settings.CSETYEAR = "2015";
    table("FNS", "FNS",
          {{"NPPLPU", 'N', 4, 0}, {"SMOFIN", 'N', 2, 0}, {"YEARBEG", 'N', 4, 0}, {"MONTHBEG", 'N', 2, 0},
           {"YEAREND", 'N', 4, 0}, {"MONTHEND", 'N', 2, 0}},
          {{xbase::Value(201), xbase::Value(3), xbase::Value(2006), xbase::Value(1), xbase::Value(0), xbase::Value(0)},
           {xbase::Value(202), xbase::Value(3), xbase::Value(2006), xbase::Value(1), xbase::Value(0), xbase::Value(0)}},
          {"STR(NPPLPU,4)"});
  }
  // Runs the form from the row of `mo`; returns what the viewer was shown
  // (titles and files), each title line first.
  std::string run(const Form10Choices& c, int mo = 201) {
    on(mo);
    std::string shown;
    forms::SinkServices services;
    services.folder = settings.CPATHTMP;
    services.menu = [this](const std::vector<std::string>& titles) {
      std::string all;
      for (const std::string& t : titles) all += t + "\r\n";
      menus.push_back(all);
      // Every view once, then out of the menu.
      return ++menu_calls <= static_cast<int>(titles.size()) ? menu_calls : 0;
    };
    services.view = [&](const std::string& title, const std::string& file, int format) {
      shown += "== " + title + " (" + std::to_string(format) + ")\r\n" + lorgis::testing::file_bytes(file);
    };
    forms::ReportSink sink(services);
    forms::ReportRun r(settings, ws, dialog, report, sink);
    r.escape_pressed = escape;
    r.pick_insurer = pick;
    r.progress = [this](std::string_view line) { progress.push_back(text::to_utf8(std::string(xbase::rtrim(line)))); };
    Status st = SVOD10(r, c);
    EXPECT_TRUE(st.ok()) << st.error().describe();
    return shown;
  }
  void polyclinic_statements() {
    places(1, {{1, {"Л ", "П "}}, {7, {"У "}}});
    statements({{.mo = 201, .place = 1, .purpose = "Л ", .key = "12_2_12", .visit = 3, .sum = 200.3},
                {.mo = 201, .place = 1, .purpose = "П ", .key = " 3_1_ 3", .visit = 2, .sum = 100.4},
                {.mo = 201, .place = 7, .purpose = "У ", .key = "-1", .visit = 1, .sum = 30.6, .uet = 2},
                {.mo = 202, .place = 1, .purpose = "Л ", .key = "12_2_12", .visit = 1, .sum = 50}});
  }
  // The programmes' statements of МО 201 in March: the territorial
  // programme's polyclinic (place 1), the modernisation programme's
  // 14-year-olds (speciality 1401, place 3) and specialists (place 4), a
  // hospital stay of a standard (MES_ID) and its day stay, and a
  // territorial stay of insurer 3, under the contract keys given.
  void programme_statements(const char* year, const char* twelve, const char* three) {
    (void)ws.close("VED");
    settings.CSETYEAR = year;
    settings.CNOVOROGD = "1500";
    places(1, {{1, {"Л "}}, {3, {"Л "}}, {4, {"Л "}}});
    places(2, {{5, {"К ", "Д "}}});
    statements({{.mo = 201, .place = 1, .key = twelve, .visit = 3, .sum = 200.3, .sngl = 200.3},
                {.mo = 201, .place = 3, .nppdoctor = 1401, .key = twelve, .visit = 2, .sum = 300, .ff = 300.4},
                {.mo = 201, .place = 4, .nppdoctor = 2000, .key = three, .visit = 3, .sum = 500, .ff = 400.5,
                 .tf = 99.5, .sngl = 500},
                {.mo = 201, .place = 5, .purpose = "К ", .nppdoctor = 2000, .key = twelve, .visit = 2, .sum = 3000,
                 .bed_day = 12, .mes_id = 7, .ff = 2000.4, .tf = 999.6, .sngl = 3000},
                {.mo = 201, .place = 5, .purpose = "Д ", .key = twelve, .visit = 1, .sum = 700, .bed_day = 5,
                 .mes_id = 7, .ff = 700, .sngl = 700},
                {.mo = 201, .place = 5, .purpose = "К ", .key = three, .visit = 2, .sum = 30000.5, .bed_day = 18}});
  }
  std::vector<std::string> questions() const {
    std::vector<std::string> out;
    for (const std::string& t : dialog.transcript()) out.push_back(text::to_utf8(t));
    return out;
  }
  screen::RecordingDialog dialog;
  forms::ReportContext report;
  std::function<bool()> escape;
  std::function<std::optional<int>()> pick;
  std::vector<std::string> menus;
  std::vector<std::string> progress;
  int menu_calls = 0;
};

TEST_F(Form10, PolyclinicOfOneMo) {
  polyclinic_statements();
  Form10Choices c;
  const std::string shown = run(c);
  lorgis::testing::expect_golden_bytes(shown, "certificates", "form10_polyclinic_2015.txt");
  EXPECT_TRUE(files_in(settings.CPATHTMP).empty()) << "the view's file goes after the viewer";
}

TEST_F(Form10, HospitalOfOneMo) {
  places(2, {{5, {"К "}}});
  statements({{.mo = 201, .place = 5, .purpose = "К ", .key = " 3_2_ 3", .visit = 2, .sum = 30000.5, .bed_day = 18},
              {.mo = 201, .place = 5, .purpose = "К ", .key = "-1", .visit = 1, .sum = 9000, .bed_day = 7}});
  Form10Choices c;
  c.vid = 2;
  c.vidstac = 1;
  lorgis::testing::expect_golden_bytes(run(c), "certificates", "form10_hospital_2015.txt");
}

TEST_F(Form10, AllKindsOfCareOfOneMo) {
  polyclinic_statements();
  Form10Choices c;
  c.vid = 10;
  lorgis::testing::expect_golden_bytes(run(c), "certificates", "form10_kind10_2015.txt");
  c.vid = 14;
  lorgis::testing::expect_golden_bytes(run(c), "certificates", "form10_kind14_2015.txt");
}

TEST_F(Form10, EveryMoOfTheTerritoryGivesFourViews) {
  polyclinic_statements();
  Form10Choices c;
  c.typ = 1;
  const std::string shown = run(c);
  ASSERT_EQ(menus.size(), 5u) << "the menu comes back after each view";
  const std::string menu = text::to_utf8(menus.front());
  for (const char* item : {"(МО/догов.СМО)", "(догов.СМО/МО)", "(догов.СМО)", "(МО)"})
    EXPECT_NE(menu.find(item), std::string::npos) << item;
  lorgis::testing::expect_golden_bytes(shown, "certificates", "form10_polyclinic_territory_2015.txt");
}

TEST_F(Form10, OneInsurerShowsItsContracts) {
  polyclinic_statements();
  Form10Choices c;
  c.typ = 1;
  dialog = screen::RecordingDialog({2});  // "Нет": not every insurer
  pick = [] { return std::optional<int>(12); };
  const std::string bytes = run(c);
  const std::string shown = text::to_utf8(bytes);
  EXPECT_NE(shown.find("(по СМО 12)"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("3_1_ 3"), std::string::npos) << "another insurer's contract stays out";
  EXPECT_TRUE(menus.empty()) << "one contract: no contract menu";
  lorgis::testing::expect_golden_bytes(bytes, "certificates", "form10_one_insurer_2015.txt");
}

TEST_F(Form10, NoInsurerChosenEndsTheReport) {
  polyclinic_statements();
  Form10Choices c;
  c.typ = 1;
  dialog = screen::RecordingDialog({2});
  pick = [] { return std::optional<int>(); };
  EXPECT_EQ(run(c), "");
  EXPECT_TRUE(files_in(settings.CPATHTMP).empty());
}

TEST_F(Form10, EscAfterTheFirstMoShowsNothing) {
  polyclinic_statements();
  const std::string before = lorgis::testing::file_bytes(dir + "/VED2015.dbf");
  ASSERT_FALSE(before.empty());
  Form10Choices c;
  c.typ = 1;
  int looks = 0;
  escape = [&looks] { return ++looks == 1; };
  dialog = screen::RecordingDialog({1, 2});  // every insurer; then "Да": stop
  EXPECT_EQ(run(c), "");
  EXPECT_EQ(looks, 1) << "the loop ends after the first МО";
  const auto asked = questions();
  ASSERT_FALSE(asked.empty());
  EXPECT_NE(asked.back().find("Соообщение|Прервать формирование отчета ?"), std::string::npos);
  EXPECT_TRUE(files_in(settings.CPATHTMP).empty());
  EXPECT_EQ(lorgis::testing::file_bytes(dir + "/VED2015.dbf"), before) << "the statements are only read";
}

TEST_F(Form10, NoDataGivesTheMessageAndNoFile) {
  places(1, {{1, {"Л "}}});
  statements({{.mo = 201, .month = 5, .key = "12_2_12", .visit = 1, .sum = 10}});
  Form10Choices c;
  EXPECT_EQ(run(c), "");
  const auto asked = questions();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().rfind("ask Сообщение|Сводная справка", 0), 0u) << asked.back();
  EXPECT_NE(asked.back().find("|Нет данных по выбранным критериям!"), std::string::npos);
  EXPECT_TRUE(files_in(settings.CPATHTMP).empty());
}

TEST_F(Form10, QuestionsOfAFundHolderReportIn2020) {
  settings.CSETYEAR = "2020";
  places(1, {{1, {"Л "}}});
  statements({{.mo = 201, .key = "12_2_12", .visit = 1, .sum = 10}});
  Form10Choices c;
  c.vid = 14;
  c.vidatt = 2;
  settings.CBEGATTACH = "200912";
  (void)run(c);
  const auto asked = questions();
  ASSERT_GE(asked.size(), 2u);
  EXPECT_EQ(asked[0], "ask Запрос|Данные по МО-Исполнителям расскрывать? [~Да|~Нет ] -> 2");
  EXPECT_EQ(asked[1], "ask Запрос|Данные по параклинике включать в Справку? [~Да|~Нет ] -> 2");
}

TEST_F(Form10, AttachmentReportOutsideItsMonths) {
  polyclinic_statements();
  settings.CBEGATTACH = "201601";
  Form10Choices c;
  c.vidatt = 2;
  EXPECT_EQ(run(c), "");
  EXPECT_NE(questions().back().find("можно посмотреть только с декабря 2009г. по декабрь 2010г."), std::string::npos);
}

// The polyclinic and all kinds together (kinds 10 and 14) in the years whose
// layouts differ: money in roubles and kopecks from 2012, the fund-holder
// columns from 2013, the paraclinic question from 2020, the population
// with a decimal from 2023.
TEST_F(Form10, PolyclinicAndAllKindsByYear) {
  for (const char* year : {"2012", "2018", "2020", "2024"}) {
    SCOPED_TRACE(year);
    (void)ws.close("VED");
    settings.CSETYEAR = year;
    polyclinic_statements();
    Form10Choices c;
    lorgis::testing::expect_golden_bytes(run(c), "certificates", std::string("form10_polyclinic_") + year + ".txt");
    // All kinds together are kind 10 before 2015.
    const bool early = std::string(year) < "2015";
    c.vid = early ? 10 : 14;
    lorgis::testing::expect_golden_bytes(run(c), "certificates",
                                         std::string(early ? "form10_kind10_" : "form10_kind14_") + year + ".txt");
  }
}

// Care of a patient identified later, treated in January and presented
// again in March: the identification accounts, every slot negative (the
// mapping reads the working slots too), take it off the March totals as
// form 9 does, so that only the March care is left there.
TEST_F(Form10, CareIdentifiedLaterCountsOnce) {
  settings.CSETYEAR = "2010";
  places(1, {{1, {"Л "}}});
  statements({{.mo = 201, .month = 3, .place = 1, .date_lech = xbase::stod("20100115"), .key = "12_2_12", .visit = 2,
               .sum = 100},
              {.mo = 201, .month = 3, .place = 1, .date_lech = xbase::stod("20100305"), .key = "12_2_12", .visit = 1,
               .sum = 30}});
  report.NBEG = 1;
  Form10Choices c;
  c.vidoth = 3;
  const std::string counted_twice = text::to_utf8(run(c));
  report.LIDENT = true;
  const std::string counted_once = text::to_utf8(run(c));
  EXPECT_NE(counted_twice, counted_once);
  EXPECT_NE(counted_once.find("ИТОГО :     1     30    30    30"), std::string::npos) << counted_once;
  EXPECT_NE(counted_once.find("│--1                      │    -2│  -100│"), std::string::npos) << counted_once;
}

// Each МО's name, then each of its months by name.
TEST_F(Form10, ProgressNamesTheMoAndItsMonths) {
  polyclinic_statements();
  report.NBEG = 2;
  Form10Choices c;
  c.typ = 1;
  (void)run(c);
  const std::vector<std::string> expected = {"Амбулатория", "Февраль", "Март", "Поликлиника", "Февраль", "Март"};
  EXPECT_EQ(progress, expected);
}

// One insurer over every territory: the contract/territory view and the
// contract/territory/МО view, where the territory of one МО has an empty
// row of its own and the territory of two МО their sum.
TEST_F(Form10, OneInsurerOverAllTerritories) {
  places(1, {{1, {"Л ", "П "}}});
  statements({{.mo = 201, .place = 1, .purpose = "Л ", .key = "12_2_12", .visit = 3, .sum = 200.3},
              {.mo = 202, .place = 1, .purpose = "Л ", .key = "12_2_12", .visit = 1, .sum = 50},
              {.mo = 102, .place = 1, .purpose = "Л ", .key = "12_2_12", .visit = 2, .sum = 70},
              {.mo = 102, .place = 1, .purpose = "П ", .key = " 3_1_ 3", .visit = 2, .sum = 10}});
  Form10Choices c;
  c.typ = 2;
  dialog = screen::RecordingDialog({2, 1});  // not every insurer; then the first territory keeps it
  pick = [] { return std::optional<int>(12); };
  const std::string bytes = run(c);
  ASSERT_EQ(menus.size(), 3u) << "the two views, then out";
  const std::string menu = text::to_utf8(menus.front());
  EXPECT_NE(menu.find("(догов.СМО/тер)"), std::string::npos) << menu;
  EXPECT_NE(menu.find("(догов.СМО/тер/МО)"), std::string::npos) << menu;
  const std::string shown = text::to_utf8(bytes);
  EXPECT_EQ(shown.find("3_1_ 3"), std::string::npos) << "another insurer's contract stays out";
  lorgis::testing::expect_golden_bytes(bytes, "certificates", "form10_one_insurer_territories_2015.txt");
}

// The kinds with their own layouts: paraclinic care (2020) and the
// ambulance (2016, the first year it reads the statements).
TEST_F(Form10, ParaclinicAndAmbulanceOfOneMo) {
  settings.CSETYEAR = "2020";
  places(3, {});
  statements({});
  par({{.mo = 201, .purpose = "26", .sum = 1200.5}, {.mo = 201, .purpose = "27", .key = " 3_2_ 3", .sum = 800}});
  Form10Choices c;
  c.vid = 3;
  lorgis::testing::expect_golden_bytes(run(c), "certificates", "form10_paraclinic_2020.txt");
  ASSERT_TRUE(ws.close("VED").ok());
  settings.CSETYEAR = "2016";
  places(4, {{20, {"С "}}});
  statements({{.mo = 201, .place = 20, .purpose = "С ", .key = "12_2_12", .visit = 4, .sum = 2500.5,
               .date_tar = xbase::Date::from_ymd(2016, 1, 1)}});
  c.vid = 4;
  lorgis::testing::expect_golden_bytes(run(c), "certificates", "form10_ambulance_2016.txt");
}

// The report of care with the executors' (VIDATT 2) of the fund-holder
// МО 201: its own care on side 1, МО 202's care of its attached patients
// on side 2 under МО 202's row; the executors' question, the layout with
// the final column after the debts.
TEST_F(Form10, ReportWithTheExecutorsCare) {
  fund_holders({201});
  places(1, {{1, {"Л "}}});
  statements({{.mo = 201, .place = 1, .purpose = "Л ", .attach = 201, .key = "12_2_12", .visit = 2, .sum = 100},
              {.mo = 202, .place = 1, .purpose = "Л ", .attach = 201, .key = "12_2_12", .visit = 1, .sum = 40}});
  settings.CBEGATTACH = "200912";
  Form10Choices c;
  c.vidatt = 2;
  dialog = screen::RecordingDialog({1});  // the executors' rows shown
  lorgis::testing::expect_golden_bytes(run(c), "certificates", "form10_vidatt2_2015.txt");
  EXPECT_EQ(questions().front(), "ask Запрос|Данные по МО-Исполнителям расскрывать? [~Да|~Нет ] -> 1");
}

// The programmes before 2013 end to end: the modernisation programme (ПМ)
// of 2011 beside the territorial programme and alone, and single-channel
// financing (ОКФ) of 2012 for the polyclinic and the hospital. Places 1
// and 2 are the territorial programme's only; the modernisation programme
// reads the polyclinic from place 3 and the hospital's round-the-clock
// care ("К") of a standard (`MES_ID`); single-channel financing reads
// every row with its sum. The hospital's " 3_2_ 3" stay is the
// territorial programme's alone.
TEST_F(Form10, ProgrammesBefore2013) {
  struct Case {
    const char* year;
    int vid, vidtar;
    const char* golden;
  };
  const Case cases[] = {
      {"2011", 1, 3, "form10_pm_polyclinic_2011.txt"}, {"2011", 1, 2, "form10_pm_alone_polyclinic_2011.txt"},
      {"2011", 2, 3, "form10_pm_hospital_2011.txt"},   {"2012", 1, 4, "form10_okf_polyclinic_2012.txt"},
      {"2012", 2, 4, "form10_okf_hospital_2012.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    programme_statements(c.year, "12_2_12", " 3_2_ 3");
    Form10Choices ch;
    ch.vid = c.vid;
    ch.vidtar = c.vidtar;
    lorgis::testing::expect_golden_bytes(run(ch), "certificates", c.golden);
  }
}

// The same programmes with the modernisation programme's withheld sums
// (SUMSMOM) of March 2011, on contracts keyed as the statements store them
// (the insurer in three places, as SUMSMOM's key makes it):
//   polyclinic (STAC 0): insurer 12 misuse 10 (14-year-olds), 20 (federal
//   fund), 5 (regional fund), expert control 7 (14-year-olds) and 3
//   (support centres); insurer 3 misuse 30 federal, 12 regional;
//   hospital (STAC 1): insurer 12 misuse 100 federal, 50 regional, expert
//   control 40 and 20, reimbursed 10 regional, social insurance 5 and 6.
// Polyclinic, insurer 12: the federal sum 300.4 of 14-year-olds rounds to
// 300, to pay 300 - 10 - 7 = 283, support centres 0 - 0 - 3 = -3,
// specialists 0 - 20 = -20 and 0 - 5 = -5, together -25; insurer 3: 400.5
// -> 401 and 99.5 -> 100, to pay 401 - 30 = 371 and 100 - 12 = 88,
// together 459. Beside the territorial programme only the regional fund's
// misuse (5, 12) and the regional sums to pay (-5, 88) are shown. Hospital,
// insurer 12: 2000.4 -> 2000 and 999.6 -> 1000, deductions 100 + 40 + 0 + 5
// = 145 federal and 50 + 20 + 10 + 6 = 86 regional, to pay 1855 and 914,
// together 2769. Single-channel financing takes no withheld sums: the 2012
// records change nothing.
TEST_F(Form10, ProgrammeWithheldSumsBefore2013) {
  const char* const sums[] = {"NOPURP14", "NOPURPFF", "NOPURPTF",  "MEE14",     "NOPURPCKB", "MEECKB",
                              "MEEFF",    "MEETF",    "NOLICENFF", "NOLICENTF", "FSSFF",     "FSSTF"};
  auto record = [&sums](int year, int stac, int insurer, std::map<std::string, double> values) {
    testing::Row r = {xbase::Value(year), xbase::Value(201), xbase::Value(3), xbase::Value(stac), xbase::Value(0),
                      xbase::Value(2),    xbase::Value(insurer), xbase::Value(insurer), xbase::Value(1)};
    for (const char* f : sums) r.push_back(xbase::Value(values.count(f) ? values[f] : 0.0));
    return r;
  };
  std::vector<storage::FieldSpec> fields = {{"YEAR", 'N', 4, 0},     {"NPPLPU", 'N', 4, 0}, {"MONTH", 'N', 2, 0},
                                            {"STAC", 'N', 1, 0},     {"TYP_STAC", 'N', 1, 0}, {"POP", 'N', 1, 0},
                                            {"SMOFIN", 'N', 2, 0},   {"SMO", 'N', 3, 0},    {"FIN_FLOW", 'N', 2, 0}};
  for (const char* f : sums) fields.push_back({f, 'N', 14, 2});
  fields.push_back({"NPPOPER", 'N', 3, 0});
  fields.push_back({"DATEZAP", 'D', 8, 0});
  fields.push_back({"TIMEZAP", 'C', 8, 0});
  auto open_withheld = [&] {
    (void)ws.close("SUMSMOM");
    table("SUMSMOM", "SUMSMOM", fields,
          {record(2011, 0, 12, {{"NOPURP14", 10}, {"NOPURPFF", 20}, {"NOPURPTF", 5}, {"MEE14", 7}, {"MEECKB", 3}}),
           record(2011, 0, 3, {{"NOPURPFF", 30}, {"NOPURPTF", 12}}),
           record(2011, 1, 12,
                  {{"NOPURPFF", 100}, {"NOPURPTF", 50}, {"MEEFF", 40}, {"MEETF", 20}, {"NOLICENTF", 10},
                   {"FSSFF", 5}, {"FSSTF", 6}}),
           record(2012, 0, 12, {{"NOPURP14", 99}, {"NOPURPFF", 99}}), record(2012, 1, 12, {{"MEEFF", 99}})},
          {"STR(YEAR,4) + STR(NPPLPU,4) + STR(MONTH,2) + STR(STAC,1) + STR(TYP_STAC,1) + STR(POP,1) + "
           "STR(SMOFIN,2) + STR(SMO,3) + STR(FIN_FLOW,2)"});
  };
  open_withheld();
  struct Case {
    int vid, vidtar;
    const char* golden;
  };
  for (const Case& c : {Case{1, 3, "form10_pm_polyclinic_withheld_2011.txt"},
                        Case{1, 2, "form10_pm_alone_polyclinic_withheld_2011.txt"},
                        Case{2, 3, "form10_pm_hospital_withheld_2011.txt"},
                        Case{2, 2, "form10_pm_alone_hospital_withheld_2011.txt"}}) {
    SCOPED_TRACE(c.golden);
    programme_statements("2011", "12_2_ 12", " 3_2_  3");
    const std::string before = lorgis::testing::file_bytes(dir + "/VED2011.dbf");
    Form10Choices ch;
    ch.vid = c.vid;
    ch.vidtar = c.vidtar;
    lorgis::testing::expect_golden_bytes(run(ch), "certificates", c.golden);
    EXPECT_EQ(lorgis::testing::file_bytes(dir + "/VED2011.dbf"), before) << "the statements are only read";
  }
  for (int vid : {1, 2}) {
    SCOPED_TRACE(vid);
    programme_statements("2012", "12_2_ 12", " 3_2_  3");
    Form10Choices ch;
    ch.vid = vid;
    ch.vidtar = 4;
    open_withheld();
    const std::string with_records = run(ch);
    ASSERT_EQ(with_records.rfind("== ", 0), 0u) << "a view was shown";
    ASSERT_TRUE(ws.close("SUMSMOM").ok());
    EXPECT_EQ(run(ch), with_records);
  }
}

// The hospital's care source filters of 2015: group A (neither high-tech
// nor over the base programme; a stay with its second tariff date is
// group A's) and high-tech care.
TEST_F(Form10, CareSourceFilters) {
  struct Case {
    int vid, vidstac;
    const char* golden;
  };
  const Case cases[] = {{2, 1, "form10_hospital_group_a_2015.txt"}, {2, 2, "form10_hospital_high_tech_2015.txt"}};
  const xbase::Date second_tariff = xbase::Date::from_ymd(2015, 3, 1);
  places(2, {{5, {"К "}}});
  statements({{.mo = 201, .place = 5, .purpose = "К ", .key = " 3_2_ 3", .visit = 2, .sum = 30000.5, .bed_day = 18},
              {.mo = 201, .place = 5, .purpose = "К ", .key = "12_2_12", .visit = 1, .sum = 150000, .bed_day = 9,
               .hmp_id = 5},
              {.mo = 201, .place = 5, .purpose = "К ", .key = "12_2_12", .visit = 1, .sum = 5000, .bed_day = 4,
               .date_tar_d = second_tariff}});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.golden);
    Form10Choices c;
    c.vid = k.vid;
    c.vidstac = k.vidstac;
    lorgis::testing::expect_golden_bytes(run(c), "certificates", k.golden);
  }
}

// Day-hospital stays priced by their second tariff date in 2019: the stay's
// SUM_DOP is added to its sum and shown again among the sums over the base
// programme; a dialysis stay (its speciality tagged DIAL) shows it in the
// dialysis columns too; a stay without the date only in the day-hospital
// sums. Care over the base programme (VIDSTAC 3) takes the dated stays alone,
// as dialysis patients' transport.
TEST_F(Form10, StaysPricedByTheirSecondTariffDate) {
  settings.CSETYEAR = "2019";
  const xbase::Date second_tariff = xbase::Date::from_ymd(2019, 3, 1);
  table("DOC", "DOC", {{"NPP", 'N', 4, 0}, {"PARAM_EX", 'C', 100, 0}},
        {{xbase::Value(1), xbase::Value("")}, {xbase::Value(3), xbase::Value("{DIAL}")}}, {"STR(NPP,4)"});
  places(2, {{5, {"К "}}, {6, {"Д "}}});
  statements({{.mo = 201, .place = 5, .purpose = "К ", .key = " 3_2_ 3", .visit = 2, .sum = 30000.5, .bed_day = 18},
              {.mo = 201, .place = 6, .purpose = "Д ", .key = "12_2_12", .visit = 1, .sum = 7000.25, .bed_day = 10,
               .date_tar_d = second_tariff, .sum_dop = 1500.75},
              {.mo = 201, .place = 6, .purpose = "Д ", .key = "12_2_12", .visit = 1, .sum = 4000, .bed_day = 6},
              {.mo = 201, .place = 6, .purpose = "Д ", .nppdoctor = 3, .key = "12_2_12", .visit = 1, .sum = 2000,
               .bed_day = 4, .date_tar_d = second_tariff, .sum_dop = 600.4}});
  ASSERT_TRUE(ws.set_relation("VED", "DOC", "STR(NPPDOCTOR,4)").ok());
  const std::string before = lorgis::testing::file_bytes(dir + "/VED2019.dbf");
  for (auto [vidstac, golden] : {std::pair{0, "form10_hospital_second_tariff_2019.txt"},
                                 std::pair{3, "form10_over_base_second_tariff_2019.txt"}}) {
    SCOPED_TRACE(golden);
    Form10Choices c;
    c.vid = 2;
    c.vidstac = vidstac;
    lorgis::testing::expect_golden_bytes(run(c), "certificates", golden);
  }
  EXPECT_EQ(lorgis::testing::file_bytes(dir + "/VED2019.dbf"), before);
}

// Care over the base programme in November 2016, with the additional
// financing taken in ("Да"): the hospital's over-base stays in the columns
// of their codes, alone (VID 2) and among all kinds (VID 14); the stay
// within the base programme stays out.
TEST_F(Form10, CareOverTheBaseProgramme) {
  settings.CSETYEAR = "2016";
  report.NBEG = report.NEND = 11;
  places(1, {{1, {"Л "}}});
  places(2, {{5, {"К "}}});
  statements({{.mo = 201, .month = 11, .place = 5, .purpose = "К ", .key = " 3_2_ 3", .visit = 2, .sum = 30000.5,
               .bed_day = 18},
              {.mo = 201, .month = 11, .place = 5, .purpose = "К ", .key = "12_2_12", .visit = 1, .sum = 42000,
               .bed_day = 9, .over_base = 3},
              {.mo = 201, .month = 11, .place = 5, .purpose = "К ", .key = "12_2_12", .visit = 1, .sum = 5000.25,
               .bed_day = 4, .over_base = 5}});
  for (auto [vid, golden] : {std::pair{2, "form10_hospital_over_base_2016.txt"},
                             std::pair{14, "form10_kind14_over_base_2016.txt"}}) {
    SCOPED_TRACE(golden);
    dialog = screen::RecordingDialog({1});  // the additional financing: "Да"
    Form10Choices c;
    c.vid = vid;
    c.vidstac = 3;
    lorgis::testing::expect_golden_bytes(run(c), "certificates", golden);
    EXPECT_NE(questions().front().find("доп.финансировании"), std::string::npos) << questions().front();
  }
}

TEST_F(Form10, RegisteredWithTheDispatcher) {
  register_form_10();
  EXPECT_NE(forms::form_builder("SVOD10"), nullptr);
}

}  // namespace
}  // namespace lorgis::certificates
