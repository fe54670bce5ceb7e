// Volumes and sums of outpatient care (kind 17) and of dental care (kind
// 18): one row per speciality name and type; the visits, units of work and
// sums of preventive, single, urgent and illness visits, the episodes, and
// the examination, dispensary-observation and above-base blocks.
#pragma once

#include <string>

#include "forms/form4/form4_outpatient.h"
#include "forms/form4/form4_sections.h"
#include "forms/road/report_context.h"
#include "platform/result.h"
#include "reports/column_set.h"

namespace lorgis::forms {

// What the routing reads besides the outpatient facts.
struct VolumeSumFacts {
  StatementFacts f;
  bool urgent = false;  // the speciality is tagged "NEOTLOG"
  bool purp7_l = false; // PURP7 is "Л"
};

// Adds a valued row to the cells of its row (n, u, k and x of v).
void add_volume_sum(SectionRow& row, const VolumeSumFacts& facts, const RowValues& v);

// The column set of both kinds; the flags "dental" or "outpatient" of the
// conditions choose the price per unit of work and the kind's groups.
const reports::ColumnSet& volume_sum_columns();

// VOLSUM: the table " |Объемы и суммы по АПП " (kind 17) or
// " |Объемы и суммы по стоматологии " (kind 18); nothing without rows.
Result<int> VOLSUM(Sheet& sheet, int width, int vid, const SectionRows& rows, int profil, const std::string& period,
                   reports::ReportProgress* progress = nullptr);

}  // namespace lorgis::forms
