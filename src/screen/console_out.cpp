// QOUT: writing console lines, scrolling the output area when full.
#include "screen/console_out.h"

namespace lorgis::screen {

namespace {

// Moves every row of the output area up one and blanks the last one in
// the current colour.
void scroll_up(WindowManager& wm) {
  const int rows = wm.out_rows();
  const int cols = wm.out_cols();
  for (int r = 1; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const Cell cell = wm.cell(r, c);
      wm.put_char(r - 1, c, cell.ch, cell.attr);
    }
  wm.fill(rows - 1, 0, rows - 1, cols - 1, ' ', wm.color());
}

}  // namespace

void QOUT(WindowManager& wm, std::string_view text) {
  const int rows = wm.out_rows();
  if (rows <= 0) return;
  wm.begin_batch();
  int row = wm.cursor_row() + 1;
  if (row < 0) row = 0;
  if (row >= rows) {
    scroll_up(wm);
    row = rows - 1;
  }
  wm.say(row, 0, text);
  wm.end_batch();
}

}  // namespace lorgis::screen
