// Files over the POSIX calls: open and create, positional reads and writes,
// sync, names in folders, private files, and the disk-full note.
#include "platform/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/error_codes.h"
#include "text/cp866.h"

namespace lorgis::platform {

namespace {
// Does the program's file work with POSIX calls and returns failures as Error values. The open and
// create functions hand out a PosixFile that owns one descriptor; its writes and cuts, and the
// functions that change names or access, first pass a check that can confine the process to one
// file. System failures go through os_error, which also keeps the thread's first lack of space
// here, so it must run on the thread that will ask first_disk_full. The confinement, the count of
// sync deferrals and the creation mask belong to the whole process and act on all its threads.
thread_local std::optional<Error> first_full;
}

void forget_disk_full() { first_full.reset(); }
std::optional<Error> first_disk_full() { return first_full; }

// Takes errno as a value, so a caller that must close a descriptor first has to save errno or
// build the Error before closing. Kinds without a case below keep the default codes and retry
// flag; callers that need others set them afterwards.
Error os_error(ErrorKind kind, int err, std::string file, std::string operation) {
  Error e;
  e.kind = kind;
  e.os_error = err;
  e.file = std::move(file);
  e.operation = std::move(operation);
  e.message = os_error_words(err);
  switch (kind) {
    case ErrorKind::kOpen:
      e.gen_code = kEgOpen;
      e.sub_code = kSubOpen;
      e.can_retry = err == EAGAIN || err == EBUSY || err == EMFILE || err == ENFILE || err == EINTR;
      break;
    case ErrorKind::kRead:
      e.gen_code = kEgRead;
      e.sub_code = kSubRead;
      break;
    case ErrorKind::kWrite:
      e.gen_code = kEgWrite;
      e.sub_code = kSubWrite;
      break;
    case ErrorKind::kLock:
      e.gen_code = kEgLock;
      // POSIX lets a lock conflict be reported as either EAGAIN or EACCES, so both count as a
      // conflict worth retrying.
      e.can_retry = err == EAGAIN || err == EACCES || err == EINTR;
      break;
    default:
      break;
  }
  // Only the first such failure is kept: if file A and then file B hit a full disk, the note still
  // names A until forget_disk_full is called.
  if ((err == ENOSPC || err == EDQUOT) && !first_full) first_full = e;
  return e;
}

Status File::read_exact(std::uint64_t offset, void* buf, std::size_t n) {
  auto got = read_at(offset, buf, n);
  if (!got.ok()) return got.take_error();
  // read_at reports the end of the file as a smaller count, not as a failure. Reading 20 bytes at
  // offset 90 of a 100-byte file gives 10, which becomes an Error here; no system call failed, so
  // no errno is passed on.
  if (*got != n) {
    Error e = make_error(ErrorKind::kRead, "file ends too early", path(), "read");
    e.gen_code = kEgRead;
    e.sub_code = kSubRead;
    return e;
  }
  return ok_status();
}

namespace {

// The File writes are confined to (its system_file), or nullptr.
std::atomic<const File*> g_writes_only{nullptr};
// Stays set after the first refusal until confine_writes_to is called again, so a refusal whose
// Error was dropped on the way can still be seen.
std::atomic<bool> g_writes_refused{false};

// Builds its Error without os_error, because there is no errno, and so a refusal never enters the
// disk-full note.
Error refused_write(const std::string& path, const char* operation) {
  g_writes_refused.store(true, std::memory_order_relaxed);
  Error e = make_error(ErrorKind::kWrite, "this process may write only to another file", path, operation);
  e.gen_code = kEgWrite;
  e.sub_code = kSubWrite;
  return e;
}

}  // namespace

void confine_writes_to(const File* only) {
  // Stores the innermost File, since a forwarding File and the one it wraps are different objects.
  // Both then compare equal in check_write, whichever of them asks. The pointer is only compared
  // later, never followed.
  g_writes_only.store(only ? only->system_file() : nullptr, std::memory_order_relaxed);
  g_writes_refused.store(false, std::memory_order_relaxed);
}

bool writes_refused() { return g_writes_refused.load(std::memory_order_relaxed); }

Status check_write(const File& file, const char* operation) {
  // A load and a compare on every write, nothing beside the system call.
  const File* only = g_writes_only.load(std::memory_order_relaxed);
  if (only != nullptr && only != file.system_file()) [[unlikely]]
    return refused_write(file.path(), operation);
  return ok_status();
}

Status check_file_system_change(const std::string& path, const char* operation) {
  // Only a path is known here, not a File, so nothing can be compared: under confinement even a
  // change at the permitted file's own path is refused.
  if (g_writes_only.load(std::memory_order_relaxed) != nullptr) return refused_write(path, operation);
  return ok_status();
}

namespace {

// Owns its descriptor: the number must not be closed or wrapped a second time elsewhere. It holds
// no file position, as reads and writes pass their offset.
class PosixFile final : public File {
 public:
  PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  // Closing also drops the locks taken through this descriptor, unless a forked process still
  // holds a copy of it.
  ~PosixFile() override { ::close(fd_); }

