// The speciality of form 2: the picker over DOC (its second order: kind,
// two blanks, name) with an incremental search by name, and the line that
// shows the chosen speciality in the report dialog.
#pragma once

#include <string>

#include "app/login.h"
#include "screen/table_browser.h"

namespace lorgis::forms {

// The picker's search: the text typed so far (at most 5 characters) and
// whether the last key was a search key. It lives as long as the dialog.
struct SpecialtySearch {
  std::string text;
  bool last_was_search = false;
};

// SETDOCT: DOC on its current record, or on the first speciality of `kind`
// when it is at the end or on another kind; then, unless `no_browse`, the
// picker "Специальности" (Esc puts DOC back where it was). DOC keeps its
// order and stays on the record chosen; returns its code NPP.
int SETDOCT(app::Road& road, SpecialtySearch& search, int kind, bool no_browse = false);

// EDITDOC: the picker's key handler.
void EDITDOC(app::Road& road, SpecialtySearch& search, int key, screen::TableBrowser& b);

// The text SAYDOCT shows: LEFT(NAME, 53) and "взр" or "дет".
std::string saydoct_text(app::Road& road);
// SAYDOCT: that text at (row, col) of the current window.
void SAYDOCT(app::Road& road, int row, int col);

}  // namespace lorgis::forms
