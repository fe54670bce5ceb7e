// Lock offsets of tables.
//
// All locks are byte-range locks (platform/lock.h) far beyond the end of any
// real table, in the area the Clipper-compatible engines use, so that our
// programs and the old ones exclude each other on the same files:
//
//   offset                    length         kind       meaning
//   ------------------------  -------------  ---------  ---------------------------
//   1,000,000,000             1,000,000,000  exclusive  file lock (FLOCK); also
//                                                       held by an exclusive open
//   1,000,000,000 + n         1              exclusive  lock of record n (n >= 1)
//   1,000,000,000             1              exclusive  append lock: held while an
//                                                       append reads the record count,
//                                                       writes the record and the new
//                                                       count ("record 0", inside the
//                                                       file-lock range, so a file
//                                                       lock of another excludes it)
//   2,000,000,001             1              shared     open in shared or read-only mode
//   2,000,000,001             1              exclusive  open in exclusive mode
//   2,000,000,002             1              exclusive  replacement lock: held while
//                                                       rows of the table are replaced
//                                                       or a left replacement is redone
//                                                       (row_replacement.h)
//
// Byte 2,000,000,001 makes shared and exclusive opens exclude each other
// across processes: an exclusive open needs it exclusively and fails while
// anyone has the table open; a shared open needs it shared and fails while
// an exclusive owner has it. The exclusive owner also holds the whole file
// lock range, so that engines which only know the classic scheme see the
// table as locked.
//
// On .DBT memo files one byte at 1,000,000,000 is locked exclusively while
// new memo blocks are allocated.
#pragma once

#include <cstdint>

#include "platform/lock.h"

namespace lorgis::storage {

inline constexpr std::uint64_t kLockBase = 1'000'000'000;
inline constexpr std::uint64_t kFileLockLength = 1'000'000'000;
inline constexpr std::uint64_t kOpenLockOffset = 2'000'000'001;
inline constexpr std::uint64_t kReplaceLockOffset = 2'000'000'002;
inline constexpr std::uint64_t kDbtAllocLockOffset = 1'000'000'000;

inline constexpr platform::LockRange kFileLockRange{kLockBase, kFileLockLength};
inline constexpr platform::LockRange kAppendLockRange{kLockBase, 1};
inline constexpr platform::LockRange kOpenLockRange{kOpenLockOffset, 1};
inline constexpr platform::LockRange kReplaceLockRange{kReplaceLockOffset, 1};
inline constexpr platform::LockRange record_lock_range(std::uint32_t recno) {
  return platform::LockRange{kLockBase + recno, 1};
}

}  // namespace lorgis::storage
