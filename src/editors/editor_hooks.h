// Hooks of the МО and territory lists that the editors fill: F2 tariff
// coefficients, F7 territorial coefficients, F5 plan menu (its withheld-sums
// items too), F4 modernisation sums.
#pragma once

#include "app/login.h"

namespace lorgis::editors {

void install_editor_hooks(app::Road& road);

}  // namespace lorgis::editors
