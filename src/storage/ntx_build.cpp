// Bulk build of an NTX index: the (key, record) pairs are sorted once and the
// tree is written bottom-up, every page exactly once, in file order.
#include <algorithm>
#include <cstring>

#include "storage/ntx_index.h"
#include "storage/ntx_page.h"

namespace lorgis::storage {

namespace {

// Sorts small items that point into one long string of equal-sized keys, then lays the sorted
// entries out as a tree whose sibling subtrees differ by at most one entry. The first build
// collects entries from a key source and passes them to the second, which sorts them and, for a
// unique index, drops repeated keys before taking the exclusive lock. bulk_write then replaces the
// tree through PageWriter, whose offsets start one page in, and resets the index's in-memory state
// to match.
struct SortItem {
  std::uint64_t prefix;  // first 8 key bytes, big-endian: most compares end here
  std::uint32_t index;
};

// Packs bytes as unsigned, first byte highest, so comparing two numbers orders keys as memcmp
// would. Short keys are filled with zeros: "AB" gives 0x4142000000000000.
std::uint64_t key_prefix(const char* key, std::size_t size) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < 8; ++i)
    v = (v << 8) | (i < size ? static_cast<unsigned char>(key[i]) : 0u);
  return v;
}

// Writes pages in the order they are numbered, through a buffer.
class PageWriter {
 public:
  explicit PageWriter(platform::File& file) : file_(file) {}
  // The returned offset is final although the page may still be in the buffer, so a parent can
  // refer to it at once. A failed write is only kept in status_; the caller has to check status()
  // and then flush() the rest.
  std::uint32_t add(const std::uint8_t* page) {
    const std::uint32_t offset = next_;
    buf_.insert(buf_.end(), page, page + kNtxPageSize);
    next_ += kNtxPageSize;
    if (buf_.size() >= (1u << 20) && status_) status_ = flush();
    return offset;
  }
  Status flush() {
    if (buf_.empty()) return ok_status();
    Status st = file_.write_at(start_, buf_.data(), buf_.size());
    start_ += buf_.size();
    buf_.clear();
    return st;
  }
  Status status() { return status_; }
  std::uint32_t end() const { return next_; }

 private:
  platform::File& file_;
  std::vector<std::uint8_t> buf_;
  // start_ is the file position of the buffer's first byte, so next_ equals start_ plus the
  // buffered size.
  std::uint64_t start_ = kNtxPageSize;
  std::uint32_t next_ = kNtxPageSize;
  Status status_;
};

}  // namespace

Status NtxIndex::build(std::uint32_t record_count, const NtxKeySource& key_of) {
  NtxEntries e;
  e.keys.reserve(static_cast<std::size_t>(record_count) * key_size_);
  e.recnos.reserve(record_count);
  for (std::uint32_t r = 1; r <= record_count; ++r) {
    auto k = key_of(r);
    if (!k) return k.take_error();
    e.keys += normalize_key(k.value());
    e.recnos.push_back(r);
  }
  return build(std::move(e));
}

Status NtxIndex::build(NtxEntries entries) {
  if (entries.keys.size() != entries.recnos.size() * key_size_)
    return make_error(ErrorKind::kArgument, "index entries do not match the key size", file_->path(), "build");
  if (entries.size() >= 0xFFFFFFF0u)
    return make_error(ErrorKind::kArgument, "too many index entries", file_->path(), "build");
  const std::size_t ks = key_size_;
  const std::size_t n = entries.size();
  std::vector<SortItem> items(n);
  for (std::size_t i = 0; i < n; ++i)
    items[i] = {key_prefix(entries.keys.data() + i * ks, ks), static_cast<std::uint32_t>(i)};
  const char* keys = entries.keys.data();
  const auto& rec = entries.recnos;
  // Equal keys are ordered by record number, which puts them side by side with the lowest record
  // first; the unique filter below relies on both.
  std::sort(items.begin(), items.end(), [&](const SortItem& a, const SortItem& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    if (ks > 8) {
      const int c = std::memcmp(keys + a.index * ks + 8, keys + b.index * ks + 8, ks - 8);
      if (c != 0) return c < 0;
    }
    return rec[a.index] < rec[b.index];
  });
  std::vector<std::uint32_t> order;
  order.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t ix = items[i].index;
    if (unique_ && !order.empty() &&
        std::memcmp(keys + order.back() * ks, keys + ix * ks, ks) == 0)
      continue;  // a unique index keeps the first record of a key
    order.push_back(ix);
  }
  items.clear();
  items.shrink_to_fit();

  LORGIS_TRY(lock(platform::LockKind::kExclusive));
  Status st = bulk_write(order, entries);
  // The results of abandon and unlock are dropped so that the caller gets the error that stopped
  // the build.
  if (!st) {
    (void)abandon(st.error());
    (void)unlock();
    return st;
  }
  return unlock();
}

