// The table browser: a framed window showing the records of one table in
// columns, over a record set given by a scope key and a filter condition,
// with a key bar, a footer line that the application fills per column,
// cell editing under record locks, and an event hook.
//
// The record set: without a scope key it starts at the table's first record
// in the current order; with one, at the first record whose key begins with
// the scope value. It runs on while the filter holds: the filter acts as a
// "while" condition, so the set ends at the first record that fails it.
//
// Browsers nest (a key handler may run another browser); the running one is
// ScreenSettings::ATABELEM. The operations take the browser explicitly.
//
// A cell edit locks the current record just before the edit and, when it
// took the lock itself, releases it afterwards on every way out (saved,
// cancelled, refused by validation). When the lock is refused nothing is
// edited. Nothing is ever written to a record without its lock.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/read_loop.h"
#include "screen/record_cursor.h"
#include "screen/settings.h"
#include "screen/window.h"
#include "xbase/value.h"

namespace lorgis::storage {
class Workspace;
}

namespace lorgis::screen {

class Shell;
struct TableBrowser;

// --- events ---
inline constexpr int PTE_NOEDIT = 0;    // a cell edit was refused
inline constexpr int PTE_TOP = 1;       // a pass hit the top of the record set
inline constexpr int PTE_BOTTOM = 2;    // ... the bottom
inline constexpr int PTE_LEFT = 3;      // Left on the first column
inline constexpr int PTE_RIGHT = 4;     // Right on the last column
inline constexpr int PTE_PREPACK = 6;   // closing after deletions, before the clean-up
inline constexpr int PTE_PACKED = 7;    // after the clean-up
inline constexpr int PTE_CHANGED = 8;   // a cell edit changed the value
inline constexpr int PTE_APPEND = 9;    // PTAPPEND added and locked a record
inline constexpr int PTE_DELETE = 10;   // XPTDELETE deleted the current record
inline constexpr int PTE_STABLE = 11;   // a pass ended stable, not at an end
inline constexpr int PTE_UNSTABLE = 12; // a pass ended unstable
inline constexpr int PTE_IDLE = 13;     // no key for 2 seconds

// --- commands ---
inline constexpr int PTC_SELECT = 1;
inline constexpr int PTC_ESCAPE = 2;
inline constexpr int PTC_RESYNC = 3;
inline constexpr int PTC_REFRESHROW = 4;
inline constexpr int PTC_REFRESHUP = 5;
inline constexpr int PTC_BOTTOM = 6;
inline constexpr int PTC_TOP = 7;

// The key every run queues first: key handlers see it, the default ignores it.
inline constexpr int kBrowserStartKey = -1000;
// The pseudo key that opens the calculator on a field.
inline constexpr int kCalcKey = 511;
// Seconds without a key before PTE_IDLE.
inline constexpr double kBrowserIdleSeconds = 2.0;
inline constexpr int kBrowserQueueSize = 10;

// The message of a cell edit on a record another user holds.
inline constexpr std::string_view kRecordBusyMsg = "Сообщение|Данные захвачены другим пользователем !"_cp;
// The notice while records deleted through the browser are cleaned up.
inline constexpr std::string_view kPackingMsg = "Работа с диском|  Минуточку..."_cp;

// aTabCol: one column.
struct TabCol {
  std::function<xbase::Value()> get;              // the cell value of the current record
  std::function<void(const xbase::Value&)> set;   // stores a new value (under the lock)
  int width = 0;
  std::string header;                             // "|" forces a line break
  std::function<bool()> editable;                 // empty: always
  // Cell editor (screen row, screen column, width, value) -> new value, or
  // nothing; empty: the one-field input form.
  std::function<std::optional<xbase::Value>(int row, int col, int width, const xbase::Value&)> editor;
  std::function<bool(const xbase::Value&)> valid;  // empty: always valid
  bool refresh_all = false;                       // after an edit refresh every row
  int x = 0;                                      // window column, set on creation
};

// aTabSub: a dependent table whose records go with a deleted record.
struct TabSub {
  std::string alias;
  int order = -1;                              // -1: keep the current order
  std::function<xbase::Value()> key;           // empty: search the whole table
  std::function<bool()> while_cond;
  bool deleted = false;
};

// What the browser needs from around it.
struct BrowserEnv {
  explicit BrowserEnv(WindowManager& w) : wm(w) {}
  WindowManager& wm;
  Shell* shell = nullptr;                     // the status line (none without a shell)
  storage::Workspace* workspace = nullptr;    // selected while the browser runs
  // Record sources of the dependent tables, by alias.
  std::function<RecordCursor*(std::string_view alias)> cursor_of;
  // The read settings the one-field cell form runs with (insert mode,
  // toggled by Ins, among them); null: the browser's own.
  ReadSystem* reads = nullptr;
  ReadSystem& read_system() {
    if (reads) return *reads;
    if (!own_reads) own_reads = std::make_unique<ReadSystem>(wm);
    return *own_reads;
  }
  // Errors of the record source (the run-time error handler; empty: ignored).
  std::function<void(const Error&)> on_error;

