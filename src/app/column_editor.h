// Editors whose columns change with the year, as data: a table of column
// descriptions (caption, field, width and decimals, when the column is
// shown, whether it may be edited and totalled) read by one browser
// builder and one form builder. Shown-when rules are lists of conditions
// on the year of work, the scope (kind of care) and the type of the view;
// a column is shown when any of its conditions holds.
//
// Money totals under the columns are summed in integer minor units (for
// two decimals: kopecks), never in floating point.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/login.h"
#include "screen/input_form.h"
#include "screen/table_browser.h"
#include "storage/workarea.h"
#include "xbase/value.h"

namespace lorgis::app {

// What a view is: the year of work, the scope and the type it shows.
struct ColumnScope {
  int year = 0;
  int scope = 0;
  int type = 0;
};

// One condition: years from..to (both included), and the scopes and types
// it covers (empty: any).
struct ShowWhen {
  int year_from = 0;
  int year_to = 9999;
  std::vector<int> scopes;
  std::vector<int> types;
  bool holds(const ColumnScope& s) const;
};

// Any of the conditions holds (no conditions: always).
bool any_holds(const std::vector<ShowWhen>& rules, const ColumnScope& s);

struct ColumnSpec {
  std::string caption;             // browser caption, "|" breaks the line
  std::string label;               // form label (empty: not in the form)
  std::string field;               // table field; empty for a display column
  int width = 0;
  int decimals = 0;
  std::vector<ShowWhen> shown;     // empty: always
  bool editable = true;            // with the edit right...
  std::vector<ShowWhen> edit_when; // ...and when one of these holds (empty: always)
  bool totalled = false;
  // A display column's text of the area's current record (field empty).
  std::function<std::string(storage::WorkArea& area)> display;
  // A display column edited as a switch: the edit calls this on the
  // current record (locked) instead of asking for a value.
  std::function<void(storage::WorkArea& area)> toggle;
  // Whether the current record's cell may be edited (empty: every record).
  std::function<bool(storage::WorkArea& area)> row_editable;
  // Fields that take the same value when the column's field is edited.
  std::vector<std::string> copied_to;
};

// The decimals a column takes and shows: those of its numeric field in the
// area's table (12.5 typed into a field of one decimal stays 12.5 whatever
// the column says), else the column's own.
int column_decimals(storage::WorkArea& area, const ColumnSpec& c);

// The columns of a table shown for a view, in table order.
std::vector<const ColumnSpec*> visible_columns(const std::vector<ColumnSpec>& table, const ColumnScope& s);
bool column_editable(const ColumnSpec& c, const ColumnScope& s, bool may_edit);

// Minor units of a value of `decimals` places (rounded half away from 0).
std::int64_t to_minor(double value, int decimals);
// A total in minor units as text of `width` with `decimals` places.
std::string minor_text(std::int64_t minor, int width, int decimals);
// The total of a numeric field over the records the area's scope and
// filter give (position kept), in minor units of `decimals`.
std::int64_t field_total(storage::WorkArea& area, std::string_view field, int decimals);

// FOOTCOL: the total of the field over all records of the area shown
// under browser column `foot_col`; true.
bool FOOTCOL(storage::WorkArea& area, screen::TableBrowser& b, std::string_view field, int foot_col, int width,
             int decimals);

// What the browser builder needs around it.
struct ColumnView {
  storage::WorkArea& area;
  ColumnScope scope;
  bool may_edit = false;
  // Called after a cell of a field column changed (the record is locked);
  // before: the value before the edit.
  // Called from the cell's store, under the record's lock, only when the
  // value changed.
  std::function<void(const ColumnSpec& c, const xbase::Value& before, screen::TableBrowser& b)> after_edit;
  screen::TableBrowser* browser = nullptr;  // the running browser (set by run_column_browser)
};

// A browser column of a ColumnSpec: the field's value in the column's
// width and decimals (or the display text), stored back as a number.
screen::TabCol column_tab(ColumnView& view, const ColumnSpec& c);
// Columns of all visible specs, appended to `columns`; returns for every
// visible column its browser column number (1-based) in the same order.
std::vector<int> add_column_tabs(ColumnView& view, const std::vector<const ColumnSpec*>& specs,
                                 std::vector<screen::TabCol>& columns);
// Shows the totals of the totalled specs under their columns.
void show_totals(ColumnView& view, const std::vector<const ColumnSpec*>& specs, const std::vector<int>& at,
                 screen::TableBrowser& b);

// The one browser of the column tables: fixed leading columns, then the
// visible specs; the totals of the totalled specs stand under their
// columns (shown at every stable pass, so edits, additions and deletions
// show at once). `event` sees every event first and answers whether it
// handled it.
struct ColumnBrowser {
  std::string title;
  std::string footer;                        // the window's footer text
  int height = 18;
  std::optional<int> top, left;              // empty: centred
  std::function<bool()> bold;                // rows shown bold (empty: none)
  std::string key_bar;                       // empty: none
  std::vector<screen::TabCol> leading;
  std::vector<const ColumnSpec*> specs;
  std::function<void(int key, screen::TableBrowser& b)> keys;  // empty: default handling
  std::function<bool(int event, screen::TableBrowser& b)> event;
  bool cell_edit = true;                     // cells are edited (with the right)
};
// Runs it over view.area (scoped by the caller) and returns the last
// command of the browser.
int run_column_browser(Road& road, ColumnView& view, ColumnBrowser setup);

// The edit form's values of a record: one per column with a field.
struct FormValue {
  const ColumnSpec* column = nullptr;
  xbase::Value value;
  int decimals = 0;  // the decimals of the field (column_decimals)
};
std::vector<FormValue> read_form_values(storage::WorkArea& area, const std::vector<const ColumnSpec*>& specs);
// Writes the values whose field changed; returns whether any changed.
bool write_form_values(storage::WorkArea& area, const std::vector<FormValue>& values);
// One labelled numeric field per value with a label, from `first_row` down
// (label at column `label_col`), bound to the values (which must stay in
// place while the form runs). Without `may_edit` the fields only show.
std::vector<screen::GetField> column_form_fields(std::vector<FormValue>& values, int first_row, int label_col,
                                                 bool may_edit, const ColumnScope& s);
// A picture of 9s for a width and decimals ("9999999.99").
std::string number_picture(int width, int decimals);

// Field positions from the data dictionary: the names of the fields from
// position `first` (1-based) to the last before the audit stamp.
std::vector<std::string> data_fields_from(storage::WorkArea& area, int first);
// Whether every one of those fields is empty (0, blank, empty date).
bool fields_empty(storage::WorkArea& area, const std::vector<std::string>& fields);

}  // namespace lorgis::app
