// The file chooser PFILEMAN and the open-error handler USEERR.
//
// The chooser lists the folders and the matching files of a folder in three
// columns of 19 rows (57 entries a screen, filled top to bottom, column by
// column), with folder navigation and a drive menu:
//
//   client col 0        23  24       47  48       70
//              name.dbf  │  name      │  name
//
// Folders come first, sorted by upper-cased name and shown in upper case
// (".." sorts first and is absent in a drive's root folder), then the
// files that match the mask (without regard to case), sorted by
// upper-cased name and shown in lower case. A folder with neither
// sub-folders nor matching files lists the pseudo-folder "пусто" (after
// ".."). What is shown is only a picture: the chooser
// returns the file's real name, so the file opens on a case-sensitive file
// system.
//
// Drives are the folders of the platform settings (platform/drives.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives.h"
#include "platform/result.h"
#include "screen/shell.h"
#include "screen/window.h"
#include "xbase/value.h"

namespace lorgis::reports {

inline constexpr int kChooserRows = 19;
inline constexpr int kChooserColumns = 3;
inline constexpr int kChooserPage = kChooserRows * kChooserColumns;
inline constexpr int kChooserCellWidth = 23;

// One directory entry: {name, size, date, time, attributes}.
struct DirEntry {
  std::string name;        // real name on disk (empty for "..", "пусто")
  std::string shown;       // code page 866, as listed
  std::uint64_t size = 0;
  xbase::Date date;
  std::string time;        // "hh:mm:ss"
  std::string attributes;  // "D" for a folder
  bool is_folder() const { return attributes == "D"; }
};

// Whether `name` matches the mask ("*" any run, "?" one character), without
// regard to case; "*.*" matches every name.
bool mask_matches(std::string_view mask, std::string_view name);

// The list of a folder as the chooser shows it. `with_parent` adds "..".
Result<std::vector<DirEntry>> chooser_entries(const std::string& folder, std::string_view mask,
                                              bool with_parent);

// Folders before files, then by upper-cased name.
bool ACMP(const DirEntry& a, const DirEntry& b);

// The footer text of an entry: the name right-aligned in 13 columns, then
// "    КАТАЛОГ" or the size as "999 999 999", a blank and the date.
std::string chooser_footer(const DirEntry& e);

// The cursor of the list: current entry and first entry shown (0-based).
struct ChooserCursor {
  int current = 0;
  int first = 0;
  // Applies a move key; false for keys that are not moves.
  bool move(int key, int count);
};

// What the chooser works with.
struct ChooserContext {
  screen::WindowManager& wm;
  screen::Shell& shell;
  platform::DriveTable& drives;
};

// The full path of the chosen file (its real name), or "" when cancelled.
// `folder` empty: the current folder of the current drive.
std::string PFILEMAN(ChooserContext& ctx, std::string_view mask = "*.*", std::string folder = {});

// Colours a cell of the list ROLE_BAR (on) or ROLE_TEXT (off) of palette 4.
void HILIGHT(screen::WindowManager& wm, int row, int col, int width, bool on = true);
// A vertical line over all client rows.
void VLINE(screen::WindowManager& wm, int col, std::string_view ch = {});

// --- the open-error handler ---

// The message of an operating-system error code of the old system: 21 not
// ready, 19 write-protected, 5 access denied, 29 write fault, 23 CRC error,
// anything else unforeseen.
std::string_view use_error_text(int dos_code);
// The old system's code of a Linux errno.
int dos_error_code(int os_errno);

struct UseErrTarget {
  bool unattended = false;
  screen::WindowManager* wm = nullptr;  // interactive: the message box
  // Unattended: the console line (and so the run's log).
  std::function<void(std::string_view)> console;
};

// Tells the user why the incoming file could not be opened (a tone of 800;
// on the console "  " + text unattended, else the message box
// "Ошибка|<description>|файл : <name>|<text>") and returns the error for the
// caller to abandon its step with.
Error USEERR(UseErrTarget& target, const Error& error);

}  // namespace lorgis::reports
