// The cells of the logical screen, display batches, sending changed cells to
// the terminal, and key reading with the bound key actions.
#include "screen/screen.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/terminal_headless.h"
#include "screen/keys.h"

namespace lorgis::screen {

// Keeps two grids of cells, what the program wants shown and what the terminal was last sent, and
// sends only the differences. Drawing calls clip to the screen, change the wanted grid through
// touch(), which marks the row dirty, and refresh at once unless a batch is open. Inside a batch
// changes pile up until the outermost end_batch(). Waiting for a key or pausing sends them even
// then, while keys pushed back by the program are handed out first without touching the terminal.
Screen::Screen(platform::Terminal& terminal, int rows, int cols)
    : terminal_(terminal),
      rows_(rows),
      cols_(cols),
      cells_(static_cast<std::size_t>(rows * cols)),
      // Nothing is known about the terminal yet: mark every cell unlike
      // anything a program writes so that the first refresh draws all.
      shown_(static_cast<std::size_t>(rows * cols), Cell{0, 0xFF}),
      dirty_rows_(static_cast<std::size_t>(rows), true),
      any_dirty_(true) {}

// The caller must have clipped row and col, since nothing is checked here. Writing a cell's
// present value marks nothing, so repainting unchanged text costs no output.
void Screen::touch(int row, int col, Cell c) {
  auto& cell = cells_[static_cast<std::size_t>(row * cols_ + col)];
  if (cell == c) return;
  cell = c;
  dirty_rows_[static_cast<std::size_t>(row)] = true;
  any_dirty_ = true;
}

void Screen::put(int row, int col, std::string_view text, Attr attr) {
  if (row < 0 || row >= rows_) return;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The column may start left of the screen: "ABCDE" at column -2 drops A and B and puts C in
    // column 0.
    long c = col + static_cast<long>(i);
    if (c >= cols_) break;
    if (c >= 0) touch(row, static_cast<int>(c), Cell{static_cast<unsigned char>(text[i]), attr});
  }
  if (batch_ == 0) refresh();
}

void Screen::put_char(int row, int col, unsigned char ch, Attr attr) {
  if (!inside(row, col)) return;
  touch(row, col, Cell{ch, attr});
  if (batch_ == 0) refresh();
}

void Screen::fill(int top, int left, int bottom, int right, unsigned char ch, Attr attr) {
  // An area wholly outside the screen ends up with its bounds crossed, so the loops below do
  // nothing.
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, rows_ - 1);
  right = std::min(right, cols_ - 1);
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) touch(r, c, Cell{ch, attr});
  if (batch_ == 0) refresh();
}

void Screen::set_attr(int top, int left, int bottom, int right, Attr attr) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, rows_ - 1);
  right = std::min(right, cols_ - 1);
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) touch(r, c, Cell{cell(r, c).ch, attr});
  if (batch_ == 0) refresh();
}

Cell Screen::cell(int row, int col) const {
  if (!inside(row, col)) return Cell{};
  return cells_[static_cast<std::size_t>(row * cols_ + col)];
}

std::string Screen::text(int row, int col, int len) const {
  std::string out;
  for (int i = 0; i < len; ++i) out += static_cast<char>(cell(row, col + i).ch);
  return out;
}

// Cells outside the screen are stored as default cells instead of being left out, so the image
// always holds height times width cells and restore() can index it row by row.
ScreenImage Screen::save(int top, int left, int bottom, int right) const {
  ScreenImage img{top, left, bottom, right, {}};
  if (bottom < top || right < left) return img;
  img.cells.reserve(static_cast<std::size_t>(img.height() * img.width()));
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) img.cells.push_back(cell(r, c));
  return img;
}

void Screen::restore(const ScreenImage& image) { restore(image, image.top, image.left); }

void Screen::restore(const ScreenImage& image, int top, int left) {
  int h = image.height(), w = image.width();
  // Guards the indexing below against an empty image or one with fewer cells than its rectangle
  // needs.
  if (h <= 0 || w <= 0 || image.cells.size() < static_cast<std::size_t>(h * w)) return;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c)
      if (inside(top + r, left + c)) touch(top + r, left + c, image.cells[static_cast<std::size_t>(r * w + c)]);
  if (batch_ == 0) refresh();
}

void Screen::begin_batch() { ++batch_; }

void Screen::end_batch() {
  // Batches nest, and only the end that brings the count to 0 sends anything. An extra end_batch()
  // is ignored, so the count never goes negative.
  if (batch_ > 0 && --batch_ == 0) {
    send_changes();
    terminal_.flush();
  }
}

