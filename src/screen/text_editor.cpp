// The fixed-length wrapped text editor (PEDITOR) and its window (PWEDITOR).
#include "screen/text_editor.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "screen/edit_field.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/palette.h"
#include "screen/read_loop.h"
#include "screen/window.h"
#include "screen/word_wrap.h"

namespace lorgis::screen {
namespace {

constexpr unsigned char kFill = 0xB0;  // ░
// Stands for "|" while wrapping: in an edited text it is a plain character,
// not a forced break, so that every character keeps its place.
constexpr char kBarStandIn = '\x01';

// Only a space and the listed punctuation end a word, so "|" and "-" count as part of one when
// Ctrl+Backspace looks for the word start.
bool ends_word(char c) { return c == ' ' || std::string_view(";.,!?:").find(c) != std::string_view::npos; }

// Edits the caller's string in place and keeps it exactly max_ characters long, padded with
// spaces. The cursor is held in run() as an index into that string; place() turns it into a line
// and column using the lines that draw() wrapped last. After a text change draw() must therefore
// come before place().
class Editor {
 public:
  Editor(ReadSystem& rs, int row, int col, int width, int height, std::string& text, int max_length,
         EditField* field)
      : rs_(rs), wm_(rs.wm()), row_(row), col_(col), width_(width), height_(height), text_(text),
        max_(max_length), field_(field) {}

  void draw(bool editing) {
    wrap();
    const Attr attr = wm_.role(editing ? ROLE_FOCUS : ROLE_BAR);
    wm_.begin_batch();
    wm_.fill(row_, col_, row_ + height_ - 1, col_ + width_ - 1, editing ? kFill : ' ', attr);
    for (int i = 0; i < shown(); ++i) {
      std::string line = lines_[static_cast<std::size_t>(i)].text;
      std::replace(line.begin(), line.end(), kBarStandIn, '|');
      // The hyphen is only drawn, never stored in the line's text, so line lengths still add up to
      // positions in the string.
      if (lines_[static_cast<std::size_t>(i)].hyphen) line += '-';
      wm_.say(row_ + i, col_, line, attr);
    }
    wm_.end_batch();
  }

