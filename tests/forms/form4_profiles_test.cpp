// Whole runs of form 4 by the breakdowns other than by tariff: bed
// profiles (PROFIL 1), federal care profiles (2) and tariffs without the
// payment percent (3), on the hospital and at the polyclinic; goldens in
// code page 866.
#include <gtest/gtest.h>

#include "form4_run_fixture.h"

namespace lorgis::forms {
namespace {

using testing::FieldValues;
using testing::place_of_care;
using xbase::Date;
using xbase::Value;

std::string u(const char* s) { return text::from_utf8(s); }

// A row of МО 201 in March: first count in VISIT, second in BED_DAY.
FieldValues stay(int place, const char* purpose, int doctor, int percent, int visit, int bed_day, double sum) {
  return {{"NPPLPU", Value(201)},       {"MONTH", Value(3)},          {"PLACE", Value(place)},
          {"PURPOSE", Value(u(purpose))}, {"NPPDOCTOR", Value(doctor)}, {"SMOFIN", Value(" 1_1_  1")},
          {"PR", Value(percent)},       {"VISIT", Value(visit)},      {"VISIT_STAT", Value(visit)},
          {"BED_DAY", Value(bed_day)},  {"BED_STAT", Value(bed_day)}, {"SUMMA", Value(sum)},
          {"SUM_K", Value(sum)}};
}

class Form4Profiles : public testing::Form4RunFixture {
 protected:
  Form4Profiles() {
    settings.CSETYEAR = settings.CFILEYEAR = "2015";
    settings.APLACE1.assign(4, {});
    settings.APLACE1[0] = {place_of_care(1, {"Л "})};
    settings.APLACE1[1] = {place_of_care(5, {"К "}), place_of_care(8, {"Д "})};
    table("PROF", "PROF", {{"PROFIL", 'N', 3, 0}, {"NAME", 'C', 100, 0}, {"TYPED", 'N', 1, 0}},
          {{Value(5), Value(u("Хирургические")), Value(0)}, {Value(6), Value(u("Для новорожденных")), Value(1)}},
          {"STR(PROFIL,3)"});
    table("V002", "V002", {{"IDPR", 'N', 3, 0}, {"PRNAME", 'C', 254, 0}, {"DATEBEG", 'D', 8, 0}},
          {{Value(7), Value(u("хирургии")), Value(Date::from_ymd(2011, 1, 1))}}, {"STR(IDPR,3) + DTOS(DATEBEG)"});
    // Хирургия (profiles 5 and 7) paid in full and at 80 percent,
    // Неонатология (6 and 7), Нефрология with profiles neither table has;
    // at the polyclinic Хирургия and Терапевт (no profile).
    statement_table("ved2015", "VED",
                    {stay(5, "К ", 30, 100, 2, 20, 20000), stay(5, "К ", 30, 80, 1, 4, 3000),
                     stay(5, "К ", 50, 100, 1, 8, 9000), stay(8, "Д ", 40, 100, 10, 1, 2500),
                     stay(1, "Л ", 30, 100, 3, 0, 600), stay(1, "Л ", 10, 80, 2, 0, 300)});
    EXPECT_TRUE(ws.set_relation("VED", "DOC", "STR(NPPDOCTOR,4)").ok());
  }

  std::string run(int vid, int profil) {
    ReportChoices c = choices(vid);
    c.PROFIL = profil;
    raw = run_form4(c, 3, 3);
    return text::to_utf8(raw);
  }
  std::string raw;
};

TEST_F(Form4Profiles, HospitalByBedProfile) {
  const std::string shown = run(2, 1);
  // the two Хирургия rows are one profile row without a percent
  EXPECT_NE(shown.find("│Хирургические                           │взр│     3│    24│23000.00│"), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("│Для новорожденных                       │дет│"), std::string::npos) << shown;
  EXPECT_NE(shown.find("*Нефрология(взр)"), std::string::npos) << "a profile missing from the table";
  EXPECT_NE(shown.find("(по профилям МЗ)"), std::string::npos) << shown;
  lorgis::testing::expect_golden_bytes(raw, "forms", "form4_profiles_bed.txt");
}

TEST_F(Form4Profiles, HospitalByCareProfile) {
  const std::string shown = run(2, 2);
  // both specialities share the care profile; no type column
  EXPECT_NE(shown.find("│хирургии                                │     4│    32│32000.00│"), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("(по профилям МП (V002))"), std::string::npos) << shown;
  lorgis::testing::expect_golden_bytes(raw, "forms", "form4_profiles_care.txt");
}

TEST_F(Form4Profiles, HospitalByTariffWithoutPercent) {
  const std::string shown = run(2, 3);
  EXPECT_NE(shown.find("│Хирургия                                │взр│     3│    24│23000.00│"), std::string::npos)
      << shown;
  lorgis::testing::expect_golden_bytes(raw, "forms", "form4_profiles_tariff.txt");
}

TEST_F(Form4Profiles, PolyclinicByCareProfile) {
  const std::string shown = run(1, 2);
  EXPECT_NE(shown.find("хирургии"), std::string::npos) << shown;
  EXPECT_NE(shown.find("*Терапевт(взр)"), std::string::npos) << shown;
  lorgis::testing::expect_golden_bytes(raw, "forms", "form4_profiles_polyclinic_care.txt");
}

}  // namespace
}  // namespace lorgis::forms
