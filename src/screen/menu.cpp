// The key wait with its key actions (INKEYTRAP), pull-down and bar menus,
// and rows of push buttons with their hot keys.
#include "screen/menu.h"

#include <algorithm>

#include "screen/help_topics.h"
#include "screen/keys.h"

namespace lorgis::screen {

// ---------------------------------------------------------------- key wait

int INKEYTRAP(WindowManager& wm, double seconds) {
  Screen& s = wm.screen();
  // Zero or negative seconds mean a wait without end, which is how the menus, the list and the
  // memo view call it; key 0 can only reach a caller that gave a limit.
  double limit = seconds > 0 ? seconds : platform::kWaitForever;
  for (;;) {
    int key = s.read_key(limit);
    // The input routine runs for every key that arrives, before the key's own action is looked up
    // and also for keys that have none. A name that is not registered is passed over.
    if (key != 0 && !wm.trap_input.empty()) {
      auto it = wm.routines.find(wm.trap_input);
      if (it != wm.routines.end() && it->second) it->second();
    }
    // The shift state cannot be read from a terminal, so the shift hook has
    // nothing to match and never runs.
    if (key == 0) return 0;
    // A key with an action is used up here: the action runs, the windows are composed again and
    // the wait starts anew with the full limit. Callers therefore see only keys without an action.
    const Screen::KeyAction* action = s.key_action(key);
    if (action == nullptr || !*action) return key;
    Screen::KeyAction run = *action;  // the action may rebind its own key
    run();
    wm.compose();
  }
}

// Names the routine that INKEYTRAP looks up in wm.routines at each key, so it may be registered
// after this call. An empty name switches the trap off.
std::string TRAPINPUT(WindowManager& wm, std::string routine, bool /*pass_parameters*/) {
  wm.trap_input = routine;
  return routine;
}

std::string TRAPSHIFT(WindowManager& wm, std::string routine, int shift_mask) {
  wm.trap_shift = routine;
  wm.trap_shift_mask = shift_mask;
  return routine;
}

// ------------------------------------------------------------- hot letters

std::string strip_tilde(std::string_view caption) {
  std::string out;
  for (char c : caption)
    if (c != '~') out += c;
  return out;
}

// Position of the hot letter in the caption as strip_tilde() leaves it, or -1 without one. Tildes
// are not counted: Sa~ve gives 2, the v. A tilde at the very end or before another tilde marks
// nothing, so ~~x gives 0 through its second tilde.
int hot_letter_index(std::string_view caption) {
  int pos = 0;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '~') {
      if (i + 1 < caption.size() && caption[i + 1] != '~') return pos;
      continue;
    }
    ++pos;
  }
  return -1;
}

// Builds three strings with one byte per caption, so that a position in them is the item's index.
// A caption without a hot letter adds zero bytes instead of being left out; otherwise all later
// items would answer to the wrong key.
HotKeys make_hot_keys(const ScreenSettings& s, const std::vector<std::string>& captions) {
  HotKeys h;
  for (const std::string& cap : captions) {
    int i = hot_letter_index(cap);
    char hot = 0, other = 0, alt = 0;
    if (i >= 0) {
      std::string plain = strip_tilde(cap);
      hot = static_cast<char>(text::upper(static_cast<unsigned char>(plain[static_cast<std::size_t>(i)])));
      // The three PCKEY tables are parallel: one position stands for one physical key. The letter
      // is looked up in one layout, its partner is taken from the other, and the same position
      // then gives the Alt byte. The search uses the upper-case letter, so the tables must list
      // their letters that way.
      std::size_t p = s.PCKEYLAT.find(hot);
      if (p != std::string::npos && p < s.PCKEYRUS.size()) {
        other = s.PCKEYRUS[p];
      } else {
        p = s.PCKEYRUS.find(hot);
        if (p != std::string::npos && p < s.PCKEYLAT.size()) other = s.PCKEYLAT[p];
      }
      if (p != std::string::npos && p < s.PCKEYALTLOW.size()) alt = s.PCKEYALTLOW[p];
    }
    h.hot += hot;
    h.other += other;
    h.alt += alt;
  }
  return h;
}

