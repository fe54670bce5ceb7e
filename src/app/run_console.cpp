// Console lines of the unattended run to standard output and the dated log, and
// the answers it gives in place of the user.

#include "app/run_console.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "text/cp866.h"
#include "xbase/numbers.h"

namespace lorgis::app {

std::string dated_log_path(const std::string& folder, const std::tm& day) {
  char name[16];
  std::snprintf(name, sizeof name, "%04d%02d%02d.LOG", (day.tm_year + 1900) % 10000, (day.tm_mon + 1) % 100,
                day.tm_mday % 100);
  return folder + name;
}

RunConsole::RunConsole(std::string log_path, Output out) : log_path_(std::move(log_path)), out_(std::move(out)) {
  if (!out_)
    out_ = [](std::string_view utf8) {
      std::fwrite(utf8.data(), 1, utf8.size(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    };
}

void RunConsole::line(std::string_view text) {
  out_(text::to_utf8(text));
  if (log_path_.empty()) return;
  std::string bytes(text);
  bytes += "\r\n";
  if (!platform::append_to_file(log_path_, bytes).ok()) log_failed_ = true;
}

std::string plain_message(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t bar = text.find('|', start);
    if (bar == std::string_view::npos) bar = text.size();
    if (bar > start) parts.push_back(text.substr(start, bar - start));
    start = bar + 1;
  }
  std::string line;
  for (std::size_t i = parts.size() > 1 ? 1 : 0; i < parts.size(); ++i) {
    if (!line.empty()) line += ' ';
    line += parts[i];
  }
  return line;
}

int ConsoleDialog::ask(std::string_view text, std::string_view, int default_button, int) {
  console_.line(plain_message(text));
  return default_button;
}

}  // namespace lorgis::app
