// The status line of the desktop: a function-key bar or a free text.
//
// Key-bar mode, ten slots of 8 columns:
//
//   col 0        8        16             72
//       1Помощь  2        3Запись  ...   0Выход
//       ^ key digit in ROLE_KEYNUM, label (7 columns) in ROLE_STATUS
#include <algorithm>

#include "screen/shell.h"
#include "screen/shell_texts.h"

namespace lorgis::screen {

namespace {

// A blank is a separator too, so a label in a key bar is one word without blanks.
constexpr std::string_view kKeyBarSeparators = "~;,| ";
constexpr int kSlotWidth = 8;
constexpr int kLabelWidth = 7;
constexpr int kAlignWidth = 80;

}  // namespace

// Splits the bar into tokens, each a key digit followed by its label, and files the label under
// that key's slot. The fixed bar is read first, so a caller's token for the same digit replaces
// its label. A token that does not begin with a digit is dropped, and a key not mentioned keeps an
// empty label.
std::array<std::string, 10> parse_key_bar(std::string_view key_bar) {
  std::array<std::string, 10> labels;
  std::string all = std::string(shell_texts::kFixedKeyBar) + std::string(key_bar);
  std::string_view s = all;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && kKeyBarSeparators.find(s[i]) != std::string_view::npos) ++i;
    if (i >= s.size()) break;
    std::size_t j = i;
    while (j < s.size() && kKeyBarSeparators.find(s[j]) == std::string_view::npos) ++j;
    std::string_view token = s.substr(i, j - i);
    char digit = token[0];
    if (digit >= '0' && digit <= '9') {
      // The slots follow the keyboard: "1" gives slot 0, "9" gives slot 8, and "0" comes last as
      // slot 9.
      int slot = digit == '0' ? 9 : digit - '1';
      labels[static_cast<std::size_t>(slot)] = std::string(token.substr(1));
    }
    i = j;
  }
  return labels;
}

ScreenImage Shell::PSTAT() {
  int row = settings_.PNROWS - 1;
  return screen_.save(row, 0, row, settings_.PNCOLS - 1);
}

ScreenImage Shell::PSTAT(std::string_view key_bar) {
  // The row has to be saved before it is filled; the caller hands this image to PRESTSTAT to undo
  // the change.
  ScreenImage old = PSTAT();
  int row = settings_.PNROWS - 1;
  Attr status = role_attr(settings_, PAL_DESKTOP, ROLE_STATUS);
  Attr keynum = role_attr(settings_, PAL_DESKTOP, ROLE_KEYNUM);
  auto labels = parse_key_bar(key_bar);
  DisplayBatch batch(screen_);
  screen_.fill(row, 0, row, settings_.PNCOLS - 1, ' ', status);
  for (int slot = 0; slot < 10; ++slot) {
    int col = slot * kSlotWidth;
    screen_.put_char(row, col, static_cast<unsigned char>(slot == 9 ? '0' : '1' + slot), keynum);
    std::string label = labels[static_cast<std::size_t>(slot)];
    // Pads a short label and cuts a long one to 7 columns, so it never runs into the next key
    // digit.
    label.resize(kLabelWidth, ' ');
    screen_.put(row, col + 1, label, status);
  }
  return old;
}

ScreenImage Shell::PSTAT(std::string_view text, int alignment) {
  ScreenImage old = PSTAT();
  int row = settings_.PNROWS - 1;
  Attr status = role_attr(settings_, PAL_DESKTOP, ROLE_STATUS);
  Attr high = role_attr(settings_, PAL_DESKTOP, ROLE_STATUSHI);
  int width = 0;
  for (char c : text)
    if (c != '~') ++width;
  width = std::min(width, kAlignWidth);
  // Negative is left, zero centre, positive right. A text of 20 columns starts at column 0, 30 or
  // 60.
  int col = alignment < 0 ? 0 : alignment == 0 ? (kAlignWidth - width) / 2 : kAlignWidth - width;
  DisplayBatch batch(screen_);
  screen_.fill(row, 0, row, settings_.PNCOLS - 1, ' ', status);
  // Colours alternate after every non-empty piece. "a~b" draws b highlighted, while "~a~b"
  // highlights a, because the empty piece before the first mark does not switch the colour.
  bool use_high = !text.empty() && text.front() == '~';
  std::size_t i = 0;
  // The position may equal the length after a closing mark; that round finds an empty piece and
  // ends the loop.
  while (i <= text.size()) {
    std::size_t j = text.find_first_of("~'", i);
    if (j == std::string_view::npos) j = text.size();
    std::string_view piece = text.substr(i, j - i);
    if (!piece.empty()) {
      screen_.put(row, col, piece, use_high ? high : status);
      col += static_cast<int>(piece.size());
      use_high = !use_high;
    }
    i = j + 1;
  }
  return old;
}

void Shell::PRESTSTAT(const ScreenImage& line) { screen_.restore(line); }

}  // namespace lorgis::screen
