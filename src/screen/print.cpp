// PPRINT: window "Печать" with the information lines and a progress line
// over the file, then the whole file to the port.
//
//   row 0            frame and title
//   rows 1..n        information lines, 36 columns at client column 1
//   row n + 2        progress line, 36 columns
//   height 5 + n, width 40, palette 4, centred
#include "screen/print.h"

#include <algorithm>

#include "platform/file.h"
#include "screen/msgbox.h"
#include "screen/palette.h"
#include "screen/progress.h"
#include "text/cp866.h"

namespace lorgis::screen {

namespace {

constexpr int kToneFrequency = 2000;
constexpr int kWindowWidth = 40;
constexpr int kLineWidth = 36;
constexpr std::size_t kReadBlock = 4096;

// Tone, then the message "Печать|<line>|<rule>|<information>".
void fail(PrintTarget& t, const std::string& line, std::string_view information) {
  t.wm.screen().tone(kToneFrequency, 1);
  std::string rule;
  for (std::size_t i = 0; i < line.size(); ++i) rule += "─"_cp;
  std::string text = std::string("Печать|"_cp) + line + "|" + rule;
  if (!information.empty()) text += "|" + std::string(information);
  PMSG(t.wm, text);
}

}  // namespace

std::vector<std::string> print_window_lines(std::string_view information, char alignment) {
  std::vector<std::string> lines = split_parts(information);
  if (lines.size() > kPrintInfoLines) lines.resize(kPrintInfoLines);
  for (std::string& l : lines) l = pad_aligned(l, kLineWidth, alignment);
  return lines;
}

Status PNPRNTEXT(const platform::PrinterPorts& ports, std::string_view text, int port) {
  const platform::PrinterSink* sink = ports.port(port);
  if (!sink) return make_error(ErrorKind::kArgument, "no printer port " + std::to_string(port));
  return platform::send_to_sink(*sink, text);
}

bool PPRINT(PrintTarget& t, const std::string& file, std::string_view information, char alignment,
            int port, std::optional<bool> initialise) {
  bool init = initialise.value_or(t.wm.settings().PFPRNINIT);
  if (init) _PRNINIT();
  std::string name = text::upper(file);
  if (!platform::file_exists(file)) {
    fail(t, std::string("Не могу откpыть файл '"_cp) + name + "'", information);
    return false;
  }
  auto in = platform::open_file(file, platform::OpenMode::kReadOnly);
  auto size = in.ok() ? (*in)->size() : Result<std::uint64_t>(in.error());
  if (!in.ok() || !size.ok()) {
    fail(t, std::string("Ошибка откpытия файла '"_cp) + name + "'", information);
    return false;
  }

  std::vector<std::string> lines = print_window_lines(information, alignment);
  int n = static_cast<int>(lines.size());
  WinElem e;
  e.palette = PAL_WINDOW;
  e.height = 5 + n;
  e.width = kWindowWidth;
  e.title = std::string("Печать"_cp);
  e.frame = true;
  e.shadow = true;
  e.dim_previous = true;
  e.position_mode = WPOS_CENTER;
  ScreenImage status = t.shell.PSTAT("~Esc~ - остановить печать, ~F10~ - закончить печать"_cp, 0);
  int handle = t.wm.XPWOPEN(e);
  if (handle >= 0) {
    for (int i = 0; i < n; ++i)
      t.wm.say(1 + i, 1, lines[static_cast<std::size_t>(i)]);
    long total = static_cast<long>(*size);
    RunLine bar = PRUNLINE(t.wm, n + 2, 1, kLineWidth, std::max(total, 1L));
    // Reading the file through shows how far the printing has got and
    // proves the file can be read before anything goes to the printer.
    std::string block(kReadBlock, '\0');
    std::uint64_t offset = 0;
    while (offset < *size) {
      auto got = (*in)->read_at(offset, block.data(), block.size());
      if (!got.ok() || *got == 0) break;
      offset += *got;
      PSETRUNLINE(t.wm, bar, static_cast<long>(offset));
    }
    t.wm.XPWCLOSE();
  }
  in->reset();
  t.shell.PRESTSTAT(status);

  const platform::PrinterSink* sink = t.ports.port(port);
  Status sent = sink ? platform::send_file_to_sink(*sink, file)
                     : Status(make_error(ErrorKind::kArgument, "no printer port"));
  if (!sent.ok()) {
    fail(t, std::string("Ошибка печати файла '"_cp) + name + std::string("' в LPT"_cp) +
                std::to_string(port == 0 ? 1 : port),
         information);
    return false;
  }
  return true;
}

}  // namespace lorgis::screen
