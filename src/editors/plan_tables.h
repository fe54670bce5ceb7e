// The plan tables of an МО: the yearly plan PLANY (figures from the 3rd
// field), the monthly plans PLANM and the other financing OTHER (figures
// from the 4th field) through their twelve-row work copies, and the saving
// of the figures back, row by row under record locks.
//
// Keys: PLANY STR(YEAR,4) + STR(МО,4); PLANM and OTHER STR(YEAR,4) +
// STR(МО,4) + STR(MONTH,2). A row whose figures are all 0 is stamped and
// deleted; a missing row is appended only when a figure is not 0. A row
// that cannot be locked stays as it is and is reported.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "storage/workspace.h"
#include "xbase/value.h"

namespace lorgis::editors {

// One monthly table and its work copy.
struct MonthTable {
  std::string alias;     // PLANM, OTHER
  std::string mo_field;  // NPPLPU, COD_LPU
  std::string copy;      // file and alias of the work copy: TPLANM, TOTHER
};
const MonthTable& plan_month_table();   // PLANM
const MonthTable& other_month_table();  // OTHER

// Makes the work copy in `tmp_folder` (the table's structure, twelve rows,
// index on STR(MONTH)) filled from the МО's rows of the year; it is left
// open under the copy's alias.
Result<storage::WorkArea*> open_month_copy(storage::Workspace& ws, const std::string& tmp_folder, const MonthTable& t,
                                           int year, int mo);

// Saves the twelve rows of the work copy; returns the months whose rows
// could not be locked (left unchanged).
Result<std::vector<int>> save_month_copy(storage::Workspace& ws, const MonthTable& t, int year, int mo);

// The yearly plan's figures of the МО (fields from the 3rd on; zeros when
// there is no row).
Result<std::vector<xbase::Value>> read_year_plan(storage::Workspace& ws, int year, int mo);
// Saves them; false when the existing row could not be locked (nothing
// changed then).
Result<bool> save_year_plan(storage::Workspace& ws, int year, int mo, const std::vector<xbase::Value>& values);

}  // namespace lorgis::editors
