// The application shell: the entry point of the screen library.
//
// XPMAIN takes the command line, reads the start-up switch group "{...}",
// sets the screen up (settings, colour table, desktop, status line, F1
// help), runs the main routine with the remaining words and ends the run
// through PQUIT. The shell also owns the status line of the desktop with
// its function-key bar, the switch help screen and the stored switches.
//
// Stored switches. The six switch characters live behind the tag
// "@cpSwitch@" in the file "lorgis.swt" of the installation folder (a
// running program file cannot be rewritten on Linux). Positions:
//
//   1  "0" "1" "2"          display mode at start (shown in the help only)
//   2  "3" "4" "5"          at exit: "3" leaves the windows, else closes all
//   3  "A" "E" "C" "B" "M"  display type (A automatic = E)
//   4  "P" "F"              font source (shown in the help only)
//   5  "6" "7"              printer initialisation on / off
//   6  "8" "9"              printer status display on / off
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "platform/terminal.h"
#include "screen/palette.h"
#include "screen/screen.h"
#include "screen/settings.h"

namespace lorgis::screen {

inline constexpr std::string_view kSwitchTag = "@cpSwitch@";
inline constexpr std::string_view kDefaultSwitches = "03AP69";
inline constexpr std::string_view kSwitchFileName = "lorgis.swt";
inline constexpr std::string_view kPaletteFileName = "tarvo.pal";

// --- the command line ---

struct SwitchGroup {
  bool present = false;
  std::string group;  // between the braces, upper-cased
  std::string rest;   // the command line with "{...}" cut out
};
// The first "{" and the first "}" after it; without both there is no group
// and the line stays as it is.
SwitchGroup find_switch_group(std::string_view command_line);
// The switch string after a group: per position the first of its letters,
// in their fixed order, found in the group; else the old value.
std::string apply_switch_group(std::string_view switches, std::string_view group);
// Words separated by blanks (no empty words), at most `max`.
std::vector<std::string> split_words(std::string_view line, std::size_t max = 10);
// Display type of switch position 3 ("A" and unknown letters: DISP_E).
int display_type_of(std::string_view switches);

// --- the stored switches ---

// Positions `file` at the first occurrence of `tag`; its offset, or nothing.
// Reads in blocks of 2048 and steps back so that a tag split between two
// blocks is found.
std::optional<std::uint64_t> PFSEEKMARK(platform::File& file, std::string_view tag);
// Writes `text` right behind the first `tag` in the file; "" on success or
// the error text (code page 866) to show.
std::string FWRITEBYMA(const std::string& path, std::string_view tag, std::string_view text);
// The six characters behind the tag, or kDefaultSwitches.
std::string read_stored_switches(const std::string& path);

// --- the palette file ---

enum class PaletteFileState { kAbsent, kIgnored, kUsed, kRejected };
struct PaletteFileResult {
  PaletteFileState state = PaletteFileState::kAbsent;
  PaletteTable table;  // when kUsed
};
// Reads a colour table in the nested-array file format. kIgnored: not a
// readable table of at least five palettes (silently left); kRejected:
// five or more palettes that fail a role check (the user is told).
PaletteFileResult read_palette_bytes(std::string_view bytes);
PaletteFileResult load_palette_file(const std::string& path);

// --- the status line ---

// The ten labels of a key bar (slot 0 = key "1", slot 9 = key "0"), with
// the fixed "1Помощь 0Выход " in front of `key_bar`.
std::array<std::string, 10> parse_key_bar(std::string_view key_bar);

// The text of the credits lines of the switch help, in screen order.
std::vector<std::string> credits_lines(std::string_view switches);

// NSCRSYMBONLY: header bytes as they are, then every other byte.
std::string NSCRSYMBONLY(std::string_view image, std::size_t header = 16);

// Thrown by PQUIT/PABORT to end the run; caught by XPMAIN only.
struct ProgramExit {
  int code = 0;
};

class Shell;

// What other parts of the library set up and tear down at start and exit.
struct ShellHooks {
  std::function<void(Shell&)> init_windows;       // window system, board given
  std::function<void(Shell&)> init_browser;
  std::function<void(Shell&)> init_calculator;
  std::function<void(Shell&)> install_error_handler;
  std::function<void(Shell&)> close_all_windows;  // at exit unless position 2 is "3"
  std::function<void(Shell&)> unload_calculator;
};

class Shell {
 public:
  Shell(Screen& screen, ScreenSettings& settings) : screen_(screen), settings_(settings) {}

  Screen& screen() { return screen_; }
  ScreenSettings& settings() { return settings_; }

