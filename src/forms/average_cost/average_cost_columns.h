// The tables of the average-cost reports (forms 1 and 2) as column sets:
// the polyclinic table of form 1, the outpatient table of form 2, and the
// tables both forms share (day hospital, dental, round-the-clock
// hospital, reanimation and day stay). A speciality tagged "{DETAIL=3}"
// counts services instead of days: its tables take the detail layout.
//
// Column 1 is the name column; its caption is the run's ("Наименование "
// + the selection word). Flags of the columns: Z zeros shown, T totalled,
// D dropped when empty; ratio columns are plain except the shares of form
// 1, whose totals line shows the share of the totals.
#pragma once

#include <string>

#include "reports/column_set.h"

namespace lorgis::forms {

// The name column's caption and width.
inline constexpr int kCostNameWidth = 25;

const reports::ColumnSet& polyclinic_cost_columns();
const reports::ColumnSet& outpatient_cost_columns(bool detail);
const reports::ColumnSet& FTABDSSD_columns(bool detail);
const reports::ColumnSet& FTABUET_columns();
const reports::ColumnSet& FTABSTACK_columns(bool detail);
const reports::ColumnSet& FTABSTACRD_columns(bool detail);

}  // namespace lorgis::forms
