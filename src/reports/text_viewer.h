// The text viewer VIEWDOC: the one place where report files and import
// protocols are shown, (re)created, saved and printed.
//
// The viewed file is code page 866 text with CR LF line ends. The viewer
// indexes the starts of at most 4000 lines, reads a line as at most 440
// bytes, and shows the lines in a window of PNROWS - 3 rows across the
// screen with the keys
//
//   F1 help  F2 create again  F3 print settings  F5 save as  F7 go to line
//   F9 print  arrows, PgUp/PgDn, Ctrl-PgUp/Ctrl-PgDn  Esc/F10 leave
//
// Saving copies the report into the documents folder under a name the
// user types; a name that would reach outside that folder (a path, "..")
// is refused.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_settings.h"
#include "platform/file.h"
#include "platform/printer_sink.h"
#include "reports/print_settings.h"
#include "screen/read_loop.h"
#include "screen/shell.h"
#include "screen/window.h"

namespace lorgis::reports {

inline constexpr std::size_t kViewerMaxLines = 4000;
inline constexpr std::size_t kViewerLineBytes = 440;
inline constexpr std::size_t kViewerBlock = 2048;
inline constexpr int kViewerMaxColumn = 450;

// Starts of the lines: 0 and the offset after every CR LF (the last one
// included), at most 4000.
Result<std::vector<std::uint64_t>> index_lines(platform::File& file);
// The line that starts at `start`: at most 440 bytes, up to its CR LF.
Result<std::string> read_line(platform::File& file, std::uint64_t start);
// The longest line among the first 100 (from the differences of starts).
int plain_line_length(const std::vector<std::uint64_t>& starts);

// The path to save a report under the typed name: folder + trimmed name +
// ".lex". Refused (kArgument) when the name is empty or could leave the
// folder: separators, "..", a leading ".", control characters.
Result<std::string> save_as_path(const std::string& folder, std::string_view typed);

// Copies a file and tells the user whether the copy is there afterwards.
// A copy that fails half way is removed and reported as not saved.
bool COPYFILES(screen::WindowManager& wm, const std::string& from, const std::string& to);

// The create callback: the new document, or nothing when the user escaped.
using CreateDocument = std::function<std::optional<Document>()>;
// The print-settings callback: (print format number, file, document, show
// dialog, line length of a plain text, overflow flag) -> whether it wrote
// something. It sets or clears the overflow flag.
using PrintSettingsCallback =
    std::function<bool(int, const std::string&, const Document&, bool, std::optional<int>, bool&)>;

// The print-settings callback over SETPRN (the usual one).
PrintSettingsCallback setprn_callback(PrintSettingsStore& store, screen::UserDialog& dialog, bool unattended,
                                      ReportProgress* progress = nullptr,
                                      std::function<bool(PrintFormat&, int&, bool)> edit = {});

struct ViewerContext {
  screen::WindowManager& wm;
  screen::Shell& shell;
  screen::ReadSystem& rs;
  const platform::PrinterPorts& ports;
  const app::AppSettings& app;  // CPATHDOC, LAUTO
};

// Shows the file under the title until the user leaves. `create` makes the
// document again (F2); `settings` writes it (or a plain file's printable copy)
// with the print format `npp`; without `document` the file is plain text.
void VIEWDOC(ViewerContext& ctx, std::string_view title, const std::string& file,
             CreateDocument create = {}, PrintSettingsCallback settings = {}, int npp = 0,
             Document document = {});

}  // namespace lorgis::reports
