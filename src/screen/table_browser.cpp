// The table browser: drawing rows and columns, moves over the record set,
// cell editing under locks, keys and events (the PT* and XPT* routines).
#include "screen/table_browser.h"

#include <algorithm>

#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/input_form.h"
#include "screen/msgbox.h"
#include "screen/palette.h"
#include "screen/shell.h"
#include "screen/word_wrap.h"
#include "storage/workspace.h"
#include "xbase/convert.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::screen {

namespace {

constexpr std::string_view kRule = "─"_cp;
constexpr std::string_view kColSep = "│"_cp;
constexpr std::string_view kCross = "┼"_cp;
// The joins come in two pairs: these meet a double frame line, the Killed pair a single one, and
// the window callback in XPTNEW picks the pair by whether the window is inactive.
constexpr std::string_view kJoinLeft = "╟"_cp;
constexpr std::string_view kJoinRight = "╢"_cp;
constexpr std::string_view kJoinLeftKilled = "├"_cp;
constexpr std::string_view kJoinRightKilled = "┤"_cp;

// Colour list of the grid, positions 1..9.
constexpr std::array<int, 9> kGridRoles = {ROLE_TEXT, ROLE_DIM,    ROLE_FOCUS,  ROLE_BOLD, ROLE_BAR,
                                           ROLE_FOCUSDIM, ROLE_BOLDBAR, ROLE_BARDIM, ROLE_EMPTY};

WindowManager& wm_of(TableBrowser& b) { return b.env->wm; }

// Reports a failed cursor operation. During a drawing pass the error is held back, since the
// screen batch is still open, and XPTRUN reports it after the batch ends. The first error of a
// pass is kept and later ones are dropped. Without a handler nothing is recorded.
void check(TableBrowser& b, const Status& s) {
  if (s.ok() || !b.env->on_error) return;
  if (!b.in_pass) b.env->on_error(s.error());
  else if (!b.pending_error) b.pending_error = s.error();
}

bool filter_ok(TableBrowser& b) { return !b.filter || b.filter(); }

// A browser's own event handler replaces PTEVENT, so the beeps, the packing notice and the idle
// refresh happen then only if that handler calls PTEVENT itself.
void raise(TableBrowser& b, int event) {
  if (b.event) b.event(event, b);
  else PTEVENT(event, b);
}

// Puts the cursor past the last record. PTSKIP uses this when no record satisfies the filter, and
// the drawing code then sees eof and shows blank rows.
void go_end(TableBrowser& b) {
  check(b, b.cursor->go_bottom());
  check(b, b.cursor->skip(1));
}

// Values of other types than those listed compare as different, even with themselves, so an edit
// of such a value counts as a change.
bool same_value(const xbase::Value& a, const xbase::Value& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case xbase::Type::kNil: return true;
    case xbase::Type::kCharacter: return a.str() == b.str();
    case xbase::Type::kNumeric: return a.num() == b.num();
    case xbase::Type::kDate: return a.date() == b.date();
    case xbase::Type::kLogical: return a.logical() == b.logical();
    default: return false;
  }
}

Attr color_at(const TableBrowser& b, int pos) {
  // Positions count from 1 as in kGridRoles; a value out of range takes the nearest end instead of
  // reading outside the array.
  return b.grid.colors[static_cast<std::size_t>(std::clamp(pos, 1, 9) - 1)];
}

int client_row(const TableBrowser& b, int grid_row) { return b.grid.top + grid_row - 1; }

// Runs `fn` with the browser's window current, then goes back.
template <typename Fn>
void in_window(TableBrowser& b, Fn fn) {
  WindowManager& wm = wm_of(b);
  const int cur = wm.PWCURWIN();
  // If the browser's window is already closed, fn runs with the current window unchanged. Callers
  // that may come here after a close test is_open first.
  const bool other = cur != b.window && wm.is_open(b.window);
  if (other) wm.PWSELECT(b.window, true);
  fn(wm);
  // The function may have closed the window that was current before, so that is tested again.
  if (other && wm.is_open(cur)) wm.PWSELECT(cur, true);
}

// Blank row (no record): separators kept.
void draw_blank_row(TableBrowser& b, int grid_row, int pos) {
  WindowManager& wm = wm_of(b);
  const Attr a = color_at(b, pos);
  const int r = client_row(b, grid_row);
  wm.fill(r, b.grid.left, r, b.grid.right, ' ', a);
  // A separator stands in the column just before each cell, and the first cell has the frame there
  // instead.
  for (std::size_t i = 1; i < b.columns.size(); ++i) wm.say(r, b.columns[i].x - 1, kColSep, a);
}

// The cells of the current record on a grid row.
void draw_record_row(TableBrowser& b, int grid_row) {
  WindowManager& wm = wm_of(b);
  const int r = client_row(b, grid_row);
  for (std::size_t i = 0; i < b.columns.size(); ++i) {
    TabCol& c = b.columns[i];
    // Cells are drawn in mode 2, the look of a row that is not current; XPTRUN lays the bar over
    // the current row afterwards with color_row.
    const Attr a = color_at(b, XPCOLOR(b, static_cast<int>(i + 1), 2));
    if (i > 0) wm.say(r, c.x - 1, kColSep, color_at(b, b.empty ? 9 : 1));
    wm.say(r, c.x, cell_text(c.get ? c.get() : xbase::Value(), c.width), a);
  }
}

