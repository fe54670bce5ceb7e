// What a form builder works with during one report run: the program's
// settings and tables, the dialog for questions, notices and progress
// lines, the run's state (ReportContext) and the sink its output goes to.
// Builders never draw on the screen themselves.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reports/column_set.h"
#include "reports/report_generator.h"

#include "app/app_settings.h"
#include "app/insurers.h"
#include "forms/road/report_context.h"
#include "forms/road/report_sink.h"
#include "screen/user_dialog.h"
#include "storage/workspace.h"

namespace lorgis::forms {

struct ReportRun {
  ReportRun(app::AppSettings& s, storage::Workspace& w, screen::UserDialog& d, ReportContext& r, ReportSink& k)
      : settings(s), ws(w), dialog(d), report(r), sink(k) {}
  app::AppSettings& settings;  // CSETYEAR, CPATHTMP, CBEGSTATUS, ...
  storage::Workspace& ws;      // LPU on the highlighted browser row (order 2), VED, PAR, DOC, SMO, FNS
  screen::UserDialog& dialog;
  ReportContext& report;
  ReportSink& sink;
  int form = 0;  // the report form number being built (set by the dispatcher)
  // The list the report was started from: the scope and filter its browser
  // had on LPU (order 2), which the run's tables no longer carry. Forms
  // whose rows are "the rows of the list" read them through it.
  struct BrowserList {
    std::optional<std::string> top, bottom;
    std::function<bool(storage::WorkArea&)> filter;
  } list;
  // A progress line (the leaf МО a walker visits); none: not shown.
  std::function<void(std::string_view line)> progress;
  // The window the generator shows while it lays out a table (the current
  // time); none in tests and unattended runs. A builder that makes several
  // documents may hold it open over all of them (reports::ProgressScope).
  reports::ReportProgress* table_progress = nullptr;
  // The insurer picker of the forms (GETSMO): the code chosen, nothing on
  // Esc; none: as Esc.
  std::function<std::optional<int>()> pick_insurer;
  // Whether Esc was pressed since the last look (a key is taken, none
  // waited for); none: never.
  std::function<bool()> escape_pressed;
  // The signal before a question that interrupts the work; none: silent.
  std::function<void()> double_beep;
  // The year of work as a number.
  int year() const;
};

// A table the run needs is not open: the user is told its file as the
// system tells a table it cannot open, and the report ends there without
// an error of its own.
void tell_table_not_open(ReportRun& run, const std::string& file);

// The files of the year's statements and paraclinic statements, named as
// that message names them.
std::string statements_file(const ReportRun& run);
std::string paraclinic_file(const ReportRun& run);

// Lays out a table of a column set (the name column captioned for the
// run) and appends it to the sheet; returns the larger of `width` and the
// table's first line. No rows: nothing is appended. `progress`: the run's
// table_progress; the options say the rest (column numbers, centring).
Result<int> append_table(Sheet& sheet, int width, std::string_view title, const reports::ColumnSet& set,
                         const std::string& name_caption, const reports::ColumnConditions& conditions,
                         std::vector<reports::Row> rows, reports::ReportProgress* progress = nullptr,
                         reports::GeneratorOptions options = {});

}  // namespace lorgis::forms
