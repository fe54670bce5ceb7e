// Reading, writing and allocating memo blocks of a .DBT file.
#include "storage/dbt.h"

#include <chrono>
#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "storage/dbf_format.h"
#include "storage/dbf_locks.h"

namespace lorgis::storage {

namespace {

constexpr unsigned char kDbtEnd = 0x1A;

void put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (v >> (8 * i)) & 0xFF;
}

}  // namespace

std::uint32_t parse_memo_block(std::string_view field) {
  std::uint64_t v = 0;
  bool digits = false;
  for (char c : field) {
    if (c == ' ' && !digits) continue;
    if (c < '0' || c > '9') break;
    digits = true;
    v = v * 10 + static_cast<unsigned>(c - '0');
    if (v > 0xFFFFFFFFu) return 0;
  }
  return static_cast<std::uint32_t>(v);
}

void format_memo_block(std::uint32_t block, char* out, int length) {
  std::memset(out, ' ', static_cast<std::size_t>(length));
  if (block == 0) return;
  for (int i = length - 1; i >= 0 && block > 0; --i, block /= 10) out[i] = static_cast<char>('0' + block % 10);
}

Result<std::unique_ptr<DbtFile>> DbtFile::create(const std::string& path, const platform::FileOpener& opener) {
  auto f = opener.create(path, platform::CreateMode::kTruncate);
  if (!f.ok()) return f.take_error();
  std::unique_ptr<DbtFile> d(new DbtFile(std::move(*f)));
  LORGIS_TRY(d->clear());
  return d;
}

Result<std::unique_ptr<DbtFile>> DbtFile::open(const std::string& path, platform::OpenMode mode,
                                               const platform::FileOpener& opener) {
  auto f = opener.open(path, mode);
  if (!f.ok()) return f.take_error();
  auto size = (*f)->size();
  if (!size.ok()) return size.take_error();
  if (*size < kDbtBlockSize) return corrupt_error("memo file shorter than its header", path, "open");
  return std::unique_ptr<DbtFile>(new DbtFile(std::move(*f)));
}

Status DbtFile::clear() {
  unsigned char h[kDbtBlockSize] = {};
  put32(h, 1);
  h[16] = 0x03;
  LORGIS_TRY(file_->truncate(0));
  return file_->write_at(0, h, sizeof h);
}

Result<std::string> DbtFile::read(std::uint32_t block) {
  if (block == 0) return std::string();
  auto size = file_->size();
  if (!size.ok()) return size.take_error();
  std::uint64_t start = static_cast<std::uint64_t>(block) * kDbtBlockSize;
  if (start >= *size) return corrupt_error("memo block past the end of the memo file", path(), "read memo");
  std::uint64_t avail = *size - start;
  if (avail > kDbtMaxMemo) avail = kDbtMaxMemo;
  std::string out;
  char buf[kDbtBlockSize * 8];
  std::uint64_t pos = 0;
  while (pos < avail) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, avail - pos));
    auto got = file_->read_at(start + pos, buf, want);
    if (!got.ok()) return got.take_error();
    if (*got == 0) break;
    const void* end = std::memchr(buf, kDbtEnd, *got);
    if (end != nullptr) {
      out.append(buf, static_cast<const char*>(end) - buf);
      return out;
    }
    out.append(buf, *got);
    pos += *got;
  }
  return out;
}

Result<std::uint32_t> DbtFile::blocks_of(std::uint32_t block) {
  // Length of the stored text plus its end mark, in blocks.
  auto text = read(block);
  if (!text.ok()) return text.take_error();
  return static_cast<std::uint32_t>((text->size() + 2 + kDbtBlockSize - 1) / kDbtBlockSize);
}

Result<std::uint32_t> DbtFile::allocate(std::uint32_t blocks) {
  const platform::LockRange range{kDbtAllocLockOffset, 1};
  // Others hold this lock only for a read and a write, so waiting a little
  // is right here; a holder that stays longer (a stuck process) gives up to
  // the caller after about two seconds.
  for (int attempt = 0;; ++attempt) {
    Status s = file_->try_lock(range, platform::LockKind::kExclusive);
    if (s.ok()) break;
    if (!s.error().can_retry || attempt >= 300) return s.take_error();
    if (attempt < 100) {
      std::this_thread::yield();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  auto result = [&]() -> Result<std::uint32_t> {
    unsigned char h[4];
    auto size = file_->size();
    if (!size.ok()) return size.take_error();
    // New memos go to the end of the file, whatever the header says: a
    // damaged next-free number must neither overwrite memos (too small) nor
    // make us write gigabytes away (too large).
    std::uint64_t end_block = (*size + kDbtBlockSize - 1) / kDbtBlockSize;
    std::uint32_t next = static_cast<std::uint32_t>(std::max<std::uint64_t>(end_block, 1));
    if (static_cast<std::uint64_t>(next) + blocks > 0xFFFFFFFFu / kDbtBlockSize)
      return corrupt_error("memo file full", path(), "write memo");
    // Extend the file while the lock is held, so the next allocation (in
    // this or another process) starts behind these blocks.
    LORGIS_TRY(file_->truncate((static_cast<std::uint64_t>(next) + blocks) * kDbtBlockSize));
    put32(h, next + blocks);
    LORGIS_TRY(file_->write_at(0, h, 4));
    return next;
  }();
  (void)file_->unlock(range);
  return result;
}

Result<std::uint32_t> DbtFile::write(std::uint32_t old_block, std::string_view text) {
  if (text.empty()) return std::uint32_t{0};
  if (text.size() > kDbtMaxMemo) {
    return make_error(ErrorKind::kArgument, "memo text too long", path(), "write memo");
  }
  std::uint32_t need = static_cast<std::uint32_t>((text.size() + 2 + kDbtBlockSize - 1) / kDbtBlockSize);
  std::uint32_t block = 0;
  if (old_block != 0) {
    auto have = blocks_of(old_block);
    if (have.ok() && *have >= need) block = old_block;
  }
  if (block == 0) {
    auto b = allocate(need);
    if (!b.ok()) return b.take_error();
    block = *b;
  }
  std::string data(static_cast<std::size_t>(need) * kDbtBlockSize, '\0');
  std::memcpy(data.data(), text.data(), text.size());
  data[text.size()] = static_cast<char>(kDbtEnd);
  data[text.size() + 1] = static_cast<char>(kDbtEnd);
  LORGIS_TRY(file_->write_at(static_cast<std::uint64_t>(block) * kDbtBlockSize, data.data(), data.size()));
  return block;
}

}  // namespace lorgis::storage
