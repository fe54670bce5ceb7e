// The state of one report run: a new sheet of its text.
#include "forms/road/report_context.h"

namespace lorgis::forms {

Sheet& new_sheet(ReportContext& r) { return r.ATEXT.emplace_back(); }

}  // namespace lorgis::forms
