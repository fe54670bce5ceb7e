/*
 * Reads the year with atoi, so text without leading digits gives 0.
 */
#include "forms/report_run.h"

#include <cstdlib>

namespace lorgis::forms {

int ReportRun::year() const { return std::atoi(settings.CSETYEAR.c_str()); }

}  // namespace lorgis::forms
