// What a form builder works with during one report run: the program's
// settings and tables, the dialog for questions, notices and progress
// lines, the run's state (ReportContext) and the sink its output goes to.
// Builders never draw on the screen themselves.
#pragma once

#include <functional>
#include <string_view>

#include "app/app_settings.h"
#include "app/insurers.h"
#include "forms/report_context.h"
#include "forms/report_sink.h"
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
  // A progress line (the leaf МО a walker visits); none: not shown.
  std::function<void(std::string_view line)> progress;
  // The year of work as a number.
  int year() const;
};

}  // namespace lorgis::forms
