// The reference rows a generated file needs in an installation, so that
// its clean records pass the import: the МО (financed, with ambulance care
// for ambulance files), the places of care and purposes of its kind, the
// specialty and its tariff in the report year, the insurers the records
// name, the ambulance crew, the outcome and result of a finished case and
// the diagnoses. Rows that exist are left as
// they are; missing ones are added. Running it twice changes nothing more.
#pragma once

#include <string>

#include "generator/file_plan.h"
#include "platform/result.h"

namespace lorgis::generator {

// installation: the folder of an installation laid out as the default one.
// `fund_holder`, when given, receives whether the installation holds the
// МО as a fund holder; `home_region` the installation's home region.
Status install_reference_rows(const std::string& installation, const FilePlan& plan, bool* fund_holder = nullptr,
                              std::string* home_region = nullptr);

}  // namespace lorgis::generator