// Item whose hot letter was typed, in either case and in either keyboard layout, or -1. The first
// match wins when two captions share a letter. Zero bytes are skipped, as they stand for items
// without a hot letter.
int hot_key_item(const HotKeys& h, int key) {
  if (key <= 0 || key > 255) return -1;
  char k = static_cast<char>(text::upper(static_cast<unsigned char>(key)));
  for (std::size_t i = 0; i < h.hot.size(); ++i)
    if (h.hot[i] != 0 && (h.hot[i] == k || (h.other[i] != 0 && h.other[i] == k))) return static_cast<int>(i);
  return -1;
}

// Takes the 256 off an Alt code and compares the rest with the stored bytes: K_ALT_Q, 272, matches
// an item whose alt byte is 16. Plain characters end at 255, so a key cannot match both here and
// in hot_key_item().
int alt_key_item(const HotKeys& h, int key) {
  if (key <= 256 || key > 511) return -1;
  for (std::size_t i = 0; i < h.alt.size(); ++i)
    if (h.alt[i] != 0 && static_cast<unsigned char>(h.alt[i]) == key - 256) return static_cast<int>(i);
  return -1;
}

// -------------------------------------------------------------------- menu

MenuItem MenuItem::item(std::string caption, int number, bool enabled, xbase::Value help) {
  MenuItem m;
  m.caption = std::move(caption);
  m.number = number;
  m.enabled = enabled;
  m.help = std::move(help);
  return m;
}
// An item with a callback does not end its menu: the callback runs and the menu waits for the next
// key. Only items that fall through to their number return a result.
MenuItem MenuItem::action(std::string caption, std::function<void()> callback, bool enabled) {
  MenuItem m;
  m.caption = std::move(caption);
  m.callback = std::move(callback);
  m.enabled = enabled;
  return m;
}
// A submenu is recognised by its list not being empty, so an empty list here makes an ordinary
// item that opens nothing.
MenuItem MenuItem::sub(std::string caption, std::vector<MenuItem> items, bool enabled) {
  MenuItem m;
  m.caption = std::move(caption);
  m.submenu = std::move(items);
  m.enabled = enabled;
  return m;
}
MenuItem MenuItem::line() {
  MenuItem m;
  m.separator = true;
  return m;
}

namespace {

// Declared ahead because MenuRun::enter() opens submenus through it, while its body needs the
// complete MenuRun.
int run_pull_down(WindowManager& wm, std::optional<int> row, std::optional<int> col,
                  const std::vector<MenuItem>& items, int first, int palette, int position_mode,
                  bool from_bar, const std::function<void()>& redraw, int* exit_key);

// State of one open pull-down while its keys are handled. It refers to the caller's items, which
// must stay alive and unchanged in number until loop() returns. Each nested submenu gets a MenuRun
// and a window of its own.
struct MenuRun {
  WindowManager& wm;
  const std::vector<MenuItem>& items;
  int palette;
  int width;  // client width w
  int handle;
  // True when the caller gave both row and column. Submenus are opened without a column, so theirs
  // is false and they leave the desktop position mode alone.
  bool positioned;
  bool from_bar = false;
  std::function<void()> redraw;  // the bar's, after an action
  int exit_key = 0;              // the key that left the menu with 0
  int current = 0;               // 0-based

  int count() const { return static_cast<int>(items.size()); }

  void draw_item(int i, bool bar) {
    const MenuItem& it = items[static_cast<std::size_t>(i)];
    Attr text = role_attr(wm.settings(), palette, ROLE_TEXT);
    if (it.separator) {
      wm.say(i, 0, std::string(static_cast<std::size_t>(width), static_cast<char>(0xC4)), text);
      return;
    }
    // The blank in front, the padded caption and the submenu mark fill exactly width columns. The
    // blank is also why the hot letter is found at hot + 1 below.
    std::string face = pad_aligned(" " + strip_tilde(it.caption), width - 1, 'R');
    face += it.submenu.empty() ? ' ' : '\x10';
    if (bar) {
      wm.say(i, 0, face, role_attr(wm.settings(), palette, it.enabled ? ROLE_BAR : ROLE_BARDIM));
      return;
    }
    wm.say(i, 0, face, role_attr(wm.settings(), palette, it.enabled ? ROLE_TEXT : ROLE_DIM));
    int hot = hot_letter_index(it.caption);
    if (hot >= 0 && hot + 1 < width)
      wm.put_char(i, hot + 1, static_cast<unsigned char>(face[static_cast<std::size_t>(hot + 1)]),
                  role_attr(wm.settings(), palette, ROLE_HOTKEY));
  }

