// The column-table editors: which columns a year shows, the browser and form built
// from the table, and the money totals under the columns in minor units.

#include "app/column_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/told_write.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::app {

using xbase::Value;
namespace sc = screen;

namespace {

// An empty set places no restriction.
bool covers(const std::vector<int>& set, int v) { return set.empty() || std::find(set.begin(), set.end(), v) != set.end(); }

// A failed read or a value that is not a number counts as 0, so totals and comparisons need no
// error path.
double num_of(const Result<Value>& v) { return v.ok() && v->is_number() ? v->num() : 0.0; }

// Emptiness in the xBase sense: 0, blanks, an empty date, false and nil are all empty.
bool value_empty(const Value& v) {
  if (v.is_number()) return v.num() == 0;
  if (v.is_string()) return xbase::rtrim(v.str()).empty();
  if (v.is_date()) return v.date().empty();
  if (v.is_logical()) return !v.logical();
  return v.is_nil();
}

}  // namespace

// The decimals of the numeric table field win over those of the column description, so rounding
// matches what the field can store. The description serves for columns without a field, unknown
// fields and other types.
int column_decimals(storage::WorkArea& area, const ColumnSpec& c) {
  const int slot = c.field.empty() ? -1 : area.table().field_slot(c.field);
  if (slot < 0) return c.decimals;
  const storage::DbfField& f = area.table().fields()[static_cast<std::size_t>(slot)];
  return f.type == 'N' ? f.decimals : c.decimals;
}

// All conditions of one rule must hold together; both year limits are included.
bool ShowWhen::holds(const ColumnScope& s) const {
  return s.year >= year_from && s.year <= year_to && covers(scopes, s.scope) && covers(types, s.type);
}

// Rules are alternatives: one that holds is enough, and an empty list means no restriction.
bool any_holds(const std::vector<ShowWhen>& rules, const ColumnScope& s) {
  if (rules.empty()) return true;
  return std::any_of(rules.begin(), rules.end(), [&s](const ShowWhen& r) { return r.holds(s); });
}

// The result points into the given table, which must outlive it and must not be resized meanwhile.
std::vector<const ColumnSpec*> visible_columns(const std::vector<ColumnSpec>& table, const ColumnScope& s) {
  std::vector<const ColumnSpec*> out;
  for (const auto& c : table)
    if (any_holds(c.shown, s)) out.push_back(&c);
  return out;
}

// Besides the permission and the rules, a column needs something to change: a field to write or a
// toggle to call.
bool column_editable(const ColumnSpec& c, const ColumnScope& s, bool may_edit) {
  return may_edit && c.editable && (!c.field.empty() || c.toggle) && any_holds(c.edit_when, s);
}

// Whole minor units make sums and comparisons exact: with 2 decimals both 0.1 + 0.2 and 0.3 become
// 30, though the doubles differ.
std::int64_t to_minor(double value, int decimals) {
  return static_cast<std::int64_t>(std::llround(value * std::pow(10.0, decimals)));
}

