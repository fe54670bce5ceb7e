// The column sets of form 4's outpatient tables. Some captions carry Latin
// letters that look Cyrillic ("Cумма", "Cт-ть", "Cр."): they are the
// program's own texts and are kept byte for byte.
#include "forms/form4/form4_columns.h"
#include "forms/form4/form4_outpatient.h"
#include "text/cp866.h"

namespace lorgis::forms {

namespace {

using reports::ColumnDef;
using reports::ColumnSet;
using S = std::string;

using form4_columns::col;
using form4_columns::group;
using form4_columns::kAboveBase;
using form4_columns::name_type_percent;
using form4_columns::ratio;

// The extra-financing sum of the outpatient tables, by period.
ColumnDef extra_financing_sum() {
  // Caption and width vary separately: the "2024" caption has five lines instead of four and its
  // own width entry, 10 instead of 12. A new period variant needs an entry in both lists if its
  // width changes too.
  ColumnDef d = col("", 12, 2, "ZTD");
  d.caption = {{"", S("В т.ч. сумма|по доп.тар.|из ср-в|МБТ субъекта"_cp)},
               {"2024", S("В т.ч. сумма|по доп.тар.|из средств|МБТ ФФОМС|на индик."_cp)}};
  d.widths = {{"2024", 10}};
  return d;
}

// Cases, visits, sum and the two prices of an examination group.
void examination_block(ColumnSet& set, int first) {
  // The two ratios name their cells by absolute column number, counted from 1, so first must be
  // the number of the column pushed here. With first = 24 the cases are 24, the visits 25 and the
  // sum 26, and the prices become 26/24 and 26/25. A wrong first would divide cells of a
  // neighbouring block without any error.
  set.columns.push_back(col("Случ."_cp, 5, 0, "ZTD"));
  set.columns.push_back(col("Посещ"_cp, 5, 0, "ZTD"));
  set.columns.push_back(col("Cумма"_cp, 5, 2, "ZTD"));
  set.columns.push_back(ratio("Cт-ть|1 случ."_cp, 8, first + 2, first));
  set.columns.push_back(ratio("Cт-ть|1 пос."_cp, 8, first + 2, first + 1));
}

// Visits of a set of visits, their sum and the price of one.
void complex_visit_block(ColumnSet& set, int first) {
  // The same contract as in examination_block: first is the number of this column. With first = 34
  // the price in column 36 is 35/34.
  set.columns.push_back(col("Компл.|посещ."_cp, 6, 0, "ZTD"));
  set.columns.push_back(col("Cумма"_cp, 5, 2, "ZTD"));
  set.columns.push_back(ratio("Cт-ть|1|компл.|пос."_cp, 8, first + 1, first));
}

ColumnSet make_outpatient_care() {
  ColumnSet set;
  // The name, type and percent take columns 1 to 3, which is why the numbering noted below starts
  // at 4. The numbers serve the ratios, the groups and the routing of values to cells, so a column
  // inserted in the middle shifts everything after it.
  name_type_percent(set, 40);
  auto& c = set.columns;
  c.push_back(col("Л.-Д.|посещ"_cp, 5, 0, "ZTD"));  // 4
  c.push_back(col("Cумма"_cp, 5, 2, "ZTD"));
  c.push_back(col("Проф.|посещ"_cp, 5, 0, "ZTD"));  // 6
  c.push_back(col("Cумма"_cp, 5, 2, "ZTD"));
  // Both passes push identical captions. Only the second-level groups over 8-10 and 11-13 tell the
  // reader which block is which.
  for (int block = 0; block < 2; ++block) {  // 8-10, 11-13
    c.push_back(col("Случ."_cp, 5, 0, "ZTD"));
    c.push_back(col("Посещ"_cp, 5, 0, "ZTD"));
    c.push_back(col("Cумма"_cp, 5, 2, "ZTD"));
  }
  c.push_back(col("Л.-Д.|посещ"_cp, 5, 0, "ZTD"));  // 14
  c.push_back(col("Cумма"_cp, 5, 2, "ZTD"));
  c.push_back(col("Проф.|посещ"_cp, 5, 0, "ZTD"));  // 16
  c.push_back(col("Cумма"_cp, 5, 2, "ZTD"));
  c.push_back(col("Посещ."_cp, 6, 0, "ZTD"));  // 18
  c.push_back(col("Cумма"_cp, 6, 2, "ZTD"));
  c.push_back(ratio("Cр.|ст-ть|посещ."_cp, 8, 19, 18));  // 20
  c.push_back(col("Кол-во"_cp, 6, 0, "ZTD"));           // 21
  c.push_back(col("Cумма"_cp, 5, 2, "ZTD"));
  c.push_back(extra_financing_sum());  // 23
  examination_block(set, 24);          // 24-28
  c.push_back(col("Обращ"_cp, 5, 0, "ZTD"));  // 29
  c.push_back(col("Посещ"_cp, 5, 0, "ZTD"));
  c.push_back(col("Cумма"_cp, 5, 2, "ZTD"));
  c.push_back(ratio("Cт-ть|1 обращ."_cp, 8, 31, 29));
  c.push_back(ratio("Cт-ть|1 пос."_cp, 8, 31, 30));
  complex_visit_block(set, 34);  // 34-36
  complex_visit_block(set, 37);  // 37-39
  examination_block(set, 40);    // 40-44
  c.push_back(col("Обращ"_cp, 5, 0, "ZTD"));  // 45
  c.push_back(col("Cумма"_cp, 5, 2, "ZTD"));
  c.push_back(ratio("Cт-ть|1 обращ."_cp, 8, 46, 45));
  // Group bounds are inclusive column numbers. Columns 20 and 23 stand outside the groups and
  // carry their full meaning in their own captions.
  set.top = {group("Поликлиника"_cp, 4, 13),
             group("На дому"_cp, 14, 17),
             group("Итого"_cp, 18, 19),
             reports::GroupDef{{{"", S("Обращения"_cp)}, {"2022", S("Обращения/|компл.пос."_cp)}}, 21, 22, {}},
             group("в т.ч. по углубл. дисп.|взр. нас. (БП ОМС)"_cp, 24, 28),
             group("в т.ч. АПП обр. с МКБ-10:|U07.1,U07.2, РП РФ №109-р (БП ОМС)"_cp, 29, 33),
             group("в т.ч. диспансерное|наблюдение"_cp, 34, 36),
             group("в т.ч. школы для пациентов с сахарным диабетом"_cp, 37, 39),
             group("в т.ч. по дисп. по оценке рекродукт. здоровья"_cp, 40, 44),
             group(kAboveBase, 45, 47)};
  // This level lies under "Поликлиника", so its ranges have to stay within 4-13.
  set.second = {group("в т.ч. по|диспансеризации"_cp, 8, 10), group("в т.ч. по|мед.осмотрам"_cp, 11, 13)};
  return set;
}

ColumnSet make_dental() {
  ColumnSet set;
  // Columns 1 to 3 are filled here, so the first push below is column 4.
  name_type_percent(set, 40);
  auto& c = set.columns;
  c.push_back(col("Посещ."_cp, 6, 0, "ZTD"));                   // 4
  c.push_back(col("в т.ч.|посещ.|по|дисп."_cp, 6, 0, "ZTD"));   // 5
  c.push_back(col("в т.ч.|посещ.|по|мед.осм"_cp, 7, 0, "ZTD"));  // 6
  c.push_back(col("УЕТ"_cp, 5, 2, "ZTD"));                       // 7
  c.push_back(col("в т.ч.|УЕТ|по|дисп."_cp, 6, 2, "ZTD"));
  c.push_back(col("в т.ч.|УЕТ|по|мед.осм"_cp, 7, 2, "ZTD"));
  c.push_back(col("Cумма"_cp, 6, 2, "ZTD"));  // 10
  c.push_back(col("в т.ч.|сумма|по|дисп."_cp, 6, 2, "ZTD"));
  c.push_back(col("в т.ч.|сумма|по|мед.осм"_cp, 7, 2, "ZTD"));
  // Both prices divide the whole sum in column 10, by the visits in 4 and by the units in 7. The
  // partial sums in 11 and 12 get no price.
  ColumnDef per_visit = ratio("Посещ."_cp, 6, 10, 4);  // 13
  ColumnDef per_unit = ratio("УЕТ"_cp, 6, 10, 7);      // 14
  c.push_back(per_visit);
  c.push_back(per_unit);
  c.push_back(col("Кол-во"_cp, 6, 0, "ZTD"));  // 15
  c.push_back(col("УЕТ"_cp, 5, 2, "ZTD"));
  c.push_back(col("Cумма"_cp, 5, 2, "ZTD"));
  c.push_back(col("Посещ."_cp, 6, 0, "ZTD"));  // 18
  c.push_back(col("Обращ."_cp, 6, 0, "ZTD"));
  c.push_back(col("Cумма"_cp, 5, 2, "ZTD"));
  c.push_back(ratio("Cт-ть|1 пос."_cp, 8, 20, 18));  // 21
  c.push_back(ratio("Cт-ть|1 обр."_cp, 8, 20, 19));
  // One fixed caption for all periods, so changes to extra_financing_sum do not reach the dental
  // table.
  c.push_back(col("В т.ч. сумма|по доп.тар.|из средств|МБТ ФФОМС|на индик."_cp, 10, 2, "ZTD"));  // 23
  set.top = {group("Стоимость 1"_cp, 13, 14), group("Обращения"_cp, 15, 17),
             group(kAboveBase, 18, 22)};
  return set;
}

}  // namespace

// The builder takes no period. One shared set serves all runs, and that is why the period variants
// are stored inside the columns and groups.
const reports::ColumnSet& outpatient_care_columns() { return form4_columns::built_once<make_outpatient_care>(); }

const reports::ColumnSet& dental_columns() { return form4_columns::built_once<make_dental>(); }

}  // namespace lorgis::forms