// Redraws the grid around the current record and ends on that same record. It walks up to the
// record for row 1, draws downwards, then walks back. Between these steps the cursor is off the
// current record, so the skips have to balance.
void draw_all(TableBrowser& b) {
  Grid& g = b.grid;
  const int rows = g.rows();
  if (b.empty || b.cursor->eof()) {
    for (int r = 1; r <= rows; ++r) draw_blank_row(b, r, b.empty ? 9 : 1);
    g.row_pos = 1;
    return;
  }
  const int up = g.row_pos - 1;
  // Fewer records above than rows pull the bar up: on row 4 with two records above, the move
  // returns -2 and row_pos becomes 3.
  const int moved_up = -PTSKIP(b, -up);
  g.row_pos = moved_up + 1;
  draw_record_row(b, 1);
  int down = 0;
  for (int r = 2; r <= rows; ++r) {
    // A short move leaves the cursor on the last record drawn, so down counts just the rows that
    // were really passed.
    if (PTSKIP(b, 1) != 1) {
      for (int e = r; e <= rows; ++e) draw_blank_row(b, e, 1);
      break;
    }
    ++down;
    draw_record_row(b, r);
  }
  // With 10 full rows and the bar on row 3, down is 9 and the cursor goes back 7 records.
  PTSKIP(b, -(down - (g.row_pos - 1)));
}

// Colours the current row: mode 1 while current, 2 when left.
void color_row(TableBrowser& b, int mode) {
  WindowManager& wm = wm_of(b);
  const int r = client_row(b, b.grid.row_pos);
  for (std::size_t i = 0; i < b.columns.size(); ++i) {
    const int n = static_cast<int>(i + 1);
    // The single cell gets its own colour in edit mode alone; without editing the whole row is one
    // bar. Attributes change here, the text stays as drawn.
    const int m = (mode == 1 && b.edit_mode && n == b.grid.col_pos) ? 3 : mode;
    const TabCol& c = b.columns[i];
    wm.set_attr(r, c.x, r, c.x + c.width - 1, color_at(b, XPCOLOR(b, n, m)));
  }
}

void light_header(TableBrowser& b, int column, int pos) {
  if (column < 1 || column > static_cast<int>(b.columns.size())) return;
  WindowManager& wm = wm_of(b);
  const TabCol& c = b.columns[static_cast<std::size_t>(column - 1)];
  const Attr a = color_at(b, pos);
  wm.set_attr(0, c.x, b.header_height - 1, c.x + c.width - 1, a);
  // On this display type the piece of the rule under the caption is lit as well.
  if (wm.settings().display_type == DISP_E)
    wm.set_attr(b.header_height, c.x, b.header_height, c.x + c.width - 1, a);
}

// Carries out what the key handling recorded in the grid: first a jump to an end, then the
// relative move, then the redrawing both may require. Requests are cleared as they are served, so
// a second call without new ones moves and draws nothing.
void stabilize(TableBrowser& b) {
  Grid& g = b.grid;
  const int rows = g.rows();
  g.hit_top = g.hit_bottom = false;
  if (g.jump < 0) {
    PTGOTOP(b);
    g.row_pos = 1;
    g.refresh_all = true;
  } else if (g.jump > 0) {
    PTGOBOTTOM(b);
    g.row_pos = rows;
    g.refresh_all = true;
  }
  g.jump = 0;
  if (g.pending != 0 && !b.empty) {
    const int want = g.pending;
    const int n = PTSKIP(b, want);
    // Fewer records moved than asked for means the end was reached; XPTRUN turns these flags into
    // PTE_TOP or PTE_BOTTOM.
    if (n != want) (want > 0 ? g.hit_bottom : g.hit_top) = true;
    if (g.page) {
      // A full page keeps the bar on its row. A page cut short by an end puts it on the last or
      // first row, and draw_all corrects that if there are fewer records above.
      if (n != want) g.row_pos = want > 0 ? rows : 1;
      g.refresh_all = true;
    } else {
      // With 10 rows, one step down from row 10 gives 11: the bar stays on row 10 and the grid is
      // redrawn, which scrolls it. Inside the grid the bar moves and no row needs drawing.
      const int p = g.row_pos + n;
      if (p < 1 || p > rows) g.refresh_all = true;
      g.row_pos = std::clamp(p, 1, rows);
    }
  }
  g.pending = 0;
  g.page = false;
  if (g.refresh_all) {
    draw_all(b);
  } else if (g.refresh_row) {
    if (b.empty || b.cursor->eof()) draw_blank_row(b, g.row_pos, b.empty ? 9 : 1);
    else draw_record_row(b, g.row_pos);
  }
  g.refresh_all = g.refresh_row = false;
  g.stable = true;
}

// After a normal pass, serves PTC_RESYNC by stepping up one record at a time until the remembered
// record is current or the top is hit. The command is cleared at the end so that the search runs
// once.
void run_pass(TableBrowser& b) {
  stabilize(b);
  if (b.last_command == PTC_RESYNC) {
    while (!b.empty && b.cursor->recno() != b.resync_recno) {
      b.grid.pending = -1;
      stabilize(b);
      if (b.grid.hit_top) break;
    }
    b.last_command = 0;
  }
}

// A key that starts a cell edit.
bool edit_key(int key) {
  // Plain arrows and the other movement keys are missing on purpose of the caller's logic:
  // PTAPPLYKEY handles them before it asks here.
  return (key >= 32 && key <= 239) || key == K_ENTER || key == K_DEL || key == K_ALT_F3 || key == K_F12;
}

