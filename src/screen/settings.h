// ScreenSettings: the screen library's settings, one instance for the run,
// filled by the shell and passed by reference to everything that draws.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal.h"
#include "text/cp866.h"

namespace lorgis::screen {

// Display types: which of the four colour strings of a role is used.
inline constexpr int DISP_E = 1;  // 16 x 16 colours (the only one detected)
inline constexpr int DISP_C = 2;  // 16 x 8 colours
inline constexpr int DISP_B = 3;  // 16 x 8 shades of grey
inline constexpr int DISP_M = 4;  // 4 colours

// The colour table: palette -> role -> one colour string per display type
// (DISP_E, DISP_C, DISP_B, DISP_M). Stored 0-based; the library's numbers
// are 1-based (see palette.h).
using ColorRole = std::array<std::string, 4>;
using Palette = std::vector<ColorRole>;
using PaletteTable = std::vector<Palette>;

struct InputForm;    // the running input form (owned by the form module)
struct GetList;      // its fields
struct TableBrowser; // the running table browser (owned by the browser)
class EditField;     // a field of a read

// The five built-in palettes (palette.cpp).
const PaletteTable& builtin_palettes();

struct ScreenSettings {
  PaletteTable PACOLOR = builtin_palettes();  // read through PGETCOLOR/PGETONECOLOR only
  int display_type = DISP_E;
  bool PFEGAVGA = false;    // richer drawing of bars, headers, window objects
  std::string PCEXEPATH;    // installation folder, with a trailing separator

  std::string PCBOX = std::string("╔═╗║╝═╚║"_cp);        // active window frame
  std::string PCBOXKILLED = std::string("┌─┐│┘─└│"_cp);  // inactive window frame
  std::string PCFILLSIMB = std::string("▒"_cp);          // desktop fill
  std::string PCARRL = "\x11", PCARRR = "\x10", PCARRT = "\x1E", PCARRB = "\x1F";
  std::string PCVSCROLL = std::string("░"_cp), PCHSCROLL = std::string("░"_cp);
  std::string PCVSCROLLBUTT = std::string("█"_cp), PCHSCROLLBUTT = std::string("█"_cp);

  // The 47 character keys in both layouts and the low byte of their Alt
  // codes (position i is the same physical key in all three).
  std::string PCKEYLAT = platform::KeyLayout::standard().lat;
  std::string PCKEYRUS = platform::KeyLayout::standard().rus;
  std::string PCKEYALTLOW = platform::KeyLayout::standard().altlow;

  bool PFPRNINIT = true;    // printer initialisation switch
  bool PFPRNSTAT = false;   // printer status switch

  // Hook called first by the default browser event handler.
  std::function<void(int event, TableBrowser& grid)> PTEVENT = [](int, TableBrowser&) {};
  // Help callback, run by F1, the file chooser and the text viewer.
  std::function<void()> PBHELP;
  // The calculator opened on a field (the table browser's cell edit): 402
  // (GC_REFRESH) after it wrote its result into the field. Set by the
  // calculator while it is loaded.
  std::function<std::optional<int>(EditField& field)> calc_on_field;

  GetList* AGETLIST = nullptr;
  InputForm* AGETELEM = nullptr;
  TableBrowser* ATABELEM = nullptr;

  int PNROWS = 25;
  int PNCOLS = 80;

  platform::KeyLayout key_layout() const { return {PCKEYLAT, PCKEYRUS, PCKEYALTLOW}; }
};

}  // namespace lorgis::screen
