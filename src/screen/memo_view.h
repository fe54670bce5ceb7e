// The multi-line text view and editor: lines of a fixed width shown in a
// rectangle of the current window without word wrap, read-only or
// editing, with a key callback that may take a key, remap it or end the
// view (the help window is built on it).
//
// Keys: Up, Down, PgUp, PgDn, Left, Right, Home, End move the cursor (the
// view follows it); Ctrl-Home goes to the top left corner of the view,
// Ctrl-PgUp / Ctrl-PgDn to the start / end of the text. Editing adds
// character keys (inserted in insert mode, else written over), Ins, Del,
// Backspace (joins lines at the start of a line), Enter (splits the line)
// and Ctrl-Y (deletes the line). A line never grows past the width: what
// is pushed past it is lost.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lorgis::screen {

class WindowManager;

struct MemoView;

// What the key callback says about a key.
struct MemoKey {
  enum Kind { kDefault, kRemap, kTaken, kEnd } kind = kDefault;
  int key = 0;  // kRemap: the key to handle instead
  static MemoKey use_default() { return {}; }
  static MemoKey remap(int k) { return {kRemap, k}; }
  static MemoKey taken() { return {kTaken, 0}; }
  static MemoKey end() { return {kEnd, 0}; }
};

struct MemoView {
  std::vector<std::string> lines;
  int top = 0, left = 0, height = 1, width = 70;  // client rectangle
  bool editing = false;
  bool insert = false;
  int row = 0, col = 0;  // cursor (0-based line and column of the text)
  int first = 0;         // first line shown
  std::function<MemoKey(int key, MemoView& view)> on_key;
  bool changed = false;
};

// Runs the view until Esc (read-only also F10) or the callback ends it;
// returns the key that ended it.
int MEMOVIEW(WindowManager& wm, MemoView& view);

// Puts the cursor on `line`, shown at the top of the view.
void memo_goto_line(MemoView& view, int line);

}  // namespace lorgis::screen
