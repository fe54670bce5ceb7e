// Form 8, "Расчет по методике" (working years before 2012): for one month,
// the financing of each МО of the selection by the methodology of the index
// system (FMETODIKA), outpatient groups or the round-the-clock hospital,
// with the territory's group totals when several МО are reported.
#pragma once

#include <string_view>

#include "forms/road/report_run.h"
#include "forms/road/report_titles.h"
#include "reports/column_set.h"

namespace lorgis::certificates {

// The choices of form 8: the month is NBEG (the dialog sets NEND to it).
struct Form8Choices {
  int quarter = 0, typ = 0, vid = 1;  // vid 1 outpatient, 2 hospital
};

// The printed layouts (print formats 1001 outpatient and 1002 hospital);
// column 1's caption names a branch when `branch` (LTER).
reports::ColumnSet form8_columns(int vid, bool branch);
// The heading above the title of each layout, and what follows the title.
std::string form8_heading(int vid, std::string_view title, std::string_view period);

// FTITLE2 over the run's LPU row (`lpu`) and insurer names (the title of
// forms 8 to 11).
Result<std::string> certificate_title(forms::ReportRun& run, storage::WorkArea& lpu, int quarter, int typ, int form,
                                      const forms::TitleConditions& conditions = {});

// SVOD8: runs form 8 for the report's month and selection and writes its
// view.
Status SVOD8(forms::ReportRun& run, const Form8Choices& c);

// Registers SVOD8 with the form dispatcher.
void register_form_8();

}  // namespace lorgis::certificates
