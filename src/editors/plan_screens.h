// The plan menu of the МО list (F5) and the plan editors it opens:
// VIEWPLANY (yearly plan form), VIEWPLANM (monthly plans, polyclinic or
// hospital), VIEWOTHER (other financing) and the permitted tariff codes
// by month. The withheld-sums items of the menu go to the hook
// RoadHooks::withheld_sums with their item number.
#pragma once

#include <string>
#include <vector>

#include "app/column_editor.h"
#include "app/login.h"

namespace lorgis::editors {

// One item of the plan menu: its number (separators too have one), its
// caption for the year and whether it is enabled.
struct PlanMenuItem {
  int number = 0;
  std::string caption;  // empty: a separator
  bool enabled = true;
};
std::vector<PlanMenuItem> plan_menu_items(int year);

// The browser columns of a monthly editor, as data for the column
// browser: nKind 0 polyclinic plan, 1 hospital plan, 2 other financing.
const std::vector<app::ColumnSpec>& plan_columns(int kind);

void run_plan_menu(app::Road& road);

// The yearly plan form of the current МО: its four figures of the year of work.
void VIEWPLANY(app::Road& road);
// The monthly plans of the current МО: nKind 1 hospital, else polyclinic.
void VIEWPLANM(app::Road& road, int nKind);
// The other financing of the current МО by month.
void VIEWOTHER(app::Road& road);

}  // namespace lorgis::editors