  // Steps over separators in the direction of the move. The loop is bounded by count(), so a menu
  // made of separators alone still ends, and adding count() keeps the remainder from going
  // negative: from item 0 of 5, a step of -1 lands on 4.
  void skip(int dir) {
    for (int n = 0; n < count() && items[static_cast<std::size_t>(current)].separator; ++n)
      current = (current + dir + count()) % count();
  }

  // Takes an index from -1 to count() and wraps it around. The old item must be repainted before
  // current changes; the batch groups both repaints.
  void move_to(int i, int dir) {
    wm.begin_batch();
    draw_item(current, false);
    current = (i + count()) % count();
    skip(dir);
    draw_item(current, true);
    wm.end_batch();
  }

  // Acts as Enter on the current item: returns the menu's result, or
  // nullopt when the menu stays open.
  std::optional<int> enter() {
    const MenuItem& it = items[static_cast<std::size_t>(current)];
    if (!it.enabled || it.separator) return std::nullopt;
    if (!it.submenu.empty()) {
      auto r = wm.window_rect(handle);
      // Swaps left and right in the position mode, depending on which part of the screen this menu
      // stands in, and keeps top or bottom as it was. On 80 columns the limit is 48.
      if (positioned) {
        int mode = wm.PWDSKTOP();
        if (r->left > wm.screen().cols() * 0.6) {
          if (mode == WPOS_TOPLEFT) wm.PWDSKTOP(WPOS_TOPRIGHT);
          if (mode == WPOS_BOTTOMRIGHT) wm.PWDSKTOP(WPOS_BOTTOMLEFT);
        } else {
          if (mode == WPOS_TOPRIGHT) wm.PWDSKTOP(WPOS_TOPLEFT);
          if (mode == WPOS_BOTTOMLEFT) wm.PWDSKTOP(WPOS_BOTTOMRIGHT);
        }
      }
      int res = run_pull_down(wm, r->top + current + 2, std::nullopt, it.submenu, 1, palette, 0, false,
                              redraw, nullptr);
      // A choice made in a submenu closes the whole chain, as each level hands it up. 0 means the
      // submenu was left, and this menu stays open.
      if (res != 0) return res;
      return std::nullopt;
    }
    // The callback goes before the named routine, and the number is used only if neither can be
    // run. A routine name that is not registered thus makes the item return its number.
    std::function<void()> run = it.callback;
    if (!run && !it.routine.empty()) {
      auto f = wm.routines.find(it.routine);
      if (f != wm.routines.end()) run = f->second;
    }
    if (run) {
      // Only the outermost action saves and restores the desktop. An action may itself open menus;
      // their actions run at a greater depth and leave the image to the outer one.
      bool outermost = wm.menu_action_depth == 0;
      WindowManager::DesktopImage before;
      if (outermost) before = wm.save_desktop();
      int prev = wm.PWSELECT(0);
      ++wm.menu_action_depth;
      run();
      --wm.menu_action_depth;
      if (outermost) wm.restore_desktop(before);
      // Has to follow the restore, which would otherwise put the old image back over what redraw
      // has drawn.
      if (redraw) redraw();
      // The action may have closed this menu's window, so the handle is checked before it is
      // selected again.
      if (wm.is_open(handle)) wm.PWSELECT(handle);
      else wm.PWSELECT(prev);
      return std::nullopt;
    }
    // The caller reads 0 as a menu that was left, so an item meant to be chosen needs a number
    // other than 0.
    return it.number;
  }

