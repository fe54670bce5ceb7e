// A folder that is costly to make (a default installation with its months
// of imported statements), made once for a build of the test program and
// copied for every test that needs it. ctest starts each test in a process
// of its own, so a suite-wide fixture alone made the folder again for every
// test, and that took most of the test run.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/result.h"

namespace lorgis::testing {

namespace cached_folder_detail {

// The running test program's modification time and size: a rebuilt program
// may make a different folder, so it makes its own.
inline std::string program_stamp() {
  struct stat st {};
  if (::stat("/proc/self/exe", &st) != 0) return {};
  std::ostringstream s;
  s << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec << ' ' << st.st_size;
  return s.str();
}

inline std::string program_name() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("tests") : exe.filename().string();
}

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// An exclusive lock on a file, held until the object goes.
class FileLock {
 public:
  explicit FileLock(const std::string& path) : fd_(::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_;
};

}  // namespace cached_folder_detail

// Makes `dest` a copy of the folder that `make` builds, named `key` in the
// cache of the build folder. `make` is called with a folder that does not
// exist yet, at most once per build of the test program, whichever of the
// test processes running side by side comes first; the others wait for it.
// A run killed while making leaves nothing the next one takes.
inline Status copy_of_cached_folder(const std::string& key, const std::string& dest,
                                    const std::function<Status(const std::string&)>& make) {
  namespace fs = std::filesystem;
  namespace d = cached_folder_detail;
  const fs::path root = fs::path(LORGIS_BINARY_DIR) / "test-cache" / d::program_name() / key;
  std::error_code ec;
  fs::create_directories(root.parent_path(), ec);
  d::FileLock lock(root.string() + ".lock");
  const std::string stamp = d::program_stamp();
  if (stamp.empty() || d::slurp(root / "stamp") != stamp) {
    fs::remove_all(root, ec);
    fs::path fresh = root;
    fresh += ".new";
    fs::remove_all(fresh, ec);
    fs::create_directories(fresh, ec);
    Status made = make((fresh / "folder").string() + "/");
    if (!made.ok()) return made;
    std::ofstream(fresh / "stamp", std::ios::binary) << stamp;
    fs::rename(fresh, root, ec);
    if (ec) return make_error(ErrorKind::kWrite, "test cache: " + ec.message(), root.string());
  }
  fs::create_directories(fs::path(dest).parent_path(), ec);
  fs::copy(root / "folder", dest, fs::copy_options::recursive, ec);
  if (ec) return make_error(ErrorKind::kWrite, "test cache: " + ec.message(), root.string());
  return ok_status();
}

}  // namespace lorgis::testing
