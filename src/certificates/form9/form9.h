// Form 9, "Справка об оплате мед.услуг": per МО and insurer contract what
// the fund pays an МО for the months of the report (polyclinic or
// hospital, working years before 2012). The run SVOD9 calls the
// certificate engine for every МО, month and data pass, adds the results
// up and lays out the views with the view builder of the certificates
// (certificate_views.h), which the summary certificate shares.
#pragma once

#include <string>
#include <vector>

#include "certificates/engine/certificate_row.h"
#include "certificates/form9/certificate_views.h"
#include "certificates/engine/engine.h"
#include "forms/road/report_run.h"
#include "reports/report_generator.h"

namespace lorgis::certificates {

// The choices of form 9.
struct Form9Choices {
  int quarter = 0, typ = 0, vid = 1, vidoth = 1, vidatt = 1;
  bool doplnoiden = true, join_contracts = false;
};

// The engine's environment with the program's lookups over the run's
// tables (DEFMASTER, FINLPU, SEEKSMOFIN, SEEKSMO, SEEKTERLPU).
EngineEnv make_engine_env(forms::ReportRun& run);

// The block of one unit (МО or territory) in the МО/contract view: its
// sides' total rows as numbers (the totals line counts them), the
// financing rows as text with "Итого по договорам" before the uninsured
// row, executor sub-rows on side 2 with VIDATT 2 or 4, and for a
// fund-holder the combined block "Итого по Мед.орг.". `width` N columns.
void certificate_block_rows(int kind, const CertTable& table, std::vector<reports::Row>& rows, int width, int vidatt,
                            int year);

// The columns of a certificate view of a kind of care, N wide (the
// hospital's column 22 with three decimals).
ViewColumns certificate_columns(int kind, int width);

// SVOD9: runs form 9 for the report's months and selection and writes its
// views (one view per insurer chosen, four for several МО or territories).
Status SVOD9(forms::ReportRun& run, const Form9Choices& c);

// Registers SVOD9 with the form dispatcher.
void register_form_9();

}  // namespace lorgis::certificates
