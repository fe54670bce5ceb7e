// Reading a small file whole and replacing it through a synced temporary.
#include "platform/file_replace.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace lorgis::platform {

namespace {

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

}  // namespace

Result<std::string> read_whole_file(const std::string& path, const FileOpener& opener) {
  auto f = opener.open(path, OpenMode::kReadOnly);
  if (!f.ok()) return f.take_error();
  auto size = (*f)->size();
  if (!size.ok()) return size.take_error();
  std::string bytes(static_cast<std::size_t>(*size), '\0');
  LORGIS_TRY((*f)->read_exact(0, bytes.data(), bytes.size()));
  return bytes;
}

Status make_folders(const std::string& folder) {
  LORGIS_TRY(check_file_system_change(folder, "make folder"));
  std::error_code ec;
  std::filesystem::create_directories(os_name(folder), ec);
  if (ec) return os_error(ErrorKind::kOpen, ec.value(), folder, "make folder");
  return ok_status();
}

Status replace_whole_file(const std::string& path, std::string_view bytes, const FileOpener& opener) {
  // The temporary name carries the process id: two workstations writing
  // the same shared file never write into one temporary file.
  const std::string temp = path + ".t" + std::to_string(::getpid());
  Status s;
  {
    auto f = opener.create(temp, CreateMode::kTruncate);
    if (!f.ok()) return f.take_error();
    s = (*f)->write_at(0, bytes.data(), bytes.size());
    if (s.ok()) s = (*f)->sync();
  }
  if (s.ok()) s = rename_file(temp, path);
  if (!s.ok()) {
    (void)remove_file(temp);
    return s;
  }
  return sync_folder(folder_of(path));
}

}  // namespace lorgis::platform
