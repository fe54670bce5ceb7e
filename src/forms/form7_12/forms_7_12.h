// The runs of forms 7 and 12 and their places in the form dispatcher.
#pragma once

#include <string>
#include <vector>

#include "forms/road/report_run.h"
#include "platform/result.h"
#include "reports/column_set.h"

namespace lorgis::forms {

// Form 7 before 2010: the contracts of the selected МО (nTyp 0 the
// highlighted row, else every row of the list), by МО and by financing
// insurer.
Status SVOD7(ReportRun& run, int nQuarter, int nTyp);
// Form 7 from 2010: the contracts for every МО.
Status SVOD7_2010(ReportRun& run, int nQuarter);
// Form 12: volumes by financing key; nVid 1 polyclinic, 2 hospital, 3
// paraclinic (offered, sums nothing: it ends with its no-data message).
Status SVOD12(ReportRun& run, int nQuarter, int nTyp, int nVid);

// Lays out one table of the set (captions by the year and first month of
// the report) and hands it to the sink as view n under its viewer title.
Status write_table_view(ReportRun& run, int view, const std::string& title, const reports::ColumnSet& set,
                        std::vector<reports::Row> rows, const std::string& view_title);
// The same with the conditions of the run given (flags that drop columns).
Status write_table_view(ReportRun& run, int view, const std::string& title, const reports::ColumnSet& set,
                        std::vector<reports::Row> rows, const std::string& view_title,
                        const reports::ColumnConditions& conditions);

// Registers SVOD7, SVOD7_2010 and SVOD12 with the form dispatcher.
void register_forms_7_and_12();

}  // namespace lorgis::forms
