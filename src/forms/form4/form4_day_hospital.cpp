// Routing of valued rows to form 4's day-care tables and their printing.
#include "forms/form4/form4_day_hospital.h"

#include <vector>

#include "forms/form4/form4_columns.h"
#include "forms/form4/form4_outpatient.h"
#include "forms/road/report_run.h"
#include "text/cp866.h"

namespace lorgis::forms {

namespace {

// Columns 4-9 of a part of the polyclinic day hospital.
void day_part(SectionRow& row, int first, const DayValues& v) {
  // The order of these six cells must match the columns that day_part builds in the column set.
  // The part starts at 4 (day), 10 (home) or 16 (totals); the statistical days are not used here.
  row.add(first, v.n);
  row.add(first + 1, v.d);
  row.add(first + 2, v.m);
  row.add(first + 3, v.k);
  row.add(first + 4, v.s);
  row.add(first + 5, v.v);
}

bool any_cell(const SectionRows& rows, int col) {
  // Looks at the main rows, not at their subrows. A cell whose amounts cancel out to zero counts
  // as empty.
  for (const auto& [key, row] : rows.rows())
    if (row.cell(col) != 0) return true;
  return false;
}

// A priced column that has nothing to price turns into a plain column,
// dropped when empty.
void plain(reports::ColumnSet& set, int col, std::string_view caption, int width, int decimals,
           std::string_view flags) {
  // Column numbers count from 1, the vector from 0. The definition is replaced whole, so its ratio
  // and its "noindex" captions go with it, while the position stays and the numbers of the later
  // columns still hold.
  set.columns[static_cast<std::size_t>(col - 1)] = form4_columns::col(caption, width, decimals, flags);
}

// The per-day prices of a row without cases are prices per service.
RowAdjust per_service_without_cases(int cases, int services, std::initializer_list<std::pair<int, int>> prices) {
  // The pairs are copied into a vector because the adjustment runs after this call, when the
  // initializer list's own storage is gone.
  std::vector<std::pair<int, int>> cols(prices);
  return [cases, services, cols](reports::Row& out, const SectionRow& row) {
    // Rows with cases keep their real per-day price, and detail rows are left as they are.
    if (row.cell(cases) != 0 || row.detail) return;
    for (const auto& [col, sum] : cols) {
      // A price column outside the printed row, or one that does not hold a number, is skipped.
      // For a row with no cases, 4 services and a sum of 1000.00, the per-day price becomes
      // 250.00.
      const std::size_t i = static_cast<std::size_t>(col - 1);
      if (i < out.size() && out[i].is_number())
        out[i] = xbase::Value::number(ratio_value(row.cell(sum), row.cell(services)), out[i].number().width, 2);
    }
  };
}

// Where a day-care table keeps what its printing adjusts: the no-index
// sums left blank without the question's "Да"; the cases, services, the
// first per-case price (the per-day prices follow it) and the per-service
// price, with the plain column that replaces it when no row has services.
struct DayTableLayout {
  std::vector<int> no_index_sums;
  // These are column numbers counted from 1, and day_table derives others from them: the sums
  // without and with indexation must stand at cases + 2 and cases + 3, and the two per-day prices
  // at per_case + 2 and per_case + 3.
  int cases = 0, services = 0, per_case = 0, per_service = 0;
  std::string_view no_services_caption;
  int no_services_width = 0;
};

// A day-care table: without cases the per-case prices become plain
// columns that drop out, a row without cases is priced per service in its
// per-day columns. Nothing without rows.
Result<int> day_table(Sheet& sheet, int width, std::string_view title, reports::ColumnSet set,
                      const SectionRows& rows, const HospitalPrint& p, const DayTableLayout& t,
                      reports::GeneratorOptions options = {}) {
  if (rows.empty()) return width;
  // The caller's rows are const, so the blanking below is done on a copy.
  SectionRows shown;
  for (const auto& [key, source] : rows.rows()) {
    SectionRow& row = shown.at(key);
    row = source;
    if (p.no_index) continue;
    // The sums are cleared in the subrows as well, so that the detail does not show what its main
    // row hides. The prices without indexation have one of these sums as numerator and lose it
    // too.
    for (int col : t.no_index_sums) {
      clear_cells(row, {col});
      for (auto& [code, sub] : row.subrows) clear_cells(sub, {col});
    }
  }
  // The set is this call's own copy, so the changes to its columns do not reach the shared set.
  // Both per-case prices would divide by zero in every row; as plain columns with D they drop out.
  if (!any_cell(shown, t.cases)) {
    plain(set, t.per_case, "Случ."_cp, 5, 0, "D");
    plain(set, t.per_case + 1, "Случ."_cp, 5, 0, "D");
  }
  if (!any_cell(shown, t.services)) plain(set, t.per_service, t.no_services_caption, t.no_services_width, 2, "ZTD");
  // Each pair is a per-day price and the sum it is computed from. For POLSTAC, with cases at 16
  // and prices from 22, they are 24 from 18 and 25 from 19.
  const RowAdjust adjust =
      per_service_without_cases(t.cases, t.services, {{t.per_case + 2, t.cases + 2}, {t.per_case + 3, t.cases + 3}});
  return hospital_table(sheet, width, title, set, shown, p, adjust, options);
}

}  // namespace

// A purpose other than "Д" or "Н" reaches the totals part alone, so the totals can exceed day plus
// home. With "Д" and OVER_BASE 9, 3 cases go to columns 4, 16 and 27.
void add_polyclinic_day(SectionRow& row, const std::string& purpose, int over_base, const DayValues& v) {
  const bool day = purpose == "Д"_cp;
  if (day) day_part(row, 4, v);
  if (purpose == "Н"_cp) day_part(row, 10, v);
  day_part(row, 16, v);
  if (day && (over_base == 9 || over_base == 10 || over_base == 12)) {
    row.add(27, v.n);
    row.add(28, v.d);
    row.add(29, v.k);
  }
}

void add_hospital_day(SectionRow& row, int over_base, int detail, const DayValues& v, bool extra_fin, int vidstac,
                      HospitalTotals& t) {
  // Here d is the number treated and ds the statistical days. The days in n have no column and go
  // to the footer total below.
  row.add(4, v.d);
  row.add(5, v.ds);
  row.add(6, v.m);
  row.add(7, v.k);
  // With VIDSTAC 3 the service count moves to the footer, but the sum of the services still goes
  // to column 9.
  if (vidstac != 3) row.add(8, v.s);
  row.add(9, v.v);
  // OVER_BASE 4 counts unless the detail is 3, while 10 and 12 count with any detail. The block
  // takes the sum with indexation.
  if (extra_fin && ((over_base == 4 && detail != 3) || over_base == 10 || over_base == 12)) {
    row.add(15, v.d);
    row.add(16, v.ds);
    row.add(17, v.k);
  }
  t.other += vidstac == 3 ? v.s : v.n;
  t.sum1 += v.m;
  t.sum2 += v.k;
}

void add_all_day_hospital(SectionRow& row, bool hospital, const std::string& purpose, int over_base, int detail,
                          const DayValues& v) {
  // At the hospital d holds the number treated and ds the days.
  const Hundredths count = hospital ? v.d : v.n;
  const Hundredths days = hospital ? v.ds : v.d;
  // Unlike add_polyclinic_day, a purpose other than "Н" falls into the day part, so each
  // polyclinic row is in one part as well as in the totals.
  const int first = hospital ? 12 : purpose == "Н"_cp ? 8 : 4;
  row.add(first, count);
  row.add(first + 1, days);
  row.add(first + 2, v.m);
  row.add(first + 3, v.k);
  row.add(16, count);
  row.add(17, days);
  row.add(18, v.m);
  row.add(19, v.k);
  row.add(21, v.s);
  row.add(22, v.v);
  // The two places follow different rules: OVER_BASE 9 counts for the polyclinic with purpose "Д"
  // but not for the hospital, and OVER_BASE 4 the other way round. No extra financing answer is
  // consulted here.
  const bool above_base = hospital ? (over_base == 4 && detail != 3) || over_base == 10 || over_base == 12
                                   : purpose == "Д"_cp && (over_base == 9 || over_base == 10 || over_base == 12);
  if (above_base) {
    row.add(28, count);
    row.add(29, days);
    row.add(30, v.k);
  }
}

void add_all_day_dialysis(SectionRow& row, bool hospital, const DayValues& v) {
  const Hundredths cases = hospital ? v.d : v.n;
  // The same three values go to the place's own part and to the totals at 10, which keeps the
  // totals equal to the sum of both parts.
  for (int first : {hospital ? 7 : 4, 10}) {
    row.add(first, cases);
    row.add(first + 1, v.s);
    row.add(first + 2, v.v);
  }
}

void add_dialysis(SectionRow& row, DialysisMode mode, const DayValues& v) {
  row.add(4, mode == DialysisMode::kHospitalDay ? v.d : v.n);
  row.add(5, v.s);
  row.add(6, v.v);
}

Result<int> POLSTAC(Sheet& sheet, int width, const SectionRows& rows, const HospitalPrint& p) {
  reports::GeneratorOptions options;
  options.number_columns = false;
  // 6, 12 and 18 are the sums without indexation of the day, home and totals parts. Cases and
  // services are tested at 16 and 20, in the totals part, because every row reaches it.
  return day_table(sheet, width, " |Стационар в поликлинике"_cp, polyclinic_day_columns(), rows, p,
                   {{6, 12, 18}, 16, 20, 22, 26, "В т.ч.|за усл.|диализа"_cp, 9}, options);
}

Result<int> POLDIAL(Sheet& sheet, int width, const SectionRows& rows, DialysisMode mode, int profil,
                    const std::string& period) {
  if (rows.empty()) return width;
  reports::ColumnSet set = dialysis_columns();
  // With no cases in any row the price per case has no divisor, so column 7 becomes a plain one
  // that drops out when empty. The set is a copy for this reason.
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
  // The width starts from 0 because no earlier table is passed in. An empty day-stay list leaves
  // it at 0 and the dialysis table is still tried; an error ends the sheet before it.
  auto w = day_table(sheet, 0, " |Стационар дневного пребывания"_cp, hospital_day_columns(), rows, p,
                     {{6}, 4, 8, 10, 14, "Сумма за усл.диал"_cp, 5});
  if (!w) return w;
  return POLDIAL(sheet, *w, dialysis, DialysisMode::kHospitalDay, p.profil, p.period);
}

Result<int> DS_ALL(Sheet& sheet, int width, const SectionRows& rows, const HospitalPrint& p,
                   const SectionRows& dialysis) {
  reports::GeneratorOptions options;
  options.number_columns = false;
  // The four parts have four columns each, so their sums without indexation stand at 6, 10, 14 and
  // 18. The prices start at 23, after the three dialysis columns 20-22.
  auto w = day_table(sheet, width, "", all_day_columns(), rows, p,
                     {{6, 10, 14, 18}, 16, 21, 23, 27, "В т.ч.|за усл.|диализа"_cp, 9}, options);
  if (!w) return w;
  return DS_ALLDIAL(sheet, *w, dialysis, p.profil, p.period);
}

Result<int> DS_ALLDIAL(Sheet& sheet, int width, const SectionRows& rows, int profil, const std::string& period) {
  if (rows.empty()) return width;
  reports::GeneratorOptions options;
  options.number_columns = false;
  const reports::ColumnSet& set = all_day_dialysis_columns();
  return append_table(sheet, width, " |Диализ в ДС"_cp, set, std::string(), section_conditions(period, profil),
                      section_rows(set, rows, profil != 2), nullptr, options);
}

}  // namespace lorgis::forms
