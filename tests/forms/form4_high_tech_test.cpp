// Form 4's high-tech care tables: the cells of a slot, the description of
// a kind of care from the reference tables, the grouped table (golden,
// code page 866) and a whole run of kind 2 over a small statement table.
#include <gtest/gtest.h>

#include "form4_cells.h"
#include "form4_run_fixture.h"
#include "forms/form4/form4_high_tech.h"

namespace lorgis::forms {
namespace {

using Cells = std::map<int, Hundredths>;
using testing::FieldValues;
using xbase::Value;

std::string u(const char* s) { return text::from_utf8(s); }

TEST(Form4HighTech, CellsOfASlot) {
  struct Case {
    const char* what;
    HighTechValues v;
    bool extra_fin;
    Cells cells;
  };
  const Case cases[] = {
      {"count, days, sum and care days", {200, 1400, 300, 500000, 7000, false}, false,
       {{6, 200}, {7, 1400}, {8, 500000}, {11, 300}}},
      {"extra financing adds its sum", {200, 1400, 0, 500000, 7000, false}, true,
       {{6, 200}, {7, 1400}, {8, 500000}, {12, 7000}}},
      {"an above-base row also fills the last block", {100, 700, 0, 250000, 0, true}, true,
       {{6, 100}, {7, 700}, {8, 250000}, {13, 100}, {14, 700}, {15, 250000}}},
      {"above base without extra financing: no block", {100, 700, 0, 250000, 0, true}, false,
       {{6, 100}, {7, 700}, {8, 250000}}},
  };
  for (const Case& c : cases) {
    SectionRow row;
    FILLMASHMP(row, c.v, c.extra_fin);
    EXPECT_EQ(filled(row), c.cells) << c.what;
  }
}

HighTechRow kind(const char* group, const char* code, int method, const char* name, HighTechValues v) {
  HighTechRow r;
  r.d = HighTechDescription{code, u(name), u("Модель"), u("хир."), std::to_string(method) + u(" Метод"), method,
                            u(group)};
  FILLMASHMP(r.cells, v, true);
  return r;
}

// Two groups of the federal list: each opens with its total between empty
// rows, its kinds follow as text; the totals line counts each kind once.
TEST(Form4HighTech, GroupedTableGolden) {
  HighTechRows rows;
  rows[12] = kind("02 Онкология", "09.00.2.001", 7, "Онкология", {100, 1000, 0, 300000, 0, false});
  rows[11] = kind("01 Абдоминальная хирургия", "01.00.1.001", 3, "Хирургия", {200, 1600, 0, 400000, 5000, false});
  rows[10] = kind("01 Абдоминальная хирургия", "01.00.1.001", 1, "Хирургия", {100, 700, 0, 200000, 0, true});
  SectionRow& sub = rows[12].cells.subrows[" 101"];
  sub.label = u("-Город");
  FILLMASHMP(sub, {100, 1000, 0, 300000, 0, false}, true);
  Sheet sheet;
  auto w = STACHMP(sheet, 0, rows, 2, HighTechMode::kReanimation, "201903");
  ASSERT_TRUE(w.ok()) << w.error().describe();
  const std::string text = joined(sheet);
  EXPECT_NE(text.find("Реанимация (ВМП)"), std::string::npos);
  EXPECT_NE(text.find("(стат)"), std::string::npos) << "the reanimation counts are statistical";
  EXPECT_LT(text.find("1 Метод"), text.find("3 Метод")) << "kinds by method number";
  EXPECT_LT(text.find("Абдоминальная"), text.find("Онкология"));
  lorgis::testing::expect_golden_bytes(sheet_text(sheet), "forms", "form4_high_tech.txt");
}

// A run of kind 2 with high-tech care only.
FieldValues stay(int place, const char* purpose, int hmp, int cases, int days, double sum) {
  return {{"NPPLPU", Value(201)},      {"MONTH", Value(3)},         {"PLACE", Value(place)},
          {"PURPOSE", Value(u(purpose))}, {"NPPDOCTOR", Value(30)}, {"SMOFIN", Value(" 1_1_  1")},
          {"VISIT", Value(cases)},     {"VISIT_STAT", Value(cases)}, {"BED_DAY", Value(days)},
          {"BED_STAT", Value(days)},   {"HMP_ID", Value(hmp)},      {"SUMMA", Value(sum)},
          {"SUM_K", Value(sum)}};
}

class Form4HighTechRun : public testing::Form4RunFixture {
 protected:
  Form4HighTechRun() {
    settings.CSETYEAR = settings.CFILEYEAR = "2019";
    settings.APLACE1.assign(4, {});
    auto place = [](int code, const char* purpose) {
      app::PlaceOfCare p;
      p.code = code;
      p.purposes = {u(purpose)};
      return p;
    };
    settings.APLACE1[0] = {place(6, "Д ")};
    settings.APLACE1[1] = {place(4, "К "), place(5, "К "), place(8, "Д ")};
    high_tech_tables({{Value(10), Value(1), Value(101), Value("01.00.1.001"), Value(5), Value(2)},
                      {Value(20), Value(2), Value(202), Value("09.00.2.001"), Value(8), Value(1)}},
                     {{Value(1), Value(u("Абдоминальная хирургия")), Value(xbase::stod("20190101")), Value(xbase::Date())},
                      {Value(2), Value(u("Онкология")), Value(xbase::stod("20190101")), Value(xbase::Date())}});
    statement_table("ved2019", "VED",
                    {stay(5, "К ", 10, 2, 16, 400000), stay(5, "К ", 20, 1, 10, 300000),
                     stay(4, "К ", 10, 3, 1, 90000), stay(8, "Д ", 20, 1, 6, 150000),
                     stay(5, "К ", 0, 4, 30, 120000),
                     // the polyclinic's day hospital: only kind 15 walks it
                     stay(6, "Д ", 20, 2, 12, 50000), stay(6, "Д ", 0, 5, 20, 10000)});
  }


