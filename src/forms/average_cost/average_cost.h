// Forms 1 and 2, the average cost of one visit (or case, or bed-day):
// form 1 per territory (the rows of the browser's list), form 2 per
// speciality (the DOC record chosen in the dialog) per territory or per
// МО. The text goes into the run's report text (ATEXT): the three title
// lines, then the tables that have rows, or the no-data lines.
#pragma once

#include "forms/road/report_choices.h"
#include "forms/road/report_run.h"
#include "platform/result.h"

namespace lorgis::forms {

// The builder of both forms (run.form 1 or 2), registered under
// kAverageCost by register_average_cost().
Status average_cost(ReportRun& run, const ReportChoices& choices);
void register_average_cost();

}  // namespace lorgis::forms
