// The built-in palettes, the palette file's table when it is usable, and the
// colour of a role in the current display type.
#include "screen/palette.h"

#include <sstream>

namespace lorgis::screen {

namespace {

// The built-in colour table, one line per role: the role number, then for
// each of the five palettes the four colour strings (DISP_E, DISP_C,
// DISP_B, DISP_M) or "-" where the palette has no such role. Roles 7, 8,
// 15, 16 and 28 are reserved slots no code reads; they hold "W/N".
constexpr const char* kBuiltin = R"(
1  W/N W/N W/N W/N        *N/W N/W N/W N/W      +W/B +W/B +W/GR N/W    *+W/B +W/B +W/BG N/W    +W/G +W/B +W/GR N/W
2  +W/N +W/N +W/N W/N     *N/W N/W N/W N/W      +W/B +W/B +W/GR N/W    *+W/B +W/B +W/BG N/W    +W/G +W/B +W/GR N/W
3  *N/W N/W N/W N/W       +W/N +W/N +W/N W/N    *B/W B/W N/W W/N       *B/W B/W N/W W/N        *B/W B/W N/W W/N
4  *R/W R/W +W/BG N/W     +W/N +W/N +W/N W/N    *B/W B/W N/W W/N       *B/W B/W N/W W/N        *B/W B/W N/W W/N
5  -                      *+W/N +W/N +W/N W/N   +W/N +W/N +W/N W/N     +W/B +W/N +W/N W/N      +W/N +W/N +W/N W/N
6  -                      +W/N +W/N +W/N W/N    *+W/B +G/N +W/N W/N    +W/N +BG/N +W/N W/N     *+W/B +G/N +W/N W/N
7  -                      W/N W/N W/N W/N       W/N W/N W/N W/N        W/N W/N W/N W/N         W/N W/N W/N W/N
8  -                      W/N W/N W/N W/N       W/N W/N W/N W/N        W/N W/N W/N W/N         W/N W/N W/N W/N
9  -                      *N/W N/W N/W N/W      W/B W/B W/GR N/W       *W/B W/B W/BG N/W       W/G W/B W/GR N/W
10 -                      *W/W +N/W BG/W N/W    W/B W/B W/GR N/W       *+BG/B +BG/B W/BG N/W   W/G W/B W/GR N/W
11 -                      W/N W/N W/N W/N       B/W B/W +B/W W/N       B/W B/W +B/W W/N        B/W B/W +B/W W/N
12 -                      W/N W/N W/N W/N       B/W B/W +B/W W/N       B/W B/W +B/W W/N        B/W B/W +B/W W/N
13 -                      *W/N W/N W/N W/N      W/N W/N W/N W/N        W/B W/N W/N W/N         W/N W/N W/N W/N
14 -                      W/N W/N W/N W/N       *W/B G/N W/N W/N       W/N BG/N W/N W/N        *W/B G/N W/N W/N
15 -                      W/N W/N W/N W/N       W/N W/N W/N W/N        W/N W/N W/N W/N         W/N W/N W/N W/N
16 -                      W/N W/N W/N W/N       W/N W/N W/N W/N        W/N W/N W/N W/N         W/N W/N W/N W/N
17 -                      +W/N +W/N +W/N W/N    +W/N +W/N +W/N W/N     +W/B +W/N +W/RB W/N     +W/N +W/N +W/N W/N
18 -                      +N/N +N/N +N/N N/N    W/N W/N W/N W/N        +BG/B +BG/N BG/RB W/N   W/N W/N W/N W/N
19 -                      *R/W R/W +W/BG W/N    *+BG/B +BG/B +W/B N/W  *+BG/B +BG/B +W/GR N/W  +GR/G +BG/B +W/B N/W
20 -                      -                     N/W N/BG +G/G N/W      N/W N/BG +BG/G N/W      N/W N/BG +G/G N/W
21 -                      -                     B/W B/BG BG/G N/W      B/W B/BG BG/G N/W       B/W B/BG BG/G N/W
22 -                      -                     R/W R/BG +W/G N/W      R/W R/BG +W/G N/W       R/W R/BG +W/G N/W
23 -                      -                     N/B N/B N/GR N/W       *N/B N/B N/BG N/W       N/B N/B N/GR N/W
24 -                      -                     *N/W N/W N/W W/N       *N/W N/W N/W W/N        *N/W N/W N/W W/N
25 -                      -                     -                      *N/BG N/BG BG/W N/W     -
26 -                      -                     -                      *+G/B +R/B N/BG N/W     -
27 -                      -                     -                      +G/B +R/N +W/RB W/N     -
28 -                      -                     -                      W/N W/N W/N W/N         -
29 -                      -                     -                      *B/W B/W RB/W N/W       -
30 -                      -                     -                      +W/B +W/B +W/RB W/N     -
31 -                      -                     -                      *+B/B B/B RB/RB N/N     -
)";

PaletteTable build_builtin() {
  PaletteTable table(5);
  std::istringstream lines(kBuiltin);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    int role = 0;
    if (!(words >> role)) continue;
    for (int p = 1; p <= 5; ++p) {
      std::string w;
      words >> w;
      if (w == "-") continue;
      ColorRole r;
      r[0] = w;
      for (int d = 1; d < 4; ++d) words >> r[d];
      auto& pal = table[p - 1];
      if (static_cast<int>(pal.size()) < role) pal.resize(role);
      pal[role - 1] = r;
    }
  }
  return table;
}

}  // namespace

const PaletteTable& builtin_palettes() {
  static const PaletteTable table = build_builtin();
  return table;
}

bool palette_table_usable(const PaletteTable& table) {
  if (table.size() < 5) return false;
  for (int p = 1; p <= 5; ++p) {
    const auto& pal = table[p - 1];
    if (static_cast<int>(pal.size()) < kPaletteRoles[p]) return false;
  }
  return true;
}

std::string PGETONECOLOR(const ScreenSettings& s, int palette, int role) {
  if (palette < 1 || palette > static_cast<int>(s.PACOLOR.size())) return "";
  const auto& pal = s.PACOLOR[palette - 1];
  if (role < 1 || role > static_cast<int>(pal.size())) return "W/N";
  int d = s.display_type >= DISP_E && s.display_type <= DISP_M ? s.display_type : DISP_E;
  return pal[role - 1][d - 1];
}

std::string PGETCOLOR(const ScreenSettings& s, int palette, const std::vector<int>& roles) {
  if (palette < 1 || palette > static_cast<int>(s.PACOLOR.size())) return "";
  std::string out;
  for (std::size_t i = 0; i < roles.size(); ++i) {
    if (i) out += ',';
    out += PGETONECOLOR(s, palette, roles[i]);
  }
  return out;
}

Attr role_attr(const ScreenSettings& s, int palette, int role) {
  return parse_color(PGETONECOLOR(s, palette, role));
}

}  // namespace lorgis::screen
