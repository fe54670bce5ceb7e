// The headless terminal: the scripted keys, the virtual clock, the cells and
// colours written, and the screen dump.
#include "platform/terminal_headless.h"

#include <stdexcept>

#include "text/cp866.h"

namespace lorgis::platform {

KeyLayout KeyLayout::standard() {
  static const KeyLayout layout{
      std::string("`1234567890-=\\QWERTYUIOP[]ASDFGHJKL;'ZXCVBNM,./"),
      std::string("`1234567890-=\\ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮ/"_cp),
      std::string("\x29\x78\x79\x7A\x7B\x7C\x7D\x7E\x7F\x80\x81\x82\x83\x2B"
                  "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B"
                  "\x1E\x1F\x20\x21\x22\x23\x24\x25\x26\x27\x28"
                  "\x2C\x2D\x2E\x2F\x30\x31\x32\x33\x34\x35"),
  };
  return layout;
}

HeadlessTerminal::HeadlessTerminal(int rows, int cols)
    : rows_(rows), cols_(cols), cells_(static_cast<std::size_t>(rows * cols)), layout_(KeyLayout::standard()) {}

void HeadlessTerminal::push_key(int key) { script_.push_back({key, 0}); }

void HeadlessTerminal::push_keys(const std::vector<int>& keys) {
  for (int k : keys) push_key(k);
}

void HeadlessTerminal::push_text(std::string_view cp866) {
  for (char c : cp866) push_key(static_cast<unsigned char>(c));
}

void HeadlessTerminal::push_idle(double seconds) {
  if (seconds > 0) script_.push_back({0, seconds});
}

std::size_t HeadlessTerminal::pending_keys() const {
  std::size_t n = 0;
  for (std::size_t i = next_; i < script_.size(); ++i)
    if (script_[i].idle <= 0) ++n;
  return n;
}

int HeadlessTerminal::read_key(double seconds) {
  double left = seconds;  // < 0: no limit
  while (next_ < script_.size()) {
    Entry& e = script_[next_];
    if (e.idle <= 0) {
      ++next_;
      return e.key;
    }
    if (left >= 0 && left < e.idle) {
      // The wait ends inside the quiet spell.
      clock_ += left;
      e.idle -= left;
      return 0;
    }
    clock_ += e.idle;
    if (left >= 0) left -= e.idle;
    ++next_;
  }
  if (left >= 0) {
    clock_ += left;
    return 0;
  }
  if (++starved_ > kStarvedLimit) throw std::logic_error("headless terminal: the key script ran out");
  return 27;
}

void HeadlessTerminal::draw(int row, int col, const Cell* cells, int count) {
  for (int i = 0; i < count; ++i) {
    int c = col + i;
    if (row < 0 || row >= rows_ || c < 0 || c >= cols_) continue;
    cells_[static_cast<std::size_t>(row * cols_ + c)] = cells[i];
    ++cells_drawn_;
  }
}

void HeadlessTerminal::move_cursor(int row, int col) {
  cursor_row_ = row;
  cursor_col_ = col;
}

void HeadlessTerminal::show_cursor(bool visible) { cursor_visible_ = visible; }

void HeadlessTerminal::tone(int frequency, double duration) { tones_.push_back({frequency, duration}); }

int HeadlessTerminal::double_beeps() const {
  int n = 0;
  for (std::size_t i = 0; i + 1 < tones_.size(); ++i) {
    if (tones_[i] == Tone{200, 1} && tones_[i + 1] == Tone{200, 1}) {
      ++n;
      ++i;
    }
  }
  return n;
}

Cell HeadlessTerminal::cell(int row, int col) const {
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return Cell{};
  return cells_[static_cast<std::size_t>(row * cols_ + col)];
}

std::string HeadlessTerminal::row_bytes(int row) const {
  std::string out;
  for (int c = 0; c < cols_; ++c) out += static_cast<char>(cell(row, c).ch);
  return out;
}

std::string HeadlessTerminal::text_line(int row) const {
  std::string out;
  for (int c = 0; c < cols_; ++c) text::append_utf8(out, text::display_unicode(cell(row, c).ch));
  return out;
}

std::vector<std::string> HeadlessTerminal::text_lines() const {
  std::vector<std::string> out;
  for (int r = 0; r < rows_; ++r) out.push_back(text_line(r));
  return out;
}

std::string HeadlessTerminal::cell_color(int row, int col) const {
  static constexpr const char* kNames[8] = {"N", "B", "G", "BG", "R", "RB", "GR", "W"};
  auto a = cell(row, col).attr;
  std::string s = kNames[a & 7];
  if (a & 8) s += '+';
  s += '/';
  s += kNames[(a >> 4) & 7];
  if (a & 0x80) s += '*';
  return s;
}

std::string HeadlessTerminal::color_line(int row) const {
  std::string out;
  for (int c = 0; c < cols_; ++c) {
    if (c) out += ' ';
    out += cell_color(row, c);
  }
  return out;
}

}  // namespace lorgis::platform
