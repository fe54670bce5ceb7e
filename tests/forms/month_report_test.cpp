// The МО month report's polyclinic table on a small МО month.
#include <array>
#include <filesystem>
#include <utility>
#include <fstream>

#include <gtest/gtest.h>

#include "app/lookup_fields.h"
#include "common/golden_bytes.h"

#include "app/year_menu.h"
#include "forms/month_report/month_report.h"
#include "forms/road/report_sink.h"
#include "forms/rows/statement_filters.h"
#include "statement_fixture.h"

namespace lorgis::forms::month_report {
namespace {

using testing::FieldValues;
using xbase::Value;

// Runs the month report over small statement tables and checks the text it yields. MonthReportTest
// builds one place's table through SVODMONTH and returns its lines, while MonthReportBuild runs
// build_month_report with recording menu and view callbacks; the fixtures derived from it add the
// 2012 programme and the paraclinic table. Rows travel as field maps into VED or PAR, are selected
// by the choices and end as sheets in the files' encoding. Settings and dictionaries have to be
// ready before a run, and the recorders are read after it.
class MonthReportTest : public testing::StatementFixture {
 protected:
  MonthReportTest() {
    // The alias has to be free before a dictionary with two purposes can take it; the total
    // columns depend on more than one purpose being seen.
    EXPECT_TRUE(ws.close("PURP").ok());
    table("PURP", "PURP", {{"PLACE", 'N', 2, 0}, {"PURPOSE", 'C', 2, 0}, {"COMMENT", 'C', 60, 0}},
          {{Value(1), Value(text::from_utf8("Л ")), Value(text::from_utf8("Лечебная цель посещения"))},
           {Value(1), Value(text::from_utf8("П ")), Value(text::from_utf8("Профилактика"))}},
          {"STR(PLACE,2) + PURPOSE"});
    table("PLAC", "PLAC", {{"PLACE", 'N', 2, 0}, {"COMMENT", 'C', 60, 0}},
          {{Value(1), Value(text::from_utf8("Поликлиника"))}}, {"STR(PLACE,2)"});
  }

  // Stamps МО 101, month 3 and place 1 on a copy of each row, whatever the caller gave. An empty
  // result means a failed build, which also fails the test, or a month without a table.
  std::vector<std::string> build(const std::vector<FieldValues>& rows, MonthChoices c = {}, std::string year = "2024") {
    // Set together, because the file name, the relations and the report all have to speak of the
    // same year.
    settings.CSETYEAR = settings.CFILEYEAR = year;
    std::vector<FieldValues> all;
    for (FieldValues f : rows) {
      f["NPPLPU"] = Value(101);
      f["MONTH"] = Value(3);
      f["PLACE"] = Value(1);
      all.push_back(f);
    }
    statement_table("ved" + year, "VED", all);
    // The relations belong to the area just opened, so they are set after the table and for its
    // year.
    app::relate_statement_rows(ws, "VED", std::stoi(year));
    screen::RecordingDialog dialog;
    ReportContext context;
    // No callbacks are needed: the document is taken from the return value, not from a viewer.
    ReportSink sink(SinkServices{});
    ReportRun run(settings, ws, dialog, context, sink);
    const MonthReport m = month_state(settings, 3, 101, text::from_utf8("Больница"), c);
    auto doc = SVODMONTH(run, m, 1);
    EXPECT_TRUE(doc.ok()) << doc.error().describe();
    std::vector<std::string> lines;
    // The outer result tells of a failure, the inner optional of a month with nothing to print.
    if (!doc.ok() || !doc->has_value()) return lines;
    reports::TEXTDOC text;
    reports::FAADDTEXT(text, **doc);
    for (const std::string& l : text.lines) lines.push_back(text::to_utf8(l));
    return lines;
  }

