// The logical screen: PNROWS x PNCOLS cells of one code page 866 byte and
// one attribute each, drawn to a Terminal.
//
// All output goes into the cells. Outside a display batch every change is
// sent to the terminal at once; inside a batch (begin_batch/end_batch, may
// nest) changes only collect, and when the outermost batch ends the cells
// that differ from what the terminal shows are sent as runs. Writes are
// clipped to the screen. Keys are read through the screen so that pending
// output is shown before any wait.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal.h"
#include "screen/color.h"

namespace lorgis::screen {

using Cell = platform::Cell;

// A saved rectangle of cells (the screen image of SAVESCREEN and friends).
struct ScreenImage {
  int top = 0, left = 0, bottom = -1, right = -1;
  std::vector<Cell> cells;  // row by row
  int height() const { return bottom - top + 1; }
  int width() const { return right - left + 1; }
};

class Screen {
 public:
  Screen(platform::Terminal& terminal, int rows = 25, int cols = 80);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  platform::Terminal& terminal() { return terminal_; }

  // --- output ---
  // Writes code page 866 text at (row, col); what falls outside is clipped.
  void put(int row, int col, std::string_view text, Attr attr);
  void put_char(int row, int col, unsigned char ch, Attr attr);
  // Fills the rectangle with one character.
  void fill(int top, int left, int bottom, int right, unsigned char ch, Attr attr);
  // Changes only the attributes of the rectangle.
  void set_attr(int top, int left, int bottom, int right, Attr attr);
  void clear(Attr attr = kDefaultAttr) { fill(0, 0, rows_ - 1, cols_ - 1, ' ', attr); }

  // --- reading back ---
  Cell cell(int row, int col) const;  // blank W/N outside the screen
  // The bytes of `len` cells from (row, col).
  std::string text(int row, int col, int len) const;
  ScreenImage save(int top, int left, int bottom, int right) const;
  ScreenImage save_all() const { return save(0, 0, rows_ - 1, cols_ - 1); }
  // Puts an image back at its own place (or moved to top/left).
  void restore(const ScreenImage& image);
  void restore(const ScreenImage& image, int top, int left);

  // --- display batches ---
  void begin_batch();
  void end_batch();
  int batch_depth() const { return batch_; }
  // Sends every pending change and the cursor now (also done before reads).
  void refresh();
  // Forgets what the terminal shows and draws every cell again.
  void redraw_all();

  // --- cursor ---
  void set_cursor(int row, int col);
  int cursor_row() const { return cur_row_; }
  int cursor_col() const { return cur_col_; }
  void set_cursor_visible(bool visible);
  bool cursor_visible() const { return cur_visible_; }

  // --- keys ---
  // The next key: first the keyboard buffer (keys put by push_keys), then
  // the terminal. 0 when no key within `seconds` (0 = no wait,
  // platform::kWaitForever = no limit). Pending output is shown first; after
  // a resize of the terminal every cell is drawn again.
  int read_key(double seconds);
  // The break key: when an action is set, Alt+C typed on the terminal runs
  // it instead of being returned (the program ends there). Keys put into
  // the buffer never break. An empty function turns the break key off.
  void set_break_action(std::function<void()> action) { break_action_ = std::move(action); }
  // Puts keys into the keyboard buffer, in order, ahead of the terminal.
  void push_keys(const std::vector<int>& keys);
  bool key_buffered() const { return !buffer_.empty(); }
  void clear_key_buffer() { buffer_.clear(); }
  // Takes the keys typed on the terminal so far, in order, without waiting
  // (at most kTypedKeysLimit at a time); the break key still breaks. Keys
  // put into the buffer by the program stay there.
  std::vector<int> take_typed_keys();
  static constexpr std::size_t kTypedKeysLimit = 256;

  // Actions bound to keys (the key wait of the menus runs them while it
  // waits). An empty function removes the binding; returns the old one.
  using KeyAction = std::function<void()>;
  KeyAction set_key_action(int key, KeyAction action);
  const KeyAction* key_action(int key) const;  // nullptr when unbound

  // --- sound and time ---
  void tone(int frequency, double duration);
  // The signal for a refused key or a failed step: tone 200/1 twice.
  void double_beep();
  double now() const { return terminal_.now(); }
  // Shows pending output and lets `seconds` pass (on the virtual clock of
  // the headless terminal), e.g. to keep a pressed button in sight.
  void pause(double seconds);

 private:
  bool inside(int row, int col) const { return row >= 0 && row < rows_ && col >= 0 && col < cols_; }
  void touch(int row, int col, Cell c);
  void send_changes();

  platform::Terminal& terminal_;
  std::function<void()> break_action_;
  int rows_, cols_;
  std::vector<Cell> cells_;  // what the program wrote
  std::vector<Cell> shown_;  // what the terminal shows
  std::vector<bool> dirty_rows_;
  bool any_dirty_ = false;
  int batch_ = 0;
  int cur_row_ = 0, cur_col_ = 0;
  bool cur_visible_ = true;
  bool cursor_sent_ = false;
  std::vector<int> buffer_;
  std::map<int, KeyAction> actions_;
};

// Display batch for a scope.
class DisplayBatch {
 public:
  explicit DisplayBatch(Screen& s) : s_(s) { s_.begin_batch(); }
  ~DisplayBatch() { s_.end_batch(); }
  DisplayBatch(const DisplayBatch&) = delete;
  DisplayBatch& operator=(const DisplayBatch&) = delete;

 private:
  Screen& s_;
};

}  // namespace lorgis::screen
