// The two layouts of form 9 as column sets: the polyclinic certificate (24
// columns, two eras split at "200706") and the hospital certificate (34
// columns; periods before "200706" are printed with the same columns, which
// the engine's hospital rows fill). Column k prints slot k of the engine's
// row. The flags of the run say in which years empty columns are dropped.
#pragma once

#include <string>
#include <string_view>

#include "reports/column_set.h"

namespace lorgis::certificates {

reports::ColumnSet form9_polyclinic_columns(std::string_view period);
reports::ColumnSet form9_hospital_columns(std::string_view period);
reports::ColumnSet form9_columns(int vid, std::string_view period);
// The flags of a run by its period: "Y<2011", "Y>=2009", "Y>=2010",
// "Y2010-2011".
reports::ColumnConditions form9_conditions(std::string_view period);

}  // namespace lorgis::certificates
