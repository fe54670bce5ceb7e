// Byte-range locks on open files.
//
// Locks are Linux open-file-description locks (F_OFD_SETLK): they belong to
// the open file, not to the process, so closing some other descriptor of the
// same file in this process keeps them (classic fcntl locks would silently
// vanish then). A lock attempt never waits: it succeeds or fails at once with
// an Error of kind kLock and can_retry set. Waiting, retrying and telling the
// user are the caller's business.
//
// Ranges may lie beyond the end of the file; that is how the table lock
// scheme works (locks at offset 1,000,000,000 and above).
#pragma once

#include <cstdint>

namespace lorgis::platform {

enum class LockKind : std::uint8_t {
  kShared,     // many holders at once (read lock)
  kExclusive,  // one holder only (write lock)
};

struct LockRange {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;  // number of bytes, > 0

  friend bool operator==(const LockRange&, const LockRange&) = default;
};

// What another open file holds over a range, as far as the OS can tell.
enum class LockProbe : std::uint8_t {
  kFree,             // a lock of the asked kind would be granted now
  kHeldByOther,      // some other open file description holds a conflicting lock
};

}  // namespace lorgis::platform