  // Matches within one line, so a heading wrapped over several lines has to be sought by a piece
  // that stays whole, such as "Профилакт".
  static bool holds(const std::vector<std::string>& lines, const std::string& part) {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(MonthReportTest, PolyclinicTableByPurposeWithTotals) {
  const auto lines = build({{{"NPPDOCTOR", Value(10)}, {"PURPOSE", Value(text::from_utf8("Л "))}, {"PR", Value(100)},
                             {"VISIT", Value(2)}, {"SUM_K", Value(100.5)}, {"SMOFIN", Value(" 3_2_ 3")}},
                            {{"NPPDOCTOR", Value(20)}, {"PURPOSE", Value(text::from_utf8("П "))}, {"PR", Value(80)},
                             {"VISIT", Value(1)}, {"SUM_K", Value(50.0)}, {"SMOFIN", Value(" 3_2_ 3")}}});
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(holds(lines, "Поликлиника"));
  EXPECT_TRUE(holds(lines, "Терапевт"));
  EXPECT_TRUE(holds(lines, "Педиатр"));
  EXPECT_TRUE(holds(lines, "Лечебная"));
  EXPECT_TRUE(holds(lines, "Профилакт"));
  EXPECT_TRUE(holds(lines, "Итого")) << "two purposes seen";
  // 100.50 + 50.00: neither row holds this figure, so it can come from a total alone.
  EXPECT_TRUE(holds(lines, "150.50"));
  EXPECT_FALSE(holds(lines, "Работ")) << "outside the population split the split columns are empty and dropped";
}

TEST_F(MonthReportTest, OnePurposeHasNoTotalColumnsAndUninsuredAreLeftOut) {
  // Both rows share one purpose, so a total column would merely repeat it. The row with SMOFIN
  // "-1" has its own speciality, which makes its absence visible by name.
  const auto lines = build({{{"NPPDOCTOR", Value(10)}, {"PURPOSE", Value(text::from_utf8("Л "))}, {"PR", Value(100)},
                             {"VISIT", Value(2)}, {"SUM_K", Value(10.0)}, {"SMOFIN", Value(" 3_2_ 3")}},
                            {{"NPPDOCTOR", Value(20)}, {"PURPOSE", Value(text::from_utf8("Л "))}, {"PR", Value(100)},
                             {"VISIT", Value(1)}, {"SUM_K", Value(5.0)}, {"SMOFIN", Value("-1")}}});
  ASSERT_FALSE(lines.empty());
  EXPECT_FALSE(holds(lines, "Итого"));
  EXPECT_FALSE(holds(lines, "Педиатр")) << "the uninsured row's key is refused by the insured financing";
}

TEST_F(MonthReportTest, WorkingPopulationSplitBefore202010) {
  const auto lines = build({{{"NPPDOCTOR", Value(10)}, {"PURPOSE", Value(text::from_utf8("Л "))}, {"PR", Value(100)},
                             {"VISIT", Value(2)}, {"VISIT1", Value(3)}, {"SUM_K", Value(10.0)},
                             {"SUM1_K", Value(7.0)}, {"SMOFIN", Value(" 3_2_ 3")}, {"SMOFIN1", Value(" 3_1_ 3")}}},
                           {}, "2019");
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(holds(lines, "Работ"));
  EXPECT_TRUE(holds(lines, "Нераб"));
  // One row carries two slots, the plain fields and those ending in 1; 10.00 + 7.00 proves that
  // both were read and added.
  EXPECT_TRUE(holds(lines, "17.00"));
}

TEST_F(MonthReportTest, EmptyMonthHasNoTable) { EXPECT_TRUE(build({}).empty()); }

// Runs the whole building: tables, sheets, menu, viewer and messages. The recorders shown,
// menu_items and sheets grow over repeated runs, so a test that runs twice has to clear what it
// reads by index or size.
class MonthReportBuild : public MonthReportTest {
 protected:
  MonthReportBuild() {
    settings.CPATHTMP = dir + "/tmp/";
    std::filesystem::create_directory(settings.CPATHTMP);
    settings.APLACE = {{1, text::from_utf8("Поликлиника"), {}}, {7, text::from_utf8("Стоматология"), {}}};
  }

  // Runs the building on the rows; returns the dialog's messages (UTF-8).
  std::vector<std::string> run_report(const std::vector<FieldValues>& rows, MonthChoices c, CareKind kind,
                                      MonthFacts facts = {}) {
    std::vector<FieldValues> all;
    for (FieldValues f : rows) {
      // Place 1 just fills a gap, as hospital rows bring their own place; МО and month are imposed
      // on each row.
      if (!f.count("PLACE")) f["PLACE"] = Value(1);
      f["NPPLPU"] = Value(101);
      f["MONTH"] = Value(3);
      all.push_back(f);
    }
    // The year is a member rather than an argument, so a derived fixture can set it in its
    // constructor and both the settings and the file name follow it here.
    settings.CSETYEAR = settings.CFILEYEAR = year;
    // A second run in the same test finds VED still open, and the alias has to be free before the
    // new table takes it.
    if (ws.find("VED") != nullptr) {
      EXPECT_TRUE(ws.close("VED").ok());
    }
    statement_table("ved" + year, "VED", all);
    app::relate_statement_rows(ws, "VED", std::stoi(year));
    screen::RecordingDialog dialog;
    ReportContext context;
    SinkServices services;
    services.folder = settings.CPATHTMP;
    services.menu = [this](const std::vector<std::string>& titles) {
      for (const auto& t : titles) menu_items.push_back(text::to_utf8(t));
      // Hands out the chosen item once and leaves 0 behind, so the next showing ends the menu. A
      // fixed answer would ask for the same sheet again and again.
      return std::exchange(menu_choice, 0);
    };
    services.view = [this](const std::string& title, const std::string& file, int format) {
      shown.push_back(text::to_utf8(title) + "|" + file.substr(file.rfind('/') + 1) + "|" + std::to_string(format));
      // Read during the call, since the folder is expected to be empty after the run. first_line
      // keeps the last file shown, sheets keeps them all in order.
      std::ifstream in(file);
      std::getline(in, first_line);
      sheets.push_back(lorgis::testing::file_bytes(file));
    };
    {
      // The inner block ends the life of the sink and the run before the folder is checked, so
      // whatever their destructors clear away is counted too.
      ReportSink sink(services);
      ReportRun run(settings, ws, dialog, context, sink);
      MonthReport m = month_state(settings, 3, 101, text::from_utf8("Больница"), c);
      // Put into the state after month_state has made it, so the test's flag decides whatever the
      // settings say.
      m.fund_holder = fund_holder;
      // A run that ends in a message to the operator is still ok; the message is found in the
      // returned lines.
      EXPECT_TRUE(build_month_report(run, m, kind, facts).ok());
    }
    EXPECT_TRUE(std::filesystem::is_empty(settings.CPATHTMP)) << "no report file remains";
    return lines(dialog);
  }

  // Two visits of speciality 10 for 10.00 in all. No insurer, attachment or second slot is set, so
  // tests that need them add those fields to their copy.
  static FieldValues visit(int place = 1) {
    return {{"NPPDOCTOR", Value(10)}, {"PURPOSE", Value(text::from_utf8("Л "))}, {"PR", Value(100)},
            {"VISIT", Value(2)},      {"SUM_K", Value(10.0)},                     {"SMOFIN", Value(" 3_2_ 3")},
            {"PLACE", Value(place)}};
  }

  std::string year = "2024";
  bool fund_holder = false;  // the МО holds the funds of its attached patients
  std::vector<std::string> shown, menu_items, sheets;
  int menu_choice = 0;  // the item chosen the first time the menu is shown
  std::string first_line;
};

TEST_F(MonthReportBuild, OneTextWithTheReportLines) {
  MonthChoices c;
  // VIDSMP keeps its default here, which gives one joined text named SVOD.TXT; the next test sets
  // it to 1 and gets numbered sheets.
  c.VIDOTH = 3;
  EXPECT_TRUE(run_report({visit()}, c, CareKind::kPolyclinic).empty());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Отчет|SVOD.TXT|5");
  std::string line = first_line;
  // getline splits at the line feed, so a carriage return would stay at the end; it is taken off
  // before the trailing blanks are trimmed.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  EXPECT_EQ(text::to_utf8(xbase::rtrim(line)), "Отчет по МО : Больница");
}

TEST_F(MonthReportBuild, InsurerSplitGivesTheSheetMenu) {
  MonthChoices c;
  // The split by insurer makes each table a sheet with its own title and numbered file, here
  // SVOD1.TXT.
  c.VIDSMP = 1;
  EXPECT_TRUE(run_report({visit()}, c, CareKind::kPolyclinic).empty());
  ASSERT_EQ(shown.size(), 1u) << "one sheet is shown at once";
  EXPECT_EQ(shown[0], "Поликлиника|SVOD1.TXT|5");
}

TEST_F(MonthReportBuild, NoDataMessages) {
  MonthChoices c;
  c.VIDOTH = 1;
  auto said = run_report({}, c, CareKind::kPolyclinic);
  ASSERT_EQ(said.size(), 1u);
  // A transcript entry joins the message title and its text lines with "|" and puts the answer
  // given after the arrow.
  EXPECT_EQ(said[0],
            "ask Сообщение|Нет данных за Март 2024г.| по МО: Больница|(по поликлинике, застрахованных, в рамках МЗ) -> 1");
  // This time a matching row exists, so the message comes from the kind of care and not from an
  // empty month.
  said = run_report({visit()}, c, CareKind::kAmbulance);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("по скорой помощи"), std::string::npos) << "the ambulance kind says it has no table";
  EXPECT_TRUE(shown.empty());
}

TEST_F(MonthReportBuild, PensionersOfAStandAloneDentalMoAreRefused) {
  MonthChoices c;
  // VIDVED 2 asks for the pensioners. With self_dental set the request is refused even though a
  // row is there to be reported.
  c.VIDVED = 2;
  MonthFacts facts;
  facts.self_dental = true;
  const auto said = run_report({visit()}, c, CareKind::kPolyclinic, facts);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("для самостоятельных стоматологий не предоставляются !|МО: Больница"), std::string::npos);
}

TEST_F(MonthReportBuild, OtherTerritoryTableMissingLeavesTheYearsTable) {
  MonthChoices c;
  c.VIDEXT = 1;
  // No ext2024 table was made, so switching to it cannot succeed; the message has to name the
  // table.
  const auto said = run_report({visit()}, c, CareKind::kPolyclinic);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("ext2024"), std::string::npos);
  storage::WorkArea* ved = ws.find("VED");
  ASSERT_NE(ved, nullptr);
  ASSERT_TRUE(ved->go_top().ok());
  // Speciality 10 comes from the row given above, so reading it proves that VED is open on the
  // year's rows again.
  EXPECT_EQ(app::field_num(*ved, "NPPDOCTOR"), 10);
  EXPECT_TRUE(shown.empty());
}

// Hospital rows of МО 101 in March: a purpose, a place and the values.
FieldValues stay(int place, const char* purpose, int speciality, int cases, int days, double sum) {
  // Days go into both BED_DAY and BED_STAT, cases into both VISIT and VISIT_STAT. Either source
  // then gives the same figure, and a test about their difference has to override one.
  return {{"PLACE", Value(place)},        {"PURPOSE", Value(text::from_utf8(purpose))},
          {"NPPDOCTOR", Value(speciality)}, {"PR", Value(100)},
          {"VISIT", Value(cases)},          {"BED_DAY", Value(days)},
          {"BED_STAT", Value(days)},        {"VISIT_STAT", Value(cases)},
          {"SUM_K", Value(sum)},            {"SMOFIN", Value(" 3_2_ 3")}};
}

TEST_F(MonthReportBuild, HospitalTablesAsOneText) {
  MonthChoices c;
  c.VIDOTH = 3;
  // The one row with care days: 3 days and 150.00 are enough to bring the care columns into the
  // table.
  FieldValues care = stay(5, "К", 30, 1, 4, 1000.0);
  care["BED_CARE"] = Value(3);
  care["SUMMA_CARE"] = Value(150.0);
  EXPECT_TRUE(run_report({stay(5, "К", 30, 2, 10, 2500.5), stay(15, "К", 30, 1, 5, 800.0), stay(9, "К", 50, 1, 7, 3000.0),
                          care, stay(4, "К", 50, 1, 2, 900.0), stay(4, "Д", 30, 3, 9, 450.0),
                          stay(5, "К", kSpecialityLeftOut1, 1, 1, 99.0)},
                         c, CareKind::kHospital)
                  .empty());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Отчет|SVOD.TXT|5");
  const std::string text = text::to_utf8(sheets[0]);
  EXPECT_NE(text.find("Пролеченные с реанимацией"), std::string::npos);
  EXPECT_NE(text.find("По уходу"), std::string::npos) << "care days show the care columns";
  // The 24-hour table's own title lines gave way to the report lines.
  EXPECT_EQ(text.find("Круглосуточный стационар"), std::string::npos);
  // The search is case-sensitive, so the title "Реанимация" is not mistaken for the line "с
  // реанимацией" before it. A title missing on the left gives npos, the largest position, and
  // fails the comparison.
  EXPECT_LT(text.find("Пролеченные с реанимацией"), text.find("Реанимация"));
  EXPECT_LT(text.find("Реанимация"), text.find("Стационар дневного пребывания"));
  // 99.00 is the sum of the row with kSpecialityLeftOut1 and of no other row, so finding it would
  // mean that row was listed.
  EXPECT_EQ(text.find("99.00"), std::string::npos) << "speciality 1242 stays out from 2014";
  // The golden comparison is by bytes, so the sheet goes in unconverted; the UTF-8 copy serves the
  // searches.
  lorgis::testing::expect_golden_bytes(sheets[0], "forms", "month_report_hospital.txt");
}

TEST_F(MonthReportBuild, HospitalSheetsByInsurerWithPlacesOrdered15_9_5) {
  MonthChoices c;
  c.VIDOTH = 3;
  c.VIDSMP = 1;
  // The rows arrive as 5, 15, 9, so the order 15, 9, 5 has to come from the report itself and not
  // from the table.
  EXPECT_TRUE(run_report({stay(5, "К", 30, 2, 10, 2500.0), stay(15, "К", 30, 1, 5, 800.0), stay(9, "К", 50, 1, 7, 3000.0)},
                         c, CareKind::kHospital)
                  .empty());
  ASSERT_EQ(shown.size(), 1u) << "one sheet: shown at once";
  EXPECT_EQ(shown[0], "Круглосуточный стационар|SVOD1.TXT|5");
  const std::string text = text::to_utf8(sheets[0]);
  EXPECT_EQ(text.find("По уходу"), std::string::npos) << "no care days, no care columns";
  lorgis::testing::expect_golden_bytes(sheets[0], "forms", "month_report_hospital_by_insurer.txt");
}

TEST_F(MonthReportBuild, HospitalWithoutRowsSaysSo) {
  MonthChoices c;
  c.VIDOTH = 3;
  // The month is not empty: its row lies in place 14, which the hospital tables do not take, so
  // the message follows from the selection of rows.
  const auto said = run_report({stay(14, "Д", 30, 2, 10, 2500.0)}, c, CareKind::kHospital);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0],
            "ask Сообщение|Нет данных за Март 2024г.| по МО: Больница|(по стационару, застрахованных, в рамках МЗ) -> 1");
  EXPECT_TRUE(shown.empty());
}

