// A window manager over the headless terminal, for the window, menu and
// message box tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal_headless.h"
#include "screen/keys.h"
#include "screen/palette.h"
#include "screen/screen.h"
#include "screen/settings.h"
#include "screen/window.h"
#include "text/cp866.h"

namespace lorgis::screen::testing {

class WmTest : public ::testing::Test {
 protected:
  explicit WmTest(int rows = 25, int cols = 80)
      : term(rows, cols), screen(term, rows, cols), wm(init(), settings) {}

  // Desktop of "." in W/N so that windows and shadows stand out.
  Screen& init() {
    settings.PNROWS = screen.rows();
    settings.PNCOLS = screen.cols();
    screen.fill(0, 0, screen.rows() - 1, screen.cols() - 1, '.', kDefaultAttr);
    return screen;
  }

  // UTF-8 text of `n` screen cells from (row, col), control bytes as the
  // glyphs the screen shows.
  std::string text(int row, int col, int n) const {
    std::string out;
    for (unsigned char b : term.row_bytes(row).substr(static_cast<std::size_t>(col), static_cast<std::size_t>(n)))
      text::append_utf8(out, text::display_unicode(b));
    return out;
  }
  std::string color(int row, int col) const { return term.cell_color(row, col); }
  std::string role_color(int palette, int role) const {
    return color_string(role_attr(settings, palette, role));
  }
  void keys(std::initializer_list<int> k) { term.push_keys(std::vector<int>(k)); }
  void keys_text(std::string_view cp866) { term.push_text(cp866); }

  platform::HeadlessTerminal term;
  ScreenSettings settings;
  Screen screen;
  WindowManager wm;
};

inline WinElem framed(int height, int width, int mode = WPOS_CENTER, std::string title = {}) {
  WinElem e = centred_box(height, width, std::move(title));
  e.position_mode = mode;
  return e;
}

// The same box at a fixed place of the screen.
inline WinElem framed_at(int top, int left, int height, int width) {
  WinElem e = framed(height, width);
  e.top = top;
  e.left = left;
  return e;
}

}  // namespace lorgis::screen::testing
