// The hospital sections of form 4: round-the-clock care on three sheets
// (all, unfinished treatment, short stays) and reanimation, each a column
// set, a routing of a valued row to its cells and the printing; and the
// hospital sheets of the run (PSTACALL).
#pragma once

#include <functional>
#include <initializer_list>
#include <string_view>
#include <string>
#include <vector>

#include "forms/form4/form4.h"
#include "forms/form4/form4_sections.h"
#include "platform/result.h"
#include "reports/column_set.h"
#include "reports/report_generator.h"

namespace lorgis::forms {

// What the hospital routing reads of a statement row.
struct HospitalFacts {
  int place = 0;
  int fin_src = 0;
  int over_base = 0;
  int detail = 0;
  int prizn_zs = 0;
  // Above the base programme: FIN_SRC 3, or OVER_BASE >= 2 outside service rows.
  bool above_base() const { return fin_src == 3 || (over_base >= 2 && detail != 3); }
};

// The values of a counted hospital row and slot, with the row's sign, in
// hundredths: treated n, bed-days d, statistical count ns and bed-days ds,
// care days cd, care sums cs and ck, sums m and k, services s and their
// sum v, extra financing x1 and x2.
struct HospitalValues {
  Hundredths n = 0, d = 0, ns = 0, ds = 0, cd = 0, cs = 0, ck = 0, m = 0, k = 0, s = 0, v = 0, x1 = 0, x2 = 0;
};

// What the routing adds beside the cells: the footer's counts and the
// running totals (kopecks).
struct HospitalTotals {
  Hundredths treated = 0;      // the round-the-clock treated count
  Hundredths other = 0;        // the reanimation and day-stay count
  std::int64_t sum1 = 0, sum2 = 0;
  bool place5 = false, place9 = false, care_k = false;  // flags kept for printing
};

// The key's extra part of a round-the-clock row: its PRIZN_ZS.
std::string short_stay_key(const HospitalFacts& f);

void add_round_the_clock(SectionRow& row, const HospitalFacts& f, const HospitalValues& v, bool extra_fin,
                         HospitalTotals& t);
void add_reanimation(SectionRow& row, const HospitalFacts& f, const HospitalValues& v, bool extra_fin,
                     HospitalTotals& t);

// Conditions of the hospital tables: the section's flags plus "noindex"
// when sums without indexation are shown.
reports::ColumnConditions hospital_conditions(const std::string& period, int profil, bool no_index);
const reports::ColumnSet& round_the_clock_columns();  // STACKS
const reports::ColumnSet& reanimation_columns();      // STACREAN

// How the hospital tables print: the breakdown, the row caption, the
// answer to the no-index question, the period and the footer.
struct HospitalPrint {
  int profil = 0;
  int vidrazr = 0;
  std::string caption;  // "Профиль коек", "KПГ", "KПГ/КСГ"
  bool no_index = false;
  std::string period;
  Sheet footer;
};

// Sets the cells of the columns to 0.
void clear_cells(SectionRow& row, std::initializer_list<int> cols);

// Adjusts the generator row of a section row (or sub-row) before printing.
using RowAdjust = std::function<void(reports::Row&, const SectionRow&)>;
// The generator's view of the set's columns (their widths and decimals),
// for rows printed as text and names laid out in their column.
std::vector<reports::REPCOL> column_decimals(const reports::ColumnSet& set);
// The rows in print order (names rewritten for PROFIL 4 and 5); with the
// breakdown by territory each row is followed by its sub-rows as text.
std::vector<reports::Row> hospital_rows(const reports::ColumnSet& set, const SectionRows& rows,
                                        const HospitalPrint& p, const RowAdjust& adjust = {});
// A bed table appended to the sheet, its name column captioned for the run.
Result<int> hospital_table(Sheet& sheet, int width, std::string_view title, const reports::ColumnSet& set,
                           const SectionRows& rows, const HospitalPrint& p, const RowAdjust& adjust = {},
                           reports::GeneratorOptions options = {});

// STACKS: the three round-the-clock sheets (with PROFIL other than 0 the
// second and third are always empty). Each gets the table and the footer,
// or its no-data lines. Returns the widest first line.
Result<int> STACKS(Sheet& all, Sheet& unfinished, Sheet& short_stay, const SectionRows& rows,
                   const HospitalTotals& t, const HospitalPrint& p);
// STACREAN: the reanimation table; nothing when there are no rows.
Result<int> STACREAN(Sheet& sheet, const SectionRows& rows, const HospitalPrint& p);

// The title of a no-data sheet.
void no_data_sheet(Sheet& sheet, const std::string& name, bool trailing_blank);

// PSTACALL: when any of the hospital lists has rows, the five sheets of
// the run start as copies of the title sheet and receive their tables (or
// their no-data lines); the reanimation and day-stay sheets also the
// footer. The day-stay tables come printed (empty: none). Returns the
// widest first line (0 when no sheet was made).
Result<int> PSTACALL(Form4Run& run, const Sheet& title, const SectionRows& round_the_clock,
                     const SectionRows& reanimation, const HospitalTotals& t, const HospitalPrint& p,
                     const Sheet& day_stay_tables);

}  // namespace lorgis::forms
