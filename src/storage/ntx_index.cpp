// The NTX B-tree: opening and creating it, walking its pages, the page
// cache, and noticing changes made by another process.
#include "storage/ntx_index.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/error_codes.h"
#include "storage/ntx_page.h"

namespace lorgis::storage {

namespace {

constexpr std::uint32_t kNoCount = 0xFFFFFFFFu;
constexpr std::uint32_t kCounting = 0xFFFFFFFEu;
// Deeper than any tree of 2^32 keys with two keys per page can grow; a
// deeper walk means a damaged file (a cycle of pages).
constexpr std::size_t kMaxDepth = 48;

Error corrupt(const std::string& file, std::string what) {
  Error e = make_error(ErrorKind::kCorrupt, "index file is damaged: " + std::move(what), file, "read");
  e.gen_code = platform::kEgCorruption;
  e.sub_code = platform::kSubCorruption;
  return e;
}

}  // namespace

NtxIndex::NtxIndex(std::unique_ptr<platform::File> file, NtxOpenOptions options)
    : file_(std::move(file)), options_(std::move(options)) {}

NtxIndex::~NtxIndex() {
  if (write_locked_ || !dirty_.empty() || header_dirty_) {
    (void)write_dirty();
    if (write_locked_ && options_.shared)
      (void)file_->unlock({kNtxLockOffset, 1});
  } else if (lock_depth_ > 0 && options_.shared) {
    (void)file_->unlock({kNtxLockOffset, 1});
  }
}

std::string NtxIndex::normalize_key(std::string_view key) const {
  std::string k(key.substr(0, key_size_));
  k.resize(key_size_, ' ');
  return k;
}

// ---------------------------------------------------------------- opening

Result<std::unique_ptr<NtxIndex>> NtxIndex::open(const std::string& path, NtxOpenOptions options) {
  auto f = options.opener.open(path, options.read_only ? platform::OpenMode::kReadOnly
                                                       : platform::OpenMode::kReadWrite);
  if (!f) return f.take_error();
  return open(std::move(f.value()), std::move(options));
}

Result<std::unique_ptr<NtxIndex>> NtxIndex::open(std::unique_ptr<platform::File> file,
                                                 NtxOpenOptions options) {
  std::unique_ptr<NtxIndex> ix(new NtxIndex(std::move(file), std::move(options)));
  LORGIS_TRY(ix->lock(platform::LockKind::kShared));
  Status st = ix->read_header();
  (void)ix->unlock();
  if (!st) return st.take_error();
  return ix;
}

Result<std::unique_ptr<NtxIndex>> NtxIndex::create(const std::string& path, const NtxSpec& desc,
                                                   NtxEntries entries, NtxOpenOptions options) {
  if (desc.key_size < 1 || desc.key_size > kNtxMaxKeySize)
    return make_error(ErrorKind::kArgument, "index key size must be 1..256", path, "create");
  if (desc.key_expr.size() >= kNtxKeyExprSize)
    return make_error(ErrorKind::kArgument, "index key expression is too long", path, "create");
  if (entries.keys.size() != entries.recnos.size() * desc.key_size)
    return make_error(ErrorKind::kArgument, "index entries do not match the key size", path, "create");
  options.read_only = false;
  auto f = options.opener.create(path, platform::CreateMode::kTruncate);
  if (!f) {
    Error e = f.take_error();
    e.gen_code = platform::kEgCreate;
    e.sub_code = platform::kSubCreate;
    return e;
  }
  std::unique_ptr<NtxIndex> ix(new NtxIndex(std::move(f.value()), std::move(options)));
  LORGIS_TRY(ix->init_header(desc));
  LORGIS_TRY(ix->build(std::move(entries)));
  return ix;
}

Result<std::unique_ptr<NtxIndex>> NtxIndex::create(const std::string& path, const NtxSpec& desc,
                                                   std::uint32_t record_count,
                                                   const NtxKeySource& key_of,
                                                   NtxOpenOptions options) {
  auto ix = create(path, desc, NtxEntries{}, std::move(options));
  if (!ix) return ix;
  LORGIS_TRY(ix.value()->build(record_count, key_of));
  return ix;
}

Status NtxIndex::init_header(const NtxSpec& desc) {
  std::memset(header_, 0, sizeof header_);
  key_size_ = desc.key_size;
  key_decimals_ = desc.key_decimals;
  item_size_ = static_cast<std::uint16_t>(key_size_ + kNtxItemHeader);
  max_items_ = ntx_max_items(key_size_);
  half_ = static_cast<std::uint16_t>(max_items_ / 2);
  unique_ = desc.unique;
  key_expr_ = desc.key_expr;
  ntx_put16(header_ + kNtxHdrSignature, kNtxSignature);
  ntx_put16(header_ + kNtxHdrItemSize, item_size_);
  ntx_put16(header_ + kNtxHdrKeySize, key_size_);
  ntx_put16(header_ + kNtxHdrKeyDecimals, key_decimals_);
  ntx_put16(header_ + kNtxHdrMaxItems, max_items_);
  ntx_put16(header_ + kNtxHdrHalfPage, half_);
  std::memcpy(header_ + kNtxHdrKeyExpr, key_expr_.data(), key_expr_.size());
  header_[kNtxHdrUnique] = unique_ ? 1 : 0;
  return ok_status();
}

Status NtxIndex::read_header() {
  std::uint8_t h[kNtxPageSize];
  auto got = file_->read_at(0, h, sizeof h);
  if (!got) return got.take_error();
  auto sz = file_->size();
  if (!sz) return sz.take_error();
  const std::string& fp = file_->path();
  if (got.value() < kNtxPageSize) return corrupt(fp, "header is too short");
  const std::uint16_t sig = ntx_get16(h + kNtxHdrSignature);
  if (sig != kNtxSignature) return corrupt(fp, "not a classic NTX index (signature " + std::to_string(sig) + ")");
  if (h[kNtxHdrDescending] != 0) {
    Error e = make_error(ErrorKind::kUnsupported, "descending indexes are not supported", fp, "open");
    e.gen_code = platform::kEgUnsupported;
    return e;
  }
  const std::uint16_t ks = ntx_get16(h + kNtxHdrKeySize);
  if (ks < 1 || ks > kNtxMaxKeySize) return corrupt(fp, "bad key size");
  const std::uint16_t is = ntx_get16(h + kNtxHdrItemSize);
  const std::uint16_t mi = ntx_get16(h + kNtxHdrMaxItems);
  if (is != ks + kNtxItemHeader) return corrupt(fp, "bad item size");
  // Other writers may round max items differently; anything that fits is fine.
  if (mi < 2 || 2 + 2 * (mi + 1) + (mi + 1) * is > static_cast<int>(kNtxPageSize))
    return corrupt(fp, "bad max items");
  std::memcpy(header_, h, sizeof h);
  key_size_ = ks;
  item_size_ = is;
  max_items_ = mi;
  half_ = static_cast<std::uint16_t>(std::max<int>(1, mi / 2));
  key_decimals_ = ntx_get16(h + kNtxHdrKeyDecimals);
  unique_ = h[kNtxHdrUnique] != 0;
  const char* e = reinterpret_cast<const char*>(h + kNtxHdrKeyExpr);
  key_expr_.assign(e, strnlen(e, kNtxKeyExprSize));
  root_ = ntx_get32(h + kNtxHdrRoot);
  free_list_ = ntx_get32(h + kNtxHdrFreeList);
  file_end_ = sz.value() / kNtxPageSize * kNtxPageSize;
  committed_end_ = file_end_;
  if (root_ == 0 || root_ % kNtxPageSize != 0 || root_ >= file_end_) return corrupt(fp, "bad root page");
  if (std::memcmp(h + kNtxHdrExtMarker, kNtxExtMarker, 4) == 0) {
    change_counter_ = ntx_get32(h + kNtxHdrChangeCounter);
    key_count_known_ = ntx_get16(h + kNtxHdrCountVersion) == ntx_get16(h + kNtxHdrVersion);
    key_count_ = ntx_get32(h + kNtxHdrKeyCount);
  } else {
    change_counter_ = ntx_get16(h + kNtxHdrVersion);
    key_count_known_ = false;
    key_count_ = 0;
  }
  return ok_status();
}

// ---------------------------------------------------------------- locking

Status NtxIndex::lock(platform::LockKind kind) {
  const bool exclusive = kind == platform::LockKind::kExclusive;
  if (exclusive && options_.read_only)
    return make_error(ErrorKind::kArgument, "index is open read-only", file_->path(), "write");
  if (lock_depth_ > 0) {
    if (exclusive && !write_locked_)
      return make_error(ErrorKind::kInternal, "index write inside a read", file_->path(), "lock");
    ++lock_depth_;
    return ok_status();
  }
  if (options_.shared) {
    const platform::LockRange range{kNtxLockOffset, 1};
    int attempt = 0;
    for (;;) {
      Status st = file_->try_lock(range, kind);
      if (st) break;
      if (!st.error().can_retry || ++attempt >= std::max(1, options_.lock_attempts)) {
        Error e = st.take_error();
        e.gen_code = platform::kEgLock;
        return e;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  lock_depth_ = 1;
  write_locked_ = exclusive;
  if (options_.shared && root_ != 0) {
    Status st = check_external_change();
    if (!st) {
      (void)unlock();
      return st;
    }
  }
  return ok_status();
}

Status NtxIndex::unlock() {
  if (lock_depth_ == 0) return ok_status();
  if (--lock_depth_ > 0) return ok_status();
  Status st;
  if (write_locked_) {
    st = write_dirty();
    if (!st) st = abandon(st.error());
  }
  if (options_.shared) (void)file_->unlock({kNtxLockOffset, 1});
  write_locked_ = false;
  return st;
}

Status NtxIndex::check_external_change() {
  std::uint8_t h[kNtxPageSize];
  auto got = file_->read_at(0, h, sizeof h);
  if (!got) return got.take_error();
  if (got.value() == kNtxPageSize && std::memcmp(h, header_, kNtxPageSize) == 0) return ok_status();
  drop_caches();
  return read_header();
}

void NtxIndex::drop_caches() {
  pages_.clear();
  pages_read_ = 0;
  dirty_.clear();
  counts_.clear();
  header_dirty_ = false;
  ++generation_;
}

Status NtxIndex::abandon(Error error) {
  // Nothing of an update is written before it ends: forgetting the cached
  // pages leaves the file as it was before the update (or the batch).
  drop_caches();
  root_ = ntx_get32(header_ + kNtxHdrRoot);
  free_list_ = ntx_get32(header_ + kNtxHdrFreeList);
  if (std::memcmp(header_ + kNtxHdrExtMarker, kNtxExtMarker, 4) == 0) {
    key_count_ = ntx_get32(header_ + kNtxHdrKeyCount);
    key_count_known_ = ntx_get16(header_ + kNtxHdrCountVersion) == ntx_get16(header_ + kNtxHdrVersion);
  } else {
    key_count_known_ = false;
  }
  if (auto sz = file_->size()) file_end_ = sz.value() / kNtxPageSize * kNtxPageSize;
  committed_end_ = file_end_;
  return error;
}

Status NtxIndex::begin_update() { return lock(platform::LockKind::kExclusive); }

Status NtxIndex::end_update() {
  if (lock_depth_ == 0 || !write_locked_)
    return make_error(ErrorKind::kInternal, "index update was not begun", file_->path(), "unlock");
  return unlock();
}

Status NtxIndex::flush() {
  if (lock_depth_ > 0) return ok_status();
  return write_dirty();
}

// ---------------------------------------------------------------- pages

namespace {

// After this many pages read one by one since the cache was last dropped, a
// missing page comes with the pages after it in one read: a batch of
// changes over a large index (a month appended to a year table) touches
// most of its pages, while a seek or two in a shared index reads only what
// it needs.
constexpr std::uint32_t kPagesBeforeReadAhead = 64;
constexpr std::size_t kReadAheadPages = 64;

}  // namespace

bool NtxIndex::valid_page(const Page& p) const {
  if (p.count() > max_items_) return false;
  const int table_end = 2 + 2 * (max_items_ + 1);
  for (int i = 0; i <= max_items_; ++i) {
    const int o = p.off(i);
    if (o < table_end || o + item_size_ > static_cast<int>(kNtxPageSize)) return false;
  }
  return true;
}

Result<NtxIndex::Page*> NtxIndex::page(std::uint32_t offset) {
  if (offset == 0 || offset % kNtxPageSize != 0 || offset >= file_end_)
    return corrupt(file_->path(), "page reference out of the file");
  const std::size_t no = offset / kNtxPageSize;
  if (no < pages_.size() && pages_[no]) return pages_[no].get();
  // Pages past the last header written are all in the cache (new ones), so
  // a read never goes past it.
  std::size_t run = 1;
  if (++pages_read_ > kPagesBeforeReadAhead && offset < committed_end_)
    run = static_cast<std::size_t>(std::min<std::uint64_t>(kReadAheadPages, (committed_end_ - offset) / kNtxPageSize));
  if (run > 1) {
    read_ahead_.resize(run * kNtxPageSize);
    auto got = file_->read_at(offset, read_ahead_.data(), read_ahead_.size());
    if (!got) return got.take_error();
    run = std::max<std::size_t>(1, got.value() / kNtxPageSize);
  }
  auto p = std::make_unique<Page>();
  p->offset = offset;
  if (run > 1 && read_ahead_.size() >= kNtxPageSize) {
    std::memcpy(p->b, read_ahead_.data(), kNtxPageSize);
  } else {
    run = 1;
    LORGIS_TRY(file_->read_exact(offset, p->b, kNtxPageSize));
  }
  if (p->count() > max_items_) return corrupt(file_->path(), "too many keys on a page");
  if (!valid_page(*p)) return corrupt(file_->path(), "item offset out of the page");
  if (no + run > pages_.size()) pages_.resize(no + run);
  pages_[no] = std::move(p);
  // The pages read along are kept where the cache has none (a cached one
  // may be changed); one that does not look like a page is left to be read
  // and reported when it is needed.
  for (std::size_t i = 1; i < run; ++i) {
    if (pages_[no + i]) continue;
    auto q = std::make_unique<Page>();
    q->offset = static_cast<std::uint32_t>(offset + i * kNtxPageSize);
    std::memcpy(q->b, read_ahead_.data() + i * kNtxPageSize, kNtxPageSize);
    if (valid_page(*q)) pages_[no + i] = std::move(q);
  }
  return pages_[no].get();
}

void NtxIndex::mark_dirty(Page* p) {
  if (!p->dirty) {
    p->dirty = true;
    dirty_.push_back(p->offset);
  }
  forget_count(p->offset);
  ++generation_;
}

Result<NtxIndex::Page*> NtxIndex::new_page() {
  std::uint32_t offset;
  if (free_list_ != 0) {
    auto fp = page(free_list_);
    if (!fp) return fp.take_error();
    if (fp.value()->count() != 0) return corrupt(file_->path(), "unused list holds a page in use");
    offset = free_list_;
    free_list_ = fp.value()->child(0);
    if (free_list_ == offset) free_list_ = 0;
  } else {
    if (file_end_ + kNtxPageSize > 0xFFFFFFFFull)
      return make_error(ErrorKind::kWrite, "index file would exceed 4 GB", file_->path(), "write");
    offset = static_cast<std::uint32_t>(file_end_);
    file_end_ += kNtxPageSize;
  }
  const std::size_t no = offset / kNtxPageSize;
  if (no >= pages_.size()) pages_.resize(no + 1);
  if (!pages_[no]) pages_[no] = std::make_unique<Page>();
  Page* p = pages_[no].get();
  p->offset = offset;
  std::memset(p->b, 0, kNtxPageSize);
  fresh_offsets(p->b, max_items_, item_size_);
  mark_dirty(p);
  header_dirty_ = true;
  return p;
}

void NtxIndex::free_page(std::uint32_t offset) {
  const std::size_t no = offset / kNtxPageSize;
  Page* p = pages_[no].get();
  std::memset(p->b, 0, kNtxPageSize);
  fresh_offsets(p->b, max_items_, item_size_);
  p->set_child(0, free_list_);
  free_list_ = offset;
  mark_dirty(p);
  header_dirty_ = true;
}

void NtxIndex::forget_count(std::uint32_t page) {
  const std::size_t no = page / kNtxPageSize;
  if (no < counts_.size()) counts_[no] = kNoCount;
}

Status NtxIndex::write_dirty() {
  if (dirty_.empty() && !header_dirty_) return ok_status();
  std::sort(dirty_.begin(), dirty_.end());
  // Pages that grow the file go first: a full disk then fails before any
  // page in use is touched, and cutting the file back leaves it as it was.
  auto write_pages = [&](bool growing) -> Status {
    std::vector<std::uint8_t> run;
    std::uint64_t run_start = 0;
    for (std::uint32_t off : dirty_) {
      if ((off >= committed_end_) != growing) continue;
      if (!run.empty() && (run_start + run.size() != off || run.size() >= (1u << 20))) {
        LORGIS_TRY(file_->write_at(run_start, run.data(), run.size()));
        run.clear();
      }
      if (run.empty()) run_start = off;
      const Page* p = pages_[off / kNtxPageSize].get();
      run.insert(run.end(), p->b, p->b + kNtxPageSize);
    }
    if (run.empty()) return ok_status();
    return file_->write_at(run_start, run.data(), run.size());
  };
  if (Status st = write_pages(true); !st) {
    (void)file_->truncate(committed_end_);
    return st;
  }
  LORGIS_TRY(write_pages(false));
  // The header last, and kept in memory only once it is in the file.
  const std::uint32_t counter = change_counter_ + 1;
  std::uint8_t h[kNtxPageSize];
  std::memcpy(h, header_, sizeof h);
  ntx_put16(h + kNtxHdrVersion, static_cast<std::uint16_t>(counter));
  ntx_put32(h + kNtxHdrRoot, root_);
  ntx_put32(h + kNtxHdrFreeList, free_list_);
  std::memcpy(h + kNtxHdrExtMarker, kNtxExtMarker, 4);
  ntx_put32(h + kNtxHdrChangeCounter, counter);
  ntx_put32(h + kNtxHdrKeyCount, static_cast<std::uint32_t>(key_count_));
  ntx_put16(h + kNtxHdrCountVersion,
            static_cast<std::uint16_t>(key_count_known_ ? counter : counter + 1));
  LORGIS_TRY(file_->write_at(0, h, kNtxPageSize));
  std::memcpy(header_, h, sizeof h);
  change_counter_ = counter;
  for (std::uint32_t off : dirty_) pages_[off / kNtxPageSize]->dirty = false;
  dirty_.clear();
  header_dirty_ = false;
  committed_end_ = file_end_;
  return ok_status();
}

// ---------------------------------------------------------------- walks

namespace {

// memcmp of short keys without a library call: eight bytes at a time, as
// big-endian numbers so that their order is the bytes' order.
int compare_key_bytes(const std::uint8_t* a, const char* b, std::size_t n) {
  static_assert(std::endian::native == std::endian::little);
  for (; n >= 8; a += 8, b += 8, n -= 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
  }
  for (; n > 0; --n, ++a, ++b) {
    const auto y = static_cast<std::uint8_t>(*b);
    if (*a != y) return *a < y ? -1 : 1;
  }
  return 0;
}

}  // namespace

int NtxIndex::compare_entry(const std::uint8_t* item, std::string_view key, std::uint32_t recno,
                            Bound bound) const {
  const std::size_t n = std::min<std::size_t>(key.size(), key_size_);
  const int c = compare_key_bytes(item + kNtxItemHeader, key.data(), n);
  if (c != 0 || bound != Bound::kLowerFull) return c;
  const std::uint32_t r = ntx_get32(item + 4);
  return r < recno ? -1 : (r > recno ? 1 : 0);
}

Status NtxIndex::push_child(std::vector<Frame>& path, std::uint32_t child, int slot) {
  if (path.size() >= kMaxDepth) return corrupt(file_->path(), "tree is too deep");
  for (const Frame& f : path)
    if (f.page == child) return corrupt(file_->path(), "page cycle");
  path.push_back({child, slot});
  return ok_status();
}

Status NtxIndex::descend(std::string_view key, std::uint32_t recno, Bound bound,
                         std::vector<Frame>& path) {
  path.clear();
  std::uint32_t pg = root_;
  for (;;) {
    LORGIS_TRY(push_child(path, pg, 0));
    auto pr = page(pg);
    if (!pr) return pr.take_error();
    const Page* p = pr.value();
    // The search below reads some six places spread over the page; in a
    // large index the page is seldom in the processor's cache, and asking
    // for all of it at once costs about one wait instead of six.
    for (std::size_t at = 0; at < kNtxPageSize; at += 64) __builtin_prefetch(p->b + at);
    // First slot whose entry is not below the target (for kUpperPrefix: is
    // above it).
    int lo = 0, hi = p->count();
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      const int c = compare_entry(p->item(mid), key, recno, bound);
      const bool go_right = bound == Bound::kUpperPrefix ? c <= 0 : c < 0;
      if (go_right) lo = mid + 1; else hi = mid;
    }
    path.back().slot = lo;
    const std::uint32_t c = p->child(lo);
    if (c == 0) return ok_status();
    pg = c;
  }
}

Result<bool> NtxIndex::ascend_forward(std::vector<Frame>& path) {
  // The subtree of the last frame is done: the next entry is the key right
  // after it in the nearest ancestor that has one.
  path.pop_back();
  while (!path.empty()) {
    auto pr = page(path.back().page);
    if (!pr) return pr.take_error();
    if (path.back().slot < pr.value()->count()) return true;
    path.pop_back();
  }
  return false;
}

Result<bool> NtxIndex::ascend_back(std::vector<Frame>& path) {
  path.pop_back();
  while (!path.empty()) {
    if (path.back().slot > 0) {
      --path.back().slot;
      return true;
    }
    path.pop_back();
  }
  return false;
}

Result<bool> NtxIndex::settle(std::vector<Frame>& path) {
  if (path.empty()) return false;
  auto pr = page(path.back().page);
  if (!pr) return pr.take_error();
  if (path.back().slot < pr.value()->count()) return true;
  return ascend_forward(path);
}

Result<bool> NtxIndex::leftmost(std::vector<Frame>& path, std::uint32_t pg) {
  for (;;) {
    LORGIS_TRY(push_child(path, pg, 0));
    auto pr = page(pg);
    if (!pr) return pr.take_error();
    const std::uint32_t c = pr.value()->child(0);
    if (c == 0) return settle(path);
    pg = c;
  }
}

Result<bool> NtxIndex::rightmost(std::vector<Frame>& path, std::uint32_t pg) {
  for (;;) {
    LORGIS_TRY(push_child(path, pg, 0));
    auto pr = page(pg);
    if (!pr) return pr.take_error();
    const int n = pr.value()->count();
    path.back().slot = n;
    const std::uint32_t c = pr.value()->child(n);
    if (c == 0) {
      if (n > 0) {
        path.back().slot = n - 1;
        return true;
      }
      return ascend_back(path);
    }
    pg = c;
  }
}

Result<bool> NtxIndex::next(std::vector<Frame>& path) {
  if (path.empty()) return false;
  auto pr = page(path.back().page);
  if (!pr) return pr.take_error();
  const int s = ++path.back().slot;
  const std::uint32_t c = pr.value()->child(s);
  if (c != 0) return leftmost(path, c);
  if (s < pr.value()->count()) return true;
  return ascend_forward(path);
}

Result<bool> NtxIndex::prev(std::vector<Frame>& path) {
  if (path.empty()) return false;
  auto pr = page(path.back().page);
  if (!pr) return pr.take_error();
  const int s = path.back().slot;
  const std::uint32_t c = pr.value()->child(s);
  if (c != 0) return rightmost(path, c);
  if (s > 0) {
    --path.back().slot;
    return true;
  }
  return ascend_back(path);
}

Result<std::pair<std::string_view, std::uint32_t>> NtxIndex::entry_at(const std::vector<Frame>& path) {
  auto pr = page(path.back().page);
  if (!pr) return pr.take_error();
  const Page* p = pr.value();
  const int s = path.back().slot;
  return std::pair<std::string_view, std::uint32_t>{
      std::string_view(reinterpret_cast<const char*>(p->key(s)), key_size_), p->recno(s)};
}

// ---------------------------------------------------------------- counts

Result<std::uint32_t> NtxIndex::subtree_count(std::uint32_t pg, int depth) {
  if (depth > static_cast<int>(kMaxDepth)) return corrupt(file_->path(), "tree is too deep");
  const std::size_t no = pg / kNtxPageSize;
  if (no < counts_.size()) {
    if (counts_[no] == kCounting) return corrupt(file_->path(), "page cycle");
    if (counts_[no] != kNoCount) return counts_[no];
  }
  auto pr = page(pg);
  if (!pr) return pr.take_error();
  if (counts_.size() <= no) counts_.resize(std::max(pages_.size(), no + 1), kNoCount);
  counts_[no] = kCounting;
  const int n = pr.value()->count();
  std::uint64_t total = static_cast<std::uint64_t>(n);
  for (int i = 0; i <= n; ++i) {
    auto p2 = page(pg);  // the cache may have grown; re-fetch
    if (!p2) { counts_[no] = kNoCount; return p2.take_error(); }
    const std::uint32_t c = p2.value()->child(i);
    if (c == 0) continue;
    auto sub = subtree_count(c, depth + 1);
    if (!sub) { counts_[no] = kNoCount; return sub.take_error(); }
    total += sub.value();
  }
  if (total >= kCounting) { counts_[no] = kNoCount; return corrupt(file_->path(), "too many keys"); }
  counts_[no] = static_cast<std::uint32_t>(total);
  return counts_[no];
}

Result<std::uint64_t> NtxIndex::key_count() {
  LORGIS_TRY(lock(platform::LockKind::kShared));
  if (!key_count_known_) {
    auto n = subtree_count(root_, 0);
    if (!n) { (void)unlock(); return n.take_error(); }
    key_count_ = n.value();
    key_count_known_ = true;
  }
  const std::uint64_t n = key_count_;
  LORGIS_TRY(unlock());
  return n;
}

}  // namespace lorgis::storage
