// Checking an NTX file page by page against the layout rules.
#include "storage/ntx_verify.h"

#include <cstring>
#include <memory>

#include "platform/file.h"

namespace lorgis::storage {

namespace {

// Checks a whole index image held in memory and collects what is wrong as text instead of stopping
// at the first problem. run() reads the header, walks the tree from the root in key order, follows
// the unused list and then looks for pages that neither reached. The passes share state_, which
// marks each page once, so their order matters. Entries are compared with the one before them
// across page borders, and their total is compared with the stored count at the end.
constexpr std::size_t kPage = 1024;
constexpr std::size_t kMaxProblems = 40;
constexpr int kMaxLevels = 64;

std::uint32_t u16(const unsigned char* p) { return p[0] | (p[1] << 8u); }
std::uint32_t u32(const unsigned char* p) {
  // The top byte is widened before the shift, since 0x80 or more shifted by 24 would not fit a
  // signed int.
  return p[0] | (p[1] << 8u) | (p[2] << 16u) | (static_cast<std::uint32_t>(p[3]) << 24u);
}

// The numeric key form: the text of a number >= 0 with blanks as '0'
// (digits only), or of a negative one with every digit d as the byte
// 0x2C - d (bytes 0x23..0x2C, the first always 0x2C: the minus sign's
// place); the point, if any, 'decimals' places from the end; or an
// overflow of '*'.
bool numeric_key_form(std::string_view key, unsigned decimals) {
  // An empty key is accepted here too, so key[0] below is not read from one.
  if (key.find_first_not_of('*') == std::string_view::npos) return true;
  // With 8 bytes and 2 decimals the point belongs at index 8 - 2 - 1 = 5, as in 00012.50. Without
  // room for a digit before it, point is npos and matches no index.
  const std::size_t point = decimals > 0 && decimals + 1 < key.size() ? key.size() - decimals - 1 : key.npos;
  // The negative form sorts right as plain bytes: 0x2C lies below '0', and a larger digit gives a
  // smaller byte. So -12 (0x2B 0x2A) comes before -05 (0x2C 0x27).
  const bool negative = key[0] == 0x2C;
  for (std::size_t i = 0; i < key.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(key[i]);
    if (i == point) {
      if (c != '.') return false;
    } else if (negative ? (c < 0x23 || c > 0x2C) : (c < '0' || c > '9')) {
      return false;
    }
  }
  return true;
}

// Holds references to the options and the report and a pointer into the caller's bytes; all three
// must outlive run().
class Checker {
 public:
  Checker(std::string_view bytes, const NtxVerifyOptions& opt, NtxVerifyReport& r)
      : data_(reinterpret_cast<const unsigned char*>(bytes.data())), size_(bytes.size()), opt_(opt), r_(r) {}

  void run() {
    if (size_ < kPage) return problem("file is shorter than the header page");
    if (size_ % kPage != 0) problem("file size " + std::to_string(size_) + " is not a whole number of pages");
    // Rounds down, so a partial page at the end is reported above but not read: 2500 bytes give 2
    // pages.
    pages_ = size_ / kPage;
    if (!header()) return;
    state_.assign(pages_, 0);
    state_[0] = kHeader;
    if (opt_.record_count) seen_.assign(static_cast<std::size_t>(*opt_.record_count) + 1, 0);
    // The tree is walked before the unused list, which lets free_list() tell a page that is in
    // both.
    walk(root_, 1, true);
    if (leaf_depth_ > 0) r_.depth = leaf_depth_;
    free_list();
    // A page given up early in walk() leaves its subtree unmarked, so one damaged inner page can
    // bring many of these messages after it.
    for (std::size_t i = 1; i < pages_; ++i)
      if (state_[i] == 0) problem("page " + off(i * kPage) + " is neither in the tree nor free");
    // A unique index leaves out records whose key is already taken, so a missing record is no
    // problem there.
    if (opt_.record_count && !unique_) {
      for (std::uint32_t rec = 1; rec <= *opt_.record_count; ++rec)
        if (!seen_[rec]) problem("record " + std::to_string(rec) + " has no entry");
    }
    if (count_valid_ && stored_count_ != r_.keys)
      problem("header key count " + std::to_string(stored_count_) + " but the tree holds " +
              std::to_string(r_.keys));
  }

 private:
  enum : unsigned char { kHeader = 1, kTree = 2, kFree = 3 };

  // After 40 problems one closing line is added, making 41; from then on neither branch applies
  // and further texts are dropped.
  void problem(std::string text) {
    if (r_.problems.size() < kMaxProblems) r_.problems.push_back(std::move(text));
    else if (r_.problems.size() == kMaxProblems) r_.problems.push_back("... more problems");
  }
  static std::string off(std::uint64_t o) { return std::to_string(o); }

