// Cached NTX pages and the small edits made on them; internal to the index.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "storage/ntx_format.h"
#include "storage/ntx_index.h"

namespace lorgis::storage {

// One cached page. Items are reached through the offset table, which the
// loader has checked, so every item lies inside the page.
struct NtxIndex::Page {
  std::uint8_t b[kNtxPageSize];
  std::uint32_t offset = 0;
  bool dirty = false;

  int count() const { return ntx_get16(b); }
  void set_count(int n) { ntx_put16(b, static_cast<std::uint16_t>(n)); }
  std::uint16_t off(int i) const { return ntx_get16(b + 2 + 2 * i); }
  void set_off(int i, std::uint16_t v) { ntx_put16(b + 2 + 2 * i, v); }
  std::uint8_t* item(int i) { return b + off(i); }
  const std::uint8_t* item(int i) const { return b + off(i); }
  std::uint32_t child(int i) const { return ntx_get32(item(i)); }
  void set_child(int i, std::uint32_t c) { ntx_put32(item(i), c); }
  std::uint32_t recno(int i) const { return ntx_get32(item(i) + 4); }
  const std::uint8_t* key(int i) const { return item(i) + kNtxItemHeader; }
};

// A page decoded into plain arrays, for splits, merges and borrows.
struct Node {
  std::vector<std::uint32_t> child;  // keys + 1
  std::vector<std::uint32_t> recno;
  std::string keys;
};

inline void fresh_offsets(std::uint8_t* b, int max_items, int item_size) {
  const int base = 2 + 2 * (max_items + 1);
  for (int i = 0; i <= max_items; ++i)
    ntx_put16(b + 2 + 2 * i, static_cast<std::uint16_t>(base + i * item_size));
}

inline Node decode(const NtxIndex::Page& p, int key_size) {
  Node n;
  const int c = p.count();
  n.child.reserve(static_cast<std::size_t>(c) + 1);
  for (int i = 0; i < c; ++i) {
    n.child.push_back(p.child(i));
    n.recno.push_back(p.recno(i));
    n.keys.append(reinterpret_cast<const char*>(p.key(i)), static_cast<std::size_t>(key_size));
  }
  n.child.push_back(p.child(c));
  return n;
}

inline void encode(NtxIndex::Page& p, const Node& n, int key_size, int max_items) {
  std::memset(p.b, 0, kNtxPageSize);
  const int item_size = key_size + static_cast<int>(kNtxItemHeader);
  fresh_offsets(p.b, max_items, item_size);
  const int c = static_cast<int>(n.recno.size());
  p.set_count(c);
  for (int i = 0; i <= c; ++i) {
    std::uint8_t* it = p.item(i);
    ntx_put32(it, n.child[static_cast<std::size_t>(i)]);
    if (i < c) {
      ntx_put32(it + 4, n.recno[static_cast<std::size_t>(i)]);
      std::memcpy(it + 8, n.keys.data() + static_cast<std::size_t>(i) * key_size,
                  static_cast<std::size_t>(key_size));
    }
  }
}

// Inserts an item at slot i of a page that has room; the items from i on,
// and the rightmost child slot, move up by one.
inline void page_insert(NtxIndex::Page& p, int i, std::uint32_t child, std::uint32_t recno,
                        std::string_view key) {
  const int n = p.count();
  const std::uint16_t free_off = p.off(n + 1);
  for (int j = n + 1; j > i; --j) p.set_off(j, p.off(j - 1));
  p.set_off(i, free_off);
  std::uint8_t* it = p.item(i);
  ntx_put32(it, child);
  ntx_put32(it + 4, recno);
  std::memcpy(it + 8, key.data(), key.size());
  p.set_count(n + 1);
}

// Removes item i (its child reference goes with it).
inline void page_remove(NtxIndex::Page& p, int i) {
  const int n = p.count();
  if (i < 0 || i >= n) return;  // callers check; never leave a negative count
  const std::uint16_t freed = p.off(i);
  for (int j = i; j < n; ++j) p.set_off(j, p.off(j + 1));
  p.set_off(n, freed);
  p.set_count(n - 1);
}

}  // namespace lorgis::storage
