// Column, ratio and group helpers the column sets of form 4's tables share.
#include "forms/form4/form4_columns.h"

#include "text/cp866.h"

namespace lorgis::forms::form4_columns {

reports::ColumnDef col(std::string_view caption, int width, int decimals, std::string_view flags) {
  return reports::flagged_column({}, std::string(caption), width, decimals, flags);
}

reports::ColumnDef ratio(std::string_view caption, int width, int numerator, int denominator) {
  // Without T the quotients are not added up. Rows of 100/4 and 50/1 show 25 and 50, while their
  // totals line must show 150/5 = 30, not 75. The numerator and denominator are column numbers
  // counted from 1.
  reports::ColumnDef d = col(caption, width, 2, "Z");
  d.ratio = reports::Ratio{numerator, denominator, true};
  return d;
}

reports::ColumnDef when(reports::ColumnDef d, std::string flag, std::string_view caption) {
  // Rules are appended, so a column can carry several captions, each tied to its own flag.
  d.caption_when.push_back({std::move(flag), reports::always(std::string(caption))});
  return d;
}

reports::ColumnDef indexed(reports::ColumnDef d, std::string_view no_index_caption) {
  return when(std::move(d), "noindex", no_index_caption);
}

reports::ColumnDef indexed_ratio(std::string_view caption, std::string_view no_index_caption, int width, int numerator,
                                 int denominator) {
  return indexed(ratio(caption, width, numerator, denominator), no_index_caption);
}

reports::GroupDef group(std::string_view caption, int first, int last, std::string when) {
  return reports::GroupDef{reports::always(std::string(caption)), first, last, std::move(when)};
}

// Replaces the whole column list, so it must run before any other column is added. The next column
// pushed is then number 4, on which the ratio and group numbers of the tables rely.
void name_type_percent(reports::ColumnSet& set, int name_width) {
  reports::ColumnDef type = col("Тип"_cp, 3, 0, "D");
  type.droppable_when = "profil2";
  reports::ColumnDef percent = col(" %", 3, 0, "D");
  percent.droppable_when = "profil_other";
  set.columns = {col("", name_width, 0, ""), type, percent};
}

}  // namespace lorgis::forms::form4_columns

namespace lorgis::forms {

// PROFIL 2 sets both "profil_other" and "profil2", PROFIL 5 just "profil_other", and PROFIL 0 just
// "profil0".
reports::ColumnConditions section_conditions(const std::string& period, int profil) {
  reports::ColumnConditions c{period, {}};
  if (profil == 0) c.flags.insert("profil0");
  if (profil != 0) c.flags.insert("profil_other");
  if (profil == 2) c.flags.insert("profil2");
  return c;
}

}  // namespace lorgis::forms