// Screen position of the current cell.
void cell_screen_pos(TableBrowser& b, const TabCol& col, int& row, int& column) {
  WindowManager& wm = wm_of(b);
  auto rect = wm.window_rect(b.window);
  const WinElem* e = wm.elem(b.window);
  (void)e;
  // Client margins of the browser: top 1, left 0.
  row = (rect ? rect->top : 0) + 1 + client_row(b, b.grid.row_pos);
  column = (rect ? rect->left : 0) + col.x;
}

// The one-field form on the current cell, in the browser's window. The form
// edits a copy; the record gets the value only when the form ends by saving
// a valid value, so a refused or cancelled value never reaches the table.
void run_cell_form(TableBrowser& b, TabCol& col) {
  xbase::Value value = col.get ? col.get() : xbase::Value();
  FieldCondition valid;
  // The rule is given the field's untransformed content, the same form of value that is stored
  // later.
  if (col.valid) valid = [&col](EditField& f) { return col.valid(f.untransform()); };
  KeyBlock keys = [&b](int key, EditField&) -> ReadAction {
    // PTGETSETKEY also queues a movement key for the browser, so leaving a cell with Down saves it
    // and then moves the bar.
    switch (PTGETSETKEY(b, key)) {
      case CellKeyAction::kSave: return [](ReadSystem&, EditField&) -> std::optional<int> { return GC_SAVE; };
      // The calculator on the cell: its result goes into the edit's copy of
      // the value, stored by the edit under the lock it holds.
      case CellKeyAction::kCalc:
        return [](ReadSystem& rs, EditField& f) -> std::optional<int> {
          const auto& calc = rs.wm().settings().calc_on_field;
          return calc ? calc(f) : std::nullopt;
        };
      default: return {};
    }
  };
  const int row = client_row(b, b.grid.row_pos);
  bool saved = false;
  in_window(b, [&](WindowManager&) {
    saved = edit_cell(b.env->read_system(), row, col.x, bind_value(value), {}, std::move(valid), std::move(keys));
  });
  if (saved && col.set && (!col.valid || col.valid(value))) col.set(value);
}

// Edits the current cell and stores the result. The order matters: permission, record lock,
// editor, commit, unlock, and last the change event, so a handler of PTE_CHANGED runs after the
// record is written.
void cell_edit(TableBrowser& b, int key) {
  if (PTLOCK(b)) {
    raise(b, PTE_NOEDIT);
    return;
  }
  WindowManager& wm = wm_of(b);
  TabCol& col = b.columns[static_cast<std::size_t>(b.grid.col_pos - 1)];
  const int r = client_row(b, b.grid.row_pos);
  wm.set_attr(r, col.x, r, col.x + col.width - 1, color_at(b, XPCOLOR(b, b.grid.col_pos, 3)));

  // The record is edited only under its lock; a lock taken here is given
  // back on every way out of the edit.
  const bool had_lock = b.cursor->current_locked();
  if (!had_lock) {
    Status s = b.cursor->lock_current();
    if (!s.ok()) {
      PMSG(wm, kRecordBusyMsg);
      // The cell already has its edit colour here; the row refresh takes it off again.
      b.grid.refresh_row = true;
      return;
    }
  }
  // The key becomes the editor's first key. An editor that does not read
  // it must not leave it behind: the browser would start the edit again.
  const bool pushed = key != K_ENTER && !wm.screen().key_buffered();
  // Enter merely opens the cell and is not passed on. Both calculator keys reach the editor as
  // kCalcKey.
  if (key != K_ENTER) wm.screen().push_keys({(key == K_ALT_F3 || key == K_F12) ? kCalcKey : key});

  int row = 0, column = 0;
  cell_screen_pos(b, col, row, column);
  const xbase::Value old = col.get ? col.get() : xbase::Value();
  bool changed = false;
  if (!col.editor) {
    run_cell_form(b, col);
    // The form's outcome is judged by reading the cell again, so a setter that alters or refuses
    // the value is accounted for.
    changed = !same_value(old, col.get ? col.get() : xbase::Value());
  } else {
    std::optional<xbase::Value> result;
    // A cell's own editor is started again with the old value until its result is valid or it
    // returns nothing.
    for (;;) {
      result = col.editor(row, column, col.width, old);
      if (!result || !col.valid || col.valid(*result)) break;
    }
    if (result && col.set) col.set(*result);
    changed = !result || !same_value(old, *result);
  }
  if (pushed && wm.screen().key_buffered()) wm.screen().clear_key_buffer();
  // The write goes out while the record is still locked.
  check(b, b.cursor->commit());
  if (!had_lock) check(b, b.cursor->unlock_all());
  if (changed) raise(b, PTE_CHANGED);
  // For a column whose change affects other rows, the one row is not enough.
  if (col.refresh_all) b.grid.refresh_all = true;
  else b.grid.refresh_row = true;
}

}  // namespace

