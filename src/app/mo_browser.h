// The МО list of a territory or district (LPU index 2 scoped to the node),
// its key handler VEDLPU and footer, and the financing contract view.
#pragma once

#include <string>

#include "app/territory_browser.h"

namespace lorgis::app {

// Key bar of the МО list by year of work.
std::string mo_key_bar(int year);

// The МО list of `node`, positioned on the МО whose upper-cased name is
// `position_name` (none when empty), its window's top at `top`.
void run_mo_list(LpuLevel& outer, int node, const std::string& node_name, const std::string& position_name,
                 int top);

// The F6 menu of the МО list (certificates), by year: captions, enabled
// flags and the preselected item.
struct CertificateMenu {
  std::vector<std::string> captions;
  std::vector<bool> enabled;
  std::vector<int> forms;
  int first = 1;
};
CertificateMenu certificate_menu(int year);

// The financing contracts of an МО (0: of all МО), read-only.
void show_contracts(Road& road, int mo_code, const std::string& title);

// The row of the contract view: the texts of its eight columns.
std::vector<std::string> contract_row(Road& road);

}  // namespace lorgis::app
