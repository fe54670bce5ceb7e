// The headless terminal of the tests: a scripted keyboard, a virtual clock,
// a log of tones and a dump of the screen. Waits consume virtual time only.
#pragma once

#include "platform/terminal.h"

namespace lorgis::platform {

// A terminal without a terminal, for tests.
class HeadlessTerminal : public Terminal {
 public:
  explicit HeadlessTerminal(int rows = 25, int cols = 80);

  // --- the key script, consumed in order by read_key ---
  void push_key(int key);
  void push_keys(const std::vector<int>& keys);
  // Every byte of a code page 866 text as one key.
  void push_text(std::string_view cp866);
  // "The user presses nothing for `seconds`": waits use it up on the
  // virtual clock.
  void push_idle(double seconds);
  std::size_t pending_keys() const;

  // --- what happened ---
  struct Tone {
    int frequency;
    double duration;
    friend bool operator==(const Tone&, const Tone&) = default;
  };
  const std::vector<Tone>& tones() const { return tones_; }
  void clear_tones() { tones_.clear(); }
  // Number of double beeps (two consecutive tones 200/1) in the log.
  int double_beeps() const;

  // The screen as UTF-8 lines (control bytes as their DOS glyphs).
  std::vector<std::string> text_lines() const;
  std::string text_line(int row) const;
  // The code page 866 bytes of a row.
  std::string row_bytes(int row) const;
  Cell cell(int row, int col) const;
  // The colour string of a cell, e.g. "W+/B".
  std::string cell_color(int row, int col) const;
  // Colour strings of a row, one per cell, joined by blanks.
  std::string color_line(int row) const;

  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  bool cursor_visible() const { return cursor_visible_; }
  int flushes() const { return flushes_; }
  int cells_drawn() const { return cells_drawn_; }
  bool restored() const { return restored_; }
  // Advances the virtual clock (for tests of timed waits).
  void advance(double seconds) { clock_ += seconds; }

  // Terminal
  int rows() const override { return rows_; }
  int cols() const override { return cols_; }
  void draw(int row, int col, const Cell* cells, int count) override;
  void move_cursor(int row, int col) override;
  void show_cursor(bool visible) override;
  void flush() override { ++flushes_; }
  int read_key(double seconds) override;
  void set_key_layout(const KeyLayout& layout) override { layout_ = layout; }
  void tone(int frequency, double duration) override;
  double now() const override { return clock_; }
  void restore() override { restored_ = true; }

  // A wait for ever on an empty script returns Esc (so that loops end);
  // after this many such reads the test is stuck and the read throws.
  static constexpr int kStarvedLimit = 1000;

 private:
  struct Entry {
    int key;         // when idle == 0
    double idle;     // > 0: no key for this many seconds
  };
  int rows_, cols_;
  std::vector<Cell> cells_;
  std::vector<Entry> script_;
  std::size_t next_ = 0;
  std::vector<Tone> tones_;
  KeyLayout layout_;
  double clock_ = 0;
  int cursor_row_ = 0, cursor_col_ = 0;
  bool cursor_visible_ = true;
  int flushes_ = 0;
  int cells_drawn_ = 0;
  int starved_ = 0;
  bool restored_ = false;
};

}  // namespace lorgis::platform