TEST_F(MonthReportBuild, FundHolderGroupsWithTheirHeaderRowsAndOnePurposeSeen) {
  fund_holder = true;
  MonthChoices c;
  c.VIDOTH = 3;
  // The default financing refuses uninsured rows, as the test with one purpose shows; with 3 they
  // reach a group of their own.
  c.VIDFIN = 3;
  FieldValues attached = visit();
  attached["ATTACH"] = Value(101);
  attached["NPPSMO"] = Value(3);
  FieldValues performed = visit();
  // Without ATTACH the row is not one of the МО's attached patients. Insurer 3 then places it with
  // the performer, while the uninsured row below has neither field.
  performed["NPPDOCTOR"] = Value(20);
  performed["NPPSMO"] = Value(3);
  FieldValues uninsured = visit();
  uninsured["SMOFIN"] = Value("-1");
  uninsured["SUM_K"] = Value(7.5);
  // The attached row is given first and last, with other groups between, so its group has to
  // gather rows that are not neighbours: 2 + 2 visits, 10.00 + 10.00.
  EXPECT_TRUE(run_report({attached, performed, uninsured, attached}, c, CareKind::kPolyclinic).empty());
  ASSERT_EQ(sheets.size(), 1u);
  const std::string text = text::to_utf8(sheets[0]);
  EXPECT_LT(text.find("МО-Фондодержатель"), text.find("МО-Исполнитель"));
  EXPECT_LT(text.find("МО-Исполнитель"), text.find("Незастрахованные"));
  EXPECT_EQ(text.find("Итого"), std::string::npos) << "one purpose seen: no total columns";
  lorgis::testing::expect_golden_bytes(sheets[0], "forms", "month_report_fund_holder.txt");
}

