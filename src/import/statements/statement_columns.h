// The column sets of the settlement statements of an import, as data. Each
// set lists every column a table may have in its full order (column 1 the
// insurer name); the builders fill rows in that order and the set decides
// from the run's conditions which columns exist and which stay when empty.
//
// Conditions named here:
//   kHome       home-visit rows exist (home columns stay when empty)
//   kExtra      additional tariffs or dialysis additional sums were met
//   kIvf        the polyclinic met IVF day-hospital rows
//   kManyOverBase the hospital register has more than one over-base group
#pragma once

#include "reports/column_set.h"

namespace lorgis::import::statement_columns {

inline constexpr const char* kHome = "home";
inline constexpr const char* kExtra = "extra";
inline constexpr const char* kIvf = "ivf";
inline constexpr const char* kManyOverBase = "many_over_base";

const reports::ColumnSet& polyclinic();           // 66 columns
const reports::ColumnSet& dentistry();            // 28
const reports::ColumnSet& round_the_clock();      // 33
const reports::ColumnSet& day_care();             // 22
const reports::ColumnSet& high_tech();            // 16
const reports::ColumnSet& polyclinic_register();  // 28
const reports::ColumnSet& hospital_register();    // 26
const reports::ColumnSet& per_capita();           // 11: fund holder, section I
const reports::ColumnSet& fund_holder_executor();  // 11: section II
const reports::ColumnSet& fund_holder_total();     // 3: section III
const reports::ColumnSet& ambulance_per_capita();  // 7: ambulance, section I
const reports::ColumnSet& ambulance_calls();       // 5: section II
const reports::ColumnSet& ambulance_volumes();     // 10: calls by crew
const reports::ColumnSet& evacuation_volumes();    // 5: evacuation calls by crew
const reports::ColumnSet& paraclinic_table();     // 10
const reports::ColumnSet& paraclinic_register();  // 15

}  // namespace lorgis::import::statement_columns