  void run() {
    // Kept so that Esc can restore the text as it was on entry.
    const std::string start = text_;
    int abs = 0;
    draw(true);
    place(abs);
    for (;;) {
      wm_.screen().set_cursor_visible(true);
      const int key = field_ == nullptr ? INKEYTRAP(wm_, 0) : rs_.read_key();
      // Cursor cell from the last place(); the cases below move abs relative to it.
      const int li = line_, ci = col_in_line_;
      const int len = line_len(li);
      bool changed = false;
      switch (key) {
        case K_LEFT:
        case K_CTRL_LEFT:
          if (ci > 0) abs -= 1;
          else if (li > 0) abs = line_start(li - 1) + std::max(0, line_len(li - 1) - 1);
          break;
        case K_RIGHT:
        case K_CTRL_RIGHT:
          if (ci < len - 1) abs += 1;
          else if (li + 1 < shown()) abs = line_start(li + 1);
          break;
        case K_UP:
        case K_DOWN:
          // In a form, plain Up and Down are offered to the form first; Ctrl+Up and Ctrl+Down
          // still move between the lines of the text.
          if (field_ != nullptr) {
            if (pass_on(key)) return;
            continue;
          }
          [[fallthrough]];
        case K_CTRL_UP:
        case K_CTRL_DOWN: {
          const int to = (key == K_UP || key == K_CTRL_UP) ? li - 1 : li + 1;
          // Keeps the column, cut back to the last character when the target line is shorter.
          if (to >= 0 && to < shown()) abs = line_start(to) + std::min(ci, std::max(0, line_len(to) - 1));
          break;
        }
        case K_HOME:
          if (field_ != nullptr) {
            if (pass_on(key)) return;
            continue;
          }
          abs = 0;
          break;
        case K_END:
          if (shown() > 0) abs = line_start(shown() - 1) + std::max(0, line_len(shown() - 1) - 1);
          break;
        case K_CTRL_HOME:
          abs = line_start(li);
          break;
        case K_CTRL_END:
          abs = line_start(li) + std::max(0, len - 1);
          break;
        case K_INS:
          rs_.toggle_insert();
          break;
        case K_DEL:
          if (abs < max_) {
            erase(abs, 1);
            changed = true;
          }
          break;
        case K_BS:
          if (abs > 0) {
            erase(abs - 1, 1);
            abs -= 1;
            changed = true;
          }
          break;
        case K_CTRL_BS: {
          // Skips the separators before the cursor, then the word before them. In "one two, " at
          // position 9 the first loop stops at 7 and the second at 4, leaving "one ".
          int from = abs;
          while (from > 0 && ends_word(text_[static_cast<std::size_t>(from - 1)])) --from;
          while (from > 0 && !ends_word(text_[static_cast<std::size_t>(from - 1)])) --from;
          if (from < abs) {
            erase(from, abs - from);
            abs = from;
            changed = true;
          }
          break;
        }
        case K_ESC:
          // With changes present, Esc only undoes them and editing goes on; a further Esc on the
          // unchanged text leaves, or goes to the form.
          if (text_ != start) {
            text_ = start;
            abs = 0;
            changed = true;
            break;
          }
          if (field_ == nullptr) return;
          if (pass_on(key)) return;
          continue;
        default:
          if (field_ == nullptr && (key == K_F10 || key == K_ENTER)) return;
          if (key >= 32 && key <= 255 && abs < max_) {
            // A character with a key action assigned to it goes to the form instead of being
            // typed.
            if (field_ != nullptr && rs_.wm().screen().key_action(key) != nullptr) {
              if (pass_on(key)) return;
              continue;
            }
            type(abs, static_cast<char>(key));
            // The cursor stops on the last position: with max_ = 10, typing at 9 leaves it at 9,
            // so the next character lands there too.
            abs = std::min(abs + 1, std::max(0, max_ - 1));
            changed = true;
            break;
          }
          if (field_ != nullptr && pass_on(key)) return;
          break;
      }
      if (changed) draw(true);
      place(abs);
    }
  }

 private:
  // Wrapped lines beyond the height are not drawn, and End goes no further than the last one
  // shown.
  int shown() const { return std::min(height_, static_cast<int>(lines_.size())); }
  int line_len(int i) const {
    return i >= 0 && i < static_cast<int>(lines_.size()) ? static_cast<int>(lines_[static_cast<std::size_t>(i)].text.size()) : 0;
  }
  int line_start(int i) const {
    int s = 0;
    for (int k = 0; k < i && k < static_cast<int>(lines_.size()); ++k) s += line_len(k);
    return s;
  }

  void wrap() {
    std::string t = text_;
    std::replace(t.begin(), t.end(), '|', kBarStandIn);
    // Wraps one column short of the width, which leaves room for the hyphen draw() may add.
    lines_ = PWRAP(t, std::max(1, width_ - 1));
  }

  // Puts the cursor on the line and column of text position `abs`.
  void place(int abs) {
    int start = 0;
    line_ = 0;
    col_in_line_ = 0;
    // With lines of 9 and 5 characters, position 11 fails 11 < 9, then matches 11 < 14 on the
    // second line at column 2. A position past the shown lines stays on the last one, its column
    // clamped below.
    for (int i = 0; i < shown(); ++i) {
      const int len = line_len(i);
      line_ = i;
      col_in_line_ = abs - start;
      if (abs < start + len) break;
      start += len;
    }
    col_in_line_ = std::clamp(col_in_line_, 0, std::max(0, std::min(line_len(line_), width_ - 1)));
    wm_.set_cursor(row_ + line_, col_ + col_in_line_);
  }

