// Palettes and colour roles. Code asks for a role of a palette, never for a
// colour; the display type picks one of the role's four colour strings.
#pragma once

#include <string>
#include <vector>

#include "screen/color.h"
#include "screen/settings.h"

namespace lorgis::screen {

inline constexpr int PAL_DESKTOP = 1;  // 4 roles
inline constexpr int PAL_MENU = 2;     // 19 roles
inline constexpr int PAL_MSG = 3;      // 24 roles
inline constexpr int PAL_WINDOW = 4;   // 31 roles
inline constexpr int PAL_HELP = 5;     // 24 roles

// Roles of the desktop palette.
inline constexpr int ROLE_DESKTOP = 1;
inline constexpr int ROLE_KEYNUM = 2;
inline constexpr int ROLE_STATUS = 3;
inline constexpr int ROLE_STATUSHI = 4;

// Roles of the window palettes (2 to 5). 7, 8, 15, 16 and 28 are unused.
inline constexpr int ROLE_FRAME = 1;
inline constexpr int ROLE_TEXT = 2;
inline constexpr int ROLE_TITLE = 3;
inline constexpr int ROLE_FOOTER = 4;
inline constexpr int ROLE_SCROLL = 5;
inline constexpr int ROLE_ARROW = 6;
inline constexpr int ROLE_FRAMEKILLED = 9;
inline constexpr int ROLE_DIM = 10;
inline constexpr int ROLE_TITLEKILLED = 11;
inline constexpr int ROLE_FOOTERKILLED = 12;
inline constexpr int ROLE_SCROLLKILLED = 13;
inline constexpr int ROLE_ARROWKILLED = 14;
inline constexpr int ROLE_BAR = 17;
inline constexpr int ROLE_BARDIM = 18;
inline constexpr int ROLE_HOTKEY = 19;
inline constexpr int ROLE_BUTTON = 20;
inline constexpr int ROLE_BUTTONESC = 21;
inline constexpr int ROLE_BUTTONHOTKEY = 22;
inline constexpr int ROLE_BUTTONSHADOW = 23;
inline constexpr int ROLE_FOCUS = 24;
inline constexpr int ROLE_FOCUSDIM = 25;
inline constexpr int ROLE_BOLD = 26;
inline constexpr int ROLE_BOLDBAR = 27;
inline constexpr int ROLE_RUN = 29;
inline constexpr int ROLE_RUNEMPTY = 30;
inline constexpr int ROLE_EMPTY = 31;

// Number of roles each palette must have (index 0 unused).
inline constexpr int kPaletteRoles[6] = {0, 4, 19, 24, 31, 24};

// The five built-in palettes.
const PaletteTable& builtin_palettes();

// Whether a table may replace the built-in one: at least five palettes,
// each with at least its role count, every such role with four strings.
bool palette_table_usable(const PaletteTable& table);

// The colour string of a role for the current display type; "W/N" for a
// role beyond the palette, "" for a palette beyond the table.
std::string PGETONECOLOR(const ScreenSettings& s, int palette, int role);

// The colours of the listed roles joined by ","; a role 0 (empty) or beyond
// the palette gives "W/N"; a palette beyond the table gives "".
std::string PGETCOLOR(const ScreenSettings& s, int palette, const std::vector<int>& roles);

// The attribute of one role (PGETONECOLOR parsed).
Attr role_attr(const ScreenSettings& s, int palette, int role);

}  // namespace lorgis::screen