// Rows of both population slots: the working (suffix "1") and the rest.
FieldValues both_slots(FieldValues f, int working_visits, double working_sum) {
  // The plain fields keep the rest of the population. both_slots(visit(), 1, 4.0) thus holds 2
  // visits for 10.00 and 1 for 4.00, together 3 for 14.00.
  f["VISIT1"] = Value(working_visits);
  f["SUM1_K"] = Value(working_sum);
  f["SMOFIN1"] = Value(" 3_1_ 3");
  return f;
}

TEST_F(MonthReportBuild, WorkingPopulationSplitBefore202010Goldens) {
  year = "2019";
  MonthChoices c;
  c.VIDOTH = 3;
  FieldValues prophylaxis = visit();
  prophylaxis["PURPOSE"] = Value(text::from_utf8("П "));
  prophylaxis["NPPDOCTOR"] = Value(20);
  EXPECT_TRUE(run_report({both_slots(visit(), 1, 4.0), both_slots(prophylaxis, 2, 6.5)}, c, CareKind::kPolyclinic)
                  .empty());
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_NE(text::to_utf8(sheets[0]).find("Работ"), std::string::npos);
  lorgis::testing::expect_golden_bytes(sheets[0], "forms", "month_report_polyclinic_2019.txt");
  // run_report appends, so without this sheets[0] would still be the polyclinic sheet and would be
  // compared with the hospital's golden file.
  sheets.clear();
  FieldValues day = stay(4, "Д", 30, 3, 9, 450.0);
  // VISIT_STAT already fills the ten characters a DBF field name may have, so the second slot's
  // name replaces its last letter instead of adding one.
  day["VISIT_STA1"] = Value(1);
  EXPECT_TRUE(run_report({both_slots(stay(5, "К", 30, 2, 10, 2500.5), 1, 1000.0), day}, c, CareKind::kHospital).empty());
  ASSERT_EQ(sheets.size(), 1u);
  lorgis::testing::expect_golden_bytes(sheets[0], "forms", "month_report_hospital_2019.txt");
}

