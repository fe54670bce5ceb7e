// Form 6's run (SVOD6): the questions, the gathering of the statement rows
// of the selected МО, the per-capita financing and the views.
#pragma once

#include "forms/form6.h"
#include "forms/report_choices.h"
#include "forms/report_run.h"
#include "platform/result.h"

namespace lorgis::forms {

// The run's setup from the dispatcher's state and the choices.
Form6Setup form6_setup(const ReportRun& run, const ReportChoices& c);

// Form 6 of the statements of the year; kind 3 (paraclinic) does nothing yet.
Status SVOD6(ReportRun& run, const ReportChoices& choices);

// Registers SVOD6 with the dispatcher.
void register_form6();

}  // namespace lorgis::forms
