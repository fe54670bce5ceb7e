// What forms 7 and 12 share: a table written as one view of the run, and
// their registration with the form dispatcher.
#include "forms/form7_12/forms_7_12.h"

#include "forms/road/form_dispatch.h"
#include "xbase/numbers.h"

namespace lorgis::forms {

Status write_table_view(ReportRun& run, int view, const std::string& title, const reports::ColumnSet& set,
                        std::vector<reports::Row> rows, const std::string& view_title) {
  // The condition text is the year followed by a two-digit month: CSETYEAR "2009" with NBEG 3
  // gives "200903". The empty braces mean that no flags are set.
  const reports::ColumnConditions c{run.settings.CSETYEAR + xbase::strzero(run.report.NBEG, 2, 0), {}};
  return write_table_view(run, view, title, set, std::move(rows), view_title, c);
}

Status write_table_view(ReportRun& run, int view, const std::string& title, const reports::ColumnSet& set,
                        std::vector<reports::Row> rows, const std::string& view_title,
                        const reports::ColumnConditions& c) {
  reports::GeneratorOptions options;
  options.progress = run.table_progress;
  // The rows are moved into the generator and cannot be used afterwards. If generation fails, the
  // error is returned before the sink is touched, so no partial view is written.
  auto doc = reports::generate_table(title, set, c, std::move(rows), options);
  if (!doc) return doc.take_error();
  reports::TEXTDOC text;
  reports::FAADDTEXT(text, *doc);
  return run.sink.write(view, text, view_title);
}

// The strings are the keys of the dispatcher. Each lambda passes on just the choices its run
// accepts: SVOD7_2010 takes no TYP, and SVOD12 also takes VID.
void register_forms_7_and_12() {
  register_form_builder("SVOD7", [](ReportRun& run, const ReportChoices& c) { return SVOD7(run, c.KVART, c.TYP); });
  register_form_builder("SVOD7_2010", [](ReportRun& run, const ReportChoices& c) { return SVOD7_2010(run, c.KVART); });
  register_form_builder("SVOD12",
                        [](ReportRun& run, const ReportChoices& c) { return SVOD12(run, c.KVART, c.TYP, c.VID); });
}

}  // namespace lorgis::forms
