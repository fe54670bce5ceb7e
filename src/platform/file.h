// Files: every operating-system call on files goes through this interface.
//
// A File is one open file description. Reads and writes are positional
// (pread/pwrite): there is no shared file pointer, so a File can serve
// several readers of different offsets. Byte-range locks (see lock.h) are
// taken on the File itself and live as long as it is open.
//
// Every failure comes back as an Error that names the file and the operation;
// errno is turned into an Error in exactly one place (os_error below).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/lock.h"
#include "platform/result.h"

namespace lorgis::platform {

enum class OpenMode : std::uint8_t {
  kReadOnly,
  kReadWrite,
};

enum class CreateMode : std::uint8_t {
  kNew,       // fail when the file already exists
  kTruncate,  // create, or empty an existing file
};

class File {
 public:
  virtual ~File() = default;
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // The path the file was opened with.
  virtual const std::string& path() const = 0;

  // Reads up to n bytes at offset; fewer only at the end of the file.
  // Returns the number of bytes read.
  virtual Result<std::size_t> read_at(std::uint64_t offset, void* buf, std::size_t n) = 0;
  // Writes all n bytes at offset, extending the file when needed.
  virtual Status write_at(std::uint64_t offset, const void* buf, std::size_t n) = 0;

  virtual Result<std::uint64_t> size() = 0;
  virtual Status truncate(std::uint64_t size) = 0;
  virtual Status sync() = 0;
  // Asks the system to start writing the file's changed pages to the disk
  // without waiting for them: a large file that is synced once it is whole
  // then waits at the sync for the last pages only, not for all of it.
  // Only a hint; a file that cannot take it ignores it.
  virtual void start_writeback() {}

  // Byte-range locks; never wait. A conflict gives ErrorKind::kLock with
  // can_retry set. Taking a lock over a range this File already holds
  // converts it (shared <-> exclusive).
  virtual Status try_lock(LockRange range, LockKind kind) = 0;
  virtual Status unlock(LockRange range) = 0;
  // Whether some other open file description holds a lock that conflicts
  // with one of the given kind over the range.
  virtual Result<LockProbe> probe_lock(LockRange range, LockKind kind) = 0;

  // Reads exactly n bytes at offset; a short read is an Error of kind kRead
  // (the file ends too early for what its format promised).
  Status read_exact(std::uint64_t offset, void* buf, std::size_t n);

  // The File whose writes reach the system: this one, or for a File that
  // forwards to another, that one's (what confine_writes_to compares).
  virtual const File* system_file() const { return this; }
};

// Confines the writes of this process to one file: while `only` is set,
// a write or cut of any other File, and every change of the file system
// (a file created, appended to, removed, renamed, linked, its access
// changed, a folder made), is refused with an Error and marks the process
// (writes_refused). Reads and syncs stay free. For a worker process that
// may change nothing but its share of one file and hands everything else
// back to its parent as data: a write its parent does not expect fails
// there instead of landing. nullptr ends the confinement and clears the
// mark.
void confine_writes_to(const File* only);
// Whether a write was refused since the confinement began.
bool writes_refused();
// The refusal of a write or cut of `file` while writes are confined to
// another (and the mark); ok otherwise. Every File that writes or holds
// writes asks it first.
Status check_write(const File& file, const char* operation);
// The refusal of a change of the file system at `path` while writes are
// confined (and the mark); ok otherwise. For every way this layer changes
// the file system.
Status check_file_system_change(const std::string& path, const char* operation);

// File names cross this layer converted, both ways, as the one rule for
// every name: inside the program a path is code page 866 (so that names
// the user types or the program builds from its texts are shown as they
// are); on disk it is UTF-8. os_name gives the name for the system call;
// program_name turns a name the system gave (a folder listing, the
// installation folder) into the program's form. A name from disk that is
// not UTF-8 (written in code page 866 by an older system) is kept as it is.
std::string os_name(std::string_view program_name);
std::string program_name(std::string_view os_name);

// Opens an existing file.
Result<std::unique_ptr<File>> open_file(const std::string& path, OpenMode mode);
// Creates a file for reading and writing.
Result<std::unique_ptr<File>> create_file(const std::string& path, CreateMode mode);

// Creates a file that only the owner and the file's group may use (files
// holding personal data); an existing file emptied by kTruncate loses any
// wider access it had.
Result<std::unique_ptr<File>> create_private_file(const std::string& path, CreateMode mode);
// Appends the bytes to the end of the file in one write, so that lines of
// several processes appending at once never overwrite each other. A new
// file is readable by everyone and writable by the owner and the group.
Status append_to_file(const std::string& path, std::string_view bytes);

// The way a component opens its files; tests substitute a fault injector.
struct FileOpener {
  std::function<Result<std::unique_ptr<File>>(const std::string&, OpenMode)> open = open_file;
  std::function<Result<std::unique_ptr<File>>(const std::string&, CreateMode)> create = create_file;
};

bool file_exists(const std::string& path);
// Whether the path names a regular file itself (a symbolic link is not
// followed and is not one).
bool is_regular_file(const std::string& path);
// Whether the path names a symbolic link (dangling or not).
bool is_symbolic_link(const std::string& path);
// Whether anything stands at the path, a dangling symbolic link included.
bool entry_exists(const std::string& path);
Status remove_file(const std::string& path);
// Replaces `to` if it exists.
Status rename_file(const std::string& from, const std::string& to);
// A second name for an existing file (a hard link); fails where the file
// system has none.
Status link_file(const std::string& existing, const std::string& second_name);
// Removes the file in a thread of its own: the last name of a large file
// takes a while to go (its blocks and cached pages are freed then), time
// the caller need not wait. A failure is not told. The removal is waited
// for when the program ends, or by wait_for_background_removals.
void remove_file_in_background(const std::string& path);
void wait_for_background_removals();
// A file's data forced to the disk on a thread of its own, while the
// caller goes on. The thread makes that one system call and nothing else:
// the opening, the closing and the words of a failure are the caller's, so
// a worker forked meanwhile (ForkedWorker) inherits no lock that thread
// could have held. Where no thread can be had, start syncs at once.
class BackgroundSync {
 public:
  static Result<std::unique_ptr<BackgroundSync>> start(const std::string& path);
  ~BackgroundSync();  // waits
  BackgroundSync(const BackgroundSync&) = delete;
  BackgroundSync& operator=(const BackgroundSync&) = delete;
  // Waits for the sync; its outcome. Later calls return the same.
  Status wait();

