// Records a table holds beyond the count of its header.
//
// Our appends write the record and the end mark first and the new count
// last, under the append lock, so that no reader sees a count ahead of the
// data. A file that holds whole records its header does not count is
// therefore either an append of another process in progress, or damage: a
// writer that died before its count, or a foreign program. Such records
// may hold anything (an operator's password), and the next append would
// overwrite the first of them; the table is refused as damaged until it is
// repaired (converted), which keeps them.
#include <algorithm>

#include "platform/error_codes.h"
#include "storage/dbf.h"
#include "storage/dbf_locks.h"

namespace lorgis::storage {

namespace pf = lorgis::platform;

namespace {

// A tail longer than this is not only end marks; it is not read.
constexpr std::uint64_t kTailLookLimit = 64 * 1024;

}  // namespace

Result<std::uint32_t> DbfTable::header_count() {
  unsigned char b[4];
  LORGIS_TRY(file_->read_exact(4, b, 4));
  return static_cast<std::uint32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
}

Result<DbfTable::StatedCount> DbfTable::stated_count() {
  if (!file_) return table_error(ErrorKind::kArgument, "table is closed", "count", 0, 0);
  auto counted = header_count();
  if (!counted.ok()) return counted.take_error();
  auto size = file_->size();
  if (!size.ok()) return size.take_error();
  StatedCount c;
  c.stated = *counted;
  c.held = *size > header_.header_length ? (*size - header_.header_length) / header_.record_length : 0;
  return c;
}

// Whole records after `count`. A tail of end marks and NUL bytes only
// (padding of some writers, zeros a crash left) holds no record.
Result<std::uint32_t> DbfTable::uncounted_records(std::uint32_t count, std::uint64_t size) {
  const std::uint64_t end = record_offset(count + 1);
  if (size <= end) return 0u;
  const std::uint64_t whole = (size - end) / header_.record_length;
  if (whole == 0) return 0u;
  if (size - end <= kTailLookLimit) {
    std::string tail(static_cast<std::size_t>(size - end), '\0');
    LORGIS_TRY(file_->read_exact(end, tail.data(), tail.size()));
    if (std::all_of(tail.begin(), tail.end(), [](char c) { return c == '\0' || c == static_cast<char>(kDbfEofMark); }))
      return 0u;
  }
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(whole, 0xFFFFFFFFu - count));
}

// settled: nobody else can be appending now (we hold the append lock, the
// file lock, or the table alone). Otherwise an append of another process
// may stand between its record and its count: when it still holds the
// append lock the table is not judged now (our own append judges it under
// the lock); when it has let go, the count it wrote is read again.
Status DbfTable::refuse_uncounted(const char* operation, bool settled) {
  if (repair_) return ok_status();
  auto size = file_->size();
  if (!size.ok()) return size.take_error();
  auto count = header_count();
  if (!count.ok()) return count.take_error();
  auto extra = uncounted_records(*count, *size);
  if (!extra.ok()) return extra.take_error();
  if (*extra == 0) return ok_status();
  if (!settled) {
    auto probe = file_->probe_lock(kAppendLockRange, pf::LockKind::kExclusive);
    if (!probe.ok()) return probe.take_error();
    if (*probe == pf::LockProbe::kHeldByOther) return ok_status();
    count = header_count();
    if (!count.ok()) return count.take_error();
    extra = uncounted_records(*count, *size);
    if (!extra.ok()) return extra.take_error();
    if (*extra == 0) return ok_status();
  }
  return corrupt_error("table holds " + std::to_string(*extra) + " record(s) past the count of its header", path_,
                       operation);
}

}  // namespace lorgis::storage
