// What a form builder works with during a run, and the helpers every form
// uses: notices, table file names and tables appended to a sheet.
#include "forms/road/report_run.h"

#include <algorithm>
#include <cstdlib>

#include "text/cp866.h"

namespace lorgis::forms {

// atoi gives 0 for an empty year or one that does not begin with a number.
int ReportRun::year() const { return std::atoi(settings.CSETYEAR.c_str()); }

void tell_table_not_open(ReportRun& run, const std::string& file) {
  run.dialog.tell(std::string("Сообщение|Невозможен коллективный доступ к файлу|"_cp) + file);
}

// Nothing is put between the parts and no extension is added: "/d/" and "11" give "/d/ved11".
// CPATHDAT must therefore end in its separator.
std::string statements_file(const ReportRun& run) { return run.settings.CPATHDAT + "ved" + run.settings.CFILEYEAR; }

std::string paraclinic_file(const ReportRun& run) { return run.settings.CPATHDAT + "par" + run.settings.CFILEYEAR; }

Result<int> append_table(Sheet& sheet, int width, std::string_view title, const reports::ColumnSet& set,
                         const std::string& name_caption, const reports::ColumnConditions& conditions,
                         std::vector<reports::Row> rows, reports::ReportProgress* progress,
                         reports::GeneratorOptions options) {
  // The width comes back unchanged, so a builder can pass the result of one call as the width of
  // the next without testing for empty tables.
  if (rows.empty()) return width;
  // The caption is changed in a copy, since the caller's set is const and may serve other tables.
  reports::ColumnSet named = set;
  if (!named.columns.empty()) named.columns.front().caption = reports::always(name_caption);
  options.progress = progress;
  auto doc = reports::generate_table(title, named, conditions, std::move(rows), options);
  if (!doc) return doc.take_error();
  reports::TEXTDOC text;
  reports::FAADDTEXT(text, *doc);
  sheet.insert(sheet.end(), text.lines.begin(), text.lines.end());
  // A table without a head counts as 0 and cannot narrow the sheet: width 80 with a first line of
  // 95 gives 95, with no head 80.
  const int first = doc->head.empty() ? 0 : static_cast<int>(doc->head.front().size());
  return std::max(width, first);
}

}  // namespace lorgis::forms
