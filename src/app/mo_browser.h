// The МО list of a territory or district (LPU index 2 scoped to the node),
// its key handler VEDLPU and footer, and the financing contract view.
#pragma once

#include <functional>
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

// The report dialog of a form (the report keys of the territory and МО
// lists), reached by name; nothing when it is not registered.
void report_dialog(Road& road, int form);

// EDITCAT: the level editor of the current LPU record, a drop-down of the
// levels 1-4 ("  I", " II", "III", " IV") at (row, col) of the current
// window, under a record lock on the МО (tried once; refused with
// "Данные захвачены другим пользователем !"). True when a level was
// written. The МО list shows its level columns display-only, so the level
// is kept up in the reference data; the editor serves screens that edit it.
bool EDITCAT(Road& road, int row, int col);

// The financing contracts of an МО (0: of all МО), read-only; with `keys`
// the key handler of the contract editor (which no key of the program
// opens) gets the keys.
void show_contracts(Road& road, int mo_code, const std::string& title,
                    std::function<void(int key, screen::TableBrowser& b)> keys = {});

// The row of the contract view: the texts of its eight columns.
std::vector<std::string> contract_row(Road& road);

}  // namespace lorgis::app