// Gives the text of a cell padded to the column width; an empty value becomes blanks and a logical
// one "T" or "F".
std::string cell_text(const xbase::Value& v, int width) {
  if (width <= 0) return {};
  std::string t;
  if (v.is_logical()) t = v.logical() ? "T" : "F";
  else if (!v.is_nil()) t = xbase::to_text(v);
  if (v.is_number() && static_cast<int>(t.size()) > width) {
    std::size_t lead = t.find_first_not_of(' ');
    // Removes just as many leading blanks as needed, keeping the decimals. "     12.50" has 10
    // characters; in a width of 7 three blanks go and "  12.50" remains.
    if (lead != std::string::npos) t.erase(0, std::min<std::size_t>(lead, t.size() - static_cast<std::size_t>(width)));
  }
  return xbase::padr(t, width);
}

void XPTINIT(ScreenSettings&) {
  // The joins of the header rule are fixed characters of code page 866
  // (kJoinLeft and friends); nothing to set up.
}

// Builds the browser, opens its window and draws the header; the rows are drawn by the first pass
// of XPTRUN. The environment and the cursor are kept as pointers, so both must outlive the
// browser. XPTKILL closes the window and puts the status line back.
std::unique_ptr<TableBrowser> XPTNEW(BrowserEnv& env, RecordCursor& cursor, BrowserSpec desc) {
  WindowManager& wm = env.wm;
  auto b = std::make_unique<TableBrowser>();
  b->env = &env;
  b->cursor = &cursor;
  b->columns = std::move(desc.columns);
  b->keys = std::move(desc.keys);
  b->read_only = std::move(desc.read_only);
  b->bold = std::move(desc.bold);
  b->event = std::move(desc.event);
  b->filter = std::move(desc.filter);
  b->scope_key = std::move(desc.scope_key);
  b->select_window = desc.select_window;
  b->subs = std::move(desc.subs);
  b->alias = desc.alias.empty() ? cursor.alias() : desc.alias;

  // Headers wrapped to their columns; the window holds every column.
  std::vector<std::vector<WrappedLine>> headers;
  // One column for the left frame, then each cell plus the separator or frame to its right. Cells
  // of 10 and 5 give 1 + 11 + 6 = 18.
  int width = 1;
  for (TabCol& c : b->columns) {
    headers.push_back(PWRAP(c.header, c.width));
    b->header_height = std::max(b->header_height, static_cast<int>(headers.back().size()));
    width += c.width + 1;
  }

  WinElem e = std::move(desc.window);
  if (e.height <= 0) e.height = 22;
  // The width is computed from the columns, and a width in the description is overwritten.
  e.width = width;
  if (e.title.empty()) e.title = " ";
  if (e.footer.empty()) e.footer = " ";
  e.title_align = e.footer_align = 'C';
  e.frame = true;
  b->window = wm.XPWOPEN(e);

  if (env.shell) {
    // An alignment in the description selects the free text form of PSTAT; without it the text is
    // read as a key bar.
    b->prev_status = desc.status_align ? env.shell->PSTAT(desc.status, *desc.status_align)
                                       : env.shell->PSTAT(desc.status);
    b->has_status = true;
  }
  // The left margin of 0 makes the frame itself client column 0, so the joins can be written onto
  // it and cells start at column 1.
  wm.PWFORMAT(1, 0, 1, 1);

  const int hh = b->header_height;
  const int palette = e.palette == 0 ? PAL_WINDOW : e.palette;
  // The callback holds copies, so it depends neither on the locals here nor on the browser object.
  wm.PWOBJECT([hh, palette, width](WindowManager& w, bool inactive, std::array<xbase::Value, 5>&, bool,
                                   xbase::Value&) {
    const Attr a = role_attr(w.settings(), palette, inactive ? ROLE_FRAMEKILLED : ROLE_FRAME);
    w.say(hh + 1, 0, inactive ? kJoinLeftKilled : kJoinLeft, a);
    w.say(hh + 1, width - 1, inactive ? kJoinRightKilled : kJoinRight, a);
  });

  Grid& g = b->grid;
  for (std::size_t i = 0; i < kGridRoles.size(); ++i) g.colors[i] = wm.role(kGridRoles[i]);
  // Captions take client rows 0 to hh - 1 and the rule row hh. With a one-line header and a height
  // of 22, records occupy client rows 2 to 19.
  g.top = hh + 1;
  g.bottom = e.height - 3;
  g.left = 1;
  g.right = width - 2;

  // The header: the rule, the column joins and the wrapped captions.
  const Attr a = g.colors[0];
  std::string rule;
  for (int i = 0; i < 80; ++i) rule += kRule;
  wm.say(hh, 1, rule, a);
  int x = 1;
  for (std::size_t i = 0; i < b->columns.size(); ++i) {
    TabCol& c = b->columns[i];
    // Drawing, editing and PTFOOT all rely on this position, so it must be set before any row is
    // drawn.
    c.x = x;
    if (i > 0) {
      for (int r = 0; r < hh; ++r) wm.say(r, x - 1, kColSep, a);
      wm.say(hh, x - 1, kCross, a);
    }
    for (std::size_t l = 0; l < headers[i].size(); ++l)
      wm.say(static_cast<int>(l), x, headers[i][l].text + (headers[i][l].hyphen ? "-" : ""), a);
    x += c.width + 1;
  }
  return b;
}

