// Form 4's volumes of care in 2014 with insurer 57 chosen: the volumes
// financed through insurer 53 count as 57's, the title names the chosen
// and the joined insurer, another insurer's volumes stay out (golden, code
// page 866).
#include <gtest/gtest.h>

#include "form4_run_fixture.h"

namespace lorgis::forms {
namespace {

using testing::FieldValues;
using xbase::Value;

// The sources hold UTF-8 literals while the tables and the report hold code page 866, so text that
// goes into a record passes through here first.
std::string u(const char* s) { return text::from_utf8(s); }

// One statement row for April, the month the run asks for. The insurer is read from the front of
// the key, so "57_1_  1" and "53_1_  1" differ only in who finances. The money stays 100 whatever
// the count, so the visits alone tell the rows apart.
FieldValues visits(int place, const char* key, int count) {
  return {{"NPPLPU", Value(201)},     {"MONTH", Value(4)},     {"PLACE", Value(place)},
          {"PURPOSE", Value(u("Л "))}, {"NPPDOCTOR", Value(30)}, {"SMOFIN", Value(key)},
          {"VISIT", Value(count)},     {"SUMMA", Value(100)},   {"SUM_K", Value(100)}};
}

class Form4JoinedInsurers : public testing::Form4RunFixture {
 protected:
  Form4JoinedInsurers() {
    settings.CSETYEAR = settings.CFILEYEAR = "2014";
    settings.APLACE1.assign(4, {});
    app::PlaceOfCare at_home, polyclinic;
    polyclinic.code = 1;
    polyclinic.purposes = {u("Л ")};
    at_home.code = 2;
    at_home.purposes = {u("Л ")};
    settings.APLACE1[0] = {polyclinic, at_home};
    table("SMO", "SMO", testing::dictionary_fields("SMO"),
          {{Value(10), Value(u("Другая СМО"))}, {Value(53), Value(u("СМО Капитал"))}, {Value(57), Value(u("СМО Согаз"))}},
          {"STR(NPP,2)"});
    // With 53 counted as 57, place 1 has 4 + 3 = 7 visits and place 2 has 2, the latter from the
    // joined insurer alone. The 50 visits of insurer 10 are large enough to stand out if they leak
    // in.
    statement_table("ved2014", "VED",
                    {visits(1, "57_1_  1", 4), visits(1, "53_1_  1", 3), visits(2, "53_1_  1", 2),
                     visits(1, "10_1_  1", 50)});
    // The relation finds the doctor's speciality by number, so it can be set only once VED is open
    // under its alias.
    EXPECT_TRUE(ws.set_relation("VED", "DOC", "STR(NPPDOCTOR,4)").ok());
  }
};

TEST_F(Form4JoinedInsurers, VolumesOfTheJoinedInsurerCountAsTheChosenOnes) {
  // The answer and the picker must both be in place before the run, which asks for them while it
  // works.
  answers = {2};  // not all insurers: the picker
  pick_insurer = [] { return std::optional<int>(57); };
  ReportChoices c = choices(13);
  c.VIDFIN = 1;
  const std::string shown = run_form4(c, 4, 4);
  const std::string text = text::to_utf8(shown);
  EXPECT_NE(text.find("ч/з СМО СМО Согаз,"), std::string::npos) << "the chosen insurer named:\n" << text;
  EXPECT_NE(text.find("(включены объемы СМО СМО Капитал)"), std::string::npos) << text;
  EXPECT_EQ(text.find("│      50│"), std::string::npos) << "another insurer's visits stay out";
  lorgis::testing::expect_golden_bytes(shown, "forms", "form4_volumes_2014_joined.txt");
}

}  // namespace
}  // namespace lorgis::forms