  void erase(int at, int n) {
    text_.erase(static_cast<std::size_t>(at), static_cast<std::size_t>(n));
    // Refills the end with spaces, since the other methods index the text up to max_.
    text_.resize(static_cast<std::size_t>(max_), ' ');
  }

  void type(int at, char c) {
    if (rs_.insert) {
      text_.insert(static_cast<std::size_t>(at), 1, c);
      text_.resize(static_cast<std::size_t>(max_));  // the last character is lost
    } else {
      text_[static_cast<std::size_t>(at)] = c;
    }
  }

  // Inside a form: the key goes to the form's key handling. True when it
  // was taken (the visit ends).
  bool pass_on(int key) {
    const xbase::Value before(text_);
    // The form's variable must hold the current text before the key is handled; it is read back
    // afterwards because the handling may have changed it.
    field_->var_put(before);
    const bool taken = rs_.PGAPPLYKEY(*field_, key);
    const xbase::Value after = field_->var_get();
    if (after.is_string()) {
      text_ = after.str();
      text_.resize(static_cast<std::size_t>(max_), ' ');
    }
    if (!taken) {
      draw(true);
      return false;
    }
    return true;
  }

  ReadSystem& rs_;
  WindowManager& wm_;
  int row_, col_, width_, height_;
  std::string& text_;
  int max_;
  EditField* field_;
  // Refreshed only by draw(), through wrap().
  std::vector<WrappedLine> lines_;
  int line_ = 0, col_in_line_ = 0;
};

}  // namespace

std::string PEDITOR(ReadSystem& rs, int row, int col, int width, int height, std::string& text, int max_length,
                    bool editing, EditField* form_field) {
  if (max_length < 0) max_length = static_cast<int>(text.size());
  text.resize(static_cast<std::size_t>(max_length), ' ');
  // Enough rows for the wrap width: 50 characters at width 11 give 50 / 10 + 1 = 6. Width 1 is
  // handled apart to avoid dividing by zero.
  if (height <= 0) height = width > 1 ? max_length / (width - 1) + 1 : 1;
  if (width < 1) return text;
  // Taken after padding, so that padding alone does not count as a change.
  const std::string start = text;
  Editor ed(rs, row, col, width, height, text, max_length, form_field);
  if (!editing) {
    ed.draw(false);
    return text;
  }
  ed.run();
  rs.wm().screen().set_cursor_visible(false);
  ed.draw(false);
  if (form_field != nullptr) {
    text.resize(static_cast<std::size_t>(max_length), ' ');
    // The form's variable and its updated flag are touched only when the text differs from the one
    // on entry.
    if (text != start) {
      form_field->var_put(xbase::Value(text));
      rs.state.updated = true;
    }
  }
  return text;
}

// Works on its own copy of the text, so the caller gets the result only through the return value;
// if the window cannot be opened, that is the text as passed in.
std::string PWEDITOR(ReadSystem& rs, std::optional<int> top, std::optional<int> left, int width, int height,
                     std::string text, int max_length, int position_mode) {
  if (max_length < 0) max_length = static_cast<int>(text.size());
  // Two rows more than PEDITOR would choose, for the frame: 50 characters at width 11 give 8, of
  // which 6 are passed on as text rows.
  if (height <= 0) height = width > 1 ? max_length / (width - 1) + 3 : 3;
  WindowManager& wm = rs.wm();
  WinElem e;
  e.palette = PAL_WINDOW;
  e.height = height;
  e.width = width + 2;
  e.top = top;
  e.left = left;
  e.frame = true;
  e.shadow = true;
  e.position_mode = position_mode;
  e.dim_previous = true;
  if (wm.XPWOPEN(e) < 0) return text;
  // Without a form field, Enter or F10 ends the edit, as does Esc on unchanged text.
  PEDITOR(rs, 0, 0, width, height - 2, text, max_length, true, nullptr);
  wm.XPWCLOSE();
  return text;
}

}  // namespace lorgis::screen
