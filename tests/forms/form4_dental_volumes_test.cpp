// Form 4's volumes and sums of dental care (kind 18) in 2015 over a small
// statement table: visits, units of work and sums of the preventive,
// single and disease visits; before 2018 an episode record counts nothing
// (golden, code page 866).
#include <gtest/gtest.h>

#include "form4_run_fixture.h"

namespace lorgis::forms {
namespace {

using testing::FieldValues;
using xbase::Value;

std::string u(const char* s) { return text::from_utf8(s); }

FieldValues dental(const char* purpose, int episode, int visits, double uet, double sum) {
  return {{"NPPLPU", Value(201)},       {"MONTH", Value(6)},        {"PLACE", Value(7)},
          {"PURPOSE", Value(u(purpose))}, {"NPPDOCTOR", Value(30)},  {"SMOFIN", Value(" 1_1_  1")},
          {"OBR_VIS", Value(episode)},   {"VISIT", Value(visits)},   {"UET_ALL", Value(uet)},
          {"SUMMA", Value(sum)},         {"SUM_K", Value(sum)}};
}

class Form4DentalVolumes : public testing::Form4RunFixture {
 protected:
  Form4DentalVolumes() {
    settings.CSETYEAR = settings.CFILEYEAR = "2015";
    settings.APLACE1.assign(4, {});
    app::PlaceOfCare dentistry;
    dentistry.code = 7;
    dentistry.purposes = {u("П "), u("Л ")};
    settings.APLACE1[0] = {dentistry};
    statement_table("ved2015", "VED",
                    {dental("П ", 0, 3, 4.5, 450), dental("Л ", 0, 2, 3, 300), dental("Л ", 2, 4, 8, 800),
                     dental("Л ", 1, 1, 0, 0)});
    EXPECT_TRUE(ws.set_relation("VED", "DOC", "STR(NPPDOCTOR,4)").ok());
  }
};

TEST_F(Form4DentalVolumes, DentalRowsOf2015) {
  const std::string shown = run_form4(choices(18), 6, 6);
  const std::string text = text::to_utf8(shown);
  EXPECT_NE(text.find("Объемы и суммы по стоматологии"), std::string::npos) << text;
  EXPECT_NE(text.find("Хирургия"), std::string::npos) << text;
  lorgis::testing::expect_golden_bytes(shown, "forms", "form4_volsum_dental_2015.txt");
}

}  // namespace
}  // namespace lorgis::forms
