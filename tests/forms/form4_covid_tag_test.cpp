// Form 4's volumes table reads the COVID-19 test tag of a paraclinic row
// from that row's own speciality: the statement rows walked before it
// leave DOC on their own speciality, which must not decide.
#include <gtest/gtest.h>

#include "form4_run_fixture.h"

namespace lorgis::forms {
namespace {

using testing::FieldValues;
using xbase::Value;

std::string u(const char* s) { return text::from_utf8(s); }

class Form4CovidTag : public testing::Form4RunFixture {
 protected:
  Form4CovidTag() {
    settings.APLACE1.assign(4, {});
    app::PlaceOfCare polyclinic, paraclinic;
    polyclinic.code = 1;
    polyclinic.purposes = {u("Л ")};
    paraclinic.code = 3;
    paraclinic.purposes = {"30"};
    settings.APLACE1[0] = {polyclinic};
    settings.APLACE1[2] = {paraclinic};
    EXPECT_TRUE(ws.close("DOC").ok());
    table("DOCCOVID", "DOC", {{"NPP", 'N', 4, 0}, {"NAME", 'C', 60, 0}, {"TYPED", 'N', 1, 0}, {"PARAM_EX", 'C', 100, 0}},
          {{Value(60), Value(u("ПЦР на COVID-19")), Value(0), Value("{CV19PCR=1}")},
           {Value(70), Value(u("Иные исследования")), Value(0), Value("")}},
          {"STR(NPP,4)"});
    // The statement row of the tagged speciality is walked first.
    statement_table("ved2024", "VED",
                    {{{"NPPLPU", Value(201)}, {"MONTH", Value(1)}, {"PLACE", Value(1)}, {"PURPOSE", Value(u("Л "))},
                      {"NPPDOCTOR", Value(60)}, {"SMOFIN", Value(" 1_1_  1")}, {"VISIT", Value(1)},
                      {"SUMMA", Value(100)}, {"SUM_K", Value(100)}}});
    EXPECT_TRUE(ws.set_relation("VED", "DOC", "STR(NPPDOCTOR,4)").ok());
    const auto fields = testing::dictionary_fields("PAR");
    auto row = [&](int doctor, int count) {
      const FieldValues values = {{"NPPLPU", Value(201)}, {"MONTH", Value(1)}, {"PURPOSE", Value("30")},
                                  {"NPPDOCTOR", Value(doctor)}, {"SMOFIN", Value(" 1_1_  1")},
                                  {"VISIT", Value(count)}, {"SUMMA", Value(50)}, {"SUM_K", Value(50)}};
      app::testing::Row r(fields.size());
      for (std::size_t i = 0; i < fields.size(); ++i)
        if (auto it = values.find(fields[i].name); it != values.end()) r[i] = it->second;
      return r;
    };
    table("PAR2024", "PAR", fields, {row(60, 2), row(70, 5)}, testing::dictionary_keys("PAR"));
  }
};

TEST_F(Form4CovidTag, TheExaminationsOwnSpecialityDecides) {
  const std::string shown = text::to_utf8(run_form4(choices(13), 1, 1));
  // "Параклиника" row: 5 other tests in "Иные", 2 tests in "Covid-19".
  const std::size_t row = shown.find("│Параклиника");
  ASSERT_NE(row, std::string::npos) << shown;
  const std::string line = shown.substr(row, shown.find('\n', row) - row);
  EXPECT_NE(line.find("│       5│       2│"), std::string::npos) << shown;
}

}  // namespace
}  // namespace lorgis::forms
