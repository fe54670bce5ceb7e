// The browsers of the МО tree LPU: the region's territories, the districts
// of a territory that has them, and (in mo_browser.h) the МО of a
// territory or district. All run on LPU index 2 (parent code in four
// places + upper-cased name), scoped to one parent.
#pragma once

#include <string>
#include <string_view>

#include "app/login.h"
#include "screen/table_browser.h"

namespace lorgis::app {

// Key bars of the territory and district lists by year of work.
std::string territory_key_bar(int year);
std::string district_key_bar(int year);

// The incremental search by name, shared by the three lists: at most 5
// characters; kept while search keys and Backspace follow each other.
struct LpuSearch {
  std::string text;
  bool keep = false;
};

// What one level of the LPU lists needs: the road, the shared search state
// and the parent code of the list shown.
struct LpuLevel {
  Road& road;
  LpuSearch& search;
  int parent = 0;
  bool territory = true;  // the top list (territories)
};

// Keys 59..239 and ' , . search by name.
bool is_search_key(int key);
// Algorithms of the search for one key (search key or Backspace); the
// footer under column 1 shows the text afterwards. Returns whether the key
// was a search key or Backspace.
bool lpu_search_key(LpuLevel& level, int key, screen::TableBrowser& b);
// After a key that is not a search key: the text is cleared.
void lpu_search_done(LpuLevel& level, int key, screen::TableBrowser& b);

// ISRECURS: whether the current LPU node is shown as a district list
// (false exactly when its first child has no children).
bool ISRECURS(Road& road);

// SAYCAT: the level text of the alias's current record. SAYCAT2: "I".."VI".
std::string SAYCAT(Road& road, std::string_view alias = "LPU");
std::string SAYCAT2(int n);

// The territory browser (LPU on index 2, parent 0), run by the year loop.
void run_territories(Road& road);

// The search by code: the form "Поиск МО по коду"; the code typed, or 0
// when cancelled.
int ask_mo_code(Road& road);

// Opens an LPU node from a territory or district list (Enter, F7 search).
void open_lpu_node(LpuLevel& level, bool by_code, screen::TableBrowser& b);

// The LPU area scoped to the children of `parent`.
// (-1: no scope); kept in Road::lpu_scope.
void scope_lpu(Road& road, int parent);

}  // namespace lorgis::app
