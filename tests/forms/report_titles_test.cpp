// Titles of the report forms: place, period and conditions.
#include <gtest/gtest.h>

#include <optional>

#include "forms/road/report_titles.h"
#include "forms_fixture.h"

namespace lorgis::forms {
namespace {

using testing::FormsFixture;
using xbase::Value;

// Fixture for the title functions. It adds a one-row insurer table, gives the lengths of stay a
// fixed wording, and binds these with the LPU area and the report state into TitleSources. The
// tests change report or settings and compare the resulting text in UTF-8.
class Titles : public FormsFixture {
 protected:
  Titles() {
    // reanim_stay is a 1-based position in this list: 4 gives the last text and 2 gives "1-3 дня".
    // The list is cleared first, or entries already there would shift the positions.
    settings.ALONG_R.clear();
    for (auto t : {"до 1 дня"_cp, "1-3 дня"_cp, "4-7 дней"_cp, "свыше 7 дней"_cp}) settings.ALONG_R.emplace_back(t);
    smo = &table("SMO", "SMO",
                 {{"NPP", 'N', 2, 0}, {"NAME", 'C', 60, 0}, {"DATE_END", 'D', 8, 0}, {"PRIZN_POP", 'N', 2, 0},
                  {"PRIZN_OLD", 'L', 1, 0}, {"SMO_ASSIGN", 'N', 2, 0}, {"END_ASSIGN", 'D', 8, 0}},
                 {{Value(5), Value("СК Надежда"_cp), Value(xbase::Date()), Value(0), Value(false), Value(0), Value(xbase::Date())}}, {"STR(NPP,2)"});
    insurers.emplace(app::InsurerTables{*smo});
  }
  // ThePeriod takes the sources once and changes report afterwards, so they have to see the
  // fixture's own report and not a snapshot of it.
  TitleSources sources() { return TitleSources{*lpu, &*insurers, settings, report}; }
  // A failed result turns into its error description, so a mismatch prints the cause.
  std::string utf8(const Result<std::string>& r) { return r.ok() ? text::to_utf8(*r) : r.error().describe(); }

