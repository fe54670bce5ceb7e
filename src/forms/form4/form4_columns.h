// What the column sets of form 4's tables share: columns from their flags,
// ratio columns, groups, the name, type and percent columns and the
// conditions of a run.
#pragma once

#include <string>
#include <string_view>

#include "reports/column_set.h"
#include "text/cp866.h"

namespace lorgis::forms::form4_columns {

// A column from its caption, width, decimals and flags (Z zeros shown, T
// totalled, D dropped when empty).
reports::ColumnDef col(std::string_view caption, int width, int decimals, std::string_view flags = "ZTD");
// A ratio column p/q: the rows hold ROUND(p/q, 2), the totals line the
// ratio of the totals.
reports::ColumnDef ratio(std::string_view caption, int width, int numerator, int denominator);
// The column with another caption while the run's flag is set.
reports::ColumnDef when(reports::ColumnDef d, std::string flag, std::string_view caption);
// The column with another caption while sums without indexation are shown
// (the flag "noindex").
reports::ColumnDef indexed(reports::ColumnDef d, std::string_view no_index_caption);
// A ratio column p/q with another caption while sums without indexation
// are shown.
reports::ColumnDef indexed_ratio(std::string_view caption, std::string_view no_index_caption, int width, int numerator,
                                 int denominator);
// A group, present always or while the condition holds.
reports::GroupDef group(std::string_view caption, int first, int last, std::string when = {});
// Columns 1-3: the row name (its caption is the run's), "Тип" (dropped
// when empty with PROFIL 2) and " %" (dropped when empty unless PROFIL 0).
void name_type_percent(reports::ColumnSet& set, int name_width);

// The caption of the group over the sums paid from the region's transfers
// above the base programme.
inline constexpr std::string_view kAboveBase = "В т.ч.|из средств|МБТ субъекта|сверх БП ОМС"_cp;

// A table's column set, built on first use and kept for the program's life.
template <reports::ColumnSet (*Make)()>
const reports::ColumnSet& built_once() {
  static const reports::ColumnSet set = Make();
  return set;
}

}  // namespace lorgis::forms::form4_columns

namespace lorgis::forms {

// The conditions of a section table for a run: the period (YYYYMM) and
// the named flags "profil0", "profil2", "profil_other" (PROFIL not 0).
reports::ColumnConditions section_conditions(const std::string& period, int profil);

}  // namespace lorgis::forms
