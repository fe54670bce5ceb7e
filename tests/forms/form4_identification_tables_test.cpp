// Form 4's dialysis and high-tech tables in the identification years
// (2009-2011). Each statement row of January appears again in March as the
// row of a patient identified then, with its care in January. The hospital's
// tables (the day stay's dialysis, the dialysis of all day hospitals, the
// high-tech tables, the modernisation programme's tables by standard of
// care) take the March row off again, as counted in its own
// month; the polyclinic's own dialysis tables keep it. Goldens in code page
// 866 of each run.
#include <gtest/gtest.h>

#include "form4_run_fixture.h"

namespace lorgis::forms {
namespace {

using testing::FieldValues;
using testing::place_of_care;
using xbase::Date;
using xbase::Value;

std::string u(const char* s) { return text::from_utf8(s); }

// A row of МО 201, speciality `doctor`, all money in SUMMA and SUM_K.
FieldValues row(int month, int place, const char* purpose, int doctor, FieldValues values) {
  FieldValues f = {{"NPPLPU", Value(201)},     {"MONTH", Value(month)},        {"PLACE", Value(place)},
                   {"PURPOSE", Value(u(purpose))}, {"NPPDOCTOR", Value(doctor)}, {"SMOFIN", Value(" 1_1_  1")},
                   {"PR", Value(100)}};
  for (auto& [name, value] : values) f[name] = value;
  if (month == 3 && f.count("DATE_LECH") == 0) f["DATE_LECH"] = Value(Date::from_ymd(2010, 1, 15));
  return f;
}

// A dialysis service row (speciality 10 is a dialysis speciality): its
// services in BED_DAY, its sum.
FieldValues services(int month, int place, int count, double sum) {
  return row(month, place, "Д ", 10,
             {{"DETAIL", Value(3)}, {"BED_DAY", Value(count)}, {"SUMMA", Value(sum)}, {"SUM_K", Value(sum)}});
}

class Form4IdentifiedRuns : public testing::Form4RunFixture {
 protected:
  Form4IdentifiedRuns() {
    settings.CSETYEAR = settings.CFILEYEAR = "2010";
    identification_years = true;
    settings.APLACE1.assign(4, {});
  }

  // The lines of the shown text that hold `what`.
  static std::string lines_with(const std::string& shown, const std::string& what) {
    std::string out;
    for (std::size_t at = shown.find(what); at != std::string::npos; at = shown.find(what, at + 1)) {
      const std::size_t begin = shown.rfind('\n', at) + 1;
      out += shown.substr(begin, shown.find('\n', at) - begin) + "\n";
    }
    return out;
  }

  // The run over January to March, in UTF-8; `raw` keeps the bytes shown.
  std::string run(int vid, int vidstac = 0) {
    ReportChoices c = choices(vid);
    c.VIDSTAC = vidstac;
    raw = run_form4(c, 1, 3);
    return text::to_utf8(raw);
  }