void Screen::send_changes() {
  if (any_dirty_) {
    for (int r = 0; r < rows_; ++r) {
      if (!dirty_rows_[static_cast<std::size_t>(r)]) continue;
      // The mark says only that the row may differ. A cell changed and then changed back leaves
      // its row marked, and the comparison below then sends nothing for it.
      dirty_rows_[static_cast<std::size_t>(r)] = false;
      const Cell* want = &cells_[static_cast<std::size_t>(r * cols_)];
      Cell* have = &shown_[static_cast<std::size_t>(r * cols_)];
      int c = 0;
      while (c < cols_) {
        if (want[c] == have[c]) {
          ++c;
          continue;
        }
        // Neighbouring changed cells go out as one run: changes in columns 3 to 5 and 9 make two
        // draw calls, of lengths 3 and 1. The shown grid is updated along the way, so the next
        // refresh starts from what was sent.
        int start = c;
        while (c < cols_ && !(want[c] == have[c])) {
          have[c] = want[c];
          ++c;
        }
        terminal_.draw(r, start, want + start, c - start);
      }
    }
    any_dirty_ = false;
  }
  // The cursor has its own flag, so moving or hiding it reaches the terminal even when no cell
  // changed.
  if (!cursor_sent_) {
    terminal_.move_cursor(cur_row_, cur_col_);
    terminal_.show_cursor(cur_visible_);
    cursor_sent_ = true;
  }
}

void Screen::refresh() {
  send_changes();
  terminal_.flush();
}

void Screen::redraw_all() {
  // Forgetting what was shown is not enough: rows not marked dirty are skipped when sending, so
  // all of them are marked too.
  std::fill(shown_.begin(), shown_.end(), Cell{0, 0xFF});
  std::fill(dirty_rows_.begin(), dirty_rows_.end(), true);
  any_dirty_ = true;
  cursor_sent_ = false;
  if (batch_ == 0) refresh();
}

void Screen::set_cursor(int row, int col) {
  cur_row_ = row;
  cur_col_ = col;
  cursor_sent_ = false;
  if (batch_ == 0) refresh();
}

void Screen::set_cursor_visible(bool visible) {
  cur_visible_ = visible;
  cursor_sent_ = false;
  if (batch_ == 0) refresh();
}

int Screen::read_key(double seconds) {
  // Pushed keys come back in the order they were pushed, with no refresh and without running the
  // break action.
  if (!buffer_.empty()) {
    int k = buffer_.front();
    buffer_.erase(buffer_.begin());
    return k;
  }
  // A wait shows everything, even inside a batch left open by mistake.
  refresh();
  const double deadline = seconds > 0 ? terminal_.now() + seconds : 0;
  for (;;) {
    const int key = terminal_.read_key(seconds);
    if (key != platform::kTerminalResized) {
      if (key == K_ALT_C && break_action_) break_action_();
      return key;
    }
    // The terminal lost what it showed: draw every cell again and go on
    // waiting for the rest of the time.
    redraw_all();
    // Needed inside an open batch, where redraw_all() only marks the cells and sends nothing.
    refresh();
    if (seconds > 0) {
      // A resize does not restart the wait: with 5 seconds asked and 2 gone, the next read gets 3.
      // When none are left, 0 is returned as for no key.
      seconds = deadline - terminal_.now();
      if (seconds <= 0) return 0;
    }
  }
}

// Collects keys until the terminal reports none, leaving the pushed-key buffer alone. The break
// action runs for Alt-C, yet the key is still returned in the list. A resize redraws the screen
// and does not count towards the limit.
std::vector<int> Screen::take_typed_keys() {
  std::vector<int> keys;
  // A terminal that is gone answers every read with Esc: the limit ends
  // the look there too.
  while (keys.size() < kTypedKeysLimit) {
    const int key = terminal_.read_key(0);
    if (key == 0) break;
    if (key == platform::kTerminalResized) {
      redraw_all();
      refresh();
      continue;
    }
    if (key == K_ALT_C && break_action_) break_action_();
    keys.push_back(key);
  }
  return keys;
}

void Screen::push_keys(const std::vector<int>& keys) { buffer_.insert(buffer_.end(), keys.begin(), keys.end()); }

// Returns the previous action so that a caller can put it back later. An empty action removes the
// binding, so key_action() then gives nullptr.
Screen::KeyAction Screen::set_key_action(int key, KeyAction action) {
  KeyAction old;
  auto it = actions_.find(key);
  if (it != actions_.end()) {
    old = std::move(it->second);
    actions_.erase(it);
  }
  if (action) actions_[key] = std::move(action);
  return old;
}

// The pointer refers to the stored entry and is no longer valid once set_key_action() is called
// for the same key, even by the action itself.
const Screen::KeyAction* Screen::key_action(int key) const {
  auto it = actions_.find(key);
  return it == actions_.end() ? nullptr : &it->second;
}

void Screen::tone(int frequency, double duration) { terminal_.tone(frequency, duration); }

void Screen::double_beep() {
  tone(200, 1);
  tone(200, 1);
}

void Screen::pause(double seconds) {
  // Shows pending changes even inside a batch, so the pause is spent looking at the current
  // screen.
  refresh();
  // A headless terminal has its own time moved forward, so the program does not really sleep.
  if (auto* h = dynamic_cast<platform::HeadlessTerminal*>(&terminal_)) {
    h->advance(seconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace lorgis::screen
