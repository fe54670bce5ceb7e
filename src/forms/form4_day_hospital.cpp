// Routing of valued rows to form 4's day-care tables and their printing.
#include "forms/form4_day_hospital.h"

#include "forms/form4_columns.h"
#include "forms/form4_outpatient.h"
#include "forms/report_run.h"
#include "text/cp866.h"

namespace lorgis::forms {

namespace {

// Columns 4-9 of a part of the polyclinic day hospital.
void day_part(SectionRow& row, int first, const DayValues& v) {
  // The order n, d, m, k, s, v is the same in each part, so a value's column is first plus its
  // offset: the sum v.m is 6, 12 or 18 for parts starting at 4, 10 and 16.
  row.add(first, v.n);
  row.add(first + 1, v.d);
  row.add(first + 2, v.m);
  row.add(first + 3, v.k);
  row.add(first + 4, v.s);
  row.add(first + 5, v.v);
}

bool any_cell(const SectionRows& rows, int col) {
  // Only the rows' own cells are looked at, not their subrows.
  for (const auto& [key, row] : rows.rows())
    if (row.cell(col) != 0) return true;
  return false;
}

// A priced column that has nothing to price turns into a plain column,
// dropped when empty.
void plain(reports::ColumnSet& set, int col, std::string_view caption, int width, int decimals,
           std::string_view flags) {
  // The column is replaced in its place, not removed, so the numbers of the columns after it still
  // hold.
  set.columns[static_cast<std::size_t>(col - 1)] = form4_columns::col(caption, width, decimals, flags);
}

// The per-day prices of a row without cases are prices per service.
RowAdjust per_service_without_cases(int cases, int services, std::initializer_list<std::pair<int, int>> prices) {
  // The pairs are copied into a vector because an initializer_list does not own its elements, and
  // the returned function runs after the caller's list is gone.
  std::vector<std::pair<int, int>> cols(prices);
  return [cases, services, cols](reports::Row& out, const SectionRow& row) {
    // A row that has cases keeps its price per day, and so does a detail row.
    if (row.cell(cases) != 0 || row.detail) return;
    for (const auto& [col, sum] : cols) {
      const std::size_t i = static_cast<std::size_t>(col - 1);
      // Only a cell that already holds a number is replaced, and its width is kept. A sum of
      // 5000.00 over 10.00 services gives 500.00.
      if (i < out.size() && out[i].is_number())
        out[i] = xbase::Value::number(ratio_value(row.cell(sum), row.cell(services)), out[i].number().width, 2);
    }
  };
}

}  // namespace

void add_polyclinic_day(SectionRow& row, const std::string& purpose, int over_base, const DayValues& v) {
  const bool day = purpose == "Д"_cp;
  if (day) day_part(row, 4, v);
  if (purpose == "Н"_cp) day_part(row, 10, v);
  // The third part is the total and takes the row whatever its purpose, so it can exceed the sum
  // of the first two.
  day_part(row, 16, v);
  if (day && (over_base == 9 || over_base == 10 || over_base == 12)) {
    row.add(27, v.n);
    row.add(28, v.d);
    row.add(29, v.k);
  }
}

void add_hospital_day(SectionRow& row, int over_base, int detail, const DayValues& v, bool extra_fin, int vidstac,
                      HospitalTotals& t) {
  row.add(4, v.d);
  row.add(5, v.ds);
  row.add(6, v.m);
  row.add(7, v.k);
  // For vidstac 3 the value v.s stays out of column 8 and is gathered in t.other below, where
  // other rows add v.n.
  if (vidstac != 3) row.add(8, v.s);
  row.add(9, v.v);
  // The detail test applies to over_base 4 alone; 10 and 12 pass with whatever detail. The row's
  // normal columns have been filled already, so this block repeats part of them.
  if (extra_fin && ((over_base == 4 && detail != 3) || over_base == 10 || over_base == 12)) {
    row.add(15, v.d);
    row.add(16, v.ds);
    row.add(17, v.k);
  }
  t.other += vidstac == 3 ? v.s : v.n;
  t.sum1 += v.m;
  t.sum2 += v.k;
}

void add_dialysis(SectionRow& row, DialysisMode mode, const DayValues& v) {
  row.add(4, mode == DialysisMode::kHospitalDay ? v.d : v.n);
  row.add(5, v.s);
  row.add(6, v.v);
}

Result<int> POLSTAC(Sheet& sheet, int width, const SectionRows& rows, const HospitalPrint& p) {
  if (rows.empty()) return width;
  SectionRows shown;
  for (const auto& [key, source] : rows.rows()) {
    // The rows are copied because cells are cleared for printing and the caller's rows are const.
    SectionRow& row = shown.at(key);
    row = source;
    // Without the no-index sums the first sum of each part is left blank.
    if (!p.no_index) clear_cells(row, {6, 12, 18});
  }
  reports::ColumnSet set = polyclinic_day_columns();
  // Column 16 holds the cases of both parts together. With none in the whole table, 22 and 23 have
  // nothing to divide by.
  if (!any_cell(shown, 16)) {
    plain(set, 22, "Случ."_cp, 5, 0, "D");
    plain(set, 23, "Случ."_cp, 5, 0, "D");
  }
  if (!any_cell(shown, 20)) plain(set, 26, "В т.ч.|за усл.|диализа"_cp, 9, 2, "ZTD");
  reports::GeneratorOptions options;
  options.number_columns = false;
  // In a row with no cases in 16, column 24 becomes 18 over 20 and column 25 becomes 19 over 20.
  return hospital_table(sheet, width, " |Стационар в поликлинике"_cp, set, shown, p,
                        per_service_without_cases(16, 20, {{24, 18}, {25, 19}}), options);
}

Result<int> POLDIAL(Sheet& sheet, int width, const SectionRows& rows, DialysisMode mode, int profil,
                    const std::string& period) {
  if (rows.empty()) return width;
  reports::ColumnSet set = dialysis_columns();
  // The set must be changed before section_rows() and append_table(), which both work from it.
  if (!any_cell(rows, 4)) plain(set, 7, "случая"_cp, 9, 2, "D");
  reports::ColumnConditions conditions = section_conditions(period, profil);
  if (mode == DialysisMode::kOutpatient) conditions.flags.insert("mode1");
  reports::GeneratorOptions options;
  options.number_columns = false;
  const std::string_view title = mode == DialysisMode::kOutpatient ? " |Диализ в АПП"_cp : " |Диализ в ДС"_cp;
  return append_table(sheet, width, title, set, std::string(), conditions, section_rows(set, rows, profil != 2),
                      nullptr, options);
}

Result<int> STACDS(Sheet& sheet, const SectionRows& rows, const HospitalPrint& p, const SectionRows& dialysis) {
  int width = 0;
  if (!rows.empty()) {
    SectionRows shown;
    for (const auto& [key, source] : rows.rows()) {
      SectionRow& row = shown.at(key);
      row = source;
      if (!p.no_index) clear_cells(row, {6});
      // The copy brings its subrows along, and they hold the same sum, so it is cleared there too.
      for (auto& [code, sub] : row.subrows)
        if (!p.no_index) clear_cells(sub, {6});
    }
    reports::ColumnSet set = hospital_day_columns();
    if (!any_cell(shown, 4)) {
      plain(set, 10, "Случ."_cp, 5, 0, "D");
      plain(set, 11, "Случ."_cp, 5, 0, "D");
    }
    if (!any_cell(shown, 8)) plain(set, 14, "Сумма за усл.диал"_cp, 5, 2, "ZTD");
    auto w = hospital_table(sheet, 0, " |Стационар дневного пребывания"_cp, set, shown, p,
                            per_service_without_cases(4, 8, {{12, 6}, {13, 7}}));
    // A failure ends the printing before the dialysis table is begun.
    if (!w) return w;
    width = *w;
  }
  // The dialysis table follows even when the first one had no rows; it then starts from width 0.
  return POLDIAL(sheet, width, dialysis, DialysisMode::kHospitalDay, p.profil, p.period);
}

}  // namespace lorgis::forms
