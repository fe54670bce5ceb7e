// The insurer picker: a browser over the insurers (SMO) in their name
// order with an incremental search, and the line that shows the chosen
// insurer beside a form button. One picker serves both ways it is called:
// by a table's financing-insurer field (the editors of withheld sums and
// contracts) and by a code with an optional "all insurers" answer (the
// report dialog and the report forms).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/login.h"
#include "screen/table_browser.h"

namespace lorgis::app {

// The search text of the picker (at most this many characters).
inline constexpr std::size_t kInsurerSearchMax = 31;

// The picker itself: positioned on `current` (the top for 0); the code of
// the row chosen, nothing on Esc. The SMO record and order 1 are restored.
std::optional<int> pick_insurer(Road& road, int current);

// GETSMO by code: the code chosen, 0 on Esc; with `allow_all` a chosen 0
// answers -1 (all insurers).
int GETSMO(Road& road, int current, bool allow_all = false);

// GETSMO by table: the picker for the field SMOFIN of the current record
// of `alias`. Esc keeps the old code. For FNS a choice of 0 is refused
// with a message and the picker opens again.
int GETSMO(Road& road, std::string_view alias);

// The code GETSMOF returns: the form refreshes its fields.
inline constexpr int kFormRefreshCode = 402;
// GETSMOF: SMOFIN := GETSMO(alias); for FNS rows whose SMO is a real
// insurer (below the first group code) SMO follows SMOFIN. The caller holds
// the record's lock. Returns the form's refresh code.
int GETSMOF(Road& road, std::string_view alias);

// The picker's search text typed so far.
struct InsurerSearch {
  std::string text;
};
// EDITSMO: the picker's key handler (search keys 32..254, Backspace; any
// other key clears the search and goes to the browser).
void EDITSMO(Road& road, InsurerSearch& search, int key, screen::TableBrowser& b);

// The text SAY_SMO shows: the insurer's name padded to 40; for a code not
// in the table 40 blanks, or "Все СМО" padded when `all_for_missing` (the
// report dialog, where 0 means all insurers).
std::string say_smo_text(Road& road, int code, bool all_for_missing = false);

// SAY_SMO: draws that text in colour "GR+/*B" at (row, col) of the current
// window and answers true; the SMO record is kept. The editors draw it at
// row 1, column 20; the report dialog at the button's row, column 15.
bool SAY_SMO(Road& road, int code, int row = 1, int col = 20, bool all_for_missing = false);

}  // namespace lorgis::app
