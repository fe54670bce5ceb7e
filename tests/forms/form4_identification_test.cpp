// Form 4 in the identification years (2009-2011): a row of a patient
// identified after the month of care, whose care lies in an earlier month
// of the period, comes off the row of its key again (it counted in its own
// month), and a report of the uninsured does not add it at all.
#include <gtest/gtest.h>

#include "form4_run_fixture.h"

namespace lorgis::forms {
namespace {

using testing::FieldValues;
using xbase::Date;
using xbase::Value;

std::string u(const char* s) { return text::from_utf8(s); }

FieldValues visit(int month, int visits, double sum, Date treated = Date()) {
  FieldValues f = {{"NPPLPU", Value(201)},     {"MONTH", Value(month)},      {"PLACE", Value(1)},
                   {"PURPOSE", Value(u("Л "))}, {"NPPDOCTOR", Value(30)},    {"SMOFIN", Value(" 1_1_  1")},
                   {"VISIT", Value(visits)},    {"SUMMA", Value(sum)},       {"SUM_K", Value(sum)},
                   {"PR", Value(100)}};
  if (!treated.empty()) f["DATE_LECH"] = Value(treated);
  return f;
}

class Form4Identification : public testing::Form4RunFixture {
 protected:
  Form4Identification() {
    settings.CSETYEAR = settings.CFILEYEAR = "2010";
    identification_years = true;
    settings.APLACE1.assign(4, {});
    app::PlaceOfCare polyclinic;
    polyclinic.code = 1;
    polyclinic.purposes = {u("Л ")};
    settings.APLACE1[0] = {polyclinic};
    statement_table("ved2010", "VED",
                    {visit(1, 5, 500),
                     // identified in March: care of January is taken off,
                     // care of December of the year before is not
                     visit(3, 2, 200, Date::from_ymd(2010, 1, 20)), visit(3, 1, 100, Date::from_ymd(2009, 12, 10)),
                     // care of the month before, late in it
                     visit(3, 1, 70, Date::from_ymd(2010, 2, 27))});
    EXPECT_TRUE(ws.set_relation("VED", "DOC", "STR(NPPDOCTOR,4)").ok());
  }

  // The row of the speciality in the general table and the footer's sums.
  std::string run(int financing) {
    ReportChoices c = choices(1);
    c.VIDFIN = financing;
    const std::string shown = text::to_utf8(run_form4(c, 1, 3));
    std::string out;
    std::size_t at = 0;
    while ((at = shown.find("Хирургия", at)) != std::string::npos) {
      out += shown.substr(at, shown.find('\n', at) - at) + "\n";
      ++at;
    }
    for (const char* sum : {"Сумма б/инд", "Сумма с/инд"}) {
      const std::size_t s = shown.find(sum);
      if (s != std::string::npos) out += shown.substr(s, shown.find('\n', s) - s) + "\n";
    }
    return out;
  }
};

TEST_F(Form4Identification, CareOfEarlierMonthsComesOffAgain) {
  // All: 5 + 2 + 1 + 1 visits added, the January and February care (3
  // visits, 270.00) taken off: 6 visits, 600.00.
  const std::string all = run(3);
  EXPECT_NE(all.find("Хирургия                                │взр│100│    6│600.00│"), std::string::npos) << all;
  EXPECT_NE(all.find("Сумма б/инд       -         600.00"), std::string::npos) << all;
  // The uninsured: identified rows are not added, and the care of the
  // period's earlier months comes off: 5 - 3 visits.
  const std::string uninsured = run(2);
  EXPECT_NE(uninsured.find("│    2│230.00│"), std::string::npos) << uninsured;
  EXPECT_NE(uninsured.find("Сумма с/инд       -         230.00"), std::string::npos) << uninsured;
}

TEST_F(Form4Identification, OnlyInTheIdentificationYears) {
  identification_years = false;
  const std::string all = run(3);
  EXPECT_NE(all.find("│    9│870.00│"), std::string::npos) << all;
}

}  // namespace
}  // namespace lorgis::forms
