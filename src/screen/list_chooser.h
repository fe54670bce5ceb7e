// The list chooser: items listed in a rectangle of the current window, the
// current one lit, with a key callback that may take a key (and change the
// items), choose the current item or close the list.
//
// Keys: Up, Down, PgUp, PgDn, Home, End (also Ctrl-PgUp / Ctrl-PgDn) move;
// Enter chooses; Esc closes. After every key the callback `after` runs (a
// scroll bar or footer that follows the current item).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lorgis::screen {

class WindowManager;

struct ListChooser;

struct ChooserKey {
  enum Kind { kDefault, kTaken, kChoose, kClose } kind = kDefault;
};

struct ListChooser {
  std::vector<std::string> items;
  int top = 0, left = 0, height = 1, width = 10;  // client rectangle
  int current = 0;  // 0-based
  int first = 0;    // first item shown
  int normal_role = 0, current_role = 0;  // 0: ROLE_TEXT, ROLE_BAR
  std::function<ChooserKey(int key, ListChooser& list)> on_key;
  std::function<void(ListChooser& list)> after;
};

// Runs the list: the 1-based number of the item chosen, 0 when closed.
int LISTCHOOSE(WindowManager& wm, ListChooser& list);

}  // namespace lorgis::screen
