// The progress line: a bar of "░" cells filled in proportion to a count,
// with the percentage inside it on DISP_E.
//
//   cell:  1 ........ offset offset+1 offset+2 offset+3 ........ width
//                     hundreds tens   units    "%"
//
// offset = INT(width / 2 - 2) + 1. The bar never moves back until it is
// emptied again.
#pragma once

#include <array>
#include <optional>

#include "screen/window.h"

namespace lorgis::screen {

// aRunLine.
struct RunLine {
  int palette = PAL_WINDOW;
  int row = 0, col = 0;  // output coordinates of the window it was made in
  int width = 0;
  long total = 0;
  unsigned char cell = 0xB0;              // "░"
  std::array<int, 3> digits{-1, -1, -1};  // shown: hundreds, tens, units (-1 not shown)
  int filled = 0;
  int last_percent = 0;
  int offset = 0;
};

// Creates and draws an empty bar in the current window (palette 0 = the
// current window's).
RunLine PRUNLINE(WindowManager& wm, int row, int col, int width, long total, int palette = 0);
// Empties the bar (optionally with a new total) and redraws it.
void PZERORUNLINE(WindowManager& wm, RunLine& bar, std::optional<long> total = std::nullopt);
// Advances the bar to `position` (none = complete).
void PSETRUNLINE(WindowManager& wm, RunLine& bar, std::optional<long> position = std::nullopt,
                 std::optional<long> total = std::nullopt);
// Called when a bar reaches its total; nothing to do on this screen.
inline void PBACKRUNLINE(WindowManager&, RunLine&) {}

}  // namespace lorgis::screen
