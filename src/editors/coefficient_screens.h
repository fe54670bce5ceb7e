// The coefficient screens of the territory and МО lists: the tariff
// coefficients VIEWKOEFTAR (F2) with its keys EDITTKOEF (F5 copy of a
// month for all МО, F9 report) and the territorial coefficients VIEWKOEF
// (F7).
#pragma once

#include <string>

#include "app/login.h"

namespace lorgis::editors {

// nMO 0 is every МО ("Все ЛПУ (кроме исключений)"): shown, not edited.
void VIEWKOEFTAR(app::Road& road, int nMO, const std::string& cTitle);

// nMode 0 read-only (territory list), 1 editable with FEDIT("KOEFF").
void VIEWKOEF(app::Road& road, int nCode, int nYear, const std::string& cName, int nMode);

// The F5 copy: the form (source and target month and year), the checks
// and the question; then the copy. The work copy's row of the target month
// takes the МО's copied values when the target year is the year of work.
void copy_tariff_dialog(app::Road& road, int nMO, int current_month);

}  // namespace lorgis::editors
