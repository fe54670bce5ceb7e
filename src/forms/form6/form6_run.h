// Form 6's run (SVOD6): the questions, the gathering of the statement rows
// of the selected МО, the per-capita financing and the views.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "forms/form6/form6.h"
#include "forms/form6/form6_placement.h"
#include "forms/road/report_titles.h"
#include "forms/rows/mo_tree_walkers.h"
#include "forms/rows/statement_slots.h"
#include "import/statement_rows.h"
#include "forms/road/report_choices.h"
#include "forms/road/report_run.h"
#include "platform/result.h"

namespace lorgis::forms {

// The run's setup from the dispatcher's state and the choices.
Form6Setup form6_setup(const ReportRun& run, const ReportChoices& c);

// The hospital values of a population slot before its indexed sums:
// cases, days, statistical figures, care, the sums as stored (the extra
// financing's tariffs only when it is included), each with the row's
// sign; nothing when the slot adds nothing.
std::optional<SlotValues> hospital_slot_values(const SlotReader& r, int slot, const ReportChoices& c,
                                               const import::VolumeCount& flags, int year, bool extra, int sign);

// Whether the extra-financing question is asked for the run (the year's
// rule, over the selection of the highlighted row).
bool form6_extra_condition(ReportRun& run, const Form6Setup& s);

// Whether the МО's month is counted: a run over the financing through the
// insurers (VIDFIN 1) skips the months the МО was not financed so (FINLPU
// in FNS); the other runs, or a run without FNS, count every month.
Result<bool> month_financed(storage::WorkArea* fns, const ReportChoices& c, int year, int mo, int month);
// The title conditions both runs of form 6 name: financing, population,
// the chosen insurer, the reanimation stay, volumes and kind of care.
TitleConditions form6_title_conditions(const ReportChoices& c, int insurer);
// The leaf МО in the order of their names (code page 866 upper case,
// stable).
void sort_by_name(std::vector<Leaf>& leaves);

// Form 6 of the statements of the year.
Status SVOD6(ReportRun& run, const ReportChoices& choices);

// Form 6 of the hospital care given to patients of other territories,
// from the other-territory statement table.
Status SVOD6EXT(ReportRun& run, const ReportChoices& choices);

// Registers SVOD6 and SVOD6EXT with the dispatcher.
void register_form6();
void register_form6_ext();

}  // namespace lorgis::forms
