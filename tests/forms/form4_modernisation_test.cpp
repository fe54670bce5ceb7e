// Form 4 under the modernisation programme (2011-2012): the polyclinic's
// rows by speciality with the 14-year-olds' and the crisis centre's total
// rows, the hospital's rows by standard of care, and whole runs of both
// kinds over a small statement table of 2012 (golden, code page 866).
#include <gtest/gtest.h>

#include "form4_cells.h"
#include "form4_run_fixture.h"
#include "forms/form4/form4_modernisation.h"

namespace lorgis::forms {
namespace {

using testing::FieldValues;
using xbase::Value;

std::string u(const char* s) { return text::from_utf8(s); }

// Counts and money are both in hundredths: n 200 is 2 visits and federal 30000 is 300.00. The last
// argument decides whether an ordinary speciality keeps its own row or goes to the shared one.
ModernisationVisit visit(int speciality, const char* name, int typed, Hundredths n, std::int64_t federal,
                         std::int64_t fund, bool by_speciality = false) {
  return ModernisationVisit{speciality, u(name), typed, by_speciality, n, federal, fund};
}

// The rows as "name|type|cells" lines, in key order.
std::string rows_of(const SectionRows& rows) {
  std::string out;
  for (const auto& [key, row] : rows.rows()) {
    out += text::to_utf8(key.name) + "|" + text::to_utf8(key.type) + "|";
    // Cells without a value do not appear in the line: a visit with a fund sum of 0 shows no cell
    // 5. An expected string therefore also proves which cells stayed untouched.
    for (const auto& [c, v] : filled(row)) out += std::to_string(c) + "=" + std::to_string(v) + " ";
    out += row.detail ? "text\n" : "\n";
  }
  return out;
}

// Cell 3 takes the visits, 4 the federal sum, 5 the fund's sum and 6 both together: 30000 + 10000
// = 40000. The speciality number picks the row: 30 goes to the shared row, 1401 and 1415 keep a
// row of their own and feed a total row as well. That total row is marked as text, so that the
// same visit is not summed twice.
TEST(Form4Modernisation, WhereAProgrammeVisitCounts) {
  struct Case {
    const char* what;
    ModernisationVisit v;
    const char* rows;
  };
  const Case cases[] = {
      {"another speciality goes to the shared row", visit(30, "Хирургия", 0, 200, 30000, 10000),
       "Врачи-специалисты|   |3=200 4=30000 5=10000 6=40000 \n"},
      {"shown by speciality it keeps its own row", visit(30, "Хирургия", 0, 200, 30000, 10000, true),
       "Хирургия|взр|3=200 4=30000 5=10000 6=40000 \n"},
      {"a 14-year-olds' examination feeds its total too", visit(1401, "Педиатр (14 лет)", 1, 100, 50000, 0),
       "ИТОГО по диспансеризации 14-х подростков||3=100 4=50000 6=50000 text\n"
       "Педиатр (14 лет)|дет|3=100 4=50000 6=50000 \n"},
      {"the crisis centre feeds its own total", visit(1415, "Психолог", 0, 300, 0, 9000),
       "ИТОГО по Центру кризисной беременности||3=300 5=9000 6=9000 text\n"
       "Психолог|взр|3=300 5=9000 6=9000 \n"},
  };
  for (const Case& c : cases) {
    // Fresh rows for each case, because the expected text lists the whole table and would
    // otherwise include the rows of the cases before.
    SectionRows rows;
    add_modernisation_visit(rows, c.v);
    EXPECT_EQ(rows_of(rows), c.rows) << c.what;
  }
}

// The other specialities first, then each kept-apart group with its total
// row as text: the totals line counts every visit once.
TEST(Form4Modernisation, PolyclinicTableGolden) {
  SectionRows rows;
  add_modernisation_visit(rows, visit(30, "Хирургия", 0, 200, 30000, 10000));
  add_modernisation_visit(rows, visit(10, "Терапевт", 0, 100, 15000, 0));
  // The crisis centre goes in before the 14-year-olds, yet is expected after them: the print order
  // comes from the rows' keys and not from the order of adding.
  add_modernisation_visit(rows, visit(1415, "Психолог", 0, 300, 0, 9000));
  add_modernisation_visit(rows, visit(1401, "Педиатр (14 лет)", 1, 100, 50000, 0));
  add_modernisation_visit(rows, visit(1400, "Гинеколог (14 лет)", 1, 100, 45000, 0));
  Sheet sheet;
  auto w = POLPM(sheet, 0, rows, "201203");
  ASSERT_TRUE(w.ok()) << w.error().describe();
  const std::string text = joined(sheet);
  const auto others = text.find("Врачи-специалисты"), teens = text.find("Гинеколог (14 лет)"),
             teens_total = text.find("ИТОГО по диспансеризации"), crisis = text.find("Психолог"),
             crisis_total = text.find("ИТОГО по Центру");
  EXPECT_LT(others, teens);
  EXPECT_LT(teens, teens_total);
  EXPECT_LT(teens_total, crisis);
  EXPECT_LT(crisis, crisis_total);
  // 400.00 + 150.00 + 90.00 + 500.00 + 450.00 = 1590.00, federal and fund sums together. If the
  // text rows of the two groups were added too, their 950.00 and 90.00 would count a second time.
  EXPECT_NE(text.find(" 1590.00"), std::string::npos) << "the visits' total sum, each once:\n" << text;
  lorgis::testing::expect_golden_bytes(sheet_text(sheet), "forms", "form4_programme_polyclinic.txt");
}

TEST(Form4Modernisation, StandardsOfCareGolden) {
  SectionRows round_the_clock, reanimation;
  StandardOfCareValues v{300, 2100, 300, 2000, 900000, 300000};
  // The key is built with the same arguments as the one for the reanimation rows below, so
  // pneumonia has a row under an equal key in both tables.
  SectionRow& row = round_the_clock.at(standard_of_care_key("", "", 2, 0, u("Пневмония")));
  add_standard_round_the_clock(row, v);
  // A subrow is filled separately: adding to the row does not reach it, so the same values are
  // added once more here.
  SectionRow& sub = row.subrows[" 101"];
  sub.label = u("-Город");
  add_standard_round_the_clock(sub, v);
  // Added after pneumonia but expected above it, which shows that the standard's name orders the
  // rows.
  add_standard_round_the_clock(round_the_clock.at(standard_of_care_key("", "", 1, 1, u("Инфаркт (модель 1)"))),
                               StandardOfCareValues{100, 900, 100, 900, 0, 150000});
  add_standard_reanimation(reanimation.at(standard_of_care_key("", "", 2, 0, u("Пневмония"))),
                           StandardOfCareValues{500, 100, 100, 500, 60000, 0});
  Sheet sheet;
  auto w = STACMDR(sheet, 0, round_the_clock, reanimation, false, 2, "201203");
  ASSERT_TRUE(w.ok()) << w.error().describe();
  const std::string text = joined(sheet);
  EXPECT_EQ(text.find("Профиль коек"), std::string::npos) << "no speciality columns without every speciality";
  EXPECT_LT(text.find("Инфаркт"), text.find("Пневмония")) << "rows by the standard's name";
  lorgis::testing::expect_golden_bytes(sheet_text(sheet), "forms", "form4_programme_standards.txt");
}

// Whole runs over a statement table of 2012.
FieldValues statement(int place, const char* purpose, int doctor, int visits, double federal, double fund,
                      int mes = 0, int days = 0) {
  // The federal and the fund's part are stored apart and their sum goes into both SUMMA and SUM_K:
  // 12000 and 3000 give 15000. Visits and days are each written to two fields, so polyclinic and
  // hospital rows can share this helper; a polyclinic row leaves the standard and the days at 0.
  return {{"NPPLPU", Value(201)},
          {"MONTH", Value(2)},
          {"PLACE", Value(place)},
          {"PURPOSE", Value(u(purpose))},
          {"NPPDOCTOR", Value(doctor)},
          {"SMOFIN", Value(" 1_1_  1")},
          {"VISIT", Value(visits)},
          {"VISIT_STAT", Value(visits)},
          {"BED_DAY", Value(days)},
          {"BED_STAT", Value(days)},
          {"MES_ID", Value(mes)},
          {"SUMMA", Value(federal + fund)},
          {"SUM_K", Value(federal + fund)},
          {"SUMMA_FF", Value(federal)},
          {"SUMMA_TF", Value(fund)}};
}

// A small 2012 statement table with both kinds of care: places 1 and 2 form the polyclinic group,
// 4 and 5 the hospital group. Each run picks its rows from this one table, so a row added for one
// test also changes the golden output of the others of its kind.
class Form4ProgrammeRun : public testing::Form4RunFixture {
 protected:
  Form4ProgrammeRun() {
    settings.CSETYEAR = settings.CFILEYEAR = "2012";
    settings.APLACE1.assign(4, {});
    auto place = [](int code, std::vector<std::string> purposes) {
      app::PlaceOfCare p;
      p.code = code;
      p.purposes = std::move(purposes);
      return p;
    };
    settings.APLACE1[0] = {place(1, {u("Л ")}), place(2, {u("Л ")})};
    settings.APLACE1[1] = {place(4, {u("К ")}), place(5, {u("К ")})};
    // The base fixture already has a DOC table open. It must be closed before this dictionary,
    // which adds the programme's specialities 1401 and 1414, can take over the alias that the
    // relation below looks up.
    EXPECT_TRUE(ws.close("DOC").ok());
    table("DOC2012", "DOC",
          {{"NPP", 'N', 4, 0}, {"NAME", 'C', 60, 0}, {"TYPED", 'N', 1, 0}, {"PARAM_EX", 'C', 100, 0}},
          {{Value(30), Value(u("Хирургия")), Value(0), Value("")},
           {Value(1401), Value(u("Педиатр (14 лет)")), Value(1), Value("")},
           {Value(1414), Value(u("Акушер-гинеколог")), Value(0), Value("")}},
          {"STR(NPP,4)"});
    table("MES", "MES", {{"MES_ID", 'N', 2, 0}, {"NAME", 'C', 254, 0}},
          {{Value(2), Value(u("Пневмония"))}, {Value(3), Value(u("Инсульт"))}}, {"STR(MES_ID,2)"});
    // The visit of speciality 1414, paid by the fund alone with 350.50, is the one that brings up
    // the crisis centre's total. Standard 2 has a row with both sums and one with a federal sum
    // only; standard 3 has only the fund's 8000, which is what separates the TARMES choices.
    statement_table("ved2012", "VED",
                    {statement(1, "Л ", 30, 4, 400, 100), statement(2, "Л ", 1401, 2, 900, 0),
                     statement(1, "Л ", 1414, 1, 0, 350.5), statement(5, "К ", 30, 2, 12000, 3000, 2, 20),
                     statement(5, "К ", 30, 1, 0, 8000, 3, 9), statement(4, "К ", 30, 6, 700, 0, 2, 1)});
    EXPECT_TRUE(ws.set_relation("VED", "DOC", "STR(NPPDOCTOR,4)").ok());
  }