  int loop() {
    draw_item(current, true);
    for (;;) {
      const MenuItem& it = items[static_cast<std::size_t>(current)];
      // The item's help topic is in force just for the key wait, where key actions run inside
      // INKEYTRAP. The pop comes before the switch, so no return below can leave a topic behind.
      HLPPUSH(wm, it.help);
      int key = INKEYTRAP(wm, 0);
      HLPPOP(wm);
      switch (key) {
        case K_ESC:
        case K_F10:
          exit_key = key;
          return 0;
        case K_DOWN:
        case K_RIGHT:
          // Under a menu bar, Left and Right leave the pull-down, and exit_key tells BarRun::act()
          // which neighbour to go to. Elsewhere they move like Up and Down.
          if (from_bar && key == K_RIGHT) {
            exit_key = key;
            return 0;
          }
          move_to(current + 1, 1);
          continue;
        case K_UP:
        case K_LEFT:
          if (from_bar && key == K_LEFT) {
            exit_key = key;
            return 0;
          }
          move_to(current - 1, -1);
          continue;
        case K_HOME:
        case K_PGUP:
          move_to(0, 1);
          continue;
        case K_END:
        case K_PGDN:
          move_to(count() - 1, -1);
          continue;
        case K_ENTER:
          if (auto r = enter()) return *r;
          continue;
        default:
          break;
      }
      // A hot letter moves to its item and acts as Enter; with Alt it only moves the bar. A
      // disabled item is lit too, but enter() keeps the menu open.
      HotKeys keys = hot_keys();
      if (int i = hot_key_item(keys, key); i >= 0) {
        move_to(i, 1);
        if (auto r = enter()) return *r;
      } else if (int a = alt_key_item(keys, key); a >= 0) {
        move_to(a, 1);
      }
    }
  }

  HotKeys hot_keys() const {
    std::vector<std::string> caps;
    // Separators pass an empty caption, which keeps the key positions in step with the item
    // indexes.
    for (const MenuItem& it : items) caps.push_back(it.separator ? std::string() : it.caption);
    return make_hot_keys(wm.settings(), caps);
  }
};

// Opens the window, runs the menu in it and closes it again. The result is 0 for an empty list, a
// window that cannot be opened or a menu that was left; in the first two cases exit_key is not
// written, so the caller must preset it.
int run_pull_down(WindowManager& wm, std::optional<int> row, std::optional<int> col,
                  const std::vector<MenuItem>& items, int first, int palette, int position_mode,
                  bool from_bar, const std::function<void()>& redraw, int* exit_key) {
  if (items.empty()) return 0;
  std::size_t longest = 0;
  bool any_sub = false;
  for (const MenuItem& it : items) {
    if (it.separator) continue;
    longest = std::max(longest, it.caption.size());
    any_sub = any_sub || !it.submenu.empty();
  }
  // Room for the leading blank and the mark column, plus one more column if there are submenus.
  // The tilde counts in the length: a longest caption ~Open without submenus gives w = 7, and the
  // frame makes the window 9 wide.
  int w = static_cast<int>(longest) + (any_sub ? 3 : 2);
  WinElem e;
  e.palette = PAL_MENU;
  e.height = static_cast<int>(items.size()) + 2;
  e.width = w + 2;
  e.always_active = true;
  e.top = row;
  e.left = col;
  e.frame = true;
  e.shadow = true;
  e.position_mode = position_mode;
  e.redisplay = true;
  int handle = wm.XPWOPEN(e);
  if (handle < 0) return 0;
  MenuRun run{wm, items, palette > 0 ? palette : PAL_MENU, w, handle, row && col, from_bar, redraw};
  wm.begin_batch();
  for (int i = 0; i < run.count(); ++i) run.draw_item(i, false);
  // first is 1-based and clamped, so 0 starts on the first item. skip() then moves on if that item
  // is a separator.
  run.current = std::clamp(first, 1, run.count()) - 1;
  run.skip(1);
  wm.end_batch();
  int result = run.loop();
  if (exit_key) *exit_key = run.exit_key;
  // XPWCLOSE names no window, so the menu's own is made current first in case an action left
  // another one selected.
  if (wm.PWCURWIN() != handle) wm.PWSELECT(handle, true);
  wm.XPWCLOSE();
  return result;
}

}  // namespace

// Gives no redraw callback and drops the leaving key: with from_bar set, Left and Right simply
// return 0 here.
int PMENU(WindowManager& wm, std::optional<int> row, std::optional<int> col,
          const std::vector<MenuItem>& items, int first, int palette, int position_mode,
          bool from_bar) {
  return run_pull_down(wm, row, col, items, first, palette, position_mode, from_bar, {}, nullptr);
}

// ---------------------------------------------------------------- menu bar