TEST_F(MonthReportBuild, Pensioners2006Golden) {
  year = "2006";
  settings.CBEGPENS = "200601";
  // This name is expected again in the heading below, so the heading takes it from the settings
  // and not from the insurer number in the rows.
  settings.pens_subsidy_smo = text::from_utf8("Страховая компания");
  settings.APLACE.push_back({2, text::from_utf8("Поликлиника на дому"), {}});
  // PURP and PLAC are both replaced by versions that know place 7; the dental row below refers to
  // that place and to its purpose.
  EXPECT_TRUE(ws.close("PURP").ok());
  table("PURP", "PURP", {{"PLACE", 'N', 2, 0}, {"PURPOSE", 'C', 2, 0}, {"COMMENT", 'C', 60, 0}},
        {{Value(1), Value(text::from_utf8("Л ")), Value(text::from_utf8("Лечебная цель посещения"))},
         {Value(7), Value(text::from_utf8("С ")), Value(text::from_utf8("Стоматология"))}},
        {"STR(PLACE,2) + PURPOSE"});
  EXPECT_TRUE(ws.close("PLAC").ok());
  table("PLAC", "PLAC", {{"PLACE", 'N', 2, 0}, {"COMMENT", 'C', 60, 0}},
        {{Value(1), Value(text::from_utf8("Поликлиника"))}, {Value(7), Value(text::from_utf8("Стоматология"))}},
        {"STR(PLACE,2)"});
  MonthChoices c;
  c.VIDVED = 2;
  FieldValues pensioner = both_slots(visit(), 1, 3.0);
  pensioner["PENS"] = Value("P");
  pensioner["NPPSMO"] = Value(3);
  // Copied after PENS, the insurer and the second slot are set, so the dental row inherits them
  // and stays a pensioner's.
  FieldValues dental = pensioner;
  dental["PLACE"] = Value(7);
  dental["PURPOSE"] = Value(text::from_utf8("С "));
  dental["UET_ALL"] = Value(2.5);
  FieldValues other = visit();  // not a pensioner: left out
  other["NPPDOCTOR"] = Value(20);
  EXPECT_TRUE(run_report({pensioner, dental, other}, c, CareKind::kPolyclinic).empty());
  ASSERT_EQ(sheets.size(), 1u);
  const std::string text = text::to_utf8(sheets[0]);
  EXPECT_NE(text.find("(по пол-ке по застрах.нераб.пенсионерам, фин-ние ч/з Страховая компания)"), std::string::npos);
  // Speciality 20 belongs to the row without PENS alone, so its name in the sheet would show that
  // the row got in.
  EXPECT_EQ(text.find("Педиатр"), std::string::npos);
  lorgis::testing::expect_golden_bytes(sheets[0], "forms", "month_report_pensioners_2006.txt");
}

TEST_F(MonthReportBuild, OtherTerritoryTableGolden) {
  settings.home_region = "45";
  MonthChoices c;
  c.VIDOTH = 3;
  c.VIDEXT = 1;
  c.VIDREG = 1;
  std::vector<FieldValues> other;
  // The three rows differ in city code and sum alone, so a sum found in the text tells which code
  // was accepted; just 700.00, from a longer code beginning with 45, is expected.
  for (auto [city, sum] : {std::pair{"4500000100", 700.0}, {"45000000", 900.0}, {"5000000100", 800.0}}) {
    FieldValues f = stay(5, "К", 30, 1, 6, sum);
    f["NPPLPU"] = Value(101);
    f["MONTH"] = Value(3);
    f["CODCITY"] = Value(city);
    // The treatment date lies in January while MONTH is 3, and the March report still takes the
    // row.
    f["DATE_LECH"] = Value(xbase::Date::from_ymd(2024, 1, 10));
    other.push_back(f);
  }
  statement_table("ext2024", "EXTFILL", other);
  // The EXTFILL alias serves to write the file. It is closed here because the report opens ext2024
  // by itself.
  ASSERT_TRUE(ws.close("EXTFILL").ok());
  EXPECT_TRUE(run_report({stay(5, "К", 50, 2, 10, 2500.0)}, c, CareKind::kHospital).empty());
  ASSERT_EQ(sheets.size(), 1u);
  const std::string text = text::to_utf8(sheets[0]);
  EXPECT_NE(text.find("(иногородние,б/з др.регионов и безадресных)"), std::string::npos);
  EXPECT_NE(text.find("700.00"), std::string::npos);
  EXPECT_EQ(text.find("900.00"), std::string::npos) << "the whole region's code: an address-less patient";
  EXPECT_EQ(text.find("800.00"), std::string::npos) << "another region";
  EXPECT_EQ(text.find("2500.00"), std::string::npos) << "the year's own rows are not read";
  lorgis::testing::expect_golden_bytes(sheets[0], "forms", "month_report_other_territories.txt");
  storage::WorkArea* ved = ws.find("VED");
  ASSERT_NE(ved, nullptr);
  // Both tables are read under the alias VED, so the path is what tells which file is open.
  EXPECT_NE(ved->table().path().find("ved2024"), std::string::npos) << "the year's table is back";
}