// Runs the browser until a command sets exit. Each round performs the recorded moves and draws,
// then takes one key, which records new moves. With once, exit is set beforehand and the loop ends
// after a single round. The selected work area, the previous window and ATABELEM are put back at
// the end.
TableBrowser& XPTRUN(TableBrowser& b, bool once, bool no_edit) {
  WindowManager& wm = wm_of(b);
  ScreenSettings& s = wm.settings();
  storage::Workspace* ws = b.env->workspace;
  const int prev_area = ws ? ws->selected() : 0;
  b.edit_mode = !no_edit;
  if (ws) ws->select(b.alias);
  int prev_window = -1;
  if (b.select_window) {
    prev_window = wm.PWCURWIN();
    wm.PWSELECT(b.window);
  }

  // Browsers can be nested: the outer one is remembered and becomes the active one again on
  // return.
  TableBrowser* outer = s.ATABELEM;
  s.ATABELEM = &b;
  b.exit = once;
  // The start key goes first, ahead of keys queued before the run.
  if (b.queued < kBrowserQueueSize) {
    // The ranges overlap towards the end, hence the backward copy. When the queue is full the
    // start key is left out.
    std::copy_backward(b.key_queue.begin(), b.key_queue.begin() + b.queued, b.key_queue.begin() + b.queued + 1);
    b.key_queue[0] = kBrowserStartKey;
    ++b.queued;
  }
  if (once) b.grid.refresh_all = true;
  // The cursor may come in past the end or on a record the filter refuses. It is placed first,
  // because PTISEMPTY returns to the record it was called on.
  if (b.cursor->eof() || !filter_ok(b)) PTGOTOP(b);
  PTISEMPTY(b);

  do {
    // One pass is drawn as a whole; the key is waited for and handled
    // outside the batch, so that whatever the handling shows is seen.
    in_window(b, [&](WindowManager& w) {
      w.begin_batch();
      // From here until it is reset, check holds errors back.
      b.in_pass = true;
      run_pass(b);
      const Grid& g = b.grid;
      raise(b, g.hit_top ? PTE_TOP : g.hit_bottom ? PTE_BOTTOM : g.stable ? PTE_STABLE : PTE_UNSTABLE);
      color_row(b, 1);
      // Captions are repainted only when the column changed: the old one in position 1, the new
      // one in the bar colour, position 5.
      if (b.grid.header_lit != b.grid.col_pos) {
        light_header(b, b.grid.header_lit, 1);
        light_header(b, b.grid.col_pos, 5);
        b.grid.header_lit = b.grid.col_pos;
      }
      b.in_pass = false;
      w.end_batch();
    });
    if (b.pending_error) {
      // The error is taken out before the handler is called, so the slot is free again whatever
      // the handler does. It was stored only with a handler present.
      Error e = std::move(*b.pending_error);
      b.pending_error.reset();
      b.env->on_error(e);
    }

    int key = 0;
    // Queued keys go before the keyboard, so the movement that ended a cell edit is carried out
    // before anything typed later.
    if (b.queued > 0) {
      key = b.key_queue[0];
      std::copy(b.key_queue.begin() + 1, b.key_queue.end(), b.key_queue.begin());
      b.key_queue[kBrowserQueueSize - 1] = 0;
      --b.queued;
    } else {
      // The calculator keys arrive as keys here: they edit the cell.
      auto alt_f3 = wm.screen().set_key_action(K_ALT_F3, {});
      auto f12 = wm.screen().set_key_action(K_F12, {});
      key = INKEYTRAP(wm, kBrowserIdleSeconds);
      wm.screen().set_key_action(K_ALT_F3, alt_f3);
      wm.screen().set_key_action(K_F12, f12);
    }
    // A key handler of the browser takes the place of PTAPPLYKEY; it has to call that itself for
    // keys it does not treat.
    if (b.keys) b.keys(key, b);
    else PTAPPLYKEY(b, key);
    if (key == 0) raise(b, PTE_IDLE);
    // The cursor and row_pos still name the row being left, because moves happen in the next pass.
    // The row loses its bar here unless it will be redrawn anyway. The key handling may have
    // closed the window, hence the test.
    if (!b.grid.refresh_all && wm.is_open(b.window)) in_window(b, [&](WindowManager&) { color_row(b, 2); });
  } while (!b.exit);

  if (prev_window >= 0 && wm.is_open(prev_window)) wm.PWSELECT(prev_window);
  if (ws) ws->select(prev_area);
  s.ATABELEM = outer;
  return b;
}

// Ends the browser's use of the screen and returns the last command, which tells the caller how
// the browser was left. The object itself stays with its owner.
int XPTKILL(TableBrowser& b) {
  WindowManager& wm = wm_of(b);
  const int prev_window = wm.PWCURWIN();
  if (wm.is_open(b.window)) wm.PWSELECT(b.window);
  if (b.deleted) {
    raise(b, PTE_PREPACK);
    // The flags are cleared after PTE_PREPACK, so its handler can still read which subordinate
    // tables had deletions. The emptiness is then determined anew before PTE_PACKED.
    b.deleted = false;
    for (TabSub& sub : b.subs) sub.deleted = false;
    PTISEMPTY(b);
    raise(b, PTE_PACKED);
  }
  // XPWCLOSE has no window argument, so the browser's window must be the current one.
  if (wm.is_open(b.window) && wm.PWCURWIN() == b.window) wm.XPWCLOSE();
  if (b.has_status && b.env->shell) {
    b.env->shell->PRESTSTAT(b.prev_status);
    b.has_status = false;
  }
  if (b.select_window && prev_window != b.window && wm.is_open(prev_window)) wm.PWSELECT(prev_window);
  return b.last_command;
}

