// The column sets of form 4's day-care tables. Some captions carry Latin
// letters that look Cyrillic ("Hа дому", "c/инд", "Cр. ст-ть", "Cумма"):
// they are the program's own texts and are kept byte for byte. A caption
// that changes when sums without indexation are shown is a rule of its
// column ("noindex"); the dialysis captions of the outpatient place are a
// rule too ("mode1").
#include "forms/form4/form4_columns.h"
#include "forms/form4/form4_day_hospital.h"
#include "text/cp866.h"

namespace lorgis::forms {

namespace {

using reports::ColumnDef;
using reports::ColumnSet;

using form4_columns::col;
using form4_columns::group;
using form4_columns::indexed_ratio;
using form4_columns::kAboveBase;
using form4_columns::name_type_percent;
using form4_columns::when;

// One caption for the dialysis columns of the polyclinic, hospital and all-day tables, so that
// they read alike.
const std::string_view kDialysisPart = "В т.ч. за услуги|диализа"_cp;

// Cases, days, the two sums, services and their sum of a part of the
// polyclinic day hospital.
void day_part(ColumnSet& set) {
  // Adds six columns, so three calls after the name columns start at 4, 10 and 16. The order must
  // match the cells that the routing in form4_day_hospital.cpp fills, since rows and columns meet
  // by number alone.
  auto& c = set.columns;
  c.push_back(col("Случ."_cp, 5, 0));
  c.push_back(col("Дни|лечен"_cp, 5, 0));
  c.push_back(when(col("Сумма"_cp, 5, 2), "noindex", "б/инд"_cp));
  c.push_back(when(col("Сумма"_cp, 5, 2), "noindex", "c/инд"_cp));
  c.push_back(col("Кол-во"_cp, 6, 0));
  c.push_back(col("Сумма "_cp, 9, 2));
}

// The type column drops when empty with PROFIL 2, 4 and 5.
void name_type_percent_kpg(ColumnSet& set, int name_width) {
  name_type_percent(set, name_width);
  // Must follow name_type_percent, which builds the list and gives the type column the condition
  // "profil2". Index 1 is column 2, the type.
  set.columns[1].droppable_when = "profil_2_4_5";
}

// Columns are found by position: the ratios and groups here, the cell numbers of
// add_polyclinic_day and the layout in POLSTAC all name the same numbers. A column inserted in the
// middle shifts them all.
ColumnSet make_polyclinic_day() {
  ColumnSet set;
  name_type_percent_kpg(set, 50);
  day_part(set);  // 4-9
  day_part(set);  // 10-15
  day_part(set);  // 16-21
  auto& c = set.columns;
  // The prices come from the totals part. With 3 cases in column 16, 30 days in 17 and 90000.00 in
  // 19, column 23 shows 30000.00 per case and column 25 shows 3000.00 per day.
  c.push_back(indexed_ratio("Случ."_cp, "б/инд"_cp, 9, 18, 16));  // 22
  c.push_back(indexed_ratio("Случ."_cp, "с/инд"_cp, 9, 19, 16));
  c.push_back(indexed_ratio("Дня|лечен."_cp, "б/инд"_cp, 9, 18, 17));  // 24
  c.push_back(indexed_ratio("Дня|лечен."_cp, "с/инд"_cp, 9, 19, 17));
  c.push_back(form4_columns::ratio("Услуги|диализа"_cp, 9, 21, 20));  // 26
  // The block above the base programme has a single sum, filled with the one with indexation, so
  // it needs no "noindex" caption.
  c.push_back(col("Случ."_cp, 7, 0));  // 27
  c.push_back(col("Дни|лечен."_cp, 7, 0));
  c.push_back(col("Сумма"_cp, 5, 2));
  set.top = {group("Дневной"_cp, 4, 9), group("Hа дому"_cp, 10, 15), group("Итого"_cp, 16, 21),
             group("Cр. ст-ть"_cp, 22, 26), group(kAboveBase, 27, 29)};
  // The second header level marks the last two columns of each part: 8-9 lie inside the day part
  // 4-9, and so on.
  set.second = {group(kDialysisPart, 8, 9), group(kDialysisPart, 14, 15), group(kDialysisPart, 20, 21)};
  return set;
}

// There is one part here instead of three, so the prices divide columns 6 and 7 directly: by the
// number treated in 4 and by the statistical days in 5.
ColumnSet make_hospital_day() {
  ColumnSet set;
  name_type_percent(set, 40);
  auto& c = set.columns;
  c.push_back(col("Кол-во"_cp, 7, 0));  // 4
  c.push_back(col("К/дни|(стат)"_cp, 6, 0));
  c.push_back(when(col("Сумма"_cp, 5, 2), "noindex", "б/инд"_cp));  // 6
  c.push_back(when(col("Сумма"_cp, 5, 2), "noindex", "с/инд"_cp));
  // With VIDSTAC 3 add_hospital_day leaves this column out, and the service price in 14, which
  // divides by it, has no divisor.
  c.push_back(col("Кол-во"_cp, 7, 0));  // 8
  c.push_back(col("Сумма"_cp, 5, 2));
  c.push_back(indexed_ratio("Ст-ть 1|пролеч."_cp, "б/инд"_cp, 9, 6, 4));  // 10
  c.push_back(indexed_ratio("Ст-ть 1|пролеч."_cp, "с/инд"_cp, 9, 7, 4));
  c.push_back(indexed_ratio("Ст-ть 1|к/дня"_cp, "б/инд"_cp, 9, 6, 5));  // 12
  c.push_back(indexed_ratio("Ст-ть 1|к/дня"_cp, "с/инд"_cp, 9, 7, 5));
  c.push_back(form4_columns::ratio("Ст-ть 1|услуги|диализа"_cp, 8, 9, 8));  // 14
  c.push_back(col("Кол-во"_cp, 6, 0));  // 15
  c.push_back(col("К/дни|(стат)"_cp, 6, 0));
  c.push_back(col("Cумма"_cp, 8, 2));
  // The groups with "noindex" appear together with the short captions "б/инд" and "с/инд", which
  // do not say what is measured. Without the flag the columns' own captions name the sum or the
  // price, and no group is needed.
  set.top = {group("Cумма"_cp, 6, 7, "noindex"), group(kDialysisPart, 8, 9),
             group("Ст-ть 1 пролеч."_cp, 10, 11, "noindex"), group("Ст-ть 1 к/дня"_cp, 12, 13, "noindex"),
             group(kAboveBase, 15, 17)};
  return set;
}

// Column 7 is the sum per case and column 8 the sum per service. POLDIAL replaces column 7 by its
// number when no row has cases, so it must keep its place.
ColumnSet make_dialysis() {
  ColumnSet set;
  name_type_percent(set, 40);
  auto& c = set.columns;
  c.push_back(col("Кол-во|случ."_cp, 6, 0));  // 4
  c.push_back(when(col("Кол-во|услуг"_cp, 6, 0), "mode1", "Кол-во|услуг/|дней|обмена"_cp));
  c.push_back(col("Сумма"_cp, 5, 2));  // 6
  c.push_back(form4_columns::ratio("случая"_cp, 9, 6, 4));
  c.push_back(when(form4_columns::ratio("услуги"_cp, 9, 6, 5), "mode1", "услуги/|дня|обмена"_cp));
  set.top = {group("Cр. ст-ть"_cp, 7, 8)};
  return set;
}

// Cases, days and the two sums of a part of the all-day-hospitals table.
void all_day_part(ColumnSet& set, std::string_view days) {
  // Adds four columns, so the parts start at 4, 8, 12 and 16, the numbers add_all_day_hospital
  // writes to. The days caption is a parameter because the hospital part counts statistical days.
  auto& c = set.columns;
  c.push_back(col("Случ."_cp, 5, 0));
  c.push_back(col(days, 7, 0));
  c.push_back(when(col("Сумма"_cp, 5, 2), "noindex", "б/инд"_cp));
  c.push_back(when(col("Сумма"_cp, 5, 2), "noindex", "c/инд"_cp));
}

// The parts are polyclinic day, home, hospital and totals. Unlike the polyclinic table, the
// dialysis columns stand once, after the totals, and not in every part.
ColumnSet make_all_day() {
  ColumnSet set;
  name_type_percent_kpg(set, 50);
  all_day_part(set, "Дни|лечения"_cp);           // 4-7
  all_day_part(set, "Дни|лечения"_cp);           // 8-11
  all_day_part(set, "Дни|лечения|(стат.)"_cp);   // 12-15
  all_day_part(set, "Дни|лечения"_cp);           // 16-19
  auto& c = set.columns;
  c.push_back(col("Кол-во|случ."_cp, 6, 0));  // 20
  c.push_back(col("Кол-во|услуг"_cp, 6, 0));
  c.push_back(col("Сумма "_cp, 9, 2));
  // Cases and days of the totals part are the divisors: 18 and 19 over 16 per case, over 17 per
  // day. For the hospital's rows the days in 17 are the statistical ones.
  c.push_back(indexed_ratio("Случ."_cp, "б/инд"_cp, 9, 18, 16));  // 23
  c.push_back(indexed_ratio("Случ."_cp, "с/инд"_cp, 9, 19, 16));
  c.push_back(indexed_ratio("Дня|лечения"_cp, "б/инд"_cp, 9, 18, 17));  // 25
  c.push_back(indexed_ratio("Дня|лечения"_cp, "с/инд"_cp, 9, 19, 17));
  // The service price divides 22 by 21, the services and not the cases in 20: 26 services for
  // 130000.00 give 5000.00.
  c.push_back(form4_columns::ratio("Услуги|диализа"_cp, 9, 22, 21));  // 27
  c.push_back(col("Случ."_cp, 5, 0));  // 28
  c.push_back(col("Дни|лечения"_cp, 7, 0));
  c.push_back(col("Сумма"_cp, 5, 2));
  set.top = {group("ДС при АПП"_cp, 4, 7),   group("СД при АПП"_cp, 8, 11), group("ДС при КС"_cp, 12, 15),
             group("Итого"_cp, 16, 19),      group(kDialysisPart, 20, 22),  group("Cр. ст-ть"_cp, 23, 27),
             group(kAboveBase, 28, 30)};
  return set;
}

ColumnSet make_all_day_dialysis() {
  ColumnSet set;
  name_type_percent(set, 40);
  auto& c = set.columns;
  // Each pass adds cases, services and sum, for the polyclinic, the hospital and the totals in
  // turn. add_all_day_dialysis starts its cells at the same 4, 7 and 10.
  for (int part = 0; part < 3; ++part) {  // 4-6, 7-9, 10-12
    c.push_back(col("Кол-во|случ."_cp, 6, 0));
    c.push_back(col("Кол-во|услуг"_cp, 6, 0));
    c.push_back(col("Сумма"_cp, 5, 2));
  }
  // Both prices use the totals: 2 cases with 26 services and a sum of 130000.00 give 65000.00 per
  // case and 5000.00 per service.
  c.push_back(form4_columns::ratio("случая"_cp, 6, 12, 10));  // 13
  c.push_back(form4_columns::ratio("услуги"_cp, 6, 12, 11));
  set.top = {group("ДС при АПП"_cp, 4, 6), group("ДС при КС"_cp, 7, 9), group("Итого"_cp, 10, 12),
             group("Cр. ст-ть"_cp, 13, 14)};
  return set;
}

}  // namespace

// Each maker function is its own template argument and so has its own static set, built once. The
// reference is const and shared by all runs; a printer that changes columns has to copy the set
// first, as day_table and POLDIAL do.
const reports::ColumnSet& all_day_columns() { return form4_columns::built_once<make_all_day>(); }

const reports::ColumnSet& all_day_dialysis_columns() { return form4_columns::built_once<make_all_day_dialysis>(); }

const reports::ColumnSet& polyclinic_day_columns() { return form4_columns::built_once<make_polyclinic_day>(); }

const reports::ColumnSet& hospital_day_columns() { return form4_columns::built_once<make_hospital_day>(); }

const reports::ColumnSet& dialysis_columns() { return form4_columns::built_once<make_dialysis>(); }

}  // namespace lorgis::forms
