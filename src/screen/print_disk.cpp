// Disk and file routines over the drive letters of the platform settings,
// and the program runner.
#include <cerrno>

#include "platform/process.h"
#include "screen/print_utils.h"

namespace lorgis::screen {

namespace {

// Answers questions about drives, checks and renames files, makes temporary ones and starts
// programs, with the system work left to the platform layer. The drive routines first turn the
// given text into an upper-case letter, or take the current drive for an empty text, and then ask
// the drive table. The size routines share one lookup and give 0 when it fails. Name checking
// works on the text alone and touches no disk.
constexpr const char* kProbeFile = "wwxxyyzz.xyz";

// The drive letter named by "C" or "C:", the current drive for "".
char drive_letter(const platform::DriveTable& drives, std::string_view drive) {
  if (drive.empty()) return drives.current();
  char c = drive[0];
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::optional<platform::DiskSpace> space(const platform::DriveTable& drives, std::string_view drive) {
  char letter = drive_letter(drives, drive);
  // The readiness test must come first, because the result of find is used below without a check
  // of its own.
  if (!drives.ready(letter)) return std::nullopt;
  auto s = platform::disk_space(drives.find(letter)->folder);
  if (!s.ok()) return std::nullopt;
  return *s;
}

// Tells whether a character is barred from a file name. The dot, code 46, is barred, so a second
// dot fails: A.B.C splits into A and B.C, and the extension is refused.
bool invalid_char(unsigned char c, bool blank_allowed) {
  if (c == ' ') return !blank_allowed;
  return c < 32 || c == 34 || (c >= 42 && c <= 44) || c == 46 || c == 47 || (c >= 58 && c <= 63) ||
         (c >= 91 && c <= 93) || c == 124 || c == 127;
}

}  // namespace

bool DISKREADY(platform::DriveTable& drives, std::string_view drive, bool make_current) {
  char letter = drive_letter(drives, drive);
  if (!make_current) return drives.ready(letter);
  // "Can it be made current": try, then put the current drive back.
  char was = drives.current();
  bool ok = drives.make_current(letter);
  // The answer is already kept in ok, and this call runs whether or not the first one succeeded.
  drives.make_current(was);
  return ok;
}

bool DISKREADYW(platform::DriveTable& drives, std::string_view drive, bool test) {
  char letter = drive_letter(drives, drive);
  if (!drives.ready(letter)) return false;
  if (!test) return true;
  return platform::folder_writable(drives.current_folder(letter), kProbeFile);
}

std::uint64_t DISKFREE(const platform::DriveTable& drives, std::string_view drive) {
  auto s = space(drives, drive);
  return s ? s->free : 0;
}

std::uint64_t DISKTOTAL(const platform::DriveTable& drives, std::string_view drive) {
  auto s = space(drives, drive);
  return s ? s->total : 0;
}

std::uint64_t DISKUSED(const platform::DriveTable& drives, std::string_view drive) {
  auto s = space(drives, drive);
  return s ? s->total - s->free : 0;
}

bool FILEVALID(std::string_view name, int name_length, int extension_length, bool extension_allowed,
               bool blank_allowed) {
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  // A name ending in a dot has an empty extension, which passes the length test, but the dot alone
  // makes it fail where extensions are not allowed.
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || static_cast<int>(base.size()) > name_length) return false;
  if (dot != std::string_view::npos && !extension_allowed) return false;
  if (static_cast<int>(ext.size()) > extension_length) return false;
  for (unsigned char c : base)
    if (invalid_char(c, blank_allowed)) return false;
  for (unsigned char c : ext)
    if (invalid_char(c, blank_allowed)) return false;
  return true;
}

int RENAMEFILE(const std::string& from, const std::string& to) {
  Status st = platform::move_file(from, to);
  if (st.ok()) return 0;
  switch (st.error().os_error) {
    case ENOENT:
      return -2;
    case ENOTDIR:
      return -3;
    case EACCES:
    case EPERM:
    case EBUSY:
    case ETXTBSY:
    case EEXIST:
    case EROFS:
      return -5;
    case EXDEV:
      return -17;
    default:
      return -1;
  }
}

std::string TEMPFILE(const std::string& folder, std::string_view extension) {
  auto name = platform::create_unique_file(folder, extension);
  return name.ok() ? *name : std::string();
}

Result<int> PRUN(const std::string& program, const std::vector<std::string>& args) {
  return platform::run_program(program, args);
}

}  // namespace lorgis::screen
