// What the column sets of form 4's tables share: columns from their flags,
// ratio columns, groups, the name, type and percent columns and the
// conditions of a run.
#pragma once

#include <string>
#include <string_view>

#include "reports/column_set.h"

namespace lorgis::forms::form4_columns {

// A column from its caption, width, decimals and flags (Z zeros shown, T
// totalled, D dropped when empty).
reports::ColumnDef col(std::string_view caption, int width, int decimals, std::string_view flags = "ZTD");
// A ratio column p/q: the rows hold ROUND(p/q, 2), the totals line the
// ratio of the totals.
reports::ColumnDef ratio(std::string_view caption, int width, int numerator, int denominator);
// A group, present always or while the condition holds.
reports::GroupDef group(std::string_view caption, int first, int last, std::string when = {});
// Columns 1-3: the row name (its caption is the run's), "Тип" (dropped
// when empty with PROFIL 2) and " %" (dropped when empty unless PROFIL 0).
void name_type_percent(reports::ColumnSet& set, int name_width);

}  // namespace lorgis::forms::form4_columns

namespace lorgis::forms {

// The conditions of a section table for a run: the period (YYYYMM) and
// the named flags "profil0", "profil2", "profil_other" (PROFIL not 0).
reports::ColumnConditions section_conditions(const std::string& period, int profil);

}  // namespace lorgis::forms