  const std::string& path() const override { return path_; }

  Result<std::size_t> read_at(std::uint64_t offset, void* buf, std::size_t n) override {
    std::size_t done = 0;
    char* p = static_cast<char*>(buf);
    while (done < n) {
      // pread may return fewer bytes than asked, so the loop goes on from where it stopped until n
      // bytes are in or a read gives 0, the end of the file. After an error the bytes already read
      // are not reported.
      ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        return os_error(ErrorKind::kRead, errno, path_, "read");
      }
      if (r == 0) break;
      done += static_cast<std::size_t>(r);
    }
    return done;
  }

  Status write_at(std::uint64_t offset, const void* buf, std::size_t n) override {
    // The check comes before the first byte, so a refused write leaves the file untouched.
    LORGIS_TRY(check_write(*this, "write"));
    std::size_t done = 0;
    const char* p = static_cast<const char*>(buf);
    while (done < n) {
      // A partial write is continued: if 6 of 10 bytes are taken, the next call writes the
      // remaining 4 at offset + 6. When a later call fails, the earlier part is already in the
      // file, so a failed write_at may have changed it.
      ssize_t r = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        return os_error(ErrorKind::kWrite, errno, path_, "write");
      }
      done += static_cast<std::size_t>(r);
    }
    return ok_status();
  }

  Result<std::uint64_t> size() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return os_error(ErrorKind::kRead, errno, path_, "stat");
    return static_cast<std::uint64_t>(st.st_size);
  }

  Status truncate(std::uint64_t size) override {
    LORGIS_TRY(check_write(*this, "truncate"));
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
      return os_error(ErrorKind::kWrite, errno, path_, "truncate");
    return ok_status();
  }

  Status sync() override {
    // Reports success without syncing while a SyncDeferral lives anywhere in the process; the data
    // is then not yet forced to the disk.
    if (syncs_deferred()) return ok_status();
    if (::fdatasync(fd_) != 0) return os_error(ErrorKind::kWrite, errno, path_, "sync");
    return ok_status();
  }

  void start_writeback() override {
    if (syncs_deferred()) return;
    // Length 0: up to the end of the file. Pages already on their way are
    // passed over, so asking again costs only the pages changed since.
    (void)::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
  }

  Status try_lock(LockRange range, LockKind kind) override {
    struct flock fl = make_flock(range, kind == LockKind::kShared ? F_RDLCK : F_WRLCK);
    // F_OFD_SETLK returns at once on a conflict, and os_error marks that as retryable. The lock
    // belongs to the open file description, so a second open of the same file conflicts even
    // within this process, and closing that other one does not release this lock.
    while (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
      if (errno == EINTR) continue;
      return os_error(ErrorKind::kLock, errno, path_, "lock");
    }
    return ok_status();
  }

  Status unlock(LockRange range) override {
    struct flock fl = make_flock(range, F_UNLCK);
    while (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
      if (errno == EINTR) continue;
      return os_error(ErrorKind::kLock, errno, path_, "unlock");
    }
    return ok_status();
  }

  Result<LockProbe> probe_lock(LockRange range, LockKind kind) override {
    struct flock fl = make_flock(range, kind == LockKind::kShared ? F_RDLCK : F_WRLCK);
    if (::fcntl(fd_, F_OFD_GETLK, &fl) != 0) return os_error(ErrorKind::kLock, errno, path_, "probe lock");
    // The kernel overwrites l_type with F_UNLCK when the lock could be placed; otherwise it fills
    // in the lock that stands in the way. The answer may be out of date as soon as it is given, so
    // only try_lock secures the range.
    return fl.l_type == F_UNLCK ? LockProbe::kFree : LockProbe::kHeldByOther;
  }

 private:
  static struct flock make_flock(LockRange range, short type) {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(range.offset);
    // For fcntl a length of 0 means from the offset to the end of the file, however far it grows.
    fl.l_len = static_cast<off_t>(range.length);
    fl.l_pid = 0;  // required to be 0 for open-file-description locks
    return fl;
  }

  int fd_;
  std::string path_;
};