namespace {

// State of one running menu bar. The before image is taken once, ahead of opening the bar, and is
// restored after each action started directly from it; actions inside a pull-down are handled by
// MenuRun with an image of their own.
struct BarRun {
  WindowManager& wm;
  const std::vector<MenuItem>& items;
  int palette;
  int row, col;
  int handle;
  std::function<void()> redraw;
  WindowManager::DesktopImage before;
  std::vector<int> cols;  // client column of every item
  int current = 0;

  int count() const { return static_cast<int>(items.size()); }

  void draw_item(int i, bool bar) {
    const MenuItem& it = items[static_cast<std::size_t>(i)];
    // A separator takes no columns in the bar and has nothing to paint.
    if (it.separator) return;
    std::string face = " " + strip_tilde(it.caption) + " ";
    int c = cols[static_cast<std::size_t>(i)];
    if (bar) {
      wm.say(0, c, face, role_attr(wm.settings(), palette, it.enabled ? ROLE_BAR : ROLE_BARDIM));
      return;
    }
    wm.say(0, c, face, role_attr(wm.settings(), palette, it.enabled ? ROLE_TEXT : ROLE_DIM));
    int hot = hot_letter_index(it.caption);
    if (hot >= 0)
      wm.put_char(0, c + 1 + hot, static_cast<unsigned char>(face[static_cast<std::size_t>(hot + 1)]),
                  role_attr(wm.settings(), palette, ROLE_HOTKEY));
  }

  void move_to(int i, int dir) {
    wm.begin_batch();
    draw_item(current, false);
    current = (i + count()) % count();
    for (int n = 0; n < count() && items[static_cast<std::size_t>(current)].separator; ++n)
      current = (current + dir + count()) % count();
    draw_item(current, true);
    wm.end_batch();
  }

  // Runs the current item; a result when the bar is done.
  std::optional<int> act() {
    // Loops so that Left or Right in an open pull-down can go straight to the neighbour's
    // pull-down. A neighbour without a submenu is only lit, and the bar waits for a key.
    for (;;) {
      const MenuItem& it = items[static_cast<std::size_t>(current)];
      if (!it.enabled || it.separator) return std::nullopt;
      if (!it.submenu.empty()) {
        // Stays 0 if the pull-down cannot open, so no move to a neighbour follows.
        int key = 0;
        int res = run_pull_down(wm, row + 1, col + cols[static_cast<std::size_t>(current)], it.submenu, 1,
                                palette, 0, true, redraw, &key);
        if (res != 0) return res;
        if (key == K_RIGHT || key == K_LEFT) {
          move_to(current + (key == K_RIGHT ? 1 : -1), key == K_RIGHT ? 1 : -1);
          if (!items[static_cast<std::size_t>(current)].submenu.empty()) continue;  // neighbour opens at once
        }
        return std::nullopt;
      }
      std::function<void()> run = it.callback;
      if (!run && !it.routine.empty()) {
        auto f = wm.routines.find(it.routine);
        if (f != wm.routines.end()) run = f->second;
      }
      // The bar ends with this number even if it is 0, because the optional then holds a value; an
      // empty optional keeps the bar running.
      if (!run) return it.number;
      wm.PWSELECT(0);
      ++wm.menu_action_depth;
      run();
      --wm.menu_action_depth;
      wm.restore_desktop(before);
      if (redraw) redraw();
      if (wm.is_open(handle)) wm.PWSELECT(handle);
      return std::nullopt;
    }
  }
};

}  // namespace