// Places the point by text and not by division, so no rounding enters. For -5, width 8 and 2
// decimals, "5" is filled to "005", becomes "0.05", then "-0.05", and is padded on the left to 8.
std::string minor_text(std::int64_t minor, int width, int decimals) {
  const bool negative = minor < 0;
  const std::uint64_t m = negative ? static_cast<std::uint64_t>(-minor) : static_cast<std::uint64_t>(minor);
  std::string digits = std::to_string(m);
  if (decimals > 0) {
    if (static_cast<int>(digits.size()) <= decimals)
      digits.insert(0, static_cast<std::size_t>(decimals + 1) - digits.size(), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
  }
  // The sign comes after the zeros and the point, otherwise it would be counted as a digit.
  if (negative) digits.insert(0, "-");
  // A number that doesn't fit is shown as asterisks, as STR does, so a cut total can't be mistaken
  // for a real one.
  if (static_cast<int>(digits.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
  return xbase::padl(digits, static_cast<std::size_t>(width));
}

// Rounds each row before adding, so the total agrees with the figures shown in the column.
std::int64_t field_total(storage::WorkArea& area, std::string_view field, int decimals) {
  // The browser reads the same work area, so the record is remembered here and returned to after
  // the walk; otherwise its cursor row would be lost.
  const std::uint32_t back = area.recno();
  std::int64_t total = 0;
  for (auto st = area.go_top(); st.ok() && !area.eof(); st = area.skip(1)) total += to_minor(num_of(area.get(field)), decimals);
  (void)area.go_to(back);
  return total;
}

bool FOOTCOL(storage::WorkArea& area, sc::TableBrowser& b, std::string_view field, int foot_col, int width,
             int decimals) {
  sc::PTFOOT(b, minor_text(field_total(area, field, decimals), width, decimals), foot_col);
  return true;
}

// Builds the browser column from its description: either a computed text with an optional toggle,
// or a numeric field. The callbacks refer to the view, its area and, for a field, the description
// itself, so these must live as long as the browser.
sc::TabCol column_tab(ColumnView& view, const ColumnSpec& c) {
  sc::TabCol t;
  t.width = c.width;
  t.header = c.caption;
  storage::WorkArea& area = view.area;
  if (c.field.empty()) {
    auto text = c.display;
    const int width = c.width;
    t.get = [&area, text, width] {
      return Value(xbase::padr(text ? text(area) : std::string(), static_cast<std::size_t>(width)));
    };
    // Scope and permission are settled once, when the column is built; row_editable is asked anew
    // for the current row.
    const bool editable = column_editable(c, view.scope, view.may_edit);
    t.editable = [&area, editable, row = c.row_editable] { return editable && (!row || row(area)); };
    if (c.toggle)
      t.editor = [&area, toggle = c.toggle](int, int, int, const Value&) -> std::optional<Value> {
        // The toggle changes the area itself. Returning no value tells the browser that there is
        // nothing to store.
        toggle(area);
        return std::nullopt;
      };
    return t;
  }
  const std::string field = c.field;
  const int width = c.width, dec = column_decimals(area, c);
  t.get = [&area, field, width, dec] { return Value::number(num_of(area.get(field)), width, dec); };
  const ColumnSpec* column = &c;
  t.set = [&view, &area, field, column, width, dec](const Value& v) {
    const double was = num_of(area.get(field));
    const double now = v.is_number() ? v.num() : 0.0;
    // An entry that is equal after rounding is no edit: nothing is written or copied, and
    // after_edit is not called.
    if (to_minor(was, dec) == to_minor(now, dec)) return;
    (void)area.put(field, Value::number(now, width, dec));
    for (const std::string& other : column->copied_to) (void)area.put(other, Value::number(now, width, dec));
    // The hook runs after the writes and receives the old value; the new one can be read from the
    // area. It needs the browser, which is set only while run_column_browser is running.
    if (view.after_edit && view.browser != nullptr)
      view.after_edit(*column, Value::number(was, width, dec), *view.browser);
  };
  const bool editable = column_editable(c, view.scope, view.may_edit);
  t.editable = [&area, editable, row = c.row_editable] { return editable && (!row || row(area)); };
  return t;
}

// Returns the position of each column counted from 1, including the columns already present: after
// two leading columns the first one is at 3. These positions serve as the footer columns in
// show_totals.
std::vector<int> add_column_tabs(ColumnView& view, const std::vector<const ColumnSpec*>& specs,
                                 std::vector<sc::TabCol>& columns) {
  std::vector<int> at;
  for (const ColumnSpec* c : specs) {
    columns.push_back(column_tab(view, *c));
    at.push_back(static_cast<int>(columns.size()));
  }
  return at;
}

// Both lists run in parallel, so they must come from the same add_column_tabs call.
void show_totals(ColumnView& view, const std::vector<const ColumnSpec*>& specs, const std::vector<int>& at,
                 sc::TableBrowser& b) {
  for (std::size_t i = 0; i < specs.size() && i < at.size(); ++i)
    if (specs[i]->totalled && !specs[i]->field.empty())
      FOOTCOL(view.area, b, specs[i]->field, at[i], specs[i]->width, column_decimals(view.area, *specs[i]));
}

// Builds the browser, runs it until the user leaves, then commits the area and selects the former
// one. Returns the last command so that the caller can tell how it was left.
int run_column_browser(Road& road, ColumnView& view, ColumnBrowser setup) {
  sc::WorkAreaCursor cursor(view.area);
  sc::BrowserSpec desc;
  desc.columns = std::move(setup.leading);
  const std::vector<int> at = add_column_tabs(view, setup.specs, desc.columns);
  // Each column takes its width plus one for a separator. Widths 10 and 12 give 1 + 11 + 13 = 25,
  // and the window 27 unless the screen is narrower.
  int width = 1;
  for (const auto& c : desc.columns) width += c.width + 1;
  desc.window.height = setup.height;
  desc.window.width = std::min(width + 2, road.wm.settings().PNCOLS);
  desc.window.title = setup.title;
  desc.window.footer = setup.footer;
  desc.window.frame = true;
  desc.window.shadow = true;
  desc.window.dim_previous = true;
  // Both coordinates are needed for a fixed position; with only one the window is centred.
  if (setup.top && setup.left) {
    desc.window.top = *setup.top;
    desc.window.left = *setup.left;
  } else {
    desc.window.position_mode = sc::WPOS_CENTER;
  }
  desc.bold = setup.bold;
  desc.status = setup.key_bar;
  desc.alias = view.area.alias();
  desc.keys = setup.keys;
  const std::vector<const ColumnSpec*> specs = setup.specs;
  auto handler = setup.event;
  // Totals are refreshed each time the display settles, so they follow every edit. A handler that
  // returns true has dealt with the event and keeps it from the standard PTEVENT.
  desc.event = [&view, specs, at, handler](int event, sc::TableBrowser& b) {
    if (event == sc::PTE_STABLE) show_totals(view, specs, at, b);
    if (handler && handler(event, b)) return;
    sc::PTEVENT(event, b);
  };
  const int saved_area = road.ws.selected();
  auto b = sc::XPTNEW(road.browser_env, cursor, std::move(desc));
  // Set before the run because the setters hand this pointer to after_edit, and cleared before the
  // browser is destroyed so that it never dangles.
  view.browser = b.get();
  // Editing in cells needs both the wish of the setup and the permission of the view.
  sc::XPTRUN(*b, false, !(setup.cell_edit && view.may_edit));
  const int last = b->last_command;
  view.browser = nullptr;
  sc::XPTKILL(*b);
  (void)commit_or_tell(road.dialog, view.area);
  road.ws.select(saved_area);
  return last;
}

// Copies the field values for a form, so the user edits the copies and the row changes only
// through write_form_values. Columns without a field have nothing to copy.
std::vector<FormValue> read_form_values(storage::WorkArea& area, const std::vector<const ColumnSpec*>& specs) {
  std::vector<FormValue> out;
  for (const ColumnSpec* c : specs) {
    if (c->field.empty()) continue;
    const int dec = column_decimals(area, *c);
    out.push_back({c, Value::number(num_of(area.get(c->field)), c->width, dec), dec});
  }
  return out;
}

// Writes only values that differ from the row after rounding and tells whether there were any. The
// copied_to fields and after_edit belong to the browser setter and play no part here.
bool write_form_values(storage::WorkArea& area, const std::vector<FormValue>& values) {
  bool changed = false;
  for (const auto& v : values) {
    const double now = v.value.is_number() ? v.value.num() : 0.0;
    const double was = num_of(area.get(v.column->field));
    if (to_minor(now, v.decimals) == to_minor(was, v.decimals)) continue;
    (void)area.put(v.column->field, Value::number(now, v.column->width, v.decimals));
    changed = true;
  }
  return changed;
}

// Width counts the point: 10 with 2 decimals gives "9999999.99". At least one digit stays before
// the point, so width 3 with 2 decimals gives "9.99", one character wider than asked.
std::string number_picture(int width, int decimals) {
  if (decimals <= 0) return std::string(static_cast<std::size_t>(std::max(width, 1)), '9');
  const int whole = std::max(width - decimals - 1, 1);
  return std::string(static_cast<std::size_t>(whole), '9') + "." + std::string(static_cast<std::size_t>(decimals), '9');
}

// The fields are bound to the elements of values, so that vector must outlive the form and must
// not be resized while it is open.
std::vector<sc::GetField> column_form_fields(std::vector<FormValue>& values, int first_row, int label_col,
                                             bool may_edit, const ColumnScope& s) {
  std::vector<sc::GetField> out;
  int row = first_row;
  for (auto& v : values) {
    // A column without a label takes no row on the form, and its value stays as it was read.
    if (v.column->label.empty()) continue;
    sc::GetField f;
    f.label_row = row++;
    f.label_col = label_col;
    f.label = v.column->label;
    f.var = sc::bind_value(v.value);
    f.picture = number_picture(v.column->width, v.decimals);
    const bool editable = column_editable(*v.column, s, may_edit);
    f.when = editable;
    out.push_back(std::move(f));
  }
  return out;
}

// The parameter first counts from 1 and the last three fields are left out: of 10 fields, first =
// 4 gives fields 4 to 7.
std::vector<std::string> data_fields_from(storage::WorkArea& area, int first) {
  const auto& fields = area.table().fields();
  std::vector<std::string> out;
  const int last = static_cast<int>(fields.size()) - 3;  // before the audit stamp
  for (int i = first; i <= last; ++i) out.push_back(fields[static_cast<std::size_t>(i - 1)].name);
  return out;
}

// True for an empty list as well; one field with content is enough to make it false.
bool fields_empty(storage::WorkArea& area, const std::vector<std::string>& fields) {
  for (const auto& f : fields) {
    auto v = area.get(f);
    if (v.ok() && !value_empty(*v)) return false;
  }
  return true;
}

}  // namespace lorgis::app