  std::string switches = std::string(kDefaultSwitches);
  bool help_editing = false;
  int error_level = 0;  // set to 1 by the run-time error handler
  ShellHooks hooks;

  // Status line (row PNROWS-1). Each returns the line as it was.
  ScreenImage PSTAT();
  // Shows the fixed key bar with the labels of `key_bar` ("2Запись" gives F2
  // its label).
  ScreenImage PSTAT(std::string_view key_bar);
  // Shows a free text left (alignment < 0), centred (0) or right (> 0); each
  // "~" switches between the plain and the highlighted colour.
  ScreenImage PSTAT(std::string_view text, int alignment);
  // Puts back a status line that PSTAT returned.
  void PRESTSTAT(const ScreenImage& line);

  // Writes on the desktop; the cursor stays. No colour: the desktop role.
  void PSCREENSAY(int row, int col, std::string_view text, std::optional<std::string_view> color = {});

  // The F1 hook: runs PBHELP; inside it only the double beep.
  void HELP();
  bool in_help() const { return in_help_; }

  // The switch help screen.
  void CREDITS(std::string_view switch_string);

  // Alt+C ends the run (PQUIT) wherever the program waits for a key.
  void enable_break_key() {
    screen_.set_break_action([this] { PQUIT(); });
  }
  // Ends the run with the screen of the start put back (PABORT then).
  [[noreturn]] void PQUIT();
  // Ends the run: closes the windows (unless the second switch is "3"),
  // unloads the calculator and throws ProgramExit with the error level.
  [[noreturn]] void PABORT();

  // The desktop: fill, status line with the fixed key bar.
  void draw_desktop();
  void save_start_image() { start_image_ = screen_.save_all(); }

  // Console-style output before the desktop exists.
  void console_write(std::string_view text);
  void console_newline();

  // Compatibility routines of the older tool library.
  void SOUND(int frequency, double duration) { screen_.tone(frequency, duration); }
  // Puts keys into the keyboard buffer, each given as two characters (the low
  // and the high byte of its key code); returns false.
  bool KEYSEND(std::string_view keys);

 private:
  Screen& screen_;
  ScreenSettings& settings_;
  bool in_help_ = false;
  ScreenImage start_image_;
};

// The main routine: called with exactly ten words (missing ones empty).
using MainRoutine = std::function<void(Shell&, const std::vector<std::string>& words)>;

struct ShellStart {
  std::vector<std::string> args;   // command-line words (code page 866)
  std::function<void()> help;      // becomes PBHELP
  std::string help_password;       // empty: "*" alone switches help editing on
  platform::Terminal* terminal = nullptr;  // null: the real terminal
  std::string install_folder;      // empty: platform::installation_folder()
  ShellHooks hooks;
};

// The whole run; returns the exit code (0, or 1 after a fatal error).
int XPMAIN(const MainRoutine& main_routine, ShellStart start, ScreenSettings& settings);

// Compatibility routines that do nothing on this platform.

// Whether the print spooler runs: there is none.
inline bool SPOOLACTIV() { return false; }
// Adds a file to the print spooler: refused, there is none.
inline bool SPOOLADD() { return false; }
// The printer port's BIOS status: 0.
inline int GETPBIOS() { return 0; }
// Sets the printer port's BIOS mode: nothing to set.
inline void SETPBIOS() {}
// The number of floppy drives: none.
inline int NUMDISKF() { return 0; }
// The keyboard type: 2 always.
inline int KBDTYPE() { return 2; }
// Sets the keyboard's repeat rate: left to the terminal.
inline void KBDSPEED() {}
// The loaded screen font: none, an empty text.
inline std::string GETFONT() { return ""; }
// Puts the standard screen font back: always done.
inline bool FONTRESET() { return true; }
// Loads a screen font: refused, the terminal keeps its own.
inline bool FONTLOAD() { return false; }
// Reads a byte of memory: always a blank (32).
inline int PEEKBYTE() { return 32; }
// Writes a byte of memory: refused.
inline bool POKEBYTE() { return false; }
// Switches the screen mode: nothing to switch.
inline void CGA80() {}
// Whether the display is VGA: yes.
inline bool ISVGA() { return true; }
// Whether the display is EGA: no.
inline bool ISEGA() { return false; }
// Whether the display is PGA: no.
inline bool ISPGA() { return false; }
// Whether the display is CGA: no.
inline bool ISCGA() { return false; }
// Whether the display is monochrome: no.
inline bool ISMONO() { return false; }
// Whether the display is Hercules: no.
inline bool ISHERCULES() { return false; }
// Whether the display is MCGA: no.
inline bool ISMCGA() { return false; }

}  // namespace lorgis::screen
