// Reading "lorgis.cfg": the KEY=value lines and the problems found in them.
#include "platform/platform_settings.h"

#include <algorithm>

#include "platform/file.h"
#include "text/cp866.h"

namespace lorgis::platform {

namespace {

std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string_view trim_ascii(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

SettingsProblem line_problem(int line, std::string what) { return {line, std::move(what)}; }

std::string unknown(const std::string& key) {
  return std::string("неизвестный параметр "_cp) + text::from_utf8(key);
}

}  // namespace

ParsedPlatformSettings parse_platform_settings(std::string_view text) {
  ParsedPlatformSettings out;
  std::vector<Drive> drives;
  std::array<std::vector<std::string>, kPrinterPorts> args;
  std::array<std::vector<int>, kPrinterPorts> arg_lines;
  int number = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view t = trim_ascii(line);
    if (t.empty() || t.front() == '#') continue;
    auto problem = [&](std::string what) { out.problems.push_back(line_problem(number, what)); };
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      problem(std::string("нет знака \"=\""_cp));
      continue;
    }
    std::string key = upper_ascii(trim_ascii(line.substr(0, eq)));
    std::string value(line.substr(eq + 1));
    if (key.size() == 7 && key.compare(0, 6, "DRIVE.") == 0 && key[6] >= 'A' && key[6] <= 'Z') {
      if (value.empty() || value.front() != '/') {
        problem(std::string("папка диска должна быть полным путём (с \"/\" в начале)"_cp));
        continue;
      }
      drives.push_back({key[6], value});
      continue;
    }
    // The reconciliation's extraction program reads its own lines.
    if (key.compare(0, 8, "EXTRACT.") == 0) continue;
    if (key.size() > 5 && key.compare(0, 3, "LPT") == 0 && key[3] >= '1' && key[3] <= '4' && key[4] == '.') {
      auto n = static_cast<std::size_t>(key[3] - '1');
      PrinterSink& sink = out.settings.printers.lpt[n];
      std::string what = key.substr(5);
      if (what == "DEVICE") {
        if (value.empty()) {
          problem(std::string("не указано устройство порта"_cp));
          continue;
        }
        sink.kind = PrinterSink::Kind::kDevice;
        sink.device = value;
      } else if (what == "COMMAND") {
        if (value.empty() || value.front() != '/') {
          problem(std::string("программа печати должна быть указана полным путём"_cp));
          continue;
        }
        sink.kind = PrinterSink::Kind::kCommand;
        sink.program = value;
      } else if (what == "ARG") {
        args[n].push_back(value);
        arg_lines[n].push_back(number);
      } else {
        problem(unknown(key));
      }
      continue;
    }
    problem(unknown(key));
  }
  // Arguments belong to a print command; without one they would be lost
  // without a word.
  for (std::size_t n = 0; n < args.size(); ++n) {
    if (out.settings.printers.lpt[n].kind != PrinterSink::Kind::kCommand) {
      const std::string port = "LPT" + std::to_string(n + 1);
      for (int at : arg_lines[n])
        out.problems.push_back(line_problem(at, std::string("аргумент порта "_cp) + port +
                                                    std::string(" без команды печати "_cp) + port + ".command"));
      continue;
    }
    out.settings.printers.lpt[n].args = std::move(args[n]);
  }
  std::sort(out.problems.begin(), out.problems.end(),
            [](const SettingsProblem& a, const SettingsProblem& b) { return a.line < b.line; });
  if (!drives.empty()) out.settings.drives = DriveTable(std::move(drives));
  return out;
}

std::string SettingsProblem::describe() const {
  return std::string("строка "_cp) + std::to_string(line) + ": " + text;
}

Result<ParsedPlatformSettings> load_platform_settings(const std::string& path) {
  if (!file_exists(path)) return ParsedPlatformSettings{};
  auto file = open_file(path, OpenMode::kReadOnly);
  if (!file.ok()) return file.take_error();
  auto size = (*file)->size();
  if (!size.ok()) return size.take_error();
  constexpr std::uint64_t kMaxSize = 1 << 20;
  if (*size > kMaxSize) return make_error(ErrorKind::kCorrupt, "settings file too large", path, "read");
  std::string bytes(static_cast<std::size_t>(*size), '\0');
  LORGIS_TRY((*file)->read_exact(0, bytes.data(), bytes.size()));
  return parse_platform_settings(bytes);
}

}  // namespace lorgis::platform
