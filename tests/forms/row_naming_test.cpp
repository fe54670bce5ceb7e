// Names, types and payment percent of statement rows, and the КПГ/КСГ row
// names rewritten for print.
#include <gtest/gtest.h>

#include "app/lookup_fields.h"
#include "app/year_menu.h"
#include "forms/rows/row_naming.h"
#include "statement_fixture.h"

namespace lorgis::forms {
namespace {

using testing::FieldValues;
using xbase::Date;
using xbase::Value;

// Fixture for naming statement rows. It adds the reference tables of bed profiles, care profiles
// and КСГ; row() then builds a one-row VED related to DOC, and name() runs FDOCNAME on it. The
// tests vary the row's fields and the breakdown number profil, so a case states just what differs
// from the defaults in row().
class RowNaming : public testing::StatementFixture {
 protected:
  RowNaming() {
    settings.ALONG_R = {text::from_utf8("до 1 суток"), text::from_utf8("от 1 до 3 суток")};
    table("PROF", "PROF", {{"PROFIL", 'N', 3, 0}, {"NAME", 'C', 100, 0}, {"TYPED", 'N', 1, 0}},
          {{Value(5), Value(text::from_utf8("Хирургические")), Value(0)},
           {Value(6), Value(text::from_utf8("Для новорожденных")), Value(1)}},
          {"STR(PROFIL,3)"});
    table("V002", "V002", {{"IDPR", 'N', 3, 0}, {"PRNAME", 'C', 254, 0}, {"DATEBEG", 'D', 8, 0}},
          {{Value(7), Value(text::from_utf8("хирургии")), Value(Date::from_ymd(2011, 1, 1))}},
          {"STR(IDPR,3) + DTOS(DATEBEG)"});
    // A single group, КПГ 12 with КСГ 34, valid in January 2024 alone. Dates outside that month
    // find nothing, which the cases expecting "***" for an unknown date rely on.
    table("KSG", "KSG",
          {{"USL_OK", 'N', 1, 0}, {"KPG_ID", 'N', 3, 0}, {"KSG_ID", 'N', 3, 0}, {"KSG_NUM", 'C', 10, 0},
           {"KSG_NUM2", 'C', 10, 0}, {"NAME", 'C', 254, 0}, {"MODEL", 'N', 2, 0}, {"DATE_BEG", 'D', 8, 0},
           {"DATE_END", 'D', 8, 0}},
          {{Value(1), Value(12), Value(34), Value("34"), Value(""), Value(text::from_utf8("Операции")), Value(1),
            Value(Date::from_ymd(2024, 1, 1)), Value(Date::from_ymd(2024, 1, 31))}},
          {"STR(USL_OK,1) + STR(KPG_ID,3) + STR(KSG_ID,3) + DTOS(DATE_BEG)"});
  }

  // VED holding the one row, related to DOC as the year set-up does.
  storage::WorkArea& row(FieldValues f) {
    // Defaults go in where the case gave no value, so a case can still override them: МО 101,
    // purpose "К ", place 5.
    if (!f.count("NPPLPU")) f["NPPLPU"] = Value(101);
    if (!f.count("PURPOSE")) f["PURPOSE"] = Value(text::from_utf8("К "));
    if (!f.count("PLACE")) f["PLACE"] = Value(5);
    if (ws.find("VED") != nullptr) {
      EXPECT_TRUE(ws.close("VED").ok());
    }
    storage::WorkArea& ved = statement_table("ved2024", "VED", {f});
    // The relation is set before go_top, so that moving to the row also brings DOC to the row's
    // tariff.
    app::relate_statement_rows(ws, "VED", 2024);
    EXPECT_TRUE(ved.go_top().ok());
    return ved;
  }

  // The tables are gathered after row(), which replaces VED. A failed naming is reported with its
  // description and returns "error", so the caller's comparison fails too instead of reading an
  // absent value.
  std::string name(FieldValues f, NameOptions o) {
    storage::WorkArea& ved = row(std::move(f));
    NamingTables t = NamingTables::of(ws, settings);
    t.rules.rows.insert(t.rules.rows.end(), extra_rules.begin(), extra_rules.end());
    auto n = FDOCNAME(t, ved, o);
    EXPECT_TRUE(n.ok()) << n.error().describe();
    return n.ok() ? text::to_utf8(*n) : std::string("error");
  }

