// The editors of the withheld sums of an МО: the browsers over SUMSMO
// (plan menu items 3, 6, 8, 16, 17) and SUMSMOM (F4 of the МО list in
// 2011-2012), their key handler EDITSUMSMO with the edit form of one row,
// its duplicate rule and change audit, the cell hook FOOTCOL1 and the
// closing of a month's entry.
#pragma once

#include <string>
#include <string_view>

#include "app/column_editor.h"
#include "app/login.h"
#include "screen/table_browser.h"

namespace lorgis::editors {

// The extraction program of the reconciliation and the folder of its ini
// files, both absolute; empty when not configured. They are the lines
// EXTRACT.command and EXTRACT.folder of the installation's "lorgis.cfg".
struct ExtractProgram {
  std::string command;
  std::string folder;
};
ExtractProgram parse_extract_program(std::string_view cfg_text);
ExtractProgram load_extract_program();

// One view: the МО (its code and name), year, month, scope and type, and
// which table.
struct WithheldView {
  explicit WithheldView(app::Road& r) : road(r) {}
  app::Road& road;
  int mo = 0;
  std::string mo_name;
  int year = 0;
  int month = 0;
  int scope = 0;
  int type = 0;
  bool modernisation = false;  // SUMSMOM
  bool may_edit = false;       // FEDIT("SUMSMO")
  ExtractProgram extract;
  std::string alias() const { return modernisation ? "SUMSMOM" : "SUMSMO"; }
  app::ColumnScope column_scope() const { return {year, scope, type}; }
};

// Plan menu item 3, 6, 8, 16 or 17 for the current МО (the LPU record):
// the type menu where the year has one, the month menu and the browser.
void run_withheld_item(app::Road& road, int item);
// F4 of the МО list in 2011-2012: the modernisation sums.
void run_modernisation_sums(app::Road& road);

// The browser of one view (scope of the table set, restored afterwards).
void run_withheld_browser(WithheldView& view);

// EDITSUMSMO: the key handler of both browsers.
void EDITSUMSMO(WithheldView& view, int key, screen::TableBrowser& b);

// FOOTCOL1 after a cell changed (the record is locked): the audit stamp,
// and for MEE of SUMSMO the row reconciliation.
void FOOTCOL1_after(WithheldView& view, const app::ColumnSpec& c, screen::TableBrowser& b);

// Edits the current row in the form (F4, Enter; after F2 with `added`).
void edit_withheld_row(WithheldView& view, bool added, screen::TableBrowser* b);

// F5: closes the month's entry for the insurer of the current row (every
// row of that year, insurer, month, scope, type and population, of all
// МО). All rows are locked first; when one cannot be locked nothing
// changes and a message names the МО of the rows held. True when closed.
bool close_month(WithheldView& view);

// The duplicate message of a row.
std::string duplicate_message(WithheldView& view, bool added);

// The insurer's trimmed name (empty for a code not in SMO).
std::string insurer_name(app::Road& road, int code);

}  // namespace lorgis::editors