// The kind only selects the error numbers: kWrite stands for creating and replaces the open codes
// with the create codes, while the Error itself keeps the kind kOpen.
Result<std::unique_ptr<File>> open_fd(const std::string& path, int flags, ErrorKind kind,
                                      const char* operation) {
  int fd;
  do {
    // O_CLOEXEC keeps the descriptor out of programs started by exec. The mode 0666 matters only
    // for a new file and is cut down by the creation mask.
    fd = ::open(os_name(path).c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    Error e = os_error(ErrorKind::kOpen, errno, path, operation);
    if (kind == ErrorKind::kWrite) e.gen_code = kEgCreate, e.sub_code = kSubCreate;
    return e;
  }
  struct stat st;
  // A read-only open of a folder succeeds on POSIX systems and would fail only at the first read,
  // so it is turned into EISDIR here.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return os_error(ErrorKind::kOpen, EISDIR, path, operation);
  }
  return std::unique_ptr<File>(std::make_unique<PosixFile>(fd, path));
}

// Compares byte by byte, so it holds for single-byte text only; a UTF-8 name has to be converted
// first, as same_as_utf8 does.
bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x == y) continue;
    // Names on disk may be UTF-8 or code page 866; both fold through the code
    // page's case map for single bytes, ASCII included.
    if (text::upper(x) != text::upper(y)) return false;
  }
  return true;
}

// A name on disk in UTF-8 (a share mounted with a UTF-8 character set)
// against our code page 866 name.
bool same_as_utf8(std::string_view on_disk, std::string_view name) {
  // A name of ASCII bytes alone is the same in both encodings and was already compared by
  // same_ignoring_case, so only names with a byte of 0x80 or above are converted.
  bool wide = false;
  for (char c : on_disk) wide |= static_cast<unsigned char>(c) >= 0x80;
  return wide && same_ignoring_case(text::from_utf8(on_disk), name);
}

}  // namespace

Result<std::unique_ptr<File>> open_file(const std::string& path, OpenMode mode) {
  return open_fd(path, mode == OpenMode::kReadOnly ? O_RDONLY : O_RDWR, ErrorKind::kOpen, "open");
}

Result<std::unique_ptr<File>> create_file(const std::string& path, CreateMode mode) {
  LORGIS_TRY(check_file_system_change(path, "create"));
  // O_EXCL makes the test for an existing file and its creation one step, so of two processes
  // creating the same new name only one succeeds.
  int flags = O_RDWR | O_CREAT | (mode == CreateMode::kNew ? O_EXCL : O_TRUNC);
  return open_fd(path, flags, ErrorKind::kWrite, "create");
}

Result<std::unique_ptr<File>> create_private_file(const std::string& path, CreateMode mode) {
  LORGIS_TRY(check_file_system_change(path, "create"));
  int flags = O_RDWR | O_CREAT | O_CLOEXEC | (mode == CreateMode::kNew ? O_EXCL : O_TRUNC);
  int fd;
  do {
    // The creation mask can narrow this mode, for example 022 turns 0660 into 0640, and an
    // existing file keeps its old mode. The fchmod below sets exactly 0660 in both cases.
    fd = ::open(os_name(path).c_str(), flags, 0660);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    Error e = os_error(ErrorKind::kOpen, errno, path, "create");
    e.gen_code = kEgCreate, e.sub_code = kSubCreate;
    return e;
  }
  // An older file of the name may have had wider access.
  if (::fchmod(fd, 0660) != 0) {
    Error e = os_error(ErrorKind::kWrite, errno, path, "chmod");
    ::close(fd);
    return e;
  }
  return std::unique_ptr<File>(std::make_unique<PosixFile>(fd, path));
}

