// The column sets of form 4's round-the-clock and reanimation tables. A
// caption that changes when sums without indexation are shown is a rule
// of its column ("noindex"); the extra-financing caption changes by year.
#include "forms/form4/form4_hospital.h"
#include "forms/form4/form4_columns.h"
#include "text/cp866.h"

namespace lorgis::forms {

namespace {

using reports::ColumnDef;
using reports::ColumnSet;
using S = std::string;

using form4_columns::col;
using form4_columns::group;
using form4_columns::indexed;
using form4_columns::indexed_ratio;
using form4_columns::kAboveBase;
using form4_columns::name_type_percent;


// Count, statistical bed-days, the two sums and the four prices of a
// block of treated patients starting at column `first`.
void treated_block(ColumnSet& set, int first, bool with_dialysis) {
  // Column numbers count from 1 across the whole set and follow from the order of the pushes, so
  // `first` must be the number the next pushed column will get. From 4 with dialysis the block
  // fills 4 to 14; without dialysis it takes eight columns, 15 to 22 from 15. A column inserted
  // here shifts the literal numbers in make_round_the_clock and in the routing that fills the
  // cells.
  auto& c = set.columns;
  c.push_back(col("Кол-во"_cp, 6, 0));
  c.push_back(col("К/дни|(стат)"_cp, 6, 0));
  c.push_back(indexed(col("Сумма"_cp, 5, 2), "б/инд"_cp));
  c.push_back(indexed(col("Сумма"_cp, 5, 2), "с/инд"_cp));
  // Both sums stand before the optional dialysis pair, so the prices find them at the same
  // distance from `first` in either form of the block.
  int sums = first + 2;
  if (with_dialysis) {
    c.push_back(indexed(col("Кол-во"_cp, 6, 0), "кол-во"_cp));
    c.push_back(col("сумма"_cp, 5, 2));
  }
  // The last two arguments are the dividend and the divisor: in the block at 4, column 10 is 6 / 4
  // and column 12 is 6 / 5.
  c.push_back(indexed_ratio("Ст-ть 1|пролеч."_cp, "б/инд"_cp, 7, sums, first));
  c.push_back(indexed_ratio("Ст-ть 1|пролеч."_cp, "с/инд"_cp, 7, sums + 1, first));
  c.push_back(indexed_ratio("Ст-ть 1|к/дня|(стат)"_cp, "б/инд"_cp, 7, sums, first + 1));
  c.push_back(indexed_ratio("Ст-ть 1|к/дня|(стат)"_cp, "с/инд"_cp, 7, sums + 1, first + 1));
  if (with_dialysis) {
    // Stays last, after the four prices, so that treated_groups finds those in a row; in the block
    // at 4 it is column 14, 9 / 8.
    c.push_back(form4_columns::ratio("Ст-ть 1|услуги|диализа"_cp, 8, first + 5, first + 4));
  }
}

// The second-level groups of a treated block, shown with the no-index sums.
void treated_groups(ColumnSet& set, int sums, int prices) {
  // `sums` starts a pair and `prices` a run of four: with 17 and 19 the groups cover 17-18, 19-20
  // and 21-22.
  set.second.push_back(group("Сумма"_cp, sums, sums + 1, "noindex"));
  set.second.push_back(group("Ст-ть 1|пролеч."_cp, prices, prices + 1, "noindex"));
  set.second.push_back(group("Ст-ть 1|к/дня|(стат)"_cp, prices + 2, prices + 3, "noindex"));
}

// The extra-financing sum of the hospital tables, by period.
ColumnDef hospital_extra_financing() {
  // Caption and width are keyed by period separately, so a new wording gets an entry of its own;
  // changing an existing one would alter the tables of the periods it already serves.
  ColumnDef d = col("", 12, 2);
  d.caption = {{"", S("В т.ч. сумма|по доп.тар.|за счет НСЗ|на лек.обес."_cp)},
               {"2016", S("В т.ч. сумма|по доп.тар.|в КС из|средств|МБТ|субъекта"_cp)},
               {"2024", S("В т.ч. сумма|по доп.тар.|в КС из|средств|МБТ ФФОМС|на индик."_cp)}};
  d.widths = {{"2016", 10}};
  return d;
}


ColumnSet make_round_the_clock() {
  ColumnSet set;
  name_type_percent(set, 40);
  treated_block(set, 4, true);    // 4-14
  treated_block(set, 15, false);  // 15-22
  treated_block(set, 23, false);  // 23-30
  auto& c = set.columns;
  c.push_back(col("К/дни"_cp, 5, 0));  // 31
  c.push_back(indexed(col("Сумма"_cp, 5, 2), "б/инд"_cp));
  c.push_back(indexed(col("Сумма"_cp, 5, 2), "с/инд"_cp));
  c.push_back(indexed_ratio("Ст-ть 1|к/дня"_cp, "б/инд"_cp, 7, 32, 31));
  c.push_back(indexed_ratio("Ст-ть 1|к/дня"_cp, "с/инд"_cp, 7, 33, 31));
  c.push_back(indexed(col("Сумма"_cp, 6, 2), "б/инд"_cp));  // 36
  c.push_back(indexed(col("Сумма"_cp, 6, 2), "с/инд"_cp));
  c.push_back(hospital_extra_financing());  // 38
  c.push_back(col("Кол-во"_cp, 6, 0));      // 39
  c.push_back(col("К/дни|(стат)"_cp, 6, 0));
  c.push_back(col("Cумма"_cp, 8, 2));
  // These limits are literal column numbers and must move together with the pushes above. Column
  // 38, the extra financing, stands outside the groups.
  set.top = {group("Пролеченные"_cp, 4, 14),        group("Пролеченные с/реан."_cp, 15, 22),
             group("Всего по пролеченным"_cp, 23, 30), group("По уходу"_cp, 31, 35),
             group("Итого"_cp, 36, 37),                group(kAboveBase, 39, 41)};
  // The prices start six columns after the block's first column here, because the dialysis pair
  // comes between, but four after it in the blocks at 15 and 23.
  treated_groups(set, 6, 10);
  set.second.push_back(group("В т.ч. за услуги|диализа"_cp, 8, 9));
  treated_groups(set, 17, 19);
  treated_groups(set, 25, 27);
  set.second.push_back(group("Сумма"_cp, 32, 33, "noindex"));
  set.second.push_back(group("Ст-ть 1|к/дня"_cp, 34, 35, "noindex"));
  return set;
}

ColumnSet make_reanimation() {
  ColumnSet set;
  name_type_percent(set, 40);
  auto& c = set.columns;
  c.push_back(col("Кол-во"_cp, 7, 0));  // 4
  c.push_back(col("К/дни"_cp, 6, 0));   // 5
  c.push_back(indexed(col("Сумма"_cp, 6, 2), "б/инд"_cp));
  c.push_back(indexed(col("Сумма"_cp, 6, 2), "с/инд"_cp));
  c.push_back(col("кол-во"_cp, 6, 0));  // 8
  c.push_back(col("сумма"_cp, 5, 2));
  // Columns 10 to 13 divide the sums 6 and 7 first by the count in 4, then by the bed-days in 5;
  // the statistical figures in 15 and 16 enter no price.
  c.push_back(indexed_ratio("Ст-ть 1|пролеч."_cp, "б/инд"_cp, 7, 6, 4));  // 10
  c.push_back(indexed_ratio("Ст-ть 1|пролеч."_cp, "с/инд"_cp, 7, 7, 4));
  c.push_back(indexed_ratio("Ст-ть 1|к/дня"_cp, "б/инд"_cp, 7, 6, 5));
  c.push_back(indexed_ratio("Ст-ть 1|к/дня"_cp, "с/инд"_cp, 7, 7, 5));
  c.push_back(form4_columns::ratio("Ст-ть 1|услуги|диализа"_cp, 7, 9, 8));  // 14
  c.push_back(col("Кол-во|(стат)"_cp, 7, 0));  // 15
  c.push_back(col("К/дни|(стат)"_cp, 6, 0));
  c.push_back(hospital_extra_financing());  // 17
  c.push_back(col("Кол-во"_cp, 7, 0));      // 18
  c.push_back(col("К/дни"_cp, 6, 0));
  c.push_back(col("Cумма"_cp, 8, 2));
  c.push_back(col("Кол-во|(стат)"_cp, 7, 0));
  c.push_back(col("К/дни|(стат)"_cp, 6, 0));  // 22
  // No group here lies over another, so the "noindex" pairs fit into the top level and the set
  // needs no second one.
  set.top = {group(kAboveBase, 18, 22), group("В т.ч.|за услуги|диализа"_cp, 8, 9),
             group("Сумма"_cp, 6, 7, "noindex"), group("Ст-ть 1|пролеч."_cp, 10, 11, "noindex"),
             group("Ст-ть 1|к/дня"_cp, 12, 13, "noindex")};
  return set;
}

}  // namespace

reports::ColumnConditions hospital_conditions(const std::string& period, int profil, bool no_index) {
  reports::ColumnConditions c = section_conditions(period, profil);
  // The flag has to match the "noindex" of the groups and of the indexed captions letter for
  // letter.
  if (no_index) c.flags.insert("noindex");
  if (profil == 2 || profil == 4 || profil == 5) c.flags.insert("profil_2_4_5");
  return c;
}

const reports::ColumnSet& round_the_clock_columns() { return form4_columns::built_once<make_round_the_clock>(); }

const reports::ColumnSet& reanimation_columns() { return form4_columns::built_once<make_reanimation>(); }

}  // namespace lorgis::forms