int PMENULINE(WindowManager& wm, int row, int col, int width, const std::vector<MenuItem>& items,
              int first, int cancel, int palette, std::function<void()> redraw) {
  if (items.empty()) return 0;
  int pal = palette > 0 ? palette : PAL_MENU;
  WindowManager::DesktopImage before = wm.save_desktop();
  WinElem e;
  e.palette = pal;
  e.height = 1;
  e.width = width;
  e.always_active = true;
  e.dim_previous = true;
  e.top = row;
  e.left = col;
  int handle = wm.XPWOPEN(e);
  if (handle < 0) return 0;
  BarRun bar{wm, items, pal, row, col, handle, std::move(redraw), std::move(before), {}};
  int x = 0;
  for (const MenuItem& it : items) {
    bar.cols.push_back(x);
    // Each face is its caption without tildes and a blank on either side: ~File starts at column 0
    // and the next item at 6.
    if (!it.separator) x += static_cast<int>(strip_tilde(it.caption).size()) + 2;
  }
  int n = bar.count();
  // An absent or impossible cancel number makes the last item the cancel item.
  int cancel_item = (cancel >= 1 && cancel <= n) ? cancel - 1 : n - 1;
  std::vector<std::string> caps;
  for (const MenuItem& it : items) caps.push_back(it.separator ? std::string() : it.caption);
  HotKeys keys = make_hot_keys(wm.settings(), caps);
  wm.begin_batch();
  for (int i = 0; i < n; ++i) bar.draw_item(i, false);
  bar.current = std::clamp(first, 1, n) - 1;
  // Moving to the item already current lights it, and steps on if first named a separator.
  bar.move_to(bar.current, 1);
  wm.end_batch();

  int result = 0;
  for (;;) {
    HLPPUSH(wm, items[static_cast<std::size_t>(bar.current)].help);
    int key = INKEYTRAP(wm, 0);
    HLPPOP(wm);
    std::optional<int> done;
    if (key == K_RIGHT) {
      bar.move_to(bar.current + 1, 1);
    } else if (key == K_UP || key == K_LEFT) {
      bar.move_to(bar.current - 1, -1);
    } else if (key == K_HOME || key == K_PGUP) {
      bar.move_to(0, 1);
    } else if (key == K_END || key == K_PGDN) {
      bar.move_to(n - 1, -1);
    } else if (key == K_ESC && bar.current != cancel_item) {
      // Esc works in two steps: the first press goes to the cancel item, the next one acts on it.
      // F10 does both at once.
      bar.move_to(cancel_item, 1);
    } else if (key == K_F10) {
      bar.move_to(cancel_item, 1);
      done = bar.act();
    } else if (key == K_ENTER || key == K_DOWN || key == K_ESC) {
      done = bar.act();
    } else if (int i = hot_key_item(keys, key); i >= 0) {
      bar.move_to(i, 1);
      done = bar.act();
    } else if (int a = alt_key_item(keys, key); a >= 0) {
      bar.move_to(a, 1);
    }
    if (done) {
      result = *done;
      break;
    }
  }
  if (wm.PWCURWIN() != handle) wm.PWSELECT(handle, true);
  wm.XPWCLOSE();
  return result;
}

// ----------------------------------------------------------------- buttons

namespace {

// The 2 covers the blanks around the caption, which the focus marks replace, so a button is
// equally wide with and without focus.
int face_width(const MenuBut& b) { return static_cast<int>(strip_tilde(b.caption).size()) + 2; }

void draw_button(WindowManager& wm, const ButtonRow& row, int i, bool focus) {
  const MenuBut& b = row.buttons[static_cast<std::size_t>(i)];
  std::string face = " " + strip_tilde(b.caption) + " ";
  int len = static_cast<int>(face.size());
  Attr shadow = wm.role(ROLE_BUTTONSHADOW);
  if (focus) {
    face.front() = '\x10';
    face.back() = '\x11';
    wm.say(b.row, b.col, face, wm.role(ROLE_FOCUS));
  } else {
    // i counts from 0 while row.cancel counts from 1, hence the + 1.
    wm.say(b.row, b.col, face, wm.role(i + 1 == row.cancel ? ROLE_BUTTONESC : ROLE_BUTTON));
    int hot = hot_letter_index(b.caption);
    if (hot >= 0)
      wm.put_char(b.row, b.col + 1 + hot, static_cast<unsigned char>(face[static_cast<std::size_t>(hot + 1)]),
                  wm.role(ROLE_BUTTONHOTKEY));
  }
  // The shadow takes one cell to the right and a row below, shifted by one column. ~OK at column
  // 10 has its face in 10 to 13 and its shadow in 14 and, one row down, in 11 to 14, so a button
  // needs a spare column and a spare row.
  wm.put_char(b.row, b.col + len, static_cast<unsigned char>(0xDC), shadow);  // ▄
  wm.fill(b.row + 1, b.col + 1, b.row + 1, b.col + len, static_cast<unsigned char>(0xDF), shadow);  // ▀
}

// Keeps the look of a pressed button for a moment.
void pause_pressed(WindowManager& wm) { wm.screen().pause(0.1); }

// Shows the current button pushed in and returns its 1-based number. Face and shadow are wiped,
// then the face is drawn one column to the right, where it ends in the column the shadow had. The
// batch is closed before the pause so that the pressed look can be seen.
int press(WindowManager& wm, ButtonRow& row) {
  const MenuBut& b = row.buttons[static_cast<std::size_t>(row.current - 1)];
  int len = face_width(b);
  Attr text = wm.role(ROLE_TEXT);
  wm.begin_batch();
  wm.fill(b.row, b.col, b.row, b.col + len, ' ', text);
  wm.fill(b.row + 1, b.col + 1, b.row + 1, b.col + len, ' ', text);
  std::string face = " " + strip_tilde(b.caption) + " ";
  face.front() = '\x10';
  face.back() = '\x11';
  wm.say(b.row, b.col + 1, face, wm.role(ROLE_FOCUS));
  wm.end_batch();
  pause_pressed(wm);
  return row.current;
}

}  // namespace