// The modernisation programme of 2012: tariffs of the programme and the
// standards of care of its hospital rows.
class MonthReportModernisation : public MonthReportBuild {
 protected:
  MonthReportModernisation() {
    year = "2012";
    // The new dictionary adds specialities 1400, 1401 and 1414, whose rows lead to the two
    // subtotal lines that the polyclinic test looks for.
    EXPECT_TRUE(ws.close("DOC").ok());
    table("DOC", "DOC", {{"NPP", 'N', 4, 0}, {"NAME", 'C', 60, 0}, {"TYPED", 'N', 1, 0}},
          {{Value(10), Value(text::from_utf8("Терапевт")), Value(0)},
           {Value(30), Value(text::from_utf8("Хирургия")), Value(0)},
           {Value(1400), Value(text::from_utf8("Осмотр 14-летних: педиатр")), Value(1)},
           {Value(1401), Value(text::from_utf8("Осмотр 14-летних: хирург")), Value(1)},
           {Value(1414), Value(text::from_utf8("Центр кризисной беременности")), Value(0)}},
          {"STR(NPP,4)"});
    table("MES", "MES", {{"MES_ID", 'N', 2, 0}, {"NAME", 'C', 254, 0}},
          {{Value(1), Value(text::from_utf8("Пневмония"))}, {Value(2), Value(text::from_utf8("Инфаркт"))}},
          {"STR(MES_ID,2)"});
  }

  // A visit paid by the programme: fund and federal sums of both slots.
  static FieldValues paid(int speciality, int visits, double fund, double federal, int place = 1) {
    // The second slot gets half of each sum: paid(10, 2, 100.0, 60.0) holds 100 + 50 from the fund
    // and 60 + 30 federal, 240.00 for 2 + 1 visits. SUM_K stays unset.
    return {{"PLACE", Value(place)},       {"NPPDOCTOR", Value(speciality)}, {"PURPOSE", Value(text::from_utf8("Л "))},
            {"PR", Value(100)},            {"VISIT", Value(visits)},         {"VISIT1", Value(1)},
            {"SUMMA_TF", Value(fund)},     {"SUMMA_FF", Value(federal)},     {"SUMMA1_TF", Value(fund / 2)},
            {"SUMMA1_FF", Value(federal / 2)}, {"SMOFIN", Value(" 3_2_ 3")}, {"SMOFIN1", Value(" 3_1_ 3")}};
  }

  // A 24-hour stay by a standard of care and model.
  static FieldValues standard(int place, int mes, int model, int cases, int days, double fund, double federal) {
    // Purpose and speciality are fixed, so rows differ by place, standard and model. No second
    // slot is filled, and the payment sits in the fund and federal sums.
    return {{"PLACE", Value(place)},   {"PURPOSE", Value(text::from_utf8("К"))}, {"NPPDOCTOR", Value(30)},
            {"PR", Value(100)},        {"MES_ID", Value(mes)},                  {"MODEL_ID", Value(model)},
            {"VISIT", Value(cases)},   {"BED_DAY", Value(days)},               {"BED_STAT", Value(days)},
            {"VISIT_STAT", Value(cases)}, {"SUMMA_TF", Value(fund)},           {"SUMMA_FF", Value(federal)},
            {"SMOFIN", Value(" 3_2_ 3")}};
  }

  // An empty string for no sheet lets a search for an expected text fail in the ordinary way
  // instead of reading from an empty vector.
  std::string sheet() const { return sheets.empty() ? std::string() : text::to_utf8(sheets[0]); }
};

// A subtotal row repeats sums that its detail rows already hold, so the totals have to pass over
// it or count those rows twice. The golden file fixes the resulting figures.
TEST_F(MonthReportModernisation, PolyclinicProgrammeWithSubtotalRowsOutOfTheTotals) {
  MonthChoices c;
  c.VIDTAR = 2;
  // Besides plain speciality 10 the rows bring a zero fund sum and a row of place 2. The closing
  // visit() has no programme sums at all.
  EXPECT_TRUE(run_report({paid(10, 2, 100.0, 60.0), paid(1400, 1, 40.0, 30.0), paid(1401, 1, 0.0, 10.0),
                          paid(1414, 3, 20.0, 6.0), paid(1400, 1, 40.0, 30.0, 2), visit()},
                         c, CareKind::kPolyclinic)
                  .empty());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Отчет|SVOD.TXT|5");
  const std::string text = sheet();
  EXPECT_NE(text.find("Врачи-специалисты"), std::string::npos);
  // Long names are broken with a hyphen at the column's width, so the search takes the first
  // printed piece.
  EXPECT_NE(text.find("Итого по диспансериза-"), std::string::npos);
  EXPECT_NE(text.find("Итого по Центру кризис-"), std::string::npos);
  EXPECT_EQ(text.find("Специальность врача"), std::string::npos) << "the programme alone: no place table";
  lorgis::testing::expect_golden_bytes(sheets[0], "forms", "month_report_modernisation_polyclinic.txt");
}

