#include "platform/folder_list.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/file.h"

namespace lorgis::platform {

Result<std::vector<std::string>> folder_entry_names(const std::string& folder) {
  const std::string base = folder.empty() ? std::string(".") : folder;
  DIR* dir = ::opendir(base.c_str());
  if (dir == nullptr) return os_error(ErrorKind::kNotFound, errno, base, "open folder");
  std::vector<std::string> names;
  errno = 0;
  while (struct dirent* ent = ::readdir(dir)) {
    std::string name = ent->d_name;
    if (name == "." || name == "..") continue;
    bool is_folder = ent->d_type == DT_DIR;
    if (ent->d_type == DT_UNKNOWN || ent->d_type == DT_LNK) {
      struct stat st {};
      std::string full = base + (base.back() == '/' ? "" : "/") + name;
      is_folder = ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    if (!is_folder) names.push_back(std::move(name));
    errno = 0;
  }
  int err = errno;
  ::closedir(dir);
  if (err != 0) return os_error(ErrorKind::kRead, err, base, "read folder");
  return names;
}

}  // namespace lorgis::platform