// Translates a key into a request and returns whether it was used. Vertical moves are only noted
// in the grid and performed by stabilize in the next pass; the cursor does not move here.
bool PTAPPLYKEY(TableBrowser& b, int key) {
  Grid& g = b.grid;
  const int ncols = static_cast<int>(b.columns.size());
  switch (key) {
    case K_DOWN:
    // Requests add up: two steps down and one up before a pass make one step down.
    case K_CTRL_DOWN: g.pending += 1; return true;
    case K_UP:
    case K_CTRL_UP: g.pending -= 1; return true;
    case K_PGDN:
      g.pending += g.rows();
      g.page = true;
      return true;
    case K_PGUP:
      g.pending -= g.rows();
      g.page = true;
      return true;
    case K_CTRL_PGDN: g.jump = 1; return true;
    case K_CTRL_PGUP: g.jump = -1; return true;
    case K_RIGHT:
    case K_CTRL_RIGHT:
      // At the last column the bar stays and an event is raised, with no wrap to the other side.
      if (g.col_pos < ncols) ++g.col_pos;
      else raise(b, PTE_RIGHT);
      return true;
    case K_LEFT:
    case K_CTRL_LEFT:
      if (g.col_pos > 1) --g.col_pos;
      else raise(b, PTE_LEFT);
      return true;
    case K_HOME:
    case K_CTRL_HOME: g.col_pos = 1; return true;
    case K_END:
    case K_CTRL_END: g.col_pos = std::max(ncols, 1); return true;
    case K_INS: {
      ReadSystem& rs = b.env->read_system();
      rs.insert = !rs.insert;
      return true;
    }
    case K_ESC: PTCOMMAND(b, PTC_ESCAPE); return true;
    case K_F10: PTCOMMAND(b, PTC_SELECT); return true;
    default: break;
  }
  // On an empty table, or with no columns, the editing keys are not consumed.
  if (!edit_key(key) || b.empty || b.columns.empty()) return false;
  if (b.edit_mode) {
    cell_edit(b, key);
    return true;
  }
  // Without edit mode a read-only browser refuses Enter as well, since this test comes before the
  // selection.
  if (b.read_only && b.read_only()) {
    raise(b, PTE_NOEDIT);
    return true;
  }
  if (key == K_ENTER) {
    PTCOMMAND(b, PTC_SELECT);
    return true;
  }
  return false;
}

// Default handling of events. The hook in the settings is called first and does not replace what
// follows.
void PTEVENT(int event, TableBrowser& b) {
  WindowManager& wm = wm_of(b);
  if (wm.settings().PTEVENT) wm.settings().PTEVENT(event, b);
  switch (event) {
    case PTE_NOEDIT:
    case PTE_TOP:
    case PTE_BOTTOM:
    case PTE_LEFT:
    case PTE_RIGHT: wm.screen().double_beep(); break;
    // The notice window stays open until PTE_PACKED, so the two events have to come as a pair.
    case PTE_PREPACK: b.notice_window = PSOOB(wm, kPackingMsg); break;
    case PTE_PACKED:
      if (b.notice_window >= 0 && wm.is_open(b.notice_window)) {
        wm.PWSELECT(b.notice_window);
        wm.XPWCLOSE();
      }
      b.notice_window = -1;
      break;
    // Redrawing after an idle wait reads the rows again, so changes made elsewhere become visible.
    case PTE_IDLE: b.grid.refresh_all = true; break;
    default: break;
  }
}

// The command is remembered for run_pass, which looks for PTC_RESYNC, and for the result of
// XPTKILL. Movement and drawing wait for the next pass.
void PTCOMMAND(TableBrowser& b, int command) {
  b.last_command = command;
  Grid& g = b.grid;
  switch (command) {
    case PTC_SELECT:
    case PTC_ESCAPE: b.exit = true; break;
    case PTC_RESYNC:
      b.resync_recno = b.cursor->recno();
      PTISEMPTY(b);
      g.refresh_all = true;
      break;
    case PTC_REFRESHROW: g.refresh_row = true; break;
    case PTC_REFRESHUP:
      g.refresh_all = true;
      g.pending -= 1;
      break;
    case PTC_BOTTOM:
      // Records may have come or gone since the last check, so the emptiness is determined again
      // before the jump.
      PTISEMPTY(b);
      g.jump = 1;
      break;
    case PTC_TOP:
      PTISEMPTY(b);
      g.jump = -1;
      break;
    default: break;
  }
}

// Writes into the footer under one column, the current one by default. The footer text is kept in
// the browser, so entries under other columns survive. With pad the whole column width is
// overwritten, which wipes a longer earlier entry.
void PTFOOT(TableBrowser& b, std::string_view text, std::optional<int> column, bool pad) {
  if (b.columns.empty()) return;
  const int n = std::clamp(column.value_or(b.grid.col_pos), 1, static_cast<int>(b.columns.size()));
  const TabCol& c = b.columns[static_cast<std::size_t>(n - 1)];
  const std::string cell = pad ? xbase::padr(text, c.width) : std::string(text);
  const auto at = static_cast<std::size_t>(c.x);
  // A cell of 3 characters at column 12 needs a footer of 15; the gap is filled with blanks.
  if (b.footer.size() < at + cell.size()) b.footer.resize(at + cell.size(), ' ');
  b.footer.replace(at, cell.size(), cell);
  in_window(b, [&](WindowManager& wm) { wm.PWSETOBJECT(WOBJ_FOOTER, {xbase::Value(b.footer), xbase::Value("R")}); });
}

