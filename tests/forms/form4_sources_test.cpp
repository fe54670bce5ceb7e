// Form 4 on the statements of other territories (the other-territory table
// of the year under the statements' alias for the run), without that table,
// and on a year without statements. The statement files are left as they
// were, and the year's table is open again after every run.
#include <gtest/gtest.h>

#include "app/lookup_fields.h"
#include "common/golden_bytes.h"
#include "form4_run_fixture.h"

namespace lorgis::forms {
namespace {

using testing::FieldValues;
using xbase::Value;

std::string u(const char* s) { return text::from_utf8(s); }

FieldValues treated(int doctor, int patients, int days, double sum) {
  return {{"NPPLPU", Value(201)},        {"MONTH", Value(2)},        {"PLACE", Value(5)},
          {"PURPOSE", Value(u("К "))},   {"NPPDOCTOR", Value(doctor)}, {"SMOFIN", Value(" 1_1_  1")},
          {"PR", Value(100)},            {"VISIT", Value(patients)},  {"VISIT_STAT", Value(patients)},
          {"BED_DAY", Value(days)},      {"BED_STAT", Value(days)},   {"SUMMA", Value(sum)},
          {"SUM_K", Value(sum)}};
}

class Form4Sources : public testing::Form4RunFixture {
 protected:
  Form4Sources() {
    settings.CSETYEAR = settings.CFILEYEAR = "2010";
    settings.APLACE1.assign(4, {});
    settings.APLACE1[1] = {testing::place_of_care(5, {"К "})};
  }

  std::string run(int other_territories) {
    ReportChoices c = choices(2);
    c.VIDEXT = other_territories;
    return text::to_utf8(run_form4(c, 1, 2));
  }

  // The statements' alias is on the year's table, which holds `doctor`.
  void expect_year_table(int doctor) {
    storage::WorkArea* ved = ws.find("VED");
    ASSERT_NE(ved, nullptr);
    EXPECT_NE(ved->table().path().find("ved2010"), std::string::npos) << ved->table().path();
    ASSERT_TRUE(ved->go_top().ok());
    EXPECT_EQ(app::field_num(*ved, "NPPDOCTOR"), doctor);
  }
};

TEST_F(Form4Sources, OtherTerritoriesReadTheirOwnTable) {
  year_and_other({treated(30, 2, 20, 20000)}, {treated(50, 1, 7, 9000)});
  const std::string year = lorgis::testing::file_bytes(dir + "/ved2010.dbf");
  const std::string other = lorgis::testing::file_bytes(dir + "/ext2010.dbf");
  const std::string shown = run(1);
  EXPECT_NE(shown.find("С Т А Ц И О Н А Р (иногородниe)"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Неонатология"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Хирургия"), std::string::npos) << "the year's rows are not read";
  lorgis::testing::expect_golden_bytes(text::from_utf8(shown), "forms", "form4_other_territories.txt");
  expect_year_table(30);
  EXPECT_EQ(lorgis::testing::file_bytes(dir + "/ved2010.dbf"), year);
  EXPECT_EQ(lorgis::testing::file_bytes(dir + "/ext2010.dbf"), other);
  // The year's own run reads the year's rows.
  const std::string own = run(0);
  EXPECT_NE(own.find("Хирургия"), std::string::npos) << own;
  EXPECT_EQ(own.find("иногородни"), std::string::npos) << own;
}

TEST_F(Form4Sources, WithoutTheOtherTerritoryTableTheFileIsNamed) {
  statement_table("ved2010", "VED", {treated(30, 2, 20, 20000)});
  const std::string shown = run(1);
  EXPECT_NE(shown.find("Невозможен коллективный доступ к файлу"), std::string::npos) << shown;
  EXPECT_NE(shown.find("ext2010"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("== "), std::string::npos) << "nothing shown\n" << shown;
  expect_year_table(30);
}

TEST_F(Form4Sources, AYearWithoutStatementsHasNoData) {
  statement_table("ved2010", "VED", {});
  const std::string shown = run(0);
  EXPECT_NE(shown.find("Нет данных за выбранный период"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Реанимация"), std::string::npos) << "a single sheet, no hospital sheets";
  lorgis::testing::expect_golden_bytes(text::from_utf8(shown), "forms", "form4_empty_year.txt");
}

}  // namespace
}  // namespace lorgis::forms
