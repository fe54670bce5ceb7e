// Colour strings ("W+/B") to attributes and back, and comma lists of them.
#include "screen/color.h"

#include <cctype>

namespace lorgis::screen {

namespace {

// Converts between colour strings and attribute bytes. Each half of a pair is scanned letter by
// letter into a colour number, while two brightness flags are collected across both halves, and
// the result is packed into one byte. The list functions cut at commas and hand each piece to the
// single-pair parser, so blanks and the fallback work the same there.
constexpr const char* kNames[8] = {"N", "B", "G", "BG", "R", "RB", "GR", "W"};

// Colour number of a run of letters ("B", "G", "R" combine: "BG" is 3,
// "GR" and "RG" are 6); -1 when the half names no colour.
int half_color(std::string_view half, bool& bright, bool& bright_bg) {
  // The letters set bits, so "BGR" gives 1 | 2 | 4 = 7, the same as "W".
  int c = -1;
  for (char ch : half) {
    switch (std::toupper(static_cast<unsigned char>(ch))) {
      case 'N': c = c < 0 ? 0 : c; break;
      case 'B': c = (c < 0 ? 0 : c) | 1; break;
      case 'G': c = (c < 0 ? 0 : c) | 2; break;
      case 'R': c = (c < 0 ? 0 : c) | 4; break;
      case 'W': c = 7; break;
      case '+': bright = true; break;
      case '*': bright_bg = true; break;
      default: break;
    }
  }
  return c;
}

}  // namespace

Attr parse_color(std::string_view s, Attr fallback) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.empty()) return fallback;
  // Both calls below share these flags, so "W/B+" brightens the foreground: 7 | 8 = 15 on 1,
  // attribute 0x1F.
  bool bright = false, bright_bg = false;
  auto slash = s.find('/');
  std::string_view fg_half = s.substr(0, slash);
  std::string_view bg_half = slash == std::string_view::npos ? std::string_view{} : s.substr(slash + 1);
  int fg = half_color(fg_half, bright, bright_bg);
  int bg = half_color(bg_half, bright, bright_bg);
  if (fg < 0) fg = 0;
  if (bg < 0) bg = 0;
  if (bright) fg |= 8;
  if (bright_bg) bg |= 8;
  return make_attr(fg, bg);
}

std::vector<Attr> parse_color_list(std::string_view list, Attr fallback) {
  std::vector<Attr> out;
  // The piece is stored before the end test, so an empty list gives one entry and a trailing comma
  // adds one.
  for (;;) {
    auto comma = list.find(',');
    out.push_back(parse_color(list.substr(0, comma), fallback));
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return out;
}

Attr color_list_entry(std::string_view list, int pos, Attr fallback) {
  if (pos < 1) return fallback;
  for (int i = 1;; ++i) {
    auto comma = list.find(',');
    // Tested before the missing comma, or the last entry could not be reached.
    if (i == pos) return parse_color(list.substr(0, comma), fallback);
    if (comma == std::string_view::npos) return fallback;
    list.remove_prefix(comma + 1);
  }
}

std::string color_string(Attr a) {
  std::string s = kNames[attr_fg(a) & 7];
  if (attr_fg(a) & 8) s += '+';
  s += '/';
  s += kNames[attr_bg(a) & 7];
  if (attr_bg(a) & 8) s += '*';
  return s;
}

}  // namespace lorgis::screen
