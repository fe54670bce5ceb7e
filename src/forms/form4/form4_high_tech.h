// The high-tech care (VMP) tables of form 4: round-the-clock care,
// reanimation and the day stay each list their rows by the kind of
// high-tech care (HMP_ID), described by its type, patient model, kind of
// treatment, method and the group of the federal list, and print grouped
// by that group.
#pragma once

#include <map>
#include <string>

#include "forms/form4/form4_sections.h"
#include "forms/road/report_context.h"
#include "platform/result.h"
#include "reports/column_set.h"
#include "storage/workspace.h"
#include "xbase/dates.h"

namespace lorgis::forms {

// What describes a row, as the reference tables name it.
struct HighTechDescription {
  std::string type_code;  // VID_HMP
  std::string type_name;
  std::string model;      // the patient model
  std::string treatment;  // the kind of treatment
  std::string method;     // its number and name
  int method_number = 0;
  std::string group;      // "NN name" of the federal list
};

struct HighTechRow {
  HighTechDescription d;
  SectionRow cells;
};
// The rows of one table by HMP_ID.
using HighTechRows = std::map<int, HighTechRow>;

// The reference tables a row is described from (any may be missing: its
// text then falls back to the code).
struct HighTechTables {
  storage::WorkArea* HMP = nullptr;
  storage::WorkArea* V018 = nullptr;
  storage::WorkArea* V019 = nullptr;
  storage::WorkArea* HMP_MOD = nullptr;
  storage::WorkArea* V022 = nullptr;
  storage::WorkArea* HMP_P17 = nullptr;
  static HighTechTables of(storage::Workspace& ws);
};

// PFILLHMP: the description of a kind of high-tech care in the period
// (YYYYMM); the federal-list group as of `date`.
Result<HighTechDescription> PFILLHMP(HighTechTables& t, int hmp_id, const std::string& period, xbase::Date date);

// The values a counted slot adds, with the row's sign: the count (the
// treated in round-the-clock care, the statistical count elsewhere),
// statistical bed-days, the sum with indexation, care days, the
// extra-financing sum, and whether the row is above the base programme.
struct HighTechValues {
  Hundredths count = 0, days = 0, care_days = 0;
  std::int64_t sum_k = 0, extra = 0;
  bool above_base = false;
};
// FILLMASHMP: adds the values to the row's cells (and to the sub-row of
// the territory when one is given).
void FILLMASHMP(SectionRow& row, const HighTechValues& v, bool extra_fin);

enum class HighTechMode { kRoundTheClock = 1, kReanimation = 2, kDayStay = 3 };

const reports::ColumnSet& high_tech_columns();

// STACHMP: the table of the mode; nothing without rows. Rows sorted by
// group, type code and method number; each group opens with its total row
// (the group's name centred in the type name's column) between empty rows,
// its rows follow as text, with the breakdown by territory (`vidrazr` 2)
// each followed by its territories.
Result<int> STACHMP(Sheet& sheet, int width, const HighTechRows& rows, int vidrazr, HighTechMode mode,
                    const std::string& period);

}  // namespace lorgis::forms
