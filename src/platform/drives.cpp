// The drive table: drive letters to folders, their readiness and current
// folders, and disk space and file moves on them.
#include "platform/drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <atomic>
#include <chrono>

#include "platform/file.h"

namespace lorgis::platform {

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string with_slash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

DriveTable::DriveTable() : DriveTable({Drive{'C', "/"}}) {}

DriveTable::DriveTable(std::vector<Drive> drives) : drives_(std::move(drives)) {
  for (Drive& d : drives_) {
    d.letter = upper(d.letter);
    d.folder = with_slash(d.folder);
  }
  current_ = drives_.empty() ? 'C' : drives_.front().letter;
  for (const Drive& d : drives_)
    if (d.letter == 'C') current_ = 'C';
}

const Drive* DriveTable::find(char letter) const {
  letter = upper(letter);
  for (const Drive& d : drives_)
    if (d.letter == letter) return &d;
  return nullptr;
}

const Drive* DriveTable::drive_of(const std::string& path) const {
  std::string p = with_slash(path);
  const Drive* best = nullptr;
  for (const Drive& d : drives_)
    if (p.compare(0, d.folder.size(), d.folder) == 0 && (!best || d.folder.size() > best->folder.size()))
      best = &d;
  return best;
}

bool DriveTable::ready(char letter) const {
  const Drive* d = find(letter);
  return d != nullptr && folder_ready(d->folder);
}

bool DriveTable::make_current(char letter) {
  if (!ready(letter)) return false;
  current_ = upper(letter);
  return true;
}

std::string DriveTable::current_folder(char letter) const {
  const Drive* d = find(letter);
  if (!d) return {};
  auto it = folders_.find(d->letter);
  if (it != folders_.end() && folder_ready(it->second)) return it->second;
  return d->folder;
}

void DriveTable::set_current_folder(char letter, const std::string& folder) {
  if (const Drive* d = find(letter)) folders_[d->letter] = with_slash(folder);
}

Result<DiskSpace> disk_space(const std::string& folder) {
  struct statvfs st {};
  if (::statvfs(os_name(folder).c_str(), &st) != 0) return os_error(ErrorKind::kRead, errno, folder, "statvfs");
  DiskSpace s;
  s.free = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
  s.total = static_cast<std::uint64_t>(st.f_blocks) * st.f_frsize;
  return s;
}

bool folder_writable(const std::string& folder, const std::string& probe) {
  std::string path = with_slash(folder) + probe;
  if (!check_file_system_change(path, "create").ok()) return false;
  int fd = ::open(os_name(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return ::unlink(os_name(path).c_str()) == 0;
}

bool folder_ready(const std::string& path) {
  struct stat st {};
  return ::stat(os_name(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(os_name(path).c_str(), R_OK | X_OK) == 0;
}

Status move_file(const std::string& from, const std::string& to) {
  LORGIS_TRY(check_file_system_change(from, "rename"));
  if (::renameat2(AT_FDCWD, os_name(from).c_str(), AT_FDCWD, os_name(to).c_str(), RENAME_NOREPLACE) == 0) return {};
  int err = errno;
  if (err == EINVAL || err == ENOSYS) {
    // A file system without the no-replace rename: link and unlink.
    if (::link(os_name(from).c_str(), os_name(to).c_str()) != 0) return os_error(ErrorKind::kWrite, errno, from, "rename");
    if (::unlink(os_name(from).c_str()) != 0) return os_error(ErrorKind::kWrite, errno, from, "rename");
    return {};
  }
  return os_error(ErrorKind::kWrite, err, from, "rename");
}

Result<std::string> create_unique_file(const std::string& folder, std::string_view extension) {
  static std::atomic<unsigned> counter{0};
  std::string base = with_slash(folder.empty() ? std::string(".") : folder);
  LORGIS_TRY(check_file_system_change(base, "create"));
  auto seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
              (static_cast<unsigned>(::getpid()) << 16);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char name[16];
    std::snprintf(name, sizeof name, "%08X", (seed + counter++ * 2654435761u) & 0xFFFFFFFFu);
    std::string file = name;
    if (!extension.empty()) file += "." + std::string(extension);
    std::string path = base + file;
    int fd = ::open(os_name(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return file;
    }
    if (errno != EEXIST) return os_error(ErrorKind::kOpen, errno, path, "create");
  }
  return make_error(ErrorKind::kOpen, "no free temporary name", folder, "create");
}

}  // namespace lorgis::platform
