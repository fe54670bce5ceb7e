// Names, writing and deletion (PDELFILEOUT) of the report files.

#include "reports/report_files.h"

#include <cerrno>

#include "platform/file.h"
#include "platform/folder_entries.h"
#include "text/cp866.h"

namespace lorgis::reports {
namespace {

constexpr std::string_view kStem = "SVOD";
constexpr std::string_view kExtension = ".TXT";

std::string join(const std::string& folder, std::string_view name) {
  std::string p = folder.empty() ? std::string(".") : folder;
  if (p.back() != '/') p += '/';
  p += name;
  return p;
}

}  // namespace

std::string report_file_name(int sheet) {
  std::string name(kStem);
  if (sheet > 0) name += std::to_string(sheet);
  name += kExtension;
  return name;
}

Status write_report_file(const std::string& path, const TEXTDOC& text, BoxScheme scheme) {
  std::string bytes;
  for (const std::string& line : text.lines) {
    bytes += replace_box_codes(line, scheme);
    bytes += "\r\n";
  }
  auto file = platform::create_file(path, platform::CreateMode::kTruncate);
  if (!file.ok()) return file.take_error();
  LORGIS_TRY((*file)->write_at(0, bytes.data(), bytes.size()));
  return ok_status();
}

Status PDELFILEOUT(const std::string& folder, std::string_view file_name) {
  std::string_view stem = file_name.substr(0, file_name.size() > 4 ? file_name.size() - 4 : 0);
  // An empty stem would match every file of the folder.
  if (stem.empty())
    return make_error(ErrorKind::kArgument, std::string("Нет имени файла отчета"_cp),
                      std::string(file_name), "delete");
  const std::string wanted = text::upper(stem);
  auto names = platform::folder_entry_names(folder);
  if (!names.ok()) {
    if (names.error().os_error == ENOENT) return ok_status();  // no folder, no files
    return names.take_error();
  }
  Status first_failure;
  for (const std::string& name : *names) {
    if (text::upper(name).rfind(wanted, 0) != 0) continue;
    Status s = platform::remove_file(join(folder, name));
    if (!s.ok() && first_failure.ok()) first_failure = std::move(s);
  }
  return first_failure;
}

std::string ReportFiles::path(int sheet) const { return join(folder_, report_file_name(sheet)); }

}  // namespace lorgis::reports