  std::string raw;
};

class Form4IdentifiedDialysis : public Form4IdentifiedRuns {
 protected:
  Form4IdentifiedDialysis() {
    settings.APLACE1[0] = {place_of_care(1, {"Л "}), place_of_care(6, {"Д "})};
    settings.APLACE1[1] = {place_of_care(8, {"Д "})};
    statement_table("ved2010", "VED",
                    {row(1, 1, "Л ", 10, {{"DETAIL", Value(3)}, {"BED_DAY", Value(10)}, {"SUMMA", Value(1000)},
                                          {"SUM_K", Value(1000)}}),
                     row(3, 1, "Л ", 10, {{"DETAIL", Value(3)}, {"BED_DAY", Value(1)}, {"SUMMA", Value(100)},
                                          {"SUM_K", Value(100)}}),
                     services(1, 6, 8, 800), services(3, 6, 1, 100),
                     services(1, 8, 12, 1200), services(3, 8, 1, 100),
                     // the hospital's dialysis case: one treated (BED_DAY), seven days
                     row(1, 8, "Д ", 10, {{"BED_DAY", Value(1)}, {"VISIT", Value(7)}, {"BED_STAT", Value(7)}})});
    EXPECT_TRUE(ws.set_relation("VED", "DOC", "STR(NPPDOCTOR,4)").ok());
  }
};

TEST_F(Form4IdentifiedDialysis, PolyclinicTablesKeepTheRow) {
  const std::string shown = run(1);
  // services 10 + 1 and 8 + 1: the March rows stay
  EXPECT_NE(shown.find("│    11│1100.00│"), std::string::npos) << shown;
  EXPECT_NE(shown.find("│     9│900.00│"), std::string::npos) << shown;
  lorgis::testing::expect_golden_bytes(raw, "forms", "form4_identified_dialysis_polyclinic.txt");
}

TEST_F(Form4IdentifiedDialysis, HospitalDayStayTakesTheRowOff) {
  const std::string shown = run(2);
  EXPECT_NE(shown.find("│     1│    12│1200.00│"), std::string::npos) << lines_with(shown, "Терапевт");
  EXPECT_NE(shown.find("Сумма с/инд                 -         1200.00"), std::string::npos) << shown;
  lorgis::testing::expect_golden_bytes(raw, "forms", "form4_identified_dialysis_day_stay.txt");
  identification_years = false;
  const std::string every = run(2);
  EXPECT_NE(every.find("│     1│    13│1300.00│"), std::string::npos) << lines_with(every, "Терапевт");
}

TEST_F(Form4IdentifiedDialysis, AllDayHospitalsTakeTheRowOff) {
  // The polyclinic's part (8 services), the hospital's (one treated, 12
  // services) and both.
  const std::string shown = run(15);
  EXPECT_NE(shown.find("│взр│100│     8│800.00│     1│    12│1200.00│     1│    20│2000.00│"), std::string::npos)
      << lines_with(shown, "Терапевт");
  lorgis::testing::expect_golden_bytes(raw, "forms", "form4_identified_dialysis_all_day.txt");
  identification_years = false;
  const std::string every = run(15);
  EXPECT_NE(every.find("│взр│100│     9│900.00│     1│    13│1300.00│     1│    22│2200.00│"), std::string::npos)
      << lines_with(every, "Терапевт");
}

// High-tech care: round-the-clock (kind 2) and the day hospitals of the
// polyclinic and the hospital (kind 15).
FieldValues high_tech(int month, int place, const char* purpose, int hmp, int cases, int days, double sum) {
  return row(month, place, purpose, 30,
             {{"HMP_ID", Value(hmp)}, {"VISIT", Value(cases)}, {"VISIT_STAT", Value(cases)},
              {"BED_DAY", Value(days)}, {"BED_STAT", Value(days)}, {"SUMMA", Value(sum)}, {"SUM_K", Value(sum)}});
}

class Form4IdentifiedHighTech : public Form4IdentifiedRuns {
 protected:
  Form4IdentifiedHighTech() {
    settings.APLACE1[0] = {place_of_care(6, {"Д "})};
    settings.APLACE1[1] = {place_of_care(5, {"К "}), place_of_care(8, {"Д "})};
    high_tech_tables({{Value(10), Value(1), Value(101), Value("01.00.1.001"), Value(5), Value(2)},
                      {Value(20), Value(1), Value(101), Value("01.00.2.002"), Value(8), Value(1)}},
                     {{Value(1), Value(u("Абдоминальная хирургия")), Value(xbase::stod("20100101")), Value(Date())}});
    statement_table("ved2010", "VED",
                    {high_tech(1, 5, "К ", 10, 2, 16, 4000), high_tech(3, 5, "К ", 10, 1, 8, 2000),
                     high_tech(1, 8, "Д ", 20, 1, 6, 1500), high_tech(1, 6, "Д ", 20, 3, 9, 900),
                     high_tech(3, 6, "Д ", 20, 1, 3, 300)});
    EXPECT_TRUE(ws.set_relation("VED", "DOC", "STR(NPPDOCTOR,4)").ok());
  }
};

TEST_F(Form4IdentifiedHighTech, RoundTheClockTakesTheRowOff) {
  const std::string shown = run(2, 2);
  EXPECT_NE(shown.find("│      2│    16│4000.00│"), std::string::npos) << lines_with(shown, "01.00.1.001");
  // the footer: round-the-clock 4000.00 and the day stay 1500.00
  EXPECT_NE(shown.find("Сумма б/инд                 -         5500.00"), std::string::npos) << shown;
  lorgis::testing::expect_golden_bytes(raw, "forms", "form4_identified_high_tech.txt");
  identification_years = false;
  const std::string every = run(2, 2);
  EXPECT_NE(every.find("│      3│    24│6000.00│"), std::string::npos) << lines_with(every, "01.00.1.001");
}

TEST_F(Form4IdentifiedHighTech, DayHospitalsOfBothPlacesTakeTheRowOff) {
  // The hospital's day stay (one treated, 6 days, 1500.00) and the
  // polyclinic's day hospital (3 cases, 9 days, 900.00) in one kind's row.
  const std::string shown = run(15, 2);
  EXPECT_NE(shown.find("Высокотехнологичная медицинская помощь в ДС"), std::string::npos) << shown;
  EXPECT_NE(shown.find("│      4│    15│2400.00│"), std::string::npos) << lines_with(shown, "01.00.2.002");
  lorgis::testing::expect_golden_bytes(raw, "forms", "form4_identified_high_tech_day.txt");
  identification_years = false;
  const std::string every = run(15, 2);
  EXPECT_NE(every.find("│      5│    18│2700.00│"), std::string::npos) << lines_with(every, "01.00.2.002");
}

// The modernisation programme of 2011 by standard of care: its
// round-the-clock table takes the March row off again too.
TEST_F(Form4IdentifiedRuns, StandardsOfCareTakeTheRowOff) {
  settings.CSETYEAR = settings.CFILEYEAR = "2011";
  settings.APLACE1[1] = {place_of_care(5, {"К "})};
  table("MES", "MES", {{"MES_ID", 'N', 2, 0}, {"NAME", 'C', 254, 0}}, {{Value(2), Value(u("Пневмония"))}},
        {"STR(MES_ID,2)"});
  auto standard = [](int month, int treated, int days, double federal, double fund) {
    return row(month, 5, "К ", 30,
               {{"MES_ID", Value(2)}, {"VISIT", Value(treated)}, {"VISIT_STAT", Value(treated)},
                {"BED_DAY", Value(days)}, {"BED_STAT", Value(days)}, {"SUMMA", Value(federal + fund)},
                {"SUM_K", Value(federal + fund)}, {"SUMMA_FF", Value(federal)}, {"SUMMA_TF", Value(fund)},
                {"DATE_LECH", month == 3 ? Value(Date::from_ymd(2011, 1, 15)) : Value(Date())}});
  };
  statement_table("ved2011", "VED", {standard(1, 2, 20, 12000, 3000), standard(3, 1, 9, 6000, 1000)});
  EXPECT_TRUE(ws.set_relation("VED", "DOC", "STR(NPPDOCTOR,4)").ok());
  ReportChoices c = choices(2);
  c.VIDTAR = 2;
  c.TARMES = 3;
  raw = run_form4(c, 1, 3);
  const std::string shown = text::to_utf8(raw);
  EXPECT_NE(shown.find("│     2│    20│12000.00│3000.00│15000.00│"), std::string::npos) << lines_with(shown, "Пневмония");
  lorgis::testing::expect_golden_bytes(raw, "forms", "form4_identified_standards.txt");
  identification_years = false;
  const std::string every = text::to_utf8(run_form4(c, 1, 3));
  EXPECT_NE(every.find("│     3│    29│18000.00│4000.00│22000.00│"), std::string::npos) << lines_with(every, "Пневмония");
}

}  // namespace
}  // namespace lorgis::forms
