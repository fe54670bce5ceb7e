// The volumes-and-sums table of outpatient and dental care. Some captions
// carry Latin letters that look Cyrillic ("Cумма", "Cт-ть", "Cр."): they are
// the program's own texts and are kept byte for byte.
#include "forms/form4/form4_volsum.h"

#include "forms/form4/form4_columns.h"
#include "forms/road/report_run.h"
#include "text/cp866.h"

namespace lorgis::forms {

namespace {

using reports::ColumnDef;
using reports::ColumnSet;
using S = std::string;

using form4_columns::col;
using form4_columns::group;
using form4_columns::ratio;

// Visits, units of work and sum of a visit group.
void visit_triple(ColumnSet& set) {
  // The order visits, units, sum is shared with triple(), which writes its values to first, first
  // + 1 and first + 2, so the two must be reordered together.
  set.columns.push_back(col("Посещ."_cp, 6, 0));
  set.columns.push_back(col("УЕТ"_cp, 6, 2));
  set.columns.push_back(col("Сумма"_cp, 6, 2));
}

// The price of a visit, and of a unit of work for dental care (a plain
// column that drops out for outpatient care).
void prices(ColumnSet& set, int sum, int visits, int units) {
  // The arguments are column numbers counted from 1, and the caller must pass the ones its columns
  // already have: prices(set, 11, 9, 10) prices a visit as column 11 over 9 and a unit as 11 over
  // 10.
  set.columns.push_back(ratio("Cр.|ст-ть|1 пос."_cp, 8, sum, visits));
  ColumnDef per_unit = ratio("Cр.|ст-ть|1 УЕТ"_cp, 8, sum, units);
  per_unit.present_when = "dental";
  set.columns.push_back(per_unit);
}

// Cases, visits, sum and the prices of a case and of a visit.
void examination_block(ColumnSet& set, std::string_view cases, std::string_view per_case, int first) {
  set.columns.push_back(col(cases, 5, 0));
  set.columns.push_back(col("Посещ"_cp, 5, 0));
  set.columns.push_back(col("Cумма"_cp, 5, 2));
  // With first = 37 the cases are column 37, the visits 38 and the sum 39, so a case costs 39 over
  // 37 and a visit 39 over 38.
  set.columns.push_back(ratio(per_case, 8, first + 2, first));
  set.columns.push_back(ratio("Cт-ть|1 пос."_cp, 8, first + 2, first + 1));
}

void complex_visit_block(ColumnSet& set, int first) {
  set.columns.push_back(col("Компл.|посещ."_cp, 6, 0));
  set.columns.push_back(col("Cумма"_cp, 5, 2));
  set.columns.push_back(ratio("Cт-ть|1|компл.|пос."_cp, 8, first + 1, first));
}

// A column's number is its place in the push order, and the ratios, the group ranges and
// add_volume_sum() use these numbers as literals. A column inserted or removed here shifts the
// later ones, and all three must then be renumbered.
ColumnSet make_volume_sum() {
  ColumnSet set;
  ColumnDef type = col("Тип"_cp, 3, 0, "D");
  type.droppable_when = "profil2";
  set.columns = {col("", 40, 0, ""), type};
  auto& c = set.columns;
  visit_triple(set);  // 3-5
  visit_triple(set);  // 6-8
  visit_triple(set);  // 9-11
  prices(set, 11, 9, 10);  // 12-13
  visit_triple(set);        // 14-16
  prices(set, 16, 14, 15);  // 17-18
  // The episodes stand between the units and the sum here, so visit_triple() does not fit: the sum
  // is column 22, not 21, and prices() is given 22, 19 and 20.
  c.push_back(col("Посещ."_cp, 6, 0));  // 19
  c.push_back(col("УЕТ"_cp, 6, 2));
  c.push_back(col("Обращ."_cp, 6, 0));
  c.push_back(col("Сумма"_cp, 6, 2));
  prices(set, 22, 19, 20);              // 23-24
  c.push_back(col("Посещ."_cp, 6, 0));  // 25
  c.push_back(col("УЕТ"_cp, 6, 2));
  c.push_back(col("Обращ."_cp, 6, 0));
  c.push_back(col("Сумма"_cp, 6, 2));
  prices(set, 28, 25, 26);  // 29-30
  // The "2024" entries give this column another caption and a width of 10 in place of the 12
  // passed to col().
  ColumnDef extra = col("", 12, 2);  // 31
  extra.caption = {{"", S("В т.ч. сумма|по доп.тар.|из ср-в|МБТ субъекта"_cp)},
                   {"2024", S("В т.ч. сумма|по доп.тар.|из средств|МБТ ФФОМС|на индик."_cp)}};
  extra.widths = {{"2024", 10}};
  c.push_back(extra);
  c.push_back(col("Посещ."_cp, 5, 0));  // 32
  c.push_back(col("Обращ."_cp, 5, 0));
  c.push_back(col("Cумма"_cp, 5, 2));
  c.push_back(ratio("Cт-ть|1 пос."_cp, 8, 34, 32));
  c.push_back(ratio("Cт-ть|1 обр."_cp, 8, 34, 33));
  examination_block(set, "Случ."_cp, "Cт-ть|1 случ."_cp, 37);  // 37-41
  examination_block(set, "Обращ"_cp, "Cт-ть|1 обращ."_cp, 42);  // 42-46
  complex_visit_block(set, 47);                                  // 47-49
  complex_visit_block(set, 50);                                  // 50-52
  examination_block(set, "Случ."_cp, "Cт-ть|1 случ."_cp, 53);  // 53-57
  c.push_back(col("Обращ"_cp, 5, 0));  // 58
  c.push_back(col("Cумма"_cp, 5, 2));
  c.push_back(ratio("Cт-ть|1 обращ."_cp, 8, 59, 58));
  // "dental" and "outpatient" are the flags VOLSUM() puts into the conditions. kAboveBase heads
  // two blocks: 32-36 for dental care, filled for over_base 8, and 58-60 for outpatient care,
  // filled for over_base 11.
  set.top = {group("МП с проф.целью"_cp, 3, 13),
             group("Неотложная помощь"_cp, 14, 18),
             group("МП в связи с заболеванием|(л/д цель)"_cp, 19, 24),
             group("Итого"_cp, 25, 30),
             group(form4_columns::kAboveBase, 32, 36, "dental"),
             group("В т.ч. по углубл. дисп. (БП ОМС)"_cp, 37, 41, "outpatient"),
             group("в т.ч. АПП обр. с МКБ-10:|U07.1,U07.2, РП РФ №109-р (БП ОМС)"_cp, 42, 46, "outpatient"),
             group("в т.ч. диспансерное|наблюдение"_cp, 47, 49, "outpatient"),
             group("в т.ч. школы для пациентов с сахарным диабетом"_cp, 50, 52, "outpatient"),
             group("В т.ч. по дисп. по оценке репродукт. здоровья"_cp, 53, 57, "outpatient"),
             group(form4_columns::kAboveBase, 58, 60, "outpatient")};
  // The second heading level divides columns 3-11 of the first group and leaves its prices, 12-13,
  // without an entry. The middle group is built by hand because it has a second caption under
  // "2023".
  set.second = {group("Пос. с проф.целью"_cp, 3, 5),
                reports::GroupDef{{{"", S("Однократ. пос.с л/д целью"_cp)},
                                   {"2023", S("Однократ. пос.с л/д целью/|компл.пос."_cp)}},
                                  6,
                                  8,
                                  {}},
                group("Всего"_cp, 9, 11)};
  return set;
}

// n, u and k into three consecutive columns.
void triple(SectionRow& row, int first, Hundredths n, const RowValues& v) {
  // The count comes apart from v because add_volume_sum() may have set it to zero while the units
  // and the sum still count.
  row.add(first, n);
  row.add(first + 1, v.u);
  row.add(first + 2, v.k);
}

}  // namespace

const reports::ColumnSet& volume_sum_columns() {
  // Built on the first call and kept for the whole run, so VOLSUM() can ask for it once per row
  // and the reference stays valid.
  static const ColumnSet set = make_volume_sum();
  return set;
}

void add_volume_sum(SectionRow& row, const VolumeSumFacts& facts, const RowValues& v) {
  const StatementFacts& f = facts.f;
  Hundredths n = v.n;
  if (f.disp_typ != 0 && f.detail <= 1) {
    // The in-depth and the reproductive examinations have columns of
    // their own: a case record counts its case there and then goes on
    // with no count (its units and sum still count below).
    const int first = f.disp_typ == 9 ? 37 : f.disp_typ == 10 ? 53 : 0;
    // A case record (detail 0) of disp_typ 9 adds its count to column 37 and its sum to 39; with
    // detail 1 the count goes to the visits in 38 instead. For disp_typ 10 the columns are 53, 55
    // and 54.
    if (first != 0) {
      row.add(f.detail == 0 ? first : first + 1, v.n);
      row.add(first + 2, v.k);
    }
    // This holds for a nonzero disp_typ without a block of its own too: the case record adds no
    // visit to the columns below.
    if (f.detail == 0) n = 0;
  }
  // An episode record gives only its count, to the episode columns, and leaves before the visits,
  // units and sums. It uses v.n, so the zeroing above does not touch it.
  if (f.episode()) {
    row.add(21, v.n);
    row.add(27, v.n);
    if (f.over_base == 8) row.add(33, v.n);
    if (f.covid) row.add(42, v.n);
    if (f.over_base == 11) row.add(58, v.n);
    return;
  }
  // The first matching branch wins: an urgent row goes to 14-16 whatever its obr_vis, and so stays
  // out of the preventive total in 9-11. A reabil2 row counts as visit and episode at once, in 19
  // and 21.
  if (facts.urgent) {
    triple(row, 14, n, v);
  } else if (f.obr_vis == 0 && f.reabil2) {
    row.add(19, n), row.add(20, v.u), row.add(22, v.k);
    row.add(21, n), row.add(27, n);
  } else if (f.obr_vis == 0) {
    // The choice is 6 when either sign of "Л" holds and 3 otherwise; columns 9-11 then take the
    // same values, which keeps them the total of 3-5 and 6-8.
    triple(row, f.purpose == "Л"_cp || facts.purp7_l ? 6 : 3, n, v);
    triple(row, 9, n, v);
  } else {
    row.add(19, n), row.add(20, v.u), row.add(22, v.k);
  }
  // The grand total takes each row that is not an episode, whichever branch it went through.
  // Prices are not added here, as the column set derives them from these cells.
  row.add(25, n), row.add(26, v.u), row.add(28, v.k);
  row.add(31, v.x);
  if (f.over_base == 8) row.add(32, n), row.add(34, v.k);
  if (f.covid) row.add(43, n), row.add(44, v.k);
  if (f.dn2) row.add(47, n), row.add(48, v.k);
  if (f.school_diab) row.add(50, n), row.add(51, v.k);
  // This block has no visits column; its count in 58 comes from the episode records above.
  if (f.over_base == 11) row.add(59, v.k);
}

Result<int> VOLSUM(Sheet& sheet, int width, int vid, const SectionRows& rows, int profil, const std::string& period,
                   reports::ReportProgress* progress) {
  if (rows.empty()) return width;
  reports::ColumnConditions conditions = section_conditions(period, profil);
  conditions.flags.insert(vid == 18 ? "dental" : "outpatient");
  reports::GeneratorOptions options;
  options.number_columns = false;
  const S title = S(" |Объемы и суммы по "_cp) + S(vid == 18 ? "стоматологии "_cp : "АПП "_cp);
  // The table has no percent column: its third column is a number.
  std::vector<reports::Row> out;
  for (const SectionKey& key : print_order(rows, profil != 2)) {
    const SectionRow& row = rows.rows().at(key);
    reports::Row r = section_row(volume_sum_columns(), key, row);
    // Column 3 is index 2. Cells are in hundredths, so a stored 1200 prints as 12; the width and
    // decimals repeat those of the column in visit_triple().
    r[2] = xbase::Value::number(static_cast<double>(row.cell(3)) / 100.0, 6, 0);
    out.push_back(std::move(r));
  }
  return append_table(sheet, width, title, volume_sum_columns(), S("Врачебная специальность"_cp), conditions,
                      std::move(out), progress, options);
}

}  // namespace lorgis::forms