std::function<bool()> PTFILTER(TableBrowser& b) { return b.filter; }

// Replaces the filter and returns the old one, so a caller can put it back later. An empty
// function removes the filter. The browser starts again from the top, as the current record may
// not satisfy the new condition.
std::function<bool()> PTFILTER(TableBrowser& b, std::function<bool()> condition) {
  auto old = std::move(b.filter);
  b.filter = std::move(condition);
  PTGOTOP(b);
  PTISEMPTY(b);
  b.grid.row_pos = 1;
  b.grid.refresh_all = true;
  return old;
}

std::function<xbase::Value()> PTTOPDATA(TableBrowser& b) { return b.scope_key; }

// Works like setting a filter, but the scope key decides where the top and bottom are found and
// whether the table counts as empty.
std::function<xbase::Value()> PTTOPDATA(TableBrowser& b, std::function<xbase::Value()> scope_key) {
  auto old = std::move(b.scope_key);
  b.scope_key = std::move(scope_key);
  PTGOTOP(b);
  PTISEMPTY(b);
  b.grid.row_pos = 1;
  b.grid.refresh_all = true;
  return old;
}

int PTGOTOP(TableBrowser& b) {
  if (b.scope_key) check(b, b.cursor->seek(b.scope_key(), false));
  else check(b, b.cursor->go_top());
  return 0;
}

// With a scope, the last record is found from behind: seek the first key after the scope, then
// step back one record.
int PTGOBOTTOM(TableBrowser& b) {
  if (!b.scope_key) {
    check(b, b.cursor->go_bottom());
    return 0;
  }
  const xbase::Value k = b.scope_key();
  // The first key past every key that begins with the scope value.
  std::optional<xbase::Value> past;
  // The last byte is raised by one: "AB" gives "AC", which sorts after every key beginning with
  // "AB". An empty string or a last byte of 255 has no such successor and uses the end of the
  // table.
  if (k.is_string()) {
    if (!k.str().empty() && static_cast<unsigned char>(k.str().back()) < 255) {
      std::string s = k.str();
      s.back() = static_cast<char>(static_cast<unsigned char>(s.back()) + 1);
      past = xbase::Value(std::move(s));
    }
  } else if (k.is_number()) {
    // A number moves on by one, so 17 gives 18; a date moves on by one day.
    past = xbase::Value(k.num() + 1);
  } else if (k.is_date()) {
    past = xbase::Value(xbase::add_days(k.date(), 1));
  }
  if (past) {
    check(b, b.cursor->seek(*past, true));
    check(b, b.cursor->skip(-1));
  } else {
    check(b, b.cursor->go_bottom());
  }
  return 0;
}

// Moves by up to n records and returns the signed number really moved. A record the filter refuses
// ends the move instead of being passed over, so the filter has to describe one unbroken run of
// records in the current order.
int PTSKIP(TableBrowser& b, int n) {
  RecordCursor& c = *b.cursor;
  if (n == 0) {
    check(b, c.skip(0));
    return 0;
  }
  int done = 0;
  if (n > 0) {
    while (done < n) {
      check(b, c.skip(1));
      if (c.eof()) {
        check(b, c.skip(-1));
        // If the record stepped back to fails the filter too, none is left to show, and the cursor
        // goes to the end.
        if (!filter_ok(b)) go_end(b);
        break;
      }
      if (!filter_ok(b)) {
        check(b, c.skip(-1));
        if (!filter_ok(b)) go_end(b);
        break;
      }
      ++done;
    }
  } else {
    while (done > n) {
      check(b, c.skip(-1));
      if (c.bof()) {
        // At the beginning of the table PTGOTOP puts the cursor on a proper first record, within
        // the scope if there is one.
        PTGOTOP(b);
        break;
      }
      if (!filter_ok(b)) {
        check(b, c.skip(1));
        if (!filter_ok(b)) go_end(b);
        break;
      }
      --done;
    }
  }
  return done;
}

// Checks the scope, or the whole table without one, and stores the answer for PTEMPTY and the
// drawing code. The filter is not consulted. The test moves the cursor, which is brought back by
// record number.
bool PTISEMPTY(TableBrowser& b) {
  RecordCursor& c = *b.cursor;
  const std::uint32_t here = c.recno();
  bool empty;
  if (b.scope_key) {
    check(b, c.seek(b.scope_key(), false));
    empty = !c.found();
  } else {
    check(b, c.go_top());
    empty = c.eof();
  }
  check(b, c.go_to(here));
  b.empty = empty;
  return empty;
}

bool PTEMPTY(const TableBrowser& b) { return b.empty; }

// Adds a record and leaves it locked, so the handler of PTE_APPEND can fill it in. Releasing the
// lock is up to the caller.
bool PTAPPEND(TableBrowser& b) {
  if (!b.cursor->append_blank().ok()) return false;
  if (!b.cursor->current_locked() && !b.cursor->lock_current().ok()) return false;
  b.empty = false;
  raise(b, PTE_APPEND);
  b.grid.col_pos = 1;
  b.grid.refresh_all = true;
  return true;
}

// True means the current cell may not be edited. A browser without columns counts as locked, which
// also keeps the index below in range.
bool PTLOCK(TableBrowser& b) {
  if (b.columns.empty()) return true;
  const TabCol& c = b.columns[static_cast<std::size_t>(b.grid.col_pos - 1)];
  return (c.editable && !c.editable()) || (b.read_only && b.read_only());
}