  // Returns false only for values the walk depends on: key size, item size, max items and root.
  // Other faults are reported and the check goes on.
  bool header() {
    const unsigned char* h = data_;
    if (u16(h) != 6) problem("bad signature " + std::to_string(u16(h)));
    ks_ = u16(h + 14);
    if (ks_ < 1 || ks_ > 256) {
      problem("bad key size " + std::to_string(ks_));
      return false;
    }
    item_ = u16(h + 12);
    if (item_ != ks_ + 8) {
      problem("item size " + std::to_string(item_) + " does not match key size");
      return false;
    }
    max_ = u16(h + 18);
    // The count, max + 1 offsets and max + 1 items must fit the page. With 10-byte keys an item is
    // 18 bytes: max 50 needs 2 + 102 + 918 = 1022 bytes, max 51 would need 1042. A max of 1 would
    // let a split leave an empty page.
    if (max_ < 2 || 2 + 2 * (max_ + 1) + (max_ + 1) * item_ > kPage) {
      problem("bad max items " + std::to_string(max_));
      return false;
    }
    if (u16(h + 20) != max_ / 2) problem("half page " + std::to_string(u16(h + 20)) + " is not max/2");
    if (h[280] != 0) problem("descending flag set");
    unique_ = h[278] != 0;
    decimals_ = u16(h + 16);
    if (std::memchr(h + 22, 0, 256) == nullptr) problem("key expression is not terminated");
    root_ = u32(h + 4);
    free_ = u32(h + 8);
    // The stored count is used only when the two 16-bit values agree; otherwise count_valid_ stays
    // false and run() skips the comparison.
    if (std::memcmp(h + 1000, "LRGX", 4) == 0 && u16(h + 1012) == u16(h + 2)) {
      count_valid_ = true;
      stored_count_ = u32(h + 1008);
    }
    if (!valid_ref(root_)) {
      problem("root page " + off(root_) + " is not a page of the file");
      return false;
    }
    return true;
  }

  // Zero means no page, and page 0 is the header. With 3 pages only 1024 and 2048 pass, so a page
  // accepted here can be read in full.
  bool valid_ref(std::uint64_t o) const { return o != 0 && o % kPage == 0 && o / kPage < pages_; }

  // Checks one page and its subtree; returns false when the page is unusable.
  void walk(std::uint32_t pg, int level, bool is_root) {
    if (level > kMaxLevels) return problem("tree deeper than " + std::to_string(kMaxLevels) + " levels");
    const std::size_t no = pg / kPage;
    if (state_[no] != 0) return problem("page " + off(pg) + " is referenced twice (or is free)");
    // Marked before its children are visited, so a reference back to this page or an ancestor ends
    // there instead of recursing.
    state_[no] = kTree;
    ++r_.tree_pages;
    const unsigned char* p = data_ + pg;
    const std::uint32_t n = u16(p);
    if (n > max_) return problem("page " + off(pg) + " holds " + std::to_string(n) + " keys, more than max");
    if (n == 0 && !is_root) problem("page " + off(pg) + " is empty");
    const std::size_t table_end = 2 + 2 * (max_ + 1);
    std::vector<unsigned char> used(kPage, 0);
    // Offsets beyond the key count are checked as well, because page_insert() puts the next item
    // where the first unused offset points.
    for (std::uint32_t i = 0; i <= max_; ++i) {
      const std::size_t o = u16(p + 2 + 2 * i);
      if (o < table_end || o + item_ > kPage)
        return problem("page " + off(pg) + " item " + std::to_string(i) + " offset out of the page");
      if (used[o]) return problem("page " + off(pg) + " has two items at one offset");
      used[o] = 1;
      for (std::size_t b = o + 1; b < o + item_; ++b)
        if (used[b]) return problem("page " + off(pg) + " has overlapping items");
    }
    // A page is a leaf when no item has a child; an inner page has all.
    std::uint32_t with_child = 0;
    for (std::uint32_t i = 0; i <= n; ++i)
      if (u32(p + u16(p + 2 + 2 * i)) != 0) ++with_child;
    const bool leaf = with_child == 0;
    if (!leaf && with_child != n + 1)
      return problem("page " + off(pg) + " has children on some items only");
    if (leaf) {
      // The first leaf reached sets the depth that the others must match.
      if (leaf_depth_ == 0) leaf_depth_ = level;
      else if (leaf_depth_ != level) problem("leaf " + off(pg) + " at depth " + std::to_string(level) +
                                             ", others at " + std::to_string(leaf_depth_));
    }
    // Child i comes before entry i, so entry() receives the keys in ascending order. Item n has
    // only a child.
    for (std::uint32_t i = 0; i <= n; ++i) {
      const unsigned char* it = p + u16(p + 2 + 2 * i);
      if (!leaf) {
        const std::uint32_t c = u32(it);
        if (!valid_ref(c)) problem("page " + off(pg) + " refers to " + off(c) + ", not a page of the file");
        else walk(c, level + 1, false);
      }
      if (i < n) entry(pg, u32(it + 4), std::string_view(reinterpret_cast<const char*>(it + 8), ks_));
    }
  }