TEST_F(MonthReportModernisation, ProgrammeDecidesTheTablesOfOneText) {
  // own expects the ordinary place table and modernisation the programme's table; exactly these
  // two flags are checked against each text.
  struct Case {
    int programme;
    bool own, modernisation;
  };
  // Programmes 1 and 4 give the place table alone, 2 the programme alone, 3 and 5 both.
  for (const Case& k : {Case{1, true, false}, Case{2, false, true}, Case{3, true, true}, Case{4, true, false},
                        Case{5, true, true}}) {
    SCOPED_TRACE(k.programme);
    MonthChoices c;
    c.VIDTAR = k.programme;
    // sheet() reads the first entry, so without clearing each pass would go on looking at the text
    // of programme 1.
    shown.clear();
    sheets.clear();
    EXPECT_TRUE(run_report({paid(10, 2, 100.0, 60.0), visit()}, c, CareKind::kPolyclinic).empty());
    ASSERT_EQ(shown.size(), 1u);
    // Each table is recognised by a column heading, and comparing its presence with the flag
    // covers both the wanted and the unwanted table.
    EXPECT_EQ(sheet().find("Специальность врача") != std::string::npos, k.own);
    EXPECT_EQ(sheet().find("Наименование тарифа") != std::string::npos, k.modernisation);
  }
}

TEST_F(MonthReportModernisation, SheetMenuAddsTheProgrammeForJoinedProgrammes) {
  for (int programme : {1, 3, 4, 5}) {
    SCOPED_TRACE(programme);
    MonthChoices c;
    c.VIDSMP = 1;
    c.VIDTAR = programme;
    menu_items.clear();
    shown.clear();
    EXPECT_TRUE(run_report({paid(10, 2, 100.0, 60.0), visit()}, c, CareKind::kPolyclinic).empty());
    if (programme == 3 || programme == 5) {
      // menu_choice is 0, so the menu closes at its first showing and each title is recorded once.
      // No sheet is viewed in this branch.
      ASSERT_EQ(menu_items.size(), 2u);
      EXPECT_EQ(menu_items[0], "Поликлиника");
      EXPECT_EQ(menu_items[1], "Оплата по модернизации");
    } else {
      EXPECT_TRUE(menu_items.empty()) << "one sheet is shown at once";
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0], "Поликлиника|SVOD1.TXT|5");
    }
  }
}

TEST_F(MonthReportModernisation, ProgrammeAloneWithoutRowsSaysSo) {
  MonthChoices c;
  c.VIDTAR = 2;
  c.VIDOTH = 1;
  // The row has an ordinary sum but none of the programme's, so the programme alone finds nothing
  // in a month that is not empty.
  const auto said = run_report({visit()}, c, CareKind::kPolyclinic);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0],
            "ask Сообщение|Нет данных за Март 2012г.| по МО: Больница|(по поликлинике, застрахованных, в рамках МЗ) -> 1");
}

TEST_F(MonthReportModernisation, HospitalProgrammeByStandardOfCare) {
  MonthChoices c;
  c.VIDTAR = 3;
  c.VIDOTH = 1;
  // The first two rows share place 5, standard 1 and model 2; together they hold 3 cases, 28 days
  // and 1800.00. The closing stay has no standard and no programme sums.
  EXPECT_TRUE(run_report({standard(5, 1, 2, 2, 20, 1000.0, 500.0), standard(5, 1, 2, 1, 8, 300.0, 0.0),
                          standard(15, 2, 0, 1, 5, 200.0, 100.0), standard(4, 2, 0, 1, 3, 150.0, 50.0),
                          stay(5, "К", 30, 2, 10, 2500.5)},
                         c, CareKind::kHospital)
                  .empty());
  ASSERT_EQ(shown.size(), 1u);
  const std::string text = sheet();
  EXPECT_NE(text.find("Оплата по модернизации, круглосуточный стационар"), std::string::npos);
  EXPECT_NE(text.find("Оплата по модернизации, реанимация"), std::string::npos);
  // The model number is right-aligned, hence two blanks before the 2.
  EXPECT_NE(text.find("Пневмония (модель  2)"), std::string::npos);
  EXPECT_NE(text.find("Инфаркт"), std::string::npos);
  lorgis::testing::expect_golden_bytes(sheets[0], "forms", "month_report_modernisation_hospital.txt");
}

TEST_F(MonthReportModernisation, HospitalMenuOffersTheProgrammeSheets) {
  MonthChoices c;
  c.VIDTAR = 5;
  c.VIDSMP = 1;
  c.VIDOTH = 1;
  EXPECT_TRUE(run_report({standard(5, 1, 2, 2, 20, 1000.0, 500.0), standard(4, 2, 0, 1, 3, 150.0, 50.0),
                          stay(5, "К", 30, 2, 10, 2500.5)},
                         c, CareKind::kHospital)
                  .empty());
  // The rows are of places 5 and 4, and the programme adds two titles to the ordinary sheet. As
  // menu_choice is 0, the list is recorded from a single showing.
  ASSERT_EQ(menu_items.size(), 3u);
  EXPECT_EQ(menu_items[0], "Круглосуточный стационар");
  EXPECT_EQ(menu_items[1], "Оплата по модернизации, круглосуточный стационар");
  EXPECT_EQ(menu_items[2], "Оплата по модернизации, реанимация");
}