bool PTBOLD(TableBrowser& b) { return b.bold && b.bold(); }

// Decides what a key does inside a cell form. The plain Left, Right, Home and End are not listed
// and stay with the field editor; their Ctrl forms leave the cell and reach the browser through
// the queue.
CellKeyAction PTGETSETKEY(TableBrowser& b, int key) {
  switch (key) {
    case K_CTRL_LEFT:
    case K_CTRL_RIGHT:
    case K_CTRL_UP:
    case K_CTRL_DOWN:
    case K_CTRL_END:
    case K_CTRL_HOME:
    case K_UP:
    case K_DOWN:
    case K_PGUP:
    case K_PGDN:
    case K_CTRL_PGUP:
    case K_CTRL_PGDN:
      PTSENDKEY(b, key);
      return CellKeyAction::kSave;
    case K_ENTER: return CellKeyAction::kSave;
    case kCalcKey:
    case K_ALT_F3:
    case K_F12: return CellKeyAction::kCalc;
    default: return CellKeyAction::kNone;
  }
}

// Keys are taken out in the order they were put in. A full queue refuses the key and returns
// false.
bool PTSENDKEY(TableBrowser& b, int key) {
  if (b.queued >= kBrowserQueueSize) return false;
  b.key_queue[static_cast<std::size_t>(b.queued++)] = key;
  return true;
}

// Deletes the browser's current record together with its subordinate records, or, given another
// alias, just the current record of that table. Returns false if there is no record or it cannot
// be locked, before anything is removed.
bool XPTDELETE(TableBrowser& b, std::string_view alias) {
  storage::Workspace* ws = b.env->workspace;
  const int prev_area = ws ? ws->selected() : 0;
  auto restore_area = [&] {
    if (ws) ws->select(prev_area);
  };
  if (alias.empty() || xbase::text_equal(alias, b.alias)) {
    RecordCursor& c = *b.cursor;
    if (c.eof()) return false;
    const bool had_lock = c.current_locked();
    if (!had_lock && !c.lock_current().ok()) return false;
    for (TabSub& sub : b.subs) {
      RecordCursor* d = b.env->cursor_of ? b.env->cursor_of(sub.alias) : nullptr;
      if (!d) continue;
      // The key and the condition are evaluated with the subordinate table's area selected.
      if (ws) ws->select(sub.alias);
      auto take = [&] {
        if (!d->lock_current().ok()) return;  // a record we cannot lock stays
        if (d->remove_current().ok()) sub.deleted = true;
      };
      if (sub.key) {
        const int old_order = d->order();
        if (sub.order >= 0) check(b, d->set_order(sub.order));
        check(b, d->seek(sub.key(), false));
        // In key order the matching records stand together, so the first failing condition ends
        // the loop. Without a key the whole table is read and failing records are passed over.
        while (!d->eof() && (!sub.while_cond || sub.while_cond())) {
          take();
          check(b, d->skip(1));
        }
        if (sub.order >= 0) check(b, d->set_order(old_order));
      } else {
        check(b, d->go_top());
        while (!d->eof()) {
          if (!sub.while_cond || sub.while_cond()) take();
          check(b, d->skip(1));
        }
      }
      // Locks pile up while the records are removed and are given back together here.
      check(b, d->unlock_all());
    }
    restore_area();
    // The main record goes after its subordinate ones, while their keys can still be computed from
    // it.
    check(b, c.remove_current());
    check(b, c.commit());
    if (!had_lock) check(b, c.unlock_all());
    PTISEMPTY(b);
    // This makes XPTKILL raise the packing events when the browser closes.
    b.deleted = true;
    raise(b, PTE_DELETE);
    b.grid.refresh_all = true;
    return true;
  }
  RecordCursor* d = b.env->cursor_of ? b.env->cursor_of(alias) : nullptr;
  if (!d || d->eof()) return false;
  const bool had_lock = d->current_locked();
  if (!had_lock && !d->lock_current().ok()) return false;
  check(b, d->remove_current());
  check(b, d->commit());
  if (!had_lock) check(b, d->unlock_all());
  // The packing events depend on these flags, so deletions in a table that is not listed as
  // subordinate do not cause them.
  for (TabSub& sub : b.subs)
    if (xbase::text_equal(sub.alias, alias)) {
      sub.deleted = true;
      b.deleted = true;
    }
  return true;
}

// Chooses a position in kGridRoles for a cell: mode 1 is the current row, 2 any other row, 3 the
// cell in focus. Bold wins over locked, so a bold locked cell on the current row gives 7, but the
// focus ignores bold and gives 6. An empty table gives 9 in every mode.
int XPCOLOR(TableBrowser& b, int column, int mode) {
  if (b.empty) return 9;
  bool locked = b.read_only && b.read_only();
  if (!locked && column >= 1 && column <= static_cast<int>(b.columns.size())) {
    const TabCol& c = b.columns[static_cast<std::size_t>(column - 1)];
    locked = c.editable && !c.editable();
  }
  if (mode == 3) return locked ? 6 : 3;
  const bool bold = PTBOLD(b);
  if (mode == 1) return bold ? 7 : locked ? 8 : 5;
  return bold ? 4 : locked ? 2 : 1;
}

}  // namespace lorgis::screen
