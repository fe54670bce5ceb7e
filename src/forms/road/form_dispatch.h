// The form dispatcher MAKEDOC: completes the run's state from the dialog's
// choices (the period of a quarter, the population slots, the financing
// filter, whether all territories are selected) and hands the form to its
// builder. The builders are found in a table by form number; a form whose
// builder is not registered does nothing; each layer registers the
// builders of the forms it holds. Whatever the builder does, LPU comes back to the
// user's row in order 2 and VED and PAR to order 1.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "forms/road/report_choices.h"
#include "forms/road/report_run.h"
#include "platform/result.h"

namespace lorgis::forms {

// A builder gets the choices as adjusted for its form (see the table).
using FormBuilder = std::function<Status(ReportRun& run, const ReportChoices& choices)>;

// One line of the dispatch table: the form, the condition under which
// this builder is the form's, the builder's name and how the choices are
// passed on.
struct FormDispatch {
  int form = 0;
  std::function<bool(const ReportRun&, const ReportChoices&)> applies;  // none: always
  std::string_view builder;
  std::function<void(const ReportRun&, ReportChoices&)> adjust;  // none: as chosen
};
const std::vector<FormDispatch>& form_dispatch_table();

// Registers (or replaces) the builder of a name of the table.
void register_form_builder(std::string name, FormBuilder builder);
const FormBuilder* form_builder(std::string_view name);

// Months of a quarter (1-4); 0 keeps the months given.
void quarter_months(int quarter, int& first, int& last);

// Completes the context: NBEG/NEND from the quarter, LTER, and for forms
// below 7 APOP, NPOP1, NPOP2 and LFIN. `highlighted_parent` is NPPPREV of
// the browser row.
void complete_context(ReportContext& r, const app::AppSettings& settings, int form, const ReportChoices& c,
                      int highlighted_parent);

// Runs the form. A missing VIDOTH has been taken care of by the dialog.
Status MAKEDOC(ReportRun& run, int nForm, const ReportChoices& choices);

// The builder names of the table.
inline constexpr std::string_view kAverageCost = "AVERAGECOST";  // forms 1 and 2

}  // namespace lorgis::forms