  std::vector<app::CheckRuleRow> extra_rules;
};

// Options with the breakdown alone set: 0 and 3 name the tariff, 1 the bed profile, 2 the care
// profile, 4 the КПГ and 5 the КСГ, as the cases below show.
NameOptions profil(int p) {
  NameOptions o;
  o.profil = p;
  return o;
}

TEST_F(RowNaming, NamesByBreakdown) {
  struct Case {
    const char* what;
    FieldValues row;
    NameOptions options;
    const char* name;
  };
  NameOptions zs = profil(0);
  zs.zs = true;
  // LONG_R counts ALONG_R from 1, so 2 prints the second text, and it is printed just with this
  // option on.
  NameOptions stay = profil(0);
  stay.long_r = true;
  const Value day(text::from_utf8("Д "));
  // КПГ and КСГ names have a fixed layout: three places and a dot for the КПГ, six places for the
  // КСГ, a space and the name. So 12 and 34 give " 12.    34 Операции (м.1)", with the model taken
  // from the КСГ row, while breakdown 4 leaves the six places blank. "***" stands for a name not
  // found: 20 December 2023 is before the group's first day, 20 January 2024 is within its dates.
  // A profile not found gives the speciality's name with a star before it instead.
  const Case cases[] = {
      {"tariff", {{"NPPDOCTOR", Value(10)}}, profil(0), "Терапевт"},
      {"children's reanimation", {{"NPPDOCTOR", Value(10)}, {"TYPE_R", Value(1)}}, profil(0), "Терапевт (дет.реан)"},
      {"mixed reanimation with its stay",
       {{"NPPDOCTOR", Value(10)}, {"TYPE_R", Value(2)}, {"LONG_R", Value(2)}},
       stay,
       "Терапевт (взр+дет.реан,от 1 до 3 суток)"},
      {"stay without the option", {{"NPPDOCTOR", Value(10)}, {"LONG_R", Value(2)}}, profil(0), "Терапевт"},
      {"completed case at 80 %",
       {{"NPPDOCTOR", Value(10)}, {"PR", Value(80)}, {"PRIZN_ZS", Value(1)}},
       zs,
       "Терапевт  (ЗС)"},
      {"completed case at 100 %", {{"NPPDOCTOR", Value(10)}, {"PR", Value(100)}, {"PRIZN_ZS", Value(1)}}, zs, "Терапевт"},
      {"in-depth examination first stage",
       {{"NPPDOCTOR", Value(10)}, {"DISP_TYP", Value(9)}, {"DISP_LEVEL", Value(1)}, {"DETAIL", Value(1)}},
       profil(0),
       "Терапевт (с доп.исслед.)"},
      {"bed profile", {{"NPPDOCTOR", Value(30)}}, profil(1), "Хирургические"},
      {"bed profile missing", {{"NPPDOCTOR", Value(40)}}, profil(1), "*Нефрология(взр)"},
      {"care profile", {{"NPPDOCTOR", Value(30)}}, profil(2), "хирургии"},
      {"care profile missing", {{"NPPDOCTOR", Value(40)}}, profil(2), "*Нефрология(взр)"},
      {"tariffs without percent", {{"NPPDOCTOR", Value(30)}, {"PR", Value(80)}}, profil(3), "Хирургия"},
      {"outpatient speciality by КПГ falls back", {{"NPPDOCTOR", Value(10)}, {"KPG_SLUCH", Value(12)}}, profil(4),
       "Терапевт"},
      {"plain day-hospital row by КПГ falls back",
       {{"NPPDOCTOR", Value(30)}, {"PURPOSE", day}, {"KPG_SLUCH", Value(12)}},
       profil(4),
       "Хирургия"},
      {"КСГ",
       {{"NPPDOCTOR", Value(30)}, {"KPG_SLUCH", Value(12)}, {"KSG_SLUCH", Value(34)},
        {"DATE_LECH", Value(Date::from_ymd(2024, 1, 20))}},
       profil(5),
       " 12.    34 Операции (м.1)"},
      {"КСГ on the 1st of the period when DATE_LECH is empty",
       {{"NPPDOCTOR", Value(30)}, {"KPG_SLUCH", Value(12)}, {"KSG_SLUCH", Value(34)}},
       profil(5),
       " 12.    34 Операции (м.1)"},
      {"КСГ unknown on its date",
       {{"NPPDOCTOR", Value(30)}, {"KPG_SLUCH", Value(12)}, {"KSG_SLUCH", Value(34)},
        {"DATE_LECH", Value(Date::from_ymd(2023, 12, 20))}},
       profil(5),
       " 12.    34 ***"},
      {"КПГ only with breakdown 4", {{"NPPDOCTOR", Value(30)}, {"KPG_SLUCH", Value(12)}, {"KSG_SLUCH", Value(34)}},
       profil(4), " 12.       ***"},
      {"speciality named by its КПГ",
       {{"NPPDOCTOR", Value(40)}, {"KPG_SLUCH", Value(12)}, {"KSG_SLUCH", Value(34)}},
       profil(5),
       " 12.    34 Нефрология"},
      {"high-tech care", {{"NPPDOCTOR", Value(30)}, {"KPG_SLUCH", Value(12)}, {"HMP_ID", Value(5)}}, profil(4),
       " 12.       ВМП"},
      {"over the base programme", {{"NPPDOCTOR", Value(30)}, {"KPG_SLUCH", Value(12)}, {"OVER_BASE", Value(9)}},
       profil(4), " 12.       МП сверх БП ОМС"},
      {"dialysis service of a КСГ case",
       {{"NPPDOCTOR", Value(30)}, {"DETAIL", Value(3)}, {"KPG", Value(18)}},
       profil(4),
       "  0.       Диализ при оказании МП по КСГ"},
  };
  for (const Case& c : cases) EXPECT_EQ(name(c.row, c.options), c.name) << c.what;
}

TEST_F(RowNaming, DialysisSuffixAndTheCasesSpeciality) {
  NameOptions o = profil(0);
  // The suffix needs this option and SPEC1_T, and it depends on the place: the default 5 gets it,
  // place 1 does not. A filled HMP_ID changes the wording.
  o.dialysis = true;
  EXPECT_EQ(name({{"NPPDOCTOR", Value(10)}, {"SPEC1_T", Value(1)}}, o), "Терапевт (с диализом)");
  EXPECT_EQ(name({{"NPPDOCTOR", Value(10)}, {"SPEC1_T", Value(1)}, {"HMP_ID", Value(3)}}, o),
            "Терапевт (с диализом при оказании ВМП)");
  EXPECT_EQ(name({{"NPPDOCTOR", Value(10)}, {"SPEC1_T", Value(1)}, {"PLACE", Value(1)}}, o), "Терапевт");
  EXPECT_EQ(name({{"NPPDOCTOR", Value(10)}, {"SPEC1_T", Value(1)}}, profil(0)), "Терапевт") << "option off";
  // A service row is named after the speciality of its case; DOC comes back.
  EXPECT_EQ(name({{"NPPDOCTOR", Value(10)}, {"SPEC1_T", Value(1)}, {"DETAIL", Value(3)}, {"SPEC1_V", Value(30)}}, o),
            "Хирургия (с диализом)");
  // Naming by the case's speciality 30 must leave DOC on 10, since the caller's row is still
  // related to that tariff.
  EXPECT_EQ(app::field_num(*ws.find("DOC"), "NPP"), 10);
}

TEST_F(RowNaming, BillingGroupDateRuleNamesTheFirstOfThePeriod) {
  const FieldValues f = {{"NPPDOCTOR", Value(30)}, {"PLACE", Value(6)}, {"KPG_SLUCH", Value(12)},
                         {"KSG_SLUCH", Value(34)}, {"DATE_LECH", Value(Date::from_ymd(2023, 12, 20))},
                         {"PURPOSE", Value(text::from_utf8("К "))}};
  NameOptions o = profil(5);
  o.period = "202401";
  EXPECT_EQ(name(f, o), " 12.    34 ***");
  // Until now the treatment date counted, and 20 December 2023 is before the group's first day.
  // The rule matches the default МО 101, place 6 and period 202401, and makes the lookup use 1
  // January 2024, which is within the group's dates.
  extra_rules.push_back({"KSG_1STDAY", 101, 0, 6, 0, 0, 'R', "202401", "202401", 0});
  EXPECT_EQ(name(f, o), " 12.    34 Операции (м.1)");
  app::CheckRuleQuery q;
  q.mo = 635;
  q.value = 6;
  // January 2017 is the last month in which the delivered rule holds for this МО and place; 201702
  // is already outside.
  q.report_period = "201701";
  EXPECT_TRUE(app::default_check_rules().holds("KSG_1STDAY", 635, q)) << "the delivered rule";
  q.report_period = "201702";
  EXPECT_FALSE(app::default_check_rules().holds("KSG_1STDAY", 635, q));
}

TEST_F(RowNaming, TypesByBreakdown) {
  struct Case {
    int doctor, profil;
    Value type;
  };
  const Case cases[] = {{20, 0, Value(text::from_utf8("дет"))}, {10, 0, Value(text::from_utf8("взр"))},
                        {50, 1, Value(text::from_utf8("дет"))}, {20, 2, Value(0)},
                        {30, 5, Value(text::from_utf8("взр"))}, {20, 4, Value(text::from_utf8("дет"))}};
  for (const Case& c : cases) {
    storage::WorkArea& ved = row({{"NPPDOCTOR", Value(c.doctor)}, {"KPG_SLUCH", Value(12)}});
    NamingTables t = NamingTables::of(ws, settings);
    // FTYPED returns text or, where a type is not given, the number 0, as for the care profile.
    // Both sides are turned into strings so that one comparison covers both kinds.
    const Value got = FTYPED(t, ved, profil(c.profil));
    EXPECT_EQ(got.is_string() ? text::to_utf8(got.str()) : std::to_string(static_cast<int>(got.num())),
              c.type.is_string() ? text::to_utf8(c.type.str()) : "0")
        << c.doctor << " " << c.profil;
  }
}

TEST_F(RowNaming, PaymentPercent) {
  struct Case {
    const char* what;
    FieldValues row;
    int profil;
    bool inpatient;
    int percent;
  };
  const Value day(text::from_utf8("Д "));
  // In breakdown 0 a PR on the row wins; without it the percent is derived from the place, the
  // purpose and the kind of visit. A visit at place 1 gives 100 with KVAL "В" and 80 without. A
  // plain day stay gives 100 or 0 for the same row, depending on inpatient alone.
  const Case cases[] = {
      {"the row's own", {{"PR", Value(80)}, {"NPPDOCTOR", Value(30)}}, 0, false, 80},
      {"other breakdowns have none", {{"PR", Value(80)}, {"NPPDOCTOR", Value(30)}}, 1, false, 0},
      {"doctor's visit", {{"PLACE", Value(1)}, {"KVAL", Value(text::from_utf8("В"))}, {"NPPDOCTOR", Value(30)}}, 0,
       false, 100},
      {"other visit", {{"PLACE", Value(1)}, {"NPPDOCTOR", Value(30)}}, 0, false, 80},
      {"dispensary type 3 from 2018", {{"PLACE", Value(2)}, {"DISP_TYP", Value(3)}, {"NPPDOCTOR", Value(30)}}, 0,
       false, 100},
      {"dispensary type 8", {{"PLACE", Value(7)}, {"DISP_TYP", Value(8)}, {"NPPDOCTOR", Value(30)}}, 0, false, 100},
      {"dialysis day hospital", {{"PLACE", Value(6)}, {"PURPOSE", day}, {"NPPDOCTOR", Value(10)}}, 0, false, 100},
      {"plain day stay in the in-patient tables", {{"PLACE", Value(5)}, {"PURPOSE", day}, {"NPPDOCTOR", Value(30)}},
       0, true, 100},
      {"plain day stay elsewhere", {{"PLACE", Value(5)}, {"PURPOSE", day}, {"NPPDOCTOR", Value(30)}}, 0, false, 0},
  };
  for (const Case& c : cases) {
    storage::WorkArea& ved = row(c.row);
    NamingTables t = NamingTables::of(ws, settings);
    EXPECT_EQ(payment_percent(t, ved, c.profil, c.inpatient), c.percent) << c.what;
  }
}

TEST(GroupRowNames, RewrittenForPrint) {
  std::vector<reports::REPCOL> cols(5);
  cols[0].width = 20;
  // PNAMEKPG rewrites the rows in place, so each breakdown has to start from a new set.
  auto rows_of = [] {
    return std::vector<reports::Row>{
        {Value(text::from_utf8("  5.       Пять")), Value(1), Value(0), Value(1), Value(2)},
        {Value(text::from_utf8(" 12.       Двенадцать")), Value(1), Value(0), Value(1), Value(2)},
        {Value(text::from_utf8(" 12.    34 Операции")), Value(1), Value(0), Value(1), Value(2)}};
  };
  auto rows = rows_of();
  PNAMEKPG(rows, cols, 4);
  // The last row's КПГ number 12 is two places wide, so 5 is padded to " 5." and the three-place
  // layout shrinks. The row with a КСГ keeps its 34 and drops the КПГ number.
  EXPECT_EQ(text::to_utf8(rows[0][0].str()), " 5.Пять") << "КПГ numbers in the width of the last row's";
  EXPECT_EQ(text::to_utf8(rows[1][0].str()), "12.Двенадцать");
  EXPECT_EQ(text::to_utf8(rows[2][0].str()), "34.Операции");
  rows = rows_of();
  PNAMEKPG(rows, cols, 5);
  // "12.Двенадцать" has 13 characters, so 7 dashes fill the column width of 20: 3 before and 4
  // after, the odd one going to the right. "5.Пять" has 6 characters and gets 7 dashes on each
  // side.
  EXPECT_EQ(text::to_utf8(rows[1][0].str()), "---12.Двенадцать----");
  EXPECT_EQ(text::to_utf8(rows[0][0].str()), "-------5.Пять-------");
  EXPECT_EQ(text::to_utf8(rows[2][0].str()), "34.Операции");
  EXPECT_TRUE(rows[1][3].is_number()) << "a КПГ row is totalled";
  // Turning the number at index 3 into text keeps it out of the totals; the cell at index 2 stays
  // a number.
  EXPECT_EQ(rows[2][3].str(), "1") << "a КСГ row is a detail row";
  EXPECT_TRUE(rows[2][2].is_number()) << "its first cells stay";
}

}  // namespace
}  // namespace lorgis::forms
