// Form 4 by КПГ and КСГ (PROFIL 5): each КСГ row also feeds the row of its
// КПГ, which prints as the group's total with its КСГ rows under it as
// text, so the totals line and the footer count every case once (golden,
// code page 866).
#include <gtest/gtest.h>

#include "form4_run_fixture.h"

namespace lorgis::forms {
namespace {

using testing::FieldValues;
using xbase::Date;
using xbase::Value;

// Tables and the printed form hold code page 866, so Cyrillic literals must be converted before
// they are stored or searched for.
std::string u(const char* s) { return text::from_utf8(s); }

// A January row of МО 201. Actual and statistical counts are equal, and so are the two sums, so
// the totals expected below do not depend on which of a pair a column reads.
FieldValues stay(int place, int kpg, int ksg, int cases, int days, double sum) {
  return {{"NPPLPU", Value(201)},        {"MONTH", Value(1)},         {"PLACE", Value(place)},
          {"PURPOSE", Value(u("К "))},  {"NPPDOCTOR", Value(30)},    {"SMOFIN", Value(" 1_1_  1")},
          {"VISIT", Value(cases)},       {"VISIT_STAT", Value(cases)}, {"BED_DAY", Value(days)},
          {"BED_STAT", Value(days)},     {"KPG_SLUCH", Value(kpg)},   {"KSG_SLUCH", Value(ksg)},
          {"SUMMA", Value(sum)},         {"SUM_K", Value(sum)},       {"PR", Value(100)}};
}

class Form4BillingGroups : public testing::Form4RunFixture {
 protected:
  // The relation comes last because it needs VED open; DOC is already opened by the base fixture.
  Form4BillingGroups() {
    // Four empty lists of places, of which only the second is filled, so place 5 with purpose К is
    // the only care the form can pick up.
    settings.APLACE1.assign(4, {});
    app::PlaceOfCare round_the_clock;
    round_the_clock.code = 5;
    round_the_clock.purposes = {u("К ")};
    settings.APLACE1[1] = {round_the_clock};
    // A КСГ of 0 marks the record that names the КПГ itself. All records are valid for the whole
    // of 2024, which covers the January rows.
    auto group = [](int kpg, int ksg, const char* number, const char* name) -> app::testing::Row {
      return {Value(1), Value(kpg), Value(ksg), Value(number), Value(""), Value(u(name)), Value(0),
              Value(Date::from_ymd(2024, 1, 1)), Value(Date::from_ymd(2024, 12, 31))};
    };
    // In this index the КПГ record, with КСГ 0, sorts ahead of the КСГ records of the same КПГ.
    table("KSG", "KSG",
          {{"USL_OK", 'N', 1, 0}, {"KPG_ID", 'N', 3, 0}, {"KSG_ID", 'N', 3, 0}, {"KSG_NUM", 'C', 10, 0},
           {"KSG_NUM2", 'C', 10, 0}, {"NAME", 'C', 254, 0}, {"MODEL", 'N', 2, 0}, {"DATE_BEG", 'D', 8, 0},
           {"DATE_END", 'D', 8, 0}},
          {group(12, 0, "", "Хирургия"), group(12, 34, "34", "Операции на кишечнике"),
           group(12, 35, "35", "Аппендэктомия"), group(13, 0, "", "Терапия"),
           group(13, 40, "40", "Пневмония")},
          {"STR(USL_OK,1) + STR(KPG_ID,3) + STR(KSG_ID,3) + DTOS(DATE_BEG)"});
    // КПГ 12 gets 60000 + 20000 = 80000 and КПГ 13 gets 45000, together 125000.
    statement_table("ved2024", "VED",
                    {stay(5, 12, 34, 2, 14, 60000), stay(5, 12, 35, 1, 5, 20000), stay(5, 13, 40, 3, 24, 45000)});
    // Moving through VED now also places DOC on the speciality of the current row.
    EXPECT_TRUE(ws.set_relation("VED", "DOC", "STR(NPPDOCTOR,4)").ok());
  }
};

TEST_F(Form4BillingGroups, GroupRowsTotalTheirBillingGroups) {
  ReportChoices c = choices(2);
  c.PROFIL = 5;
  const std::string shown = run_form4(c, 1, 1);
  // Cut before the section on unfinished cases, so that the searches below cannot match its text.
  // The heading is searched in code page 866, as the output is.
  const std::string sheet = shown.substr(0, shown.find(u("== КС по незакончившим")));
  const auto surgery = sheet.find(u("12.Хирургия")), bowel = sheet.find(u("34.Операции")),
             therapy = sheet.find(u("13.Терапия"));
  ASSERT_NE(surgery, std::string::npos) << text::to_utf8(sheet);
  EXPECT_LT(surgery, bowel) << "the КПГ row above its КСГ rows";
  EXPECT_LT(bowel, therapy);
  // Adding the КПГ rows and their КСГ rows together would print 250000.00 instead.
  EXPECT_NE(sheet.find("125000.00"), std::string::npos) << "each case once in the totals";
  lorgis::testing::expect_golden_bytes(shown, "forms", "form4_billing_groups.txt");
}

// By КПГ alone: the billing groups of a КПГ are one row.
TEST_F(Form4BillingGroups, ClinicalGroupsAlone) {
  ReportChoices c = choices(2);
  c.PROFIL = 4;
  const std::string shown = run_form4(c, 1, 1);
  // The cut is made on the code page 866 bytes and only the result is converted, so the searches
  // below use plain UTF-8 literals.
  const std::string sheet = text::to_utf8(shown.substr(0, shown.find(u("== КС по незакончившим"))));
  EXPECT_NE(sheet.find("(по КПГ)"), std::string::npos) << sheet;
  // This caption starts with a Latin K, unlike the title above, so a retyped Cyrillic one would
  // not be found.
  EXPECT_NE(sheet.find("KПГ"), std::string::npos) << "the row caption" << sheet;
  EXPECT_NE(sheet.find("│12.Хирургия"), std::string::npos) << sheet;
  EXPECT_EQ(sheet.find("Операции"), std::string::npos) << "no КСГ rows" << sheet;
  // 60000 for КСГ 34 plus 20000 for КСГ 35.
  EXPECT_NE(sheet.find("80000.00"), std::string::npos) << "both КСГ of КПГ 12 in its row";
  lorgis::testing::expect_golden_bytes(shown, "forms", "form4_clinical_groups.txt");
}

}  // namespace
}  // namespace lorgis::forms
