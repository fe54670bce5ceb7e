// Drawing the progress line: the bar cells in proportion to the count and
// the percentage inside it.
#include "screen/progress.h"

#include <algorithm>

namespace lorgis::screen {

namespace {

// Keeps the cursor of the current window where it was.
struct KeepCursor {
  WindowManager& wm;
  int row, col;
  explicit KeepCursor(WindowManager& w) : wm(w), row(w.cursor_row()), col(w.cursor_col()) {}
  ~KeepCursor() { wm.set_cursor(row, col); }
};

// Tells whether the percentage is drawn inside the bar; without it the filled cells are blanks
// told apart by their attribute.
bool rich(const WindowManager& wm, const RunLine& bar) {
  return wm.settings().display_type == DISP_E && bar.width >= 3;
}

// Character of cell c (1-based) of a filled bar.
unsigned char filled_char(const WindowManager& wm, const RunLine& bar, int c) {
  if (!rich(wm, bar)) return ' ';
  // k counts cells from the hundreds digit, so 0 to 2 are digits and 3 is the percent sign.
  int k = c - bar.offset;
  if (k >= 0 && k <= 2) {
    int d = bar.digits[static_cast<std::size_t>(k)];
    return d < 0 ? ' ' : static_cast<unsigned char>('0' + d);
  }
  if (k == 3) return '%';
  return ' ';
}

}  // namespace

RunLine PRUNLINE(WindowManager& wm, int row, int col, int width, long total, int palette) {
  RunLine bar;
  bar.palette = palette > 0 ? palette : wm.PWGETPALETTE();
  bar.row = row;
  bar.col = col;
  bar.width = std::max(width, 0);
  bar.total = std::max(total, 0L);
  // Places the percentage near the middle. A width of 40 gives 19, so the digits stand in cells 19
  // to 21 and the sign in 22.
  bar.offset = static_cast<int>(bar.width / 2.0 - 2) + 1;
  PZERORUNLINE(wm, bar);
  return bar;
}

void PZERORUNLINE(WindowManager& wm, RunLine& bar, std::optional<long> total) {
  if (total) bar.total = std::max(*total, 0L);
  // Declared before the batch begins, so the cursor goes back after end_batch, when the function
  // returns.
  KeepCursor keep(wm);
  wm.begin_batch();
  Attr empty = role_attr(wm.settings(), bar.palette, ROLE_RUNEMPTY);
  for (int c = 0; c < bar.width; ++c) wm.put_char(bar.row, bar.col + c, bar.cell, empty);
  // No digit is on the screen yet, the units digit included: a first step
  // straight to 50 % must draw its "0" too.
  bar.digits = {-1, -1, -1};
  bar.filled = 0;
  bar.last_percent = 0;
  wm.end_batch();
}

void PSETRUNLINE(WindowManager& wm, RunLine& bar, std::optional<long> position,
                 std::optional<long> total) {
  if (total) bar.total = std::max(*total, 0L);
  long pos = position ? std::min(*position, bar.total) : bar.total;
  pos = std::max(pos, 0L);
  // The percentage is cut, not rounded, and the filled cells follow from it: 3 of 8 on a bar of 40
  // cells gives 37, then 1480 / 100 = 14 cells. A total of 0 counts as 0 percent, even when no
  // position is given.
  int p = bar.total == 0 ? 0 : static_cast<int>(pos * 100 / bar.total);
  int f = bar.width * p / 100;
  KeepCursor keep(wm);
  wm.begin_batch();
  Attr run = role_attr(wm.settings(), bar.palette, ROLE_RUN);
  Attr track = role_attr(wm.settings(), bar.palette, ROLE_SCROLL);
  int filled_before = bar.filled;
  auto attr_of = [&](int cell) { return cell <= filled_before + 1 ? run : track; };
  if (rich(wm, bar) && p > bar.last_percent) {
    bar.last_percent = p;
    std::array<int, 3> d{p / 100, p / 10 % 10, p % 10};
    bool significant = false;
    for (int k = 0; k < 3; ++k) {
      significant = significant || d[static_cast<std::size_t>(k)] != 0;
      if (d[static_cast<std::size_t>(k)] == bar.digits[static_cast<std::size_t>(k)]) continue;
      // Leading zeros are held back, but the units digit is drawn even when it is 0. 5 draws one
      // digit, and 100 draws both zeros because the 1 came before them.
      if (!significant && k != 2) continue;
      bar.digits[static_cast<std::size_t>(k)] = d[static_cast<std::size_t>(k)];
      int cell = bar.offset + k;
      wm.put_char(bar.row, bar.col + cell - 1, static_cast<unsigned char>('0' + d[static_cast<std::size_t>(k)]),
                  attr_of(cell));
    }
    int cell = bar.offset + 3;
    wm.put_char(bar.row, bar.col + cell - 1, '%', attr_of(cell));
  }
  if (f > bar.filled) {
    bar.filled = f;
    // Filling repaints from the first cell, digits included, so filled_char must find the new
    // digits already stored by the step above.
    for (int c = 1; c <= f; ++c) wm.put_char(bar.row, bar.col + c - 1, filled_char(wm, bar, c), run);
  }
  wm.end_batch();
}

}  // namespace lorgis::screen
