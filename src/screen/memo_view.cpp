// The multi-line view and editor (MEMOVIEW): drawing, cursor moves and
// edits, and the key callback.
#include "screen/memo_view.h"

#include <algorithm>

#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/palette.h"
#include "screen/window.h"

namespace lorgis::screen {

namespace {

int last_line(const MemoView& v) { return std::max(0, static_cast<int>(v.lines.size()) - 1); }

std::string& line_at(MemoView& v) {
  if (v.lines.empty()) v.lines.emplace_back();
  return v.lines[static_cast<std::size_t>(v.row)];
}

// Puts the cursor back into range before each draw, so the key handlers may step too far. The
// column is bounded by the width and not by the length of the line: the cursor can stand past the
// text.
void keep_in_view(MemoView& v) {
  v.row = std::clamp(v.row, 0, last_line(v));
  v.col = std::clamp(v.col, 0, v.width - 1);
  if (v.row < v.first) v.first = v.row;
  if (v.row >= v.first + v.height) v.first = v.row - v.height + 1;
}

void draw(WindowManager& wm, const MemoView& v) {
  DisplayBatch batch(wm.screen());
  for (int r = 0; r < v.height; ++r) {
    const std::size_t i = static_cast<std::size_t>(v.first + r);
    std::string t = i < v.lines.size() ? v.lines[i] : std::string();
    t.resize(static_cast<std::size_t>(v.width), ' ');
    wm.say(v.top + r, v.left, t, wm.role(ROLE_TEXT));
  }
  wm.set_cursor(v.top + v.row - v.first, v.left + v.col);
}

// Editing keys; false when the key is none of them.
bool edit_key(MemoView& v, int key) {
  std::string& line = line_at(v);
  const std::size_t col = static_cast<std::size_t>(v.col);
  const std::size_t width = static_cast<std::size_t>(v.width);
  if (key >= 32 && key <= 255 && key != 127) {
    // The cursor may stand beyond the text, so the gap is filled with blanks first. In insert mode
    // with width 5, an x typed at column 1 of abcde gives axbcd.
    if (line.size() < col) line.resize(col, ' ');
    if (v.insert || col >= line.size()) line.insert(col, 1, static_cast<char>(key));
    else line[col] = static_cast<char>(key);
    if (line.size() > width) line.resize(width);
    v.col = std::min(v.col + 1, v.width - 1);
  } else if (key == K_INS) {
    // Only the mode switches here, so this returns before changed is set.
    v.insert = !v.insert;
    return true;
  } else if (key == K_DEL) {
    if (col < line.size()) line.erase(col, 1);
    else if (v.row < last_line(v)) {
      // The next line is joined at the cursor's column: ab with the cursor at column 4 and cd
      // below it become ab, two blanks and cd.
      line.resize(col, ' ');
      line += v.lines[static_cast<std::size_t>(v.row + 1)];
      if (line.size() > width) line.resize(width);
      v.lines.erase(v.lines.begin() + v.row + 1);
    }
  } else if (key == K_BS) {
    if (v.col > 0) {
      if (col - 1 < line.size()) line.erase(col - 1, 1);
      --v.col;
    } else if (v.row > 0) {
      // Copied before the erase, which makes the reference line invalid.
      std::string rest = line;
      v.lines.erase(v.lines.begin() + v.row);
      --v.row;
      std::string& prev = line_at(v);
      while (!prev.empty() && prev.back() == ' ') prev.pop_back();
      v.col = std::min(static_cast<int>(prev.size()), v.width - 1);
      prev += rest;
      if (prev.size() > width) prev.resize(width);
    }
  } else if (key == K_ENTER) {
    // The tail is saved and cut off before the insert, because the insert can move the strings and
    // leave the reference line dangling.
    std::string rest = col < line.size() ? line.substr(col) : std::string();
    if (col < line.size()) line.erase(col);
    v.lines.insert(v.lines.begin() + v.row + 1, rest);
    ++v.row;
    v.col = 0;
  } else if (key == K_CTRL_Y) {
    // Deleting the last line leaves row one past the end until keep_in_view() clamps it on the
    // next pass.
    v.lines.erase(v.lines.begin() + v.row);
    if (v.lines.empty()) v.lines.emplace_back();
  } else {
    return false;
  }
  v.changed = true;
  return true;
}

bool move_key(MemoView& v, int key) {
  switch (key) {
    case K_UP: --v.row; break;
    case K_DOWN: ++v.row; break;
    case K_PGUP:
      v.row -= v.height;
      v.first = std::max(0, v.first - v.height);
      break;
    case K_PGDN:
      v.row += v.height;
      // The view stops with the last line at its bottom, yet does not scroll back when
      // memo_goto_line() has put it further down. 20 lines, height 8 and first 8 give 12, not 16.
      v.first = std::min(v.first + v.height, std::max(v.first, last_line(v) - v.height + 1));
      break;
    case K_LEFT: --v.col; break;
    case K_RIGHT: ++v.col; break;
    case K_HOME: v.col = 0; break;
    // On a blank line find_last_not_of returns npos, and npos + 1 wraps to 0.
    case K_END: v.col = static_cast<int>(line_at(v).find_last_not_of(' ') + 1); break;
    case K_CTRL_HOME: v.row = v.first; v.col = 0; break;
    case K_CTRL_PGUP: v.row = 0; v.col = 0; break;
    case K_CTRL_PGDN: v.row = last_line(v); v.col = 0; break;
    default: return false;
  }
  return true;
}

}  // namespace

void memo_goto_line(MemoView& view, int line) {
  view.row = std::clamp(line, 0, last_line(view));
  view.first = view.row;
  view.col = 0;
}

int MEMOVIEW(WindowManager& wm, MemoView& view) {
  if (view.lines.empty()) view.lines.emplace_back();
  for (;;) {
    keep_in_view(view);
    draw(wm, view);
    int key = INKEYTRAP(wm, 0);
    if (view.on_key) {
      const MemoKey said = view.on_key(key, view);
      if (said.kind == MemoKey::kEnd) return key;
      if (said.kind == MemoKey::kTaken) continue;
      // The remapped key replaces the pressed one from here on: a callback can close the view by
      // remapping to Esc, and the caller then gets Esc back.
      if (said.kind == MemoKey::kRemap) key = said.key;
    }
    if (key == K_ESC || (!view.editing && key == K_F10)) return key;
    if (move_key(view, key)) continue;
    if (view.editing && edit_key(view, key)) continue;
  }
}

}  // namespace lorgis::screen
