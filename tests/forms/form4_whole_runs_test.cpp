// Whole runs of form 4 over small statement tables, each a golden in code
// page 866: the hospital of 2010 on all five sheets with the footer's
// treated count, the hospital of 2015 with the sums without indexation and
// the extra financing asked for, and dispensarisation and medical
// examinations with their fixed rows, specialists and studies.
#include <gtest/gtest.h>

#include "form4_run_fixture.h"

namespace lorgis::forms {
namespace {

using testing::FieldValues;
using testing::place_of_care;
using xbase::Value;

std::string u(const char* s) { return text::from_utf8(s); }

// A row of МО 201 in the month, at the place with the purpose, of the
// speciality; the other fields as given.
FieldValues row(int month, int place, const char* purpose, int doctor, const FieldValues& values) {
  FieldValues f = {{"NPPLPU", Value(201)},         {"MONTH", Value(month)},        {"PLACE", Value(place)},
                   {"PURPOSE", Value(u(purpose))}, {"NPPDOCTOR", Value(doctor)}, {"SMOFIN", Value(" 1_1_  1")},
                   {"PR", Value(100)}};
  for (const auto& [name, value] : values) f[name] = value;
  return f;
}

// A hospital row: the first count in VISIT, the second in BED_DAY (the
// treated and bed-days round the clock; the days and the treated in
// reanimation and the day stay), the statistical count and days as the
// treated and days; sums without and with indexation.
FieldValues stay(int month, int place, const char* purpose, int doctor, int visit, int bed_day, double sum,
                 double indexed, FieldValues more = {}) {
  const bool swapped = place == 4 || place == 14 || std::string(purpose) == "Д ";
  more.insert({{"VISIT", Value(visit)},
               {"VISIT_STAT", Value(swapped ? bed_day : visit)},
               {"BED_DAY", Value(bed_day)},
               {"BED_STAT", Value(swapped ? visit : bed_day)},
               {"SUMMA", Value(sum)},
               {"SUM_K", Value(indexed)}});
  return row(month, place, purpose, doctor, more);
}

class Form4WholeRuns : public testing::Form4RunFixture {
 protected:
  void hospital_places() {
    settings.APLACE1.assign(4, {});
    settings.APLACE1[1] = {place_of_care(4, {"К "}), place_of_care(5, {"К "}), place_of_care(8, {"Д "}), place_of_care(9, {"К "})};
  }
  void statements(const std::vector<FieldValues>& rows) {
    statement_table("ved" + settings.CSETYEAR, "VED", rows);
    EXPECT_TRUE(ws.set_relation("VED", "DOC", "STR(NPPDOCTOR,4)").ok());
  }
};

// 2010: round-the-clock care (a whole case, an unfinished one of 80
// percent, a short stay of 40, a stay with reanimation at place 9, care
// days), reanimation and the day stay. Before 2011 the footer counts the
// treated round the clock and, in brackets, the reanimation and day-stay
// days.
TEST_F(Form4WholeRuns, Hospital2010WithTheTreatedCount) {
  settings.CSETYEAR = settings.CFILEYEAR = "2010";
  hospital_places();
  statements({stay(1, 5, "К ", 30, 3, 30, 30000, 33000,
                   {{"BED_CARE", Value(4)}, {"SUMMA_CARE", Value(800)}, {"SUM_CARE_K", Value(880)}}),
              stay(2, 5, "К ", 30, 1, 5, 4000, 4400, {{"PR", Value(80)}}),
              stay(2, 5, "К ", 50, 1, 2, 1000, 1100, {{"PR", Value(40)}, {"PRIZN_ZS", Value(1)}}),
              stay(2, 9, "К ", 30, 1, 12, 15000, 16500),
              stay(1, 4, "К ", 30, 6, 2, 6000, 6600),
              stay(2, 8, "Д ", 50, 14, 2, 4000, 4400)});
  const std::string shown = run_form4(choices(2), 1, 2);
  const std::string utf8 = text::to_utf8(shown);
  // treated: 3 + 1 + 1 + 1 round the clock; days: 6 in reanimation, 14 in
  // the day stay
  EXPECT_NE(utf8.find("Кол-во пролеченных(койко-дней) - 6 ( 20 )"), std::string::npos) << utf8;
  // sums: 30000 + 800 + 4000 + 1000 + 15000 + 6000 + 4000
  EXPECT_NE(utf8.find("Сумма б/инд                 -        60800.00"), std::string::npos) << utf8;
  EXPECT_NE(utf8.find("Сумма с/инд                 -        66880.00"), std::string::npos) << utf8;
  EXPECT_EQ(utf8.find("-- ask"), std::string::npos) << "no question in 2010";
  lorgis::testing::expect_golden_bytes(shown, "forms", "form4_hospital_2010_run.txt");
}

// 2015, November and December: both questions answered "Да"; a row of the
// reserve's extra financing (FIN_SRC 3) counts only with it, and its extra
// sums fill the extra columns. From 2011 the footer has no treated count.
TEST_F(Form4WholeRuns, Hospital2015WithExtraFinancing) {
  settings.CSETYEAR = settings.CFILEYEAR = "2015";
  hospital_places();
  statements({stay(11, 5, "К ", 30, 2, 20, 40000, 42000),
              stay(12, 5, "К ", 30, 1, 9, 18000, 19000,
                   {{"FIN_SRC", Value(3)}, {"TAR1_S", Value(500)}, {"TAR1_S1", Value(0)}}),
              stay(12, 5, "К ", 50, 1, 3, 2000, 2100, {{"PR", Value(80)}}),
              stay(11, 4, "К ", 30, 4, 1, 5000, 5200),
              stay(12, 8, "Д ", 50, 10, 1, 3000, 3100)});
  answers = {1, 1};
  const std::string shown = run_form4(choices(2), 11, 12);
  const std::string utf8 = text::to_utf8(shown);
  EXPECT_NE(utf8.find("-- ask Запрос|Показывать суммы без коэффициентов индексации в стационарах всех типов?"),
            std::string::npos)
      << utf8;
  EXPECT_NE(utf8.find("(включая доп.лек.обеспечению за счет средств НСЗ ФФОМС)"), std::string::npos) << utf8;
  EXPECT_EQ(utf8.find("Кол-во пролеченных"), std::string::npos) << "no treated count from 2011";
  // with indexation: 42000 + 19000 + 500 + 2100 + 5200 + 3100
  EXPECT_NE(utf8.find("Сумма с/инд                 -        71900.00"), std::string::npos) << utf8;
  lorgis::testing::expect_golden_bytes(shown, "forms", "form4_hospital_2015_run.txt");

  // Without extra financing the reserve's row is left out.
  answers = {1, 2};
  const std::string without = text::to_utf8(run_form4(choices(2), 11, 12));
  EXPECT_NE(without.find("Сумма с/инд                 -        52400.00"), std::string::npos) << without;
}

// Dispensarisation and medical examinations of 2021 at the polyclinic.
class Form4DispensaryRun : public Form4WholeRuns {
 protected:
  Form4DispensaryRun() {
    settings.CSETYEAR = settings.CFILEYEAR = "2021";
    settings.APLACE1.assign(4, {});
    settings.APLACE1[0] = {place_of_care(1, {"П "})};
    auto disp = [](int kind, int stage, int detail, int doctor, int visits, double sum, FieldValues more = {}) {
      more.insert({{"DISP_TYP", Value(kind)},
                   {"DISP_LEVEL", Value(stage)},
                   {"DETAIL", Value(detail)},
                   {"VISIT", Value(visits)},
                   {"SUMMA", Value(sum)},
                   {"SUM_K", Value(sum)}});
      return row(1, 1, "П ", doctor, more);
    };
    statements({// adults: a first-stage case with a component visit paid with it, a
                // student's second stage, a study
                disp(1, 1, 0, 30, 1, 1500, {{"SUMV2", Value(1500)}}),
                disp(1, 1, 1, 50, 1, 0, {{"SUMV2", Value(1500)}}),
                disp(1, 2, 0, 30, 1, 700, {{"PENS", Value("S")}}), disp(1, 1, 2, 50, 1, 100),
                // the in-depth examination's first stage paid with its case
                disp(9, 1, 0, 30, 1, 1200, {{"SUMV2", Value(1200)}}),
                // orphans
                disp(2, 1, 0, 20, 1, 2500),
                // examinations: adults, minors' preventive of both stages, a
                // periodic one
                disp(3, 1, 0, 30, 1, 900), disp(4, 1, 0, 20, 1, 1100), disp(4, 2, 0, 20, 1, 300),
                disp(6, 1, 0, 20, 1, 400)});
  }
};

TEST_F(Form4DispensaryRun, DispensarisationFixedRows) {
  const std::string shown = run_form4(choices(11), 1, 3);
  const std::string utf8 = text::to_utf8(shown);
  EXPECT_NE(utf8.find("Диспансеризация взрослого населения"), std::string::npos) << utf8;
  EXPECT_NE(utf8.find("в т.ч. студентов, обучающихся по очной"), std::string::npos) << utf8;
  EXPECT_EQ(utf8.find("участников ВОВ"), std::string::npos) << "a kind without cases is not listed";
  lorgis::testing::expect_golden_bytes(shown, "forms", "form4_dispensary_11_run.txt");
}

TEST_F(Form4DispensaryRun, DispensarisationWithSpecialistsAndStudies) {
  answers = {1, 1};
  const std::string shown = run_form4(choices(11), 1, 3);
  const std::string utf8 = text::to_utf8(shown);
  EXPECT_NE(utf8.find("Неонатология"), std::string::npos) << "the component's speciality\n" << utf8;
  EXPECT_NE(utf8.find("(Исследования и осмотры, не учитываемые в отчетах по АПМП, включены)"), std::string::npos)
      << utf8;
  lorgis::testing::expect_golden_bytes(shown, "forms", "form4_dispensary_11_with_doctors_run.txt");
}

TEST_F(Form4DispensaryRun, MedicalExaminationsFixedRows) {
  const std::string shown = run_form4(choices(12), 1, 3);
  const std::string utf8 = text::to_utf8(shown);
  EXPECT_NE(utf8.find("Профилактические мед.осмотры взрослого"), std::string::npos) << utf8;
  EXPECT_NE(utf8.find("Мед.осмотры несовершеннолетних"), std::string::npos) << utf8;
  lorgis::testing::expect_golden_bytes(shown, "forms", "form4_dispensary_12_run.txt");
}

}  // namespace
}  // namespace lorgis::forms
