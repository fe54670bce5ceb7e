// Console lines: text written below the cursor of the current window (or
// the desktop) in its current colour, the way a running job lists what it
// works on. When the cursor stands on the last row of the output area, the
// area moves up one row first.
#pragma once

#include <string_view>

#include "screen/window.h"

namespace lorgis::screen {

// Starts a new line (column 0 of the row below the cursor) and writes the
// text there; the cursor ends after the text.
void QOUT(WindowManager& wm, std::string_view text);

}  // namespace lorgis::screen
