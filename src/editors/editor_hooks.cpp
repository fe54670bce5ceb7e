// Fills the hooks of the МО and territory lists with the editors' screens.

#include "editors/editor_hooks.h"

#include "editors/coefficient_screens.h"
#include "editors/plan_screens.h"
#include "editors/withheld_editor.h"

namespace lorgis::editors {

void install_editor_hooks(app::Road& road) {
  road.hooks.VIEWKOEFTAR = [&road](int code, const std::string& name) { VIEWKOEFTAR(road, code, name); };
  road.hooks.VIEWKOEF = [&road](int code, int year, const std::string& name, int mode) {
    VIEWKOEF(road, code, year, name, mode);
  };
  road.hooks.plan_menu = [&road] { run_plan_menu(road); };
  road.hooks.withheld_sums = [&road](int item) { run_withheld_item(road, item); };
  road.hooks.modernisation = [&road] { run_modernisation_sums(road); };
}

}  // namespace lorgis::editors
