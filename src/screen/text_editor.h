// PEDITOR: a small editor for a fixed-length text shown wrapped (PWRAP) in
// a rectangle; PWEDITOR opens it in a window of its own.
//
// The text always keeps its maximum length: characters pushed past the end
// are lost and deletions are filled with blanks at the end. The cursor is a
// wrapped line and a column in it; after every change the text is wrapped
// again and the cursor goes back to its place in the text.
//
// Keys: Left/Right (and Ctrl-Left/Ctrl-Right) move one character and cross
// line ends; Ctrl-Up/Ctrl-Down move between lines (Up/Down too when the
// editor runs alone); Home (alone) goes to the text's start, End to the end
// of the last shown line, Ctrl-Home/Ctrl-End to the start/end of the line;
// Ins toggles insert mode (the one of the forms); Del, Backspace and
// Ctrl-Backspace (from the start of the previous word) delete; a character
// key is inserted or overwrites. Esc after a change restores the text of
// the start. Alone, F10, Enter and Esc end the editor; inside a form every
// other key goes to the form's key handling and ends the visit when taken.
#pragma once

#include <optional>
#include <string>

namespace lorgis::screen {

class EditField;
class ReadSystem;

// Edits (or, with editing false, only draws) `text` at (row, col) of the
// current window in `width` x `height` cells. max_length < 0: the text's
// length; height <= 0: INT(max_length / (width - 1)) + 1. Inside a form
// `form_field` is the form's field. Returns the text padded to the maximum
// length (also left in `text`).
std::string PEDITOR(ReadSystem& rs, int row, int col, int width, int height, std::string& text,
                    int max_length = -1, bool editing = true, EditField* form_field = nullptr);

// The editor in a framed, shadowed window of the window palette; height
// <= 0: INT(max_length / (width - 1)) + 3. An empty top or left places the
// window by `position_mode`. Returns the edited text.
std::string PWEDITOR(ReadSystem& rs, std::optional<int> top, std::optional<int> left, int width,
                     int height, std::string text, int max_length, int position_mode = 0);

}  // namespace lorgis::screen