 private:
  BackgroundSync() = default;
  struct Running;
  std::unique_ptr<Running> running_;
  std::string path_;
  int fd_ = -1;
  int error_ = 0;  // errno of the sync; written by its thread until the join
  bool waited_ = false;
};
// Leaves read and write access to the owner and the owner's group only:
// for files that hold personal data (working copies, protocols).
Status restrict_to_group(const std::string& path);
// Forces a file's data, or the names created, renamed or removed in a
// folder, to the disk.
Status sync_file(const std::string& path);
Status sync_folder(const std::string& folder);
// Forces everything written to the file system that holds `path` to the
// disk at once (cheaper than syncing many new files one by one).
Status sync_file_system(const std::string& path);

// While a deferral lives, the single syncs of files (File::sync,
// sync_file) and folders (sync_folder) are skipped; sync_file_system still
// syncs. Only for work inside a folder nobody else sees until it has been
// synced as a whole and renamed into place (an installation built aside),
// where a kill leaves nothing that is used.
class SyncDeferral {
 public:
  SyncDeferral();
  ~SyncDeferral();
  SyncDeferral(const SyncDeferral&) = delete;
  SyncDeferral& operator=(const SyncDeferral&) = delete;
};
bool syncs_deferred();

// While it lives, every file and folder this process creates grants no
// access to others (read and write stay with the owner and the group),
// from its first byte on: the work of an import, whose files hold
// personal data. Scopes nest; the process's creation mask comes back.
class PrivateFiles {
 public:
  PrivateFiles();
  ~PrivateFiles();
  PrivateFiles(const PrivateFiles&) = delete;
  PrivateFiles& operator=(const PrivateFiles&) = delete;

 private:
  unsigned old_mask_;
};

// Finds `name` (code page 866) in `folder` without regard to case (Latin
// and Cyrillic letters); names on disk may be in code page 866 or in UTF-8
// (a share mounted with a UTF-8 character set). An exact match wins;
// otherwise the first entry whose name differs only in case. Returns the
// full path of the existing entry, or an Error of kind kNotFound.
Result<std::string> resolve_in_folder(const std::string& folder, std::string_view name);
// The path to use for `name` in `folder`: the existing entry of any case, or
// folder/name as given when there is none (for creating a new file).
std::string path_in_folder(const std::string& folder, std::string_view name);

// Whether a file name that comes from data (a table's name in the data
// dictionary, a name the user types) stays inside the folder it is put in:
// not empty, no folder separator, no "..", no leading "." (hidden files),
// no control characters.
bool is_plain_file_name(std::string_view name);

// The one place where errno becomes an Error. kind says what was attempted
// (kOpen, kRead, kWrite, kLock...); a lock conflict (EAGAIN, EACCES) and a
// busy file are marked can_retry. An open failure carries the runtime's
// open error numbers (generic 21, subsystem 1001).
Error os_error(ErrorKind kind, int err, std::string file, std::string operation);

// The first failure for lack of space (ENOSPC, EDQUOT) in this thread since
// forget_disk_full(): work whose failures reach it only as words (the
// dictionary's messages) still names the file a full disk stopped.
void forget_disk_full();
std::optional<Error> first_disk_full();

}  // namespace lorgis::platform