// Draws the row without focus and returns its state for PRUNMENUBU. A current out of range becomes
// 1, a cancel out of range the last button. cancel is set before drawing because draw_button()
// picks the colour by it, and the captions are read before the buttons are moved away.
ButtonRow PNEWMENUBU(WindowManager& wm, std::vector<MenuBut> buttons, int current, int cancel) {
  ButtonRow row;
  int n = static_cast<int>(buttons.size());
  row.current = (current >= 1 && current <= n) ? current : 1;
  row.cancel = (cancel >= 1 && cancel <= n) ? cancel : n;
  std::vector<std::string> caps;
  for (const MenuBut& b : buttons) caps.push_back(b.caption);
  row.keys = make_hot_keys(wm.settings(), caps);
  row.buttons = std::move(buttons);
  wm.begin_batch();
  for (int i = 0; i < n; ++i) draw_button(wm, row, i, false);
  wm.end_batch();
  return row;
}

// Runs the row until a button is pressed; 0 comes back only for an empty row. The focus is kept in
// row.current, so running the same row again starts where it was left.
int PRUNMENUBU(WindowManager& wm, ButtonRow& row) {
  int n = static_cast<int>(row.buttons.size());
  if (n == 0) return 0;
  auto focus = [&](int to) {
    wm.begin_batch();
    draw_button(wm, row, row.current - 1, false);
    // Wraps a 1-based number. The added n is needed because % keeps the sign in C++: with 3
    // buttons, 4 becomes 1 and 0 becomes 3.
    row.current = ((to - 1) % n + n) % n + 1;
    draw_button(wm, row, row.current - 1, true);
    wm.end_batch();
  };
  focus(row.current);
  for (;;) {
    int key = INKEYTRAP(wm, 0);
    // A single button is pressed by whatever key comes, as there is nothing to choose between.
    if (n == 1) return press(wm, row);
    switch (key) {
      case K_ESC:
        // Unlike in the menu bar, one Esc is enough: the cancel button gets the focus and is
        // pressed at once.
        focus(row.cancel);
        return press(wm, row);
      case K_RIGHT:
      case K_DOWN:
      case K_SPACE:
        focus(row.current + 1);
        continue;
      case K_UP:
      case K_LEFT:
        focus(row.current - 1);
        continue;
      case K_HOME:
      case K_PGUP:
        focus(1);
        continue;
      case K_END:
      case K_PGDN:
        focus(n);
        continue;
      case K_ENTER:
      case K_F10:
        return press(wm, row);
      default:
        break;
    }
    if (int i = hot_key_item(row.keys, key); i >= 0) {
      focus(i + 1);
      return press(wm, row);
    }
    // Alt with the hot letter only moves the focus; the plain letter above also presses.
    if (int a = alt_key_item(row.keys, key); a >= 0) focus(a + 1);
  }
}

// Draws and runs a row in one go and then discards its state. To run the same buttons repeatedly,
// keep the row from PNEWMENUBU and pass it to PRUNMENUBU.
int PMENUBUT(WindowManager& wm, std::vector<MenuBut> buttons, int current, int cancel) {
  ButtonRow row = PNEWMENUBU(wm, std::move(buttons), current, cancel);
  return PRUNMENUBU(wm, row);
}

}  // namespace lorgis::screen