  storage::WorkArea* smo = nullptr;
  std::optional<app::InsurerTables> insurers;
  ReportContext report;
};

TEST_F(Titles, ThePlaceOfTheRow) {
  TitleSources s = sources();
  on(1);
  EXPECT_EQ(utf8(FTITLELPU(s, 0)), "Город") << "a territory alone";
  EXPECT_EQ(utf8(FTITLELPU(s, 1)), "Все территории");
  on(201);
  EXPECT_EQ(utf8(FTITLELPU(s, 0)), "Поликлиника(Район)") << "an МО with its top territory";
  // The clinic lies under Округ, which lies under Район: level 0 puts the top territory in
  // brackets, level 1 names the direct parent.
  EXPECT_EQ(utf8(FTITLELPU(s, 1)), "Округ") << "its parent";
  // Finding the parents moves LPU, so its order and row must be back for the caller.
  EXPECT_EQ(lpu->order(), 2);
  EXPECT_EQ(static_cast<int>(lpu->get("NPP")->num()), 201);
}

TEST_F(Titles, ThePeriod) {
  TitleSources s = sources();
  struct Case {
    int beg, end, quarter;
    const char* text;
  } cases[] = {{3, 3, 0, "Март 2024 г."}, {1, 6, 0, "Январь-Июнь 2024 г."}, {1, 3, 2, "2-й квартал 2024 г."}};
  // In the last case quarter 2 wins over the months 1 to 3.
  for (const Case& c : cases) {
    report.NBEG = c.beg;
    report.NEND = c.end;
    EXPECT_EQ(text::to_utf8(FTITLEPERIOD(s, c.quarter)), c.text);
  }
}

TEST_F(Titles, TheConditions) {
  // Fields a case does not name keep their defaults and add no text, but zero can be a real
  // choice: volumes 0 prints "в рамках МЗ". In the expected texts | marks a line break.
  struct Case {
    const char* name;
    const char* year;
    TitleConditions c;
    const char* text;
  } cases[] = {
      {"every default", "2024", {}, ""},
      {"report kind 3 before 2014 is shown", "2013", {}, ""},
      {"kind of report from 2014", "2024", {.report_kind = 2}, "(по МП, оказанной ранее отч.периода)"},
      {"financing through an insurer, named", "2024", {.financing = 1, .smo = 5}, "(финансирование ч/з СМО СК Надежда)"},
      {"population and volumes", "2024", {.population = 2, .volumes = 1},
       "(население неработающие, объемы мед.услуг сверх МЗ)"},
      {"a stay in intensive care alone goes to its own line", "2024", {.reanim_stay = 4},
       ",|(срок преб.в реан. свыше 7 дней)"},
      {"after other parts it joins them", "2024", {.volumes = 0, .reanim_stay = 2},
       "(объемы мед.услуг в рамках МЗ, 1-3 дня)"},
      {"tariffs of ambulance care", "2024", {.mo_per_capita = 1, .tariff_kind = 8, .vid = 4},
       "(МО, участвующие в подушевом финансировании, оплата МП по за вызов с ТЛТ)"},
      {"kind of money of 2016 and of 2024", "2016", {.kind_mp = 1},
       "(МП за искл.ВМП,МП сверх БП ОМС,МП из МБТ(НСЗ) ФФОМС)"},
      {"kind of money of 2024", "2024", {.kind_mp = 1}, "(МП за искл.ВМП,МП сверх БП ОМС)"},
      {"attachment before 2013", "2012", {.attach = 3},
       "(мед.услуги, оказанные МО в качестве МО-И гражданам,прикрепл.к МО-И(не пилотам))"},
  };
  for (const Case& c : cases) {
    settings.CSETYEAR = c.year;
    TitleSources s = sources();
    EXPECT_EQ(utf8(FTITLECOND(s, c.c)), c.text) << c.name;
  }
}

TEST_F(Titles, TheTitlesOfTheForms) {
  report.NBEG = report.NEND = 2;
  on(201);
  TitleSources s = sources();
  std::vector<Sheet> text;
  ASSERT_TRUE(PTITLE(s, text, {.conditions = {.population = 1}}).ok());
  // Adds three lines to the sheet the first call made, so text still holds one sheet. With
  // pensioners set, insurer 5 is named although financing is not given.
  ASSERT_TRUE(PTITLE(s, text, {.conditions = {.smo = 5}, .pensioners = true}).ok());
  ASSERT_EQ(text.size(), 1u);
  std::vector<std::string> lines;
  for (const auto& l : text[0]) lines.push_back(text::to_utf8(l));
  EXPECT_EQ(lines, (std::vector<std::string>{"Поликлиника(Район)", "Февраль 2024 г.", "(население работающие)",
                                             "Поликлиника(Район)", "Февраль 2024 г.",
                                             "(По застрах.нераб.пенсионерам,фин-ние ч/з СМО СК Надежда)"}));
  EXPECT_EQ(utf8(FTITLE1(s, 0, 0, {.volumes = 3})), "Поликлиника(Район), Февраль 2024 г.,|(объемы мед.услуг по дог.ГПХ)");
  struct Case {
    int form, typ, insurer;
    const char* text;
  } forms[] = {
      {7, 0, 5, "Февраль 2024 г.,| СМО СК Надежда"},  // no place from 2010
      {7, 0, 0, "Февраль 2024 г."},
      {8, 1, 0, "Район, Февраль 2024 г.,|"},
      {10, 1, 0, "Все территории, Февраль 2024 г.,|"},
      {11, 1, 0, "Округ, Февраль 2024 г.,|"},
      {11, 0, 0, "Поликлиника(Район), Февраль 2024 г.,|"},
  };
  for (const Case& c : forms) {
    // The insurer comes from the report state here, not from the conditions. Setting it for each
    // case keeps the 5 of the first from reaching the rest.
    report.NCODSMO = c.insurer;
    EXPECT_EQ(utf8(FTITLE2(s, 0, c.typ, c.form, {})), c.text) << c.form << " " << c.typ;
  }
}

}  // namespace
}  // namespace lorgis::forms