// These reports read PAR instead of VED, so the tests fill it through paraclinic and pass no rows
// to run_report. The purpose in MYPURPOSE has to match the one in the rows and in the PURP entry,
// which gives it a name.
class MonthReportParaclinic : public MonthReportBuild {
 protected:
  MonthReportParaclinic() {
    settings.MYPURPOSE = "20";
    EXPECT_TRUE(ws.close("PURP").ok());
    table("PURP", "PURP", {{"PLACE", 'N', 2, 0}, {"PURPOSE", 'C', 2, 0}, {"COMMENT", 'C', 60, 0}},
          {{Value(10), Value("20"), Value(text::from_utf8("Лабораторные исследования"))}}, {"STR(PLACE,2) + PURPOSE"});
  }

  // Paraclinic rows of МО 101: {month, speciality, examinations, sum}.
  void paraclinic(const std::vector<std::array<int, 4>>& rows, int referrer = 0) {
    const auto fields = testing::dictionary_fields("PAR");
    std::vector<std::vector<Value>> out;
    for (const auto& v : rows) {
      FieldValues f = {{"NPPLPU", Value(101)},        {"MONTH", Value(v[0])}, {"PURPOSE", Value("20")},
                       {"NPPDOCTOR", Value(v[1])},     {"VISIT", Value(v[2])}, {"SUM_K", Value(static_cast<double>(v[3]))},
                       {"SMOFIN", Value(" 3_2_ 3")}, {"LPU_FROM", Value(referrer)}};
      // The row follows the dictionary's field order, and values are matched by name; a field that
      // f lacks keeps a default Value.
      std::vector<Value> row(fields.size());
      for (std::size_t i = 0; i < fields.size(); ++i)
        if (auto it = f.find(fields[i].name); it != f.end()) row[i] = it->second;
      out.push_back(std::move(row));
    }
    // Frees the alias if PAR is already open, so that the new table can be opened under it.
    if (ws.find("PAR") != nullptr) {
      EXPECT_TRUE(ws.close("PAR").ok());
    }
    // The file name carries 2024, the default of the year member, so tests with this table leave
    // the year as it is.
    table("par2024", "PAR", fields, out, testing::dictionary_keys("PAR"));
  }
};

TEST_F(MonthReportParaclinic, AQuarterReadsItsThreeMonthsAndGivesBothVariants) {
  // Months 1 to 3 make the first quarter: 100 + 50 + 90 = 240 for 2 + 1 + 3 = 6 examinations. The
  // April row is there to be left out.
  paraclinic({{1, 10, 2, 100}, {3, 10, 1, 50}, {4, 10, 7, 700}, {2, 20, 3, 90}}, 201);
  MonthChoices c;
  c.KVART = 1;
  // The first showing takes item 1 and the second gets 0, so two titles are recorded twice, four
  // entries in all, while one sheet is viewed.
  menu_choice = 1;
  EXPECT_TRUE(run_report({}, c, CareKind::kParaclinic).empty());
  ASSERT_EQ(menu_items.size(), 4u) << "the menu is shown again after the sheet";
  EXPECT_EQ(menu_items[0], "В разрезе вид.обследований");
  EXPECT_EQ(menu_items[1], "В разрезе прикрепл.МО, вид.обследований");
  ASSERT_EQ(sheets.size(), 1u);
  const std::string text = text::to_utf8(sheets[0]);
  EXPECT_NE(text.find("1-й квартал 2024 г."), std::string::npos);
  EXPECT_EQ(text.find("700"), std::string::npos) << "April is not in the first quarter";
  lorgis::testing::expect_golden_bytes(sheets[0], "forms", "month_report_paraclinic_quarter.txt");
}

TEST_F(MonthReportParaclinic, ByReferringMo) {
  paraclinic({{3, 10, 2, 100}, {3, 20, 3, 90}}, 201);
  MonthChoices c;
  // Equal ends make a period of one month, given by its bounds instead of a quarter.
  c.BEG = c.END = 3;
  // Item 2 is the variant by referring МО; the 201 passed above reaches LPU_FROM of both rows, and
  // the sheet has to show a name for it.
  menu_choice = 2;
  EXPECT_TRUE(run_report({}, c, CareKind::kParaclinic).empty());
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_NE(text::to_utf8(sheets[0]).find("Поликлиника"), std::string::npos) << "the referring МО's name";
  lorgis::testing::expect_golden_bytes(sheets[0], "forms", "month_report_paraclinic_referrers.txt");
}

TEST_F(MonthReportParaclinic, NothingInThePeriod) {
  // The one row is of May, outside the first quarter, so the table exists but the period is empty.
  // The message here names neither the month nor the МО, unlike the polyclinic and hospital ones.
  paraclinic({{5, 10, 2, 100}});
  MonthChoices c;
  c.KVART = 1;
  const auto said = run_report({}, c, CareKind::kParaclinic);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "ask Сообщение|Нет данных по выбранным критериям -> 1");
}

}  // namespace
}  // namespace lorgis::forms::month_report
