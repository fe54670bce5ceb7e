// Menus, push buttons and the key wait.
//
// Every waiting loop of the library reads keys through INKEYTRAP, which runs
// the actions bound to keys (help, calculator, whatever the application
// binds with Screen::set_key_action) and then waits again.
//
// Hot letters: "~" before a letter marks it. A key answers an item when its
// upper-cased character is the item's hot letter or the character of the
// same physical key in the other keyboard layout (PCKEYLAT / PCKEYRUS), so
// "~Выход" answers both "В" and "D"; Alt with that key makes the item
// current only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/window.h"
#include "xbase/value.h"

namespace lorgis::screen {

// --- key wait ---

// Waits up to `seconds` (0 = for ever) for a key that has no action bound;
// bound keys run their action and the wait starts again. 0 when the time ran
// out.
int INKEYTRAP(WindowManager& wm, double seconds);
// Hooks run after every key the key wait reads; the routine is looked up in
// wm.routines by name. Returns the name given.
std::string TRAPINPUT(WindowManager& wm, std::string routine, bool pass_parameters = false);
// Keeps a routine meant to run when the shift keys match `shift_mask`; a
// terminal reports no shift changes, so it is never run. Returns the name given.
std::string TRAPSHIFT(WindowManager& wm, std::string routine, int shift_mask);

// --- hot letters ---

// The caption without its "~" characters.
std::string strip_tilde(std::string_view caption);
// Position of the hot letter in the stripped caption, -1 when none.
int hot_letter_index(std::string_view caption);

// aHotKeys: one character per item: the upper-cased hot letter, the same
// key in the other layout, the PCKEYALTLOW byte of the key (0 = none).
struct HotKeys {
  std::string hot, other, alt;
};
HotKeys make_hot_keys(const ScreenSettings& s, const std::vector<std::string>& captions);
// Index of the item a key names by its hot letter (either layout), -1 none.
int hot_key_item(const HotKeys& h, int key);
// Index of the item an Alt+letter key names, -1 none.
int alt_key_item(const HotKeys& h, int key);

// --- pull-down menu ---

// aMenuItem. A separator is an item with `separator` set. The action is the
// first of: a sub-menu (non-empty), a callback, a routine name, a number.
struct MenuItem {
  std::string caption;
  int number = 0;
  std::function<void()> callback;
  std::string routine;
  std::vector<MenuItem> submenu;
  bool enabled = true;
  xbase::Value help;
  bool separator = false;

  static MenuItem item(std::string caption, int number, bool enabled = true, xbase::Value help = {});
  static MenuItem action(std::string caption, std::function<void()> callback, bool enabled = true);
  static MenuItem sub(std::string caption, std::vector<MenuItem> items, bool enabled = true);
  static MenuItem line();
};

// Runs a pull-down menu; returns the number chosen, a sub-menu's non-zero
// result, or 0 (Esc, F10; Left or Right when opened from a bar).
int PMENU(WindowManager& wm, std::optional<int> row, std::optional<int> col,
          const std::vector<MenuItem>& items, int first = 1, int palette = PAL_MENU,
          int position_mode = 0, bool from_bar = false);

// A one-row menu bar of `width` columns at (row, col); items side by side.
// Returns like PMENU. `cancel` (0 = the last) is the item Esc goes to;
// `redraw` runs after an item's action.
int PMENULINE(WindowManager& wm, int row, int col, int width, const std::vector<MenuItem>& items,
              int first = 1, int cancel = 0, int palette = PAL_MENU, std::function<void()> redraw = {});

// --- push buttons ---

// aMenuBut: a button at a row and column of the current window.
struct MenuBut {
  int row = 0;
  int col = 0;
  std::string caption;
};

// Button-row record.
struct ButtonRow {
  HotKeys keys;
  int current = 1;
  int cancel = 0;
  std::vector<MenuBut> buttons;
};

// Draws a row of buttons and returns its record.
ButtonRow PNEWMENUBU(WindowManager& wm, std::vector<MenuBut> buttons, int current = 1, int cancel = 0);
// Runs a drawn row; returns the number of the button pressed.
int PRUNMENUBU(WindowManager& wm, ButtonRow& row);
// Draws a row of buttons and runs it: PNEWMENUBU then PRUNMENUBU.
int PMENUBUT(WindowManager& wm, std::vector<MenuBut> buttons, int current = 1, int cancel = 0);

}  // namespace lorgis::screen
