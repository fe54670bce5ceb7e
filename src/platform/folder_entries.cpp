// Listing a folder's entries with their size, time and kind, and the folder
// above a folder.
#include "platform/folder_entries.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <memory>

#include "platform/file.h"

namespace lorgis::platform {

Result<std::vector<FolderEntry>> folder_entries(const std::string& folder) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(os_name(folder).c_str()), ::closedir);
  if (!dir) return os_error(ErrorKind::kOpen, errno, folder, "opendir");
  std::string base = folder;
  if (base.empty() || base.back() != '/') base += '/';
  std::vector<FolderEntry> out;
  for (;;) {
    errno = 0;
    dirent* d = ::readdir(dir.get());
    if (!d) {
      if (errno != 0) return os_error(ErrorKind::kRead, errno, folder, "readdir");
      break;
    }
    std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::stat((os_name(base) + name).c_str(), &st) != 0) continue;
    FolderEntry e;
    e.name = program_name(name);
    e.folder = S_ISDIR(st.st_mode);
    e.size = e.folder ? 0 : static_cast<std::uint64_t>(st.st_size);
    std::tm tm{};
    time_t t = st.st_mtime;
    if (::localtime_r(&t, &tm)) {
      e.year = tm.tm_year + 1900;
      e.month = tm.tm_mon + 1;
      e.day = tm.tm_mday;
      e.hour = tm.tm_hour;
      e.minute = tm.tm_min;
      e.second = tm.tm_sec;
    }
    out.push_back(std::move(e));
  }
  return out;
}

Result<std::vector<std::string>> folder_entry_names(const std::string& folder) {
  auto entries = folder_entries(folder.empty() ? std::string(".") : folder);
  if (!entries.ok()) return entries.take_error();
  std::vector<std::string> names;
  for (FolderEntry& e : *entries)
    if (!e.folder) names.push_back(std::move(e.name));
  return names;
}

std::string parent_folder(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  auto slash = f.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return f.substr(0, slash + 1);
}

}  // namespace lorgis::platform