  void entry(std::uint32_t pg, std::uint32_t rec, std::string_view key) {
    ++r_.keys;
    if (have_prev_) {
      // string_view compares chars as unsigned bytes, so code page 866 letters from 0x80 up sort
      // after ASCII, as the index needs.
      const int c = key.compare(prev_key_);
      // Equal keys need rising record numbers: record 5 followed by 3, or by 5 again, is a
      // problem. In a unique index any equal key is.
      if (c < 0 || (c == 0 && (unique_ || rec <= prev_rec_)))
        problem("page " + off(pg) + ": entry (record " + std::to_string(rec) + ") out of order");
    }
    // Moves on even after a misplaced entry, so for keys 10, 90, 20, 30 only 20 is reported.
    have_prev_ = true;
    prev_key_.assign(key);
    prev_rec_ = rec;
    if (opt_.record_count) {
      // The range test comes first because rec is the index into seen_.
      if (rec < 1 || rec > *opt_.record_count) problem("record number " + std::to_string(rec) + " out of range");
      else if (seen_[rec]++) problem("record " + std::to_string(rec) + " has more than one entry");
    }
    if (opt_.numeric_keys && !numeric_key_form(key, decimals_))
      problem("record " + std::to_string(rec) + " has key \"" + std::string(key) + "\", not a numeric key");
    if (opt_.expected_key) {
      auto want = opt_.expected_key(rec);
      if (!want) return problem("key of record " + std::to_string(rec) + " cannot be computed");
      // Cut and padded as the index stores keys: with key size 5, AB is compared as AB and three
      // blanks.
      std::string k = want.value().substr(0, ks_);
      k.resize(ks_, ' ');
      if (k != key) problem("record " + std::to_string(rec) + " has key \"" + std::string(key) +
                            "\", expected \"" + k + "\"");
    }
  }

  // Each page is marked as it is passed, so a list that loops ends at the first page met again.
  void free_list() {
    std::uint64_t o = free_;
    while (o != 0) {
      if (!valid_ref(o)) return problem("unused list refers to " + off(o) + ", not a page of the file");
      const std::size_t no = o / kPage;
      if (state_[no] == kFree) return problem("unused list has a cycle at " + off(o));
      if (state_[no] != 0) return problem("unused page " + off(o) + " is also in the tree");
      state_[no] = kFree;
      ++r_.free_pages;
      const unsigned char* p = data_ + o;
      const std::size_t first = u16(p + 2);
      // The link to the next unused page is the 4-byte child field of the first item, which must
      // lie inside the page to be read.
      if (first + 4 > kPage) return problem("unused page " + off(o) + " has a bad offset table");
      o = u32(p + first);
    }
  }

  const unsigned char* data_;
  std::size_t size_;
  const NtxVerifyOptions& opt_;
  NtxVerifyReport& r_;
  std::size_t pages_ = 0;
  std::uint32_t ks_ = 0, item_ = 0, max_ = 0, root_ = 0, free_ = 0;
  bool unique_ = false;
  std::uint32_t decimals_ = 0;
  bool count_valid_ = false;
  std::uint64_t stored_count_ = 0;
  // One mark per page, 0 until the tree walk or the unused list reaches it.
  std::vector<unsigned char> state_;
  std::vector<unsigned char> seen_;
  int leaf_depth_ = 0;
  bool have_prev_ = false;
  std::string prev_key_;
  std::uint32_t prev_rec_ = 0;
};

}  // namespace

std::string NtxVerifyReport::describe() const {
  std::string s;
  for (const auto& p : problems) s += p + "\n";
  return s;
}

NtxVerifyReport verify_ntx_bytes(std::string_view bytes, const NtxVerifyOptions& options) {
  NtxVerifyReport r;
  Checker(bytes, options, r).run();
  return r;
}

// An Error means the file could not be opened, measured or read; damage in the layout comes back
// as problems in the report.
Result<NtxVerifyReport> verify_ntx_file(const std::string& path, const NtxVerifyOptions& options) {
  auto f = platform::open_file(path, platform::OpenMode::kReadOnly);
  if (!f) return f.take_error();
  auto size = f.value()->size();
  if (!size) return size.take_error();
  std::string bytes(static_cast<std::size_t>(size.value()), '\0');
  LORGIS_TRY(f.value()->read_exact(0, bytes.data(), bytes.size()));
  return verify_ntx_bytes(bytes, options);
}

}  // namespace lorgis::storage
