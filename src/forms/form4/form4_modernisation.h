// The tables of form 4 for the modernisation programme (2011-2012): the
// polyclinic's visits and additional sums by speciality, and the
// hospital's round-the-clock and reanimation rows by standard of care
// (МЭС), each with the federal and the fund's sum.
#pragma once

#include <cstdint>
#include <string>

#include "forms/form4/form4_sections.h"
#include "forms/road/report_context.h"
#include "platform/result.h"
#include "reports/column_set.h"
#include "reports/report_generator.h"

namespace lorgis::forms {

// One counted polyclinic slot of the programme.
struct ModernisationVisit {
  int speciality = 0;          // NPPDOCTOR
  std::string name;            // the speciality's name, trimmed
  int typed = 0;               // the speciality's TYPED (1: children)
  bool by_speciality = false;  // every speciality its own row (VIEWSPEC)
  Hundredths n = 0;            // visits, with the row's sign
  std::int64_t federal = 0;    // SUMMA_FF, kopecks
  std::int64_t fund = 0;       // SUMMA_TF, kopecks
};

// Adds the visit to its row: the examinations of 14-year-olds (1400-1403)
// and the crisis-pregnancy centre (1414-1415) have rows of their own and
// feed their total row too; the other specialities share one row unless
// every speciality is shown.
void add_modernisation_visit(SectionRows& rows, const ModernisationVisit& v);

const reports::ColumnSet& modernisation_visit_columns();  // POLPM

// POLPM: the table " |АПМП": the other specialities, then the
// 14-year-olds' rows and their total, then the crisis centre's and theirs;
// the total rows as text. No rows: nothing.
Result<int> POLPM(Sheet& sheet, int width, const SectionRows& rows, const std::string& period,
                  reports::ReportProgress* progress = nullptr);

// The key of a hospital row of the programme: the speciality's name and
// type when every speciality is shown (else both empty), the standard of
// care and its model; the standard's name orders the rows after them.
SectionKey standard_of_care_key(const std::string& speciality, const std::string& type, int mes_id, int model,
                                const std::string& mes_name);
// The standard's name a key was made with.
std::string standard_of_care_name(const SectionKey& key);

// A counted hospital slot of the programme, with the row's sign: treated
// n, bed-days d, statistical count ns and bed-days ds, the federal and the
// fund's sum.
struct StandardOfCareValues {
  Hundredths n = 0, d = 0, ns = 0, ds = 0;
  std::int64_t federal = 0, fund = 0;
};
void add_standard_round_the_clock(SectionRow& row, const StandardOfCareValues& v);
void add_standard_reanimation(SectionRow& row, const StandardOfCareValues& v);

const reports::ColumnSet& standard_round_the_clock_columns();
const reports::ColumnSet& standard_reanimation_columns();

// STACMDR: " |Круглосуточный стационар" and " |Реанимация" by standard of
// care, each only with rows; with the breakdown by territory (`vidrazr`
// 2) each row is followed by its territories, named in the standard's
// column, as text.
Result<int> STACMDR(Sheet& sheet, int width, const SectionRows& round_the_clock, const SectionRows& reanimation,
                    bool by_speciality, int vidrazr, const std::string& period);

}  // namespace lorgis::forms