  std::string run(int vidstac, int vid = 2) {
    ReportChoices c = choices(vid);
    c.VIDSTAC = vidstac;
    return run_form4(c, 3, 3);
  }
};

TEST_F(Form4HighTechRun, ThreeTablesInTheMainText) {
  const std::string shown = run(2);
  EXPECT_NE(shown.find(u("Высокотехнологичная медицинская помощь в КС")), std::string::npos) << shown;
  EXPECT_NE(shown.find(u("Реанимация (ВМП)")), std::string::npos);
  EXPECT_NE(shown.find(u("Высокотехнологичная медицинская помощь в ДС")), std::string::npos);
  EXPECT_NE(shown.find(u("Язва желудка")), std::string::npos) << "the model before 2020 from HMP_MOD";
  EXPECT_NE(shown.find(u("-------------ВСЕГО по стационару------------")), std::string::npos);
  EXPECT_EQ(shown.find("1200.00"), std::string::npos) << "the row without high-tech care is left out";
  lorgis::testing::expect_golden_bytes(shown, "forms", "form4_high_tech_run.txt");
}

// Day hospitals of all types: the high-tech care of the polyclinic's day
// hospital joins that of the hospital's day stay in the day-stay table.
TEST_F(Form4HighTechRun, PolyclinicDayHospitalInTheDayStayTable) {
  const std::string shown = run(2, 15);
  EXPECT_EQ(shown.find(u("Высокотехнологичная медицинская помощь в КС")), std::string::npos) << shown;
  // kind 20: one treated at the hospital and two cases at the polyclinic
  EXPECT_NE(shown.find(u("│      3│    18│200000.00│")), std::string::npos) << text::to_utf8(shown);
  EXPECT_EQ(shown.find("10000.00"), std::string::npos) << "the polyclinic's row without high-tech care is left out";
  lorgis::testing::expect_golden_bytes(shown, "forms", "form4_high_tech_day_hospitals_run.txt");
}

}  // namespace
}  // namespace lorgis::forms
