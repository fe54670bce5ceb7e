// Form 6 column sets: the shape of each kind's table, captions by period
// and by single or several months, decimals by year, the drop rules.
#include <gtest/gtest.h>

#include "forms/form6/form6_columns.h"
#include "text/cp866.h"

namespace lorgis::forms {
namespace {

// The defaults give a run of January alone. A test gets a run of several months by passing an nend
// above nbeg, and sets the remaining choices on the result.
Form6Setup setup(int kind, int year, int nbeg = 1, int nend = 1) {
  Form6Setup s;
  s.c.VID = kind;
  s.year = year;
  s.nbeg = nbeg;
  s.nend = nend;
  return s;
}

// Columns are numbered from 1 as in the printed table, so column 6 is element 5. The caption is
// resolved for the beginning of the period, which dates a run of several months by its first one.
// at() throws for a number outside the set.
std::string caption(const Form6Setup& s, int column) {
  const auto set = form6_columns(s);
  return reports::text_for(set.columns.at(static_cast<std::size_t>(column - 1)).caption, s.period_begin());
}

// Returns a reference into the set, which must outlive it. Reading a field straight from
// def(form6_columns(s), 6) works because the temporary set lives to the end of that expression; a
// reference kept under a name would dangle.
const reports::ColumnDef& def(const reports::ColumnSet& set, int column) {
  return set.columns.at(static_cast<std::size_t>(column - 1));
}

TEST(Form6Columns, EachKindHasItsShape) {
  struct Case {
    // The last two numbers are all columns and the value columns. They differ by one, except for
    // kinds 1 and 16, where they differ by three: 53 and 50, or 11 and 8.
    int kind, vidtar, vidstac, vidpf, vidpar, columns, values;
  } cases[] = {
      {1, 1, 0, 2, 0, 53, 50},  {16, 1, 0, 2, 0, 53, 50}, {1, 2, 0, 2, 0, 11, 8},   {17, 1, 0, 2, 0, 25, 24},
      {19, 1, 0, 2, 0, 25, 24}, {5, 1, 0, 2, 0, 50, 49},  {11, 1, 0, 2, 0, 35, 34}, {12, 1, 0, 2, 0, 19, 18},
      {2, 1, 0, 2, 0, 41, 40},  {2, 1, 9, 2, 0, 11, 10},  {2, 2, 0, 2, 0, 16, 15},  {15, 1, 0, 2, 0, 41, 40},
      {4, 1, 0, 2, 0, 21, 20},  {4, 1, 0, 8, 0, 11, 10},  {4, 1, 0, 9, 0, 11, 10},  {3, 1, 0, 2, 19, 27, 26},
      {3, 1, 0, 2, 18, 32, 31}, {3, 1, 0, 2, 30, 17, 16}, {3, 2, 0, 2, 30, 5, 4},
  };
  for (const Case& c : cases) {
    Form6Setup s = setup(c.kind, 2019);
    s.c.VIDTAR = c.vidtar;
    s.c.VIDSTAC = c.vidstac;
    s.c.VIDPF = c.vidpf;
    s.c.VIDPAR = c.vidpar;
    const auto set = form6_columns(s);
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(static_cast<int>(set.columns.size()), c.columns);
    EXPECT_EQ(form6_value_columns(s), c.values);
    // A column's id is its one-based position as text, so inserting a column shifts the ids of
    // those after it.
    for (std::size_t i = 0; i < set.columns.size(); ++i) EXPECT_EQ(set.columns[i].id, std::to_string(i + 1));
    // A group's last is a column number too, so a group reaching past the count would cover
    // columns that don't exist.
    for (const auto& g : set.top) EXPECT_LE(g.last, c.columns);
    for (const auto& g : set.second) EXPECT_LE(g.last, c.columns);
  }
}

TEST(Form6Columns, ExtraPerCapitaColumnsChangeWithSeveralMonths) {
  // Both runs are of 2021 and end in March; only the first month differs, so the changes in column
  // 6 come from the number of months.
  const auto one = setup(1, 2021, 3, 3), several = setup(1, 2021, 1, 3);
  EXPECT_EQ(caption(one, 6), std::string("Сумма|подуш.|финанс."_cp));
  EXPECT_EQ(def(form6_columns(one), 6).width, 7);
  EXPECT_EQ(caption(several, 6), std::string("В т.ч. сумма|на финанс.|обеспеч.|ФП/ФАП"_cp));
  EXPECT_EQ(def(form6_columns(several), 6).width, 12);
  EXPECT_EQ(caption(setup(1, 2019, 1, 3), 6),
            std::string("В т.ч. сумма|по доп.фин.|обесп.АПП|из средств|МБТ субъекта"_cp));
  EXPECT_EQ(form6_columns(one).top.front().first, 5);  // the groups over the tariff pairs
  EXPECT_NE(form6_columns(several).top.front().first, 5);
}

TEST(Form6Columns, CaptionsWidthsAndDecimalsByYear) {
  // Column 2 has no decimals in 2022 and one in 2023; kind 4 has the decimal in 2023 as well.
  EXPECT_EQ(def(form6_columns(setup(1, 2022)), 2).decimals, 0);
  EXPECT_EQ(def(form6_columns(setup(1, 2023)), 2).decimals, 1);
  EXPECT_EQ(def(form6_columns(setup(4, 2023)), 2).decimals, 1);
  EXPECT_EQ(caption(setup(1, 2016), 25), std::string("Кол-во|процед.|диализа|(услуг|/дней|обмена)"_cp));
  EXPECT_EQ(def(form6_columns(setup(1, 2016)), 27).width, 9);
  EXPECT_EQ(def(form6_columns(setup(1, 2017)), 27).width, 8);
  EXPECT_EQ(caption(setup(2, 2015), 34), std::string("В т.ч. сумма|по доп.тар.|за счет НСЗ|на лек.обес."_cp));
  EXPECT_EQ(caption(setup(2, 2016), 34), std::string("В т.ч. сумма|по доп.тар.|в КС из ср-в|МБТ субъекта"_cp));
  EXPECT_EQ(caption(setup(2, 2020), 35), std::string("по профилю|\"ССХ\"|(тромбоэк-|стракция)"_cp));
  EXPECT_EQ(caption(setup(2, 2024), 35), std::string("Гр.35"_cp));
  EXPECT_EQ(caption(setup(15, 2019), 31), std::string("Случаи|(без сл.|диализа)"_cp));
  EXPECT_EQ(caption(setup(15, 2018), 31), std::string("Случаи"_cp));
  // A Latin C in the hospital's high-tech sum, as printed for years.
  EXPECT_EQ(caption(setup(2, 2019), 40).substr(0, 1), "C");
}

TEST(Form6Columns, AmbulanceCallsStayAndPaediatricTeamsFromMarch2017) {
  // February and March 2017 lie on either side of the change. In February column 18 is fixed and
  // 19 is not; in March 19 is fixed as well and 20 is not.
  const auto before = form6_columns(setup(4, 2017, 2, 2));
  const auto after = form6_columns(setup(4, 2017, 3, 3));
  EXPECT_TRUE(def(before, 12).fixed);
  EXPECT_TRUE(def(before, 18).fixed);
  EXPECT_FALSE(def(before, 19).fixed);
  EXPECT_TRUE(def(after, 19).fixed);
  EXPECT_FALSE(def(after, 20).fixed);
  Form6Setup only_extra = setup(4, 2017, 3, 3);
  // This tariff choice alone lifts the fixing of column 12, in the same month where it holds
  // otherwise.
  only_extra.c.VIDTAR = 8;
  EXPECT_FALSE(def(form6_columns(only_extra), 12).fixed);
  Form6Setup evacuation = setup(4, 2017, 3, 3);
  evacuation.c.VIDPF = 2;
  EXPECT_EQ(caption(evacuation, 12), std::string("Всего(вкл.|вызовы|с пров.|ТЛТ и|мед.эвак.)"_cp));
}

TEST(Form6Columns, PensionerColumnsOnlyWithPensionerSums) {
  Form6Setup s = setup(1, 2006);
  const auto set = form6_columns(s);
  // The set itself holds 53 columns in both cases. The two for pensioners go when it is resolved
  // against the conditions, which leaves 51.
  EXPECT_EQ(reports::resolve_columns(set, form6_conditions(s)).columns.size(), 51u);
  s.pens = true;
  // Only the conditions are made anew after pens changes; the set built before the change still
  // serves.
  EXPECT_EQ(reports::resolve_columns(set, form6_conditions(s)).columns.size(), 53u);
}

TEST(Form6Columns, ModernisationMoneyNeverDropped) {
  Form6Setup s = setup(1, 2011);
  s.c.VIDTAR = 2;
  const auto old = form6_columns(s);
  EXPECT_FALSE(def(old, 3).fixed);
  EXPECT_FALSE(def(old, 6).fixed);
  EXPECT_TRUE(def(old, 7).fixed);
  // Only the year moves on and the columns are built again: column 3, which could be dropped in
  // 2011, is fixed in 2012.
  s.year = 2012;
  EXPECT_TRUE(def(form6_columns(s), 3).fixed);
}

TEST(Form6Columns, DispensaryPairsAreGenerated) {
  const auto set = form6_columns(setup(11, 2024));
  // Even columns are counts and the odd ones after them sums with two decimals. The last pair is
  // 34 and 35, which ends exactly at the 35 columns of this kind.
  for (int c = 2; c <= 35; c += 2) {
    EXPECT_EQ(reports::text_for(def(set, c).caption, "202401"), std::string("Случ."_cp));
    EXPECT_EQ(def(set, c + 1).decimals, 2);
  }
  EXPECT_EQ(set.second.size(), 16u);
}

TEST(Form6Columns, TitlesAndNameColumn) {
  Form6Setup s = setup(1, 2024, 11, 11);
  s.extra = true;
  EXPECT_EQ(form6_title(s, "T"), std::string("Сводный отчет по поликлинике T (включая доп.фин. из средств МБТ субъекта/ФФОМС)"_cp));
  // Starting from a new setup also clears the extra financing set above, which would otherwise
  // carry over into the next title.
  s = setup(4, 2020);
  s.c.VIDPF = 8;
  EXPECT_EQ(form6_title(s, "T"), std::string("Сводный отчет по скорой помощи , оказанной с проведением ТЛТ,T"_cp));
  s = setup(3, 2020);
  s.c.VIDLPU = 1;
  s.purpose_name = std::string("Диализ"_cp);
  EXPECT_EQ(form6_title(s, "T"), std::string("Сводный отчет по паракл.услугам 'Диализ'T|(по направлениям из стационара)"_cp));
  s.c.VIDFIN = 1;
  EXPECT_EQ(form6_name_caption(s), std::string("Наименование СМО"_cp));
  s.c.VIDFIN = 3;
  // With the same VIDFIN, lter decides what the name column is called, so both are set before
  // asking.
  s.lter = true;
  EXPECT_EQ(form6_name_caption(s), std::string("Наименование филиала"_cp));
  EXPECT_EQ(form6_sum_caption(8), std::string("Сумма"_cp));
}

TEST(Form6Columns, EveryTableLaysOut) {
  for (int kind : {1, 2, 3, 4, 5, 11, 12, 15, 16, 17, 18, 19}) {
    Form6Setup s = setup(kind, 2020, 1, 3);
    // Set for every kind, but needed for kind 3, whose number of columns depends on it: 32 with 18
    // and 27 with 19.
    s.c.VIDPAR = 18;
    const auto set = form6_columns(s);
    // One value for each column, all of them the number 1. The first is then replaced by text, as
    // column 1 holds the name.
    reports::Row row(set.columns.size(), xbase::Value::number(1, 5, 0));
    row[0] = xbase::Value(std::string("X"));
    auto doc = reports::generate_table("T", set, form6_conditions(s), {row});
    ASSERT_TRUE(doc) << kind;
  }
}

}  // namespace
}  // namespace lorgis::forms
