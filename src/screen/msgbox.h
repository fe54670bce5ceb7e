// The message box PMSG and the notice box PSOOB.
//
// cMsgText holds the title and the lines in one text separated by "|" or
// ";"; empty parts (leading, trailing or repeated separators) do not count.
// The first part is the title ("~" removed), every further part a line; in a
// line each "~" switches between ROLE_TEXT and ROLE_DIM. At most 24 parts
// are used.
//
// A box must fit on the board (24 rows of 80 columns): a text with more
// lines than fit shows the first lines that fit and, as its last line, the
// marker "..." in ROLE_DIM, so that the buttons always stay inside the
// window; a line wider than the board is cut.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "screen/menu.h"
#include "screen/window.h"

namespace lorgis::screen {

inline constexpr int kMsgMaxParts = 24;

// The non-empty parts of a text split at any of `separators`.
std::vector<std::string> split_parts(std::string_view text, std::string_view separators = "|;");

// Geometry of a box, in window coordinates of a framed window.
struct MsgLayout {
  std::string title;               // "~" removed
  std::vector<std::string> lines;  // as shown (possibly cut, with the marker)
  std::vector<std::string> buttons;
  int height = 0;
  int width = 0;
  int button_row = 0;                // client row
  std::vector<int> button_cols;      // client columns
  std::vector<int> line_rows;        // client rows
  std::vector<int> line_cols;        // client columns
};

// Layout of a message box (with_buttons) or a notice box on a board of
// `board_rows` x `board_cols`.
MsgLayout msg_layout(std::string_view text, std::string_view buttons, bool with_buttons,
                     int board_rows = 24, int board_cols = 80);

// Shows the box and runs its buttons; returns the number of the button
// pressed (Esc gives the cancel button, default the last).
int PMSG(WindowManager& wm, std::string_view text, std::string_view buttons = {},
         int default_button = 1, int cancel_button = 0, int palette = PAL_MSG);

// Opens the notice box and returns at once with its window current; the
// caller closes it with XPWCLOSE. Returns the window handle, -1 on failure.
int PSOOB(WindowManager& wm, std::string_view text, int palette = PAL_MSG);

}  // namespace lorgis::screen
