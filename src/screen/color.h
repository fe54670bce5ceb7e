// Colour attributes and colour strings.
//
// An attribute is the byte of a text-mode screen cell: low nibble the
// foreground (0..15), high nibble the background (0..15). Blinking is off,
// so background 8..15 is a bright background.
//
//   colour   N  B  G  BG R  RB GR W      "+" bright foreground (+8)
//   number   0  1  2  3  4  5  6  7      "*" bright background (+8)
//
// A colour string is "fg/bg" with the letters above, e.g. "W+/B", "N/W*",
// "+W/B", "*+W/B": "+" and "*" may stand anywhere in the pair and act on the
// foreground and the background respectively. A colour list joins several
// colour strings with ","; entries are addressed by position, 1 = standard,
// 2 = enhanced, ...
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lorgis::screen {

using Attr = std::uint8_t;

inline constexpr Attr kDefaultAttr = 0x07;  // "W/N"

constexpr Attr make_attr(int fg, int bg) {
  return static_cast<Attr>((fg & 0x0F) | ((bg & 0x0F) << 4));
}
constexpr int attr_fg(Attr a) { return a & 0x0F; }
constexpr int attr_bg(Attr a) { return (a >> 4) & 0x0F; }

// Parses one colour string. Unknown characters are skipped; a missing
// foreground or background is black ("W" alone is "W/N"); an empty string
// gives `fallback`.
Attr parse_color(std::string_view s, Attr fallback = kDefaultAttr);

// Parses a comma list; an empty entry gives `fallback`.
std::vector<Attr> parse_color_list(std::string_view list, Attr fallback = kDefaultAttr);

// Entry `pos` (1-based) of a colour list; `fallback` when the list is
// shorter or the entry is empty.
Attr color_list_entry(std::string_view list, int pos, Attr fallback = kDefaultAttr);

// The canonical colour string of an attribute: "W+/B", "N/W*", "GR/N".
std::string color_string(Attr a);

}  // namespace lorgis::screen