 private:
  std::unique_ptr<ReadSystem> own_reads;
};

// What XPTNEW is given.
struct BrowserSpec {
  std::vector<TabCol> columns;
  std::function<void(int key, TableBrowser&)> keys;   // empty: default handling
  std::function<bool()> read_only;                    // empty: never
  std::function<bool()> bold;                         // empty: never
  std::function<void(int event, TableBrowser&)> event;  // empty: PTEVENT
  std::function<bool()> filter;                       // empty: always
  std::function<xbase::Value()> scope_key;            // empty: whole table
  WinElem window;
  std::string status;                                 // key bar or status text
  std::optional<int> status_align;                    // empty: a key bar
  bool select_window = false;
  std::vector<TabSub> subs;
  std::string alias;                                  // empty: the cursor's
};

// The grid: the rows and columns of records in the window.
struct Grid {
  int top = 0, left = 0, bottom = 0, right = 0;  // client coordinates
  int rows() const { return bottom - top + 1; }
  int row_pos = 1;
  int col_pos = 1;
  int pending = 0;         // rows to move on the next pass
  bool page = false;       // the move is a page
  int jump = 0;            // -1 top, 1 bottom
  bool hit_top = false, hit_bottom = false;
  bool stable = false;
  bool refresh_all = true;
  bool refresh_row = false;
  std::array<Attr, 9> colors{};
  int header_lit = 0;      // column whose header is highlighted
};

// aTabElem: the browser.
struct TableBrowser {
  BrowserEnv* env = nullptr;
  RecordCursor* cursor = nullptr;
  int window = 0;
  Grid grid;
  std::vector<TabCol> columns;
  int header_height = 0;
  bool exit = false;
  std::array<int, kBrowserQueueSize> key_queue{};
  int queued = 0;
  std::function<void(int key, TableBrowser&)> keys;
  std::function<bool()> read_only;
  std::function<bool()> bold;
  std::function<void(int event, TableBrowser&)> event;
  bool edit_mode = false;
  bool empty = false;
  bool deleted = false;
  std::function<bool()> filter;
  std::function<xbase::Value()> scope_key;
  std::string footer;
  int last_command = 0;
  bool select_window = false;
  std::vector<TabSub> subs;
  std::string alias;

  // Kept for closing and resynchronising.
  ScreenImage prev_status;
  bool has_status = false;
  int prev_window = 0;
  std::uint32_t resync_recno = 0;
  int notice_window = -1;
  // An error met while a pass is drawn waits for the end of the pass, so
  // that the error's message box is seen.
  bool in_pass = false;
  std::optional<Error> pending_error;
};

// Called once by the shell; the frame joins are fixed, so nothing is set up.
void XPTINIT(ScreenSettings& settings);
// Builds a browser over the cursor and opens its window.
std::unique_ptr<TableBrowser> XPTNEW(BrowserEnv& env, RecordCursor& cursor, BrowserSpec desc);
// Runs the browser until a command ends it; `once` handles one key only,
// `no_edit` turns cell editing off (choosing a record).
TableBrowser& XPTRUN(TableBrowser& b, bool once = false, bool no_edit = false);
// Closes the browser: after deletions the pack events run, then its window
// closes and the status line comes back; returns the last command.
int XPTKILL(TableBrowser& b);

// The default handling of a key; false when the key means nothing here.
bool PTAPPLYKEY(TableBrowser& b, int key);
// The default handling of an event, after the application's own handler.
void PTEVENT(int event, TableBrowser& b);
// Carries out a browser command (select, escape, refresh, resynchronise ...).
void PTCOMMAND(TableBrowser& b, int command);
// Puts text into the footer at the column's position (padded to the column
// width unless `pad` is false) and shows the footer on the bottom frame.
void PTFOOT(TableBrowser& b, std::string_view text, std::optional<int> column = std::nullopt,
            bool pad = true);
// The filter condition of the record set.
std::function<bool()> PTFILTER(TableBrowser& b);
// Replaces the filter (empty: every record), goes to the first record of the
// set and checks for emptiness again; returns the old filter.
std::function<bool()> PTFILTER(TableBrowser& b, std::function<bool()> condition);
// The scope-key callback of the record set.
std::function<xbase::Value()> PTTOPDATA(TableBrowser& b);
// Replaces the scope key (empty: the whole table), goes to the first record
// of the set and checks for emptiness again; returns the old callback.
std::function<xbase::Value()> PTTOPDATA(TableBrowser& b, std::function<xbase::Value()> scope_key);
// Goes to the first record of the set; returns the rows moved.
int PTGOTOP(TableBrowser& b);
// Goes to the last record of the set; returns the rows moved.
int PTGOBOTTOM(TableBrowser& b);
// Moves n records within the set (0 reads the current one again); returns
// the rows moved.
int PTSKIP(TableBrowser& b, int n);
// Checks whether the set is empty (the filter not consulted) and stores the
// answer, keeping the record position.
bool PTISEMPTY(TableBrowser& b);
// The emptiness stored by the last PTISEMPTY.
bool PTEMPTY(const TableBrowser& b);
// Appends a blank record and locks it; false when either fails.
bool PTAPPEND(TableBrowser& b);
// Whether the current cell may not be edited (its column refuses, or the
// browser is read-only).
bool PTLOCK(TableBrowser& b);
// Whether the bold condition holds for the current record.
bool PTBOLD(TableBrowser& b);
// What a key does inside the one-field cell editor.
enum class CellKeyAction { kNone, kSave, kCalc };
// What a key does in the cell editor; moves are queued for the browser and
// save the cell.
CellKeyAction PTGETSETKEY(TableBrowser& b, int key);
// Queues a key for the running browser; false when the queue is full.
bool PTSENDKEY(TableBrowser& b, int key);
// Deletes the current record and the records of the dependent tables that
// belong to it; false when the record cannot be locked or there is none.
bool XPTDELETE(TableBrowser& b, std::string_view alias = {});
// Colour position (1..9) of a cell of `column` (1-based) in mode 1 (current
// row), 2 (other rows) or 3 (current cell while editing).
int XPCOLOR(TableBrowser& b, int column, int mode);

// The text of a cell value in a column of `width`.
std::string cell_text(const xbase::Value& v, int width);

}  // namespace lorgis::screen