Status append_to_file(const std::string& path, std::string_view bytes) {
  LORGIS_TRY(check_file_system_change(path, "append"));
  int fd;
  bool created = true;
  do {
    // Tries to create first and opens the existing file only on EEXIST, which tells whether this
    // call made the file. Only the maker sets the access, as fchmod fails for a user who does not
    // own the file.
    fd = ::open(os_name(path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0664);
    if (fd < 0 && errno == EEXIST) {
      created = false;
      fd = ::open(os_name(path).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    }
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return os_error(ErrorKind::kWrite, errno, path, "append");
  // The creation mask must not keep the group's runs from appending.
  if (created) (void)::fchmod(fd, 0664);
  std::size_t done = 0;
  while (done < bytes.size()) {
    // O_APPEND moves each write to the current end of the file. Normally one call takes all the
    // bytes; after a partial one the rest is appended separately, and another process's bytes may
    // come between.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno, so EIO stands in for it and the loop cannot spin without
    // progress.
    if (n <= 0) {
      Error e = os_error(ErrorKind::kWrite, n < 0 ? errno : EIO, path, "append");
      ::close(fd);
      return e;
    }
    done += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only at close, so its result counts as part of the
  // append.
  if (::close(fd) != 0) return os_error(ErrorKind::kWrite, errno, path, "close");
  return ok_status();
}

bool is_plain_file_name(std::string_view name) {
  // Refuses ".." anywhere, so a harmless name such as "a..b" is turned down too.
  if (name.empty() || name.front() == '.' || name.find("..") != std::string_view::npos) return false;
  // The bytes are taken as unsigned: as signed chars the code page 866 letters from 128 up would
  // be negative, fall below 32 and be refused.
  for (unsigned char c : name)
    if (c < 32 || c == '/' || c == '\\' || c == 127) return false;
  return true;
}

bool file_exists(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a dangling link counts as absent here while entry_exists finds
  // it. Any failure gives false, a folder that may not be searched included.
  return ::stat(os_name(path).c_str(), &st) == 0;
}

bool is_regular_file(const std::string& path) {
  struct stat st;
  return ::lstat(os_name(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_symbolic_link(const std::string& path) {
  struct stat st;
  return ::lstat(os_name(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool entry_exists(const std::string& path) {
  struct stat st;
  return ::lstat(os_name(path).c_str(), &st) == 0;
}

Status remove_file(const std::string& path) {
  LORGIS_TRY(check_file_system_change(path, "remove"));
  if (::unlink(os_name(path).c_str()) != 0) return os_error(ErrorKind::kWrite, errno, path, "remove");
  return ok_status();
}

Status rename_file(const std::string& from, const std::string& to) {
  LORGIS_TRY(check_file_system_change(from, "rename"));
  // Both names must lie on the same file system, or rename fails with EXDEV. The Error names only
  // the old path.
  if (::rename(os_name(from).c_str(), os_name(to).c_str()) != 0) return os_error(ErrorKind::kWrite, errno, from, "rename");
  return ok_status();
}

Status link_file(const std::string& existing, const std::string& second_name) {
  LORGIS_TRY(check_file_system_change(existing, "link"));
  if (::link(os_name(existing).c_str(), os_name(second_name).c_str()) != 0)
    return os_error(ErrorKind::kWrite, errno, existing, "link");
  return ok_status();
}

namespace {

// At most a few removals run at once (one per working copy replaced), so
// each gets a thread; those of earlier calls have long ended by the next.
struct BackgroundRemovals {
  std::mutex mutex;
  std::vector<std::thread> running;

  // Takes the threads out under the mutex but joins them after releasing it, so a slow removal
  // does not block others who need the list.
  void wait() {
    std::vector<std::thread> done;
    {
      std::lock_guard<std::mutex> hold(mutex);
      done.swap(running);
    }
    for (std::thread& t : done) t.join();
  }
  // Destroying a std::thread that is still joinable ends the program, so the threads have to be
  // joined before the vector goes.
  ~BackgroundRemovals() { wait(); }
};

BackgroundRemovals& background_removals() {
  static BackgroundRemovals removals;
  return removals;
}

}  // namespace

void remove_file_in_background(const std::string& path) {
  if (!check_file_system_change(path, "remove").ok()) return;
  BackgroundRemovals& r = background_removals();
  // Joins the threads of earlier calls, which keeps the list from growing; a caller waits here if
  // an earlier removal is still running.
  r.wait();
  const std::string name = os_name(path);
  std::lock_guard<std::mutex> hold(r.mutex);
  try {
    // The thread gets its own copy of the name, as the caller's string may be gone before it runs.
    r.running.emplace_back([name] { (void)::unlink(name.c_str()); });
  } catch (const std::system_error&) {
    (void)::unlink(name.c_str());  // no thread to be had: remove it here
  }
}

void wait_for_background_removals() { background_removals().wait(); }

struct BackgroundSync::Running {
  std::thread thread;
};

Result<std::unique_ptr<BackgroundSync>> BackgroundSync::start(const std::string& path) {
  std::unique_ptr<BackgroundSync> b(new BackgroundSync());
  b->path_ = path;
  // With syncs deferred there is no descriptor and no thread, so wait finds error_ at 0 and
  // reports success.
  if (syncs_deferred()) return b;
  do {
    b->fd_ = ::open(os_name(path).c_str(), O_RDWR | O_CLOEXEC);
  } while (b->fd_ < 0 && errno == EINTR);
  if (b->fd_ < 0) return os_error(ErrorKind::kOpen, errno, path, "sync");
  const int fd = b->fd_;
  // The thread writes through this address. The object lives on the heap, so moving the unique_ptr
  // leaves the address valid, and the destructor waits before the memory goes.
  int* error = &b->error_;
  try {
    b->running_ = std::make_unique<Running>();
    b->running_->thread = std::thread([fd, error] { *error = ::fdatasync(fd) == 0 ? 0 : errno; });
  } catch (const std::system_error&) {
    b->running_.reset();  // no thread to be had: sync here
    b->error_ = ::fdatasync(fd) == 0 ? 0 : errno;
  }
  return b;
}

BackgroundSync::~BackgroundSync() { (void)wait(); }

Status BackgroundSync::wait() {
  if (!waited_) {
    // The join must come first: it makes error_ safe to read, and closing earlier could let the
    // descriptor number be reused for another file while the thread still syncs it.
    if (running_ && running_->thread.joinable()) running_->thread.join();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    waited_ = true;
  }
  // The thread leaves only a number, and the Error is made here, so a full disk is noted for the
  // thread that waits.
  if (error_ != 0) return os_error(ErrorKind::kWrite, error_, path_, "sync");
  return ok_status();
}

Status restrict_to_group(const std::string& path) {
  LORGIS_TRY(check_file_system_change(path, "chmod"));
  // chmod ignores the creation mask, so the mode becomes exactly 0660 and execute bits are dropped
  // as well.
  if (::chmod(os_name(path).c_str(), S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP) != 0)
    return os_error(ErrorKind::kWrite, errno, path, "chmod");
  return ok_status();
}

namespace {

// A count rather than a flag, so nested or overlapping deferrals work: syncing resumes when the
// last one ends.
std::atomic<int> g_sync_deferrals{0};

Status sync_path(const std::string& path, int flags, const char* what) {
  if (syncs_deferred()) return ok_status();
  int fd = ::open(os_name(path).c_str(), flags | O_CLOEXEC);
  if (fd < 0) return os_error(ErrorKind::kOpen, errno, path, what);
  int rc = ::fsync(fd);
  // Saved before close, which may change errno.
  int err = errno;
  ::close(fd);
  if (rc != 0) return os_error(ErrorKind::kWrite, err, path, "fsync");
  return ok_status();
}

}  // namespace

SyncDeferral::SyncDeferral() { ++g_sync_deferrals; }
SyncDeferral::~SyncDeferral() { --g_sync_deferrals; }
bool syncs_deferred() { return g_sync_deferrals.load() > 0; }

PrivateFiles::PrivateFiles() {
  // The mask can be read only by setting it. This first value already shuts out others, so no file
  // made in between is open to them; the next call adds the old bits. An old mask of 022 becomes
  // 027, and a file asked for with 0666 gets 0640.
  const mode_t old = ::umask(S_IRWXO);
  ::umask(old | S_IRWXO);
  old_mask_ = static_cast<unsigned>(old);
}
// Puts back the mask found at the start, so nested scopes must end in reverse order.
PrivateFiles::~PrivateFiles() { ::umask(static_cast<mode_t>(old_mask_)); }

Status sync_file(const std::string& path) { return sync_path(path, O_RDONLY, "open"); }

Status sync_folder(const std::string& folder) {
  // A new, renamed or removed name is stored in the folder, not in the file, so the folder itself
  // needs an fsync. An empty folder name means the current folder.
  return sync_path(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY, "open folder");
}

Status sync_file_system(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return os_error(ErrorKind::kOpen, errno, path, "open");
  // syncfs needs only some descriptor on the file system. It runs even while syncs are deferred,
  // since it is what makes the deferred work lasting.
  int rc = ::syncfs(fd);
  int err = errno;
  ::close(fd);
  if (rc != 0) return os_error(ErrorKind::kWrite, err, path, "syncfs");
  return ok_status();
}

// "/data" and "/data/" both give "/data/A" for the name "A"; an empty folder gives just "A",
// relative to the current folder.
static std::string join(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string p = folder;
  if (p.back() != '/') p += '/';
  p += name;
  return p;
}

Result<std::string> resolve_in_folder(const std::string& folder, std::string_view name) {
  std::string exact = join(folder, name);
  if (file_exists(exact)) return exact;
  DIR* dir = ::opendir(folder.empty() ? "." : os_name(folder).c_str());
  if (dir == nullptr) return os_error(ErrorKind::kNotFound, errno, folder, "open folder");
  std::string found;
  while (struct dirent* ent = ::readdir(dir)) {
    // The raw bytes are compared first, for ASCII and code page 866 names, then the converted form
    // for UTF-8 names. If several entries differ only in case, the first one readdir returns wins,
    // and that order is not sorted.
    if (same_ignoring_case(ent->d_name, name) || same_as_utf8(ent->d_name, name)) {
      found = program_name(ent->d_name);
      break;
    }
  }
  ::closedir(dir);
  if (found.empty()) {
    // os_error gives kNotFound no runtime codes, so the open codes are set by hand and a missing
    // file is handled like a failed open.
    Error e = make_error(ErrorKind::kNotFound, os_error_words(ENOENT), exact, "resolve");
    e.os_error = ENOENT;
    e.gen_code = kEgOpen;
    e.sub_code = kSubOpen;
    return e;
  }
  return join(folder, found);
}

std::string path_in_folder(const std::string& folder, std::string_view name) {
  auto r = resolve_in_folder(folder, name);
  // Any failure, an unreadable folder included, falls back to the plain joined path; the caller
  // learns of the trouble when it uses that path.
  if (r.ok()) return std::move(r).value();
  return join(folder, name);
}

namespace {

// Whether the bytes are well-formed UTF-8.
bool is_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many bytes follow: 0xD0 >> 5 is 6, so one follows; 0x80 fits no
    // pattern and gives -1.
    const int more = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // Also refuses a sequence cut off by the end: a lone 0xD0 has i = 0 and more = 1, and 1 >= 1
    // returns false before the loop reads past the text.
    if (more < 0 || i + static_cast<std::size_t>(more) >= s.size()) return false;
    for (int k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80) return false;
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

}  // namespace

std::string os_name(std::string_view program_name) { return text::to_utf8(program_name); }

std::string program_name(std::string_view os_name) {
  // Bytes that do not form UTF-8 are taken to be code page 866 already and are kept; converting
  // them would garble the name.
  return is_utf8(os_name) ? text::from_utf8(os_name) : std::string(os_name);
}

}  // namespace lorgis::platform