Status NtxIndex::bulk_write(const std::vector<std::uint32_t>& order, const NtxEntries& entries) {
  drop_caches();
  const int ks = key_size_;
  const std::uint64_t n = order.size();
  // cap[h]: most keys a tree of height h holds.
  std::vector<std::uint64_t> cap{0, max_items_};
  while (cap.back() < n) cap.push_back(max_items_ + (max_items_ + 1ull) * cap.back());
  // With max_items_ 2 the capacities run 0, 2, 8, 26, so 9 entries need height 3. No entries give
  // height 1: an empty leaf as root.
  const int height = static_cast<int>(cap.size()) - 1;

  PageWriter out(*file_);
  std::uint8_t pg[kNtxPageSize];
  Page scratch;
  // Builds the subtree over sorted positions [lo, lo + count) of height h
  // and returns its page offset; children are written before their parent.
  auto build_node = [&](auto&& self, std::uint64_t lo, std::uint64_t count, int h) -> std::uint32_t {
    Node node;
    if (h == 1) {
      node.child.assign(count + 1, 0);
      for (std::uint64_t i = lo; i < lo + count; ++i) {
        node.recno.push_back(entries.recnos[order[i]]);
        node.keys.append(entries.keys.data() + static_cast<std::size_t>(order[i]) * ks, ks);
      }
    } else {
      const std::uint64_t sub = cap[h - 1];
      std::uint64_t children = (count + 1 + sub) / (sub + 1);  // ceil((count+1)/(sub+1))
      // At least two children leave this page a key of its own. For 9 entries over subtrees of at
      // most 8, two children result: one entry stays here and each child gets 4.
      if (children < 2) children = 2;
      if (children > count + 1) children = count + 1;
      const std::uint64_t in_children = count - (children - 1);
      const std::uint64_t base = in_children / children, extra = in_children % children;
      std::uint64_t pos = lo;
      for (std::uint64_t c = 0; c < children; ++c) {
        const std::uint64_t size = base + (c < extra ? 1 : 0);
        node.child.push_back(self(self, pos, size, h - 1));
        pos += size;
        if (c + 1 < children) {
          // The entry between two children is stored here only, not repeated in a leaf. The last
          // child has no entry after it, so a page has one child more than keys.
          node.recno.push_back(entries.recnos[order[pos]]);
          node.keys.append(entries.keys.data() + static_cast<std::size_t>(order[pos]) * ks, ks);
          ++pos;
        }
      }
    }
    encode(scratch, node, ks, max_items_);
    std::memcpy(pg, scratch.b, kNtxPageSize);
    return out.add(pg);
  };
  root_ = build_node(build_node, 0, n, height);
  LORGIS_TRY(out.status());
  LORGIS_TRY(out.flush());
  // Cuts off what a longer earlier tree left behind; the free list is emptied below because its
  // pages are gone or overwritten.
  LORGIS_TRY(file_->truncate(out.end()));
  file_end_ = out.end();
  committed_end_ = file_end_;
  free_list_ = 0;
  key_count_ = n;
  key_count_known_ = true;
  header_dirty_ = true;
  // Cursors compare this number with their own and search for their entry again when it differs.
  ++generation_;
  return ok_status();
}

}  // namespace lorgis::storage