  // vid 1 prints the polyclinic and 2 the hospital. TARMES 3, the default, keeps rows whatever
  // their source of money. The months 1 to 2 take in the statement rows, all of February.
  std::string run(int vid, int tarmes = 3) {
    ReportChoices c = choices(vid);
    c.VIDTAR = 2;
    c.TARMES = tarmes;
    return run_form4(c, 1, 2);
  }
};

TEST_F(Form4ProgrammeRun, PolyclinicBySpeciality) {
  const std::string shown = run(1);
  // The report is compared as code page 866 bytes, so the text looked for is converted rather than
  // the report.
  EXPECT_NE(shown.find(u("-------------ВСЕГО по поликлинике------------")), std::string::npos) << shown;
  EXPECT_NE(shown.find(u("ИТОГО по Центру кризисной беременности")), std::string::npos);
  lorgis::testing::expect_golden_bytes(shown, "forms", "form4_programme_polyclinic_run.txt");
}

TEST_F(Form4ProgrammeRun, HospitalByStandardOfCare) {
  const std::string all = run(2);
  EXPECT_NE(all.find(u("Инсульт")), std::string::npos) << all;
  lorgis::testing::expect_golden_bytes(all, "forms", "form4_programme_hospital_run.txt");
  // TARMES 1: only rows with a federal sum; the stroke row has none.
  const std::string federal = run(2, 1);
  EXPECT_EQ(federal.find(u("Инсульт")), std::string::npos) << federal;
  EXPECT_NE(federal.find(u("Пневмония")), std::string::npos);
  // TARMES 2 keeps rows without a federal sum, not every row with a fund sum: pneumonia disappears
  // although one of its rows carries 3000 from the fund next to 12000 federal.
  const std::string fund_only = run(2, 2);
  EXPECT_NE(fund_only.find(u("Инсульт")), std::string::npos);
  EXPECT_EQ(fund_only.find(u("Пневмония")), std::string::npos) << fund_only;
}

}  // namespace
}  // namespace lorgis::forms
