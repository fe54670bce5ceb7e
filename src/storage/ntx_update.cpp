// Changes of single entries: insert with page splits, delete with borrowing
// from a sibling or merging with it, so every non-root page keeps at least
// half a page of keys and all leaves stay at one depth.
#include <cstring>

#include "storage/ntx_index.h"
#include "storage/ntx_page.h"

namespace lorgis::storage {

namespace {

// insert() and remove() take the exclusive lock and walk down with descend(), which records in
// change_path_ the slot taken on each level. insert_at() and rebalance() then work from the end of
// that path back towards the root, so a split or merge on one level passes its change to the
// parent at the recorded slot. Key count, header flag and generation change only after the tree
// change has succeeded. An error from the walk or the tree change goes through abandon() before
// the lock is given back.
void set_entry(NtxIndex::Page& p, int i, std::uint32_t recno, const char* key, int ks) {
  std::uint8_t* it = p.item(i);
  ntx_put32(it + 4, recno);
  std::memcpy(it + kNtxItemHeader, key, static_cast<std::size_t>(ks));
}

const char* key_chars(const NtxIndex::Page& p, int i) {
  return reinterpret_cast<const char*>(p.key(i));
}

}  // namespace

Result<bool> NtxIndex::insert(std::string_view key, std::uint32_t recno) {
  const std::string k = normalize_key(key);
  LORGIS_TRY(lock(platform::LockKind::kExclusive));
  // The caller gets the error that started the failure; the results of abandon() and unlock() are
  // dropped so that they cannot replace it.
  auto fail = [&](Error e) -> Result<bool> {
    (void)abandon(e);
    (void)unlock();
    return e;
  };
  std::vector<Frame>& path = change_path_;
  // Equal keys lie side by side, so one look at the first entry not below k tells whether any
  // record holds the key already.
  if (unique_) {
    if (Status st = descend(k, 0, Bound::kLowerPrefix, path); !st) return fail(st.take_error());
    auto on = settle(path);
    if (!on) return fail(on.take_error());
    if (on.value()) {
      auto e = entry_at(path);
      if (!e) return fail(e.take_error());
      if (e.value().first == k) {
        LORGIS_TRY(unlock());
        return false;
      }
    }
  }
  if (Status st = descend(k, recno, Bound::kLowerFull, path); !st) return fail(st.take_error());
  {
    std::vector<Frame>& probe = change_probe_;
    // settle() may climb from the end of a leaf to the next entry in an ancestor, while
    // insert_at() has to start at the leaf slot. The probe is therefore a copy and path stays as
    // descend() left it.
    probe = path;
    auto on = settle(probe);
    if (!on) return fail(on.take_error());
    if (on.value()) {
      auto e = entry_at(probe);
      if (!e) return fail(e.take_error());
      if (e.value().first == k && e.value().second == recno) {
        LORGIS_TRY(unlock());
        return false;  // already there
      }
    }
  }
  for (const Frame& f : path) forget_count(f.page);
  if (Status st = insert_at(path, k, recno); !st) return fail(st.take_error());
  ++key_count_;
  header_dirty_ = true;
  // Slots and pages may have moved, so a path cached by a cursor no longer leads to its entry.
  ++generation_;
  LORGIS_TRY(unlock());
  return true;
}

Result<bool> NtxIndex::remove(std::string_view key, std::uint32_t recno) {
  const std::string k = normalize_key(key);
  LORGIS_TRY(lock(platform::LockKind::kExclusive));
  auto fail = [&](Error e) -> Result<bool> {
    (void)abandon(e);
    (void)unlock();
    return e;
  };
  std::vector<Frame>& path = change_path_;
  if (Status st = descend(k, recno, Bound::kLowerFull, path); !st) return fail(st.take_error());
  // Unlike insert(), this settles the path itself: the entry may sit in an inner page, and
  // remove_at() needs the path to end exactly on it.
  auto on = settle(path);
  if (!on) return fail(on.take_error());
  bool there = false;
  if (on.value()) {
    auto e = entry_at(path);
    if (!e) return fail(e.take_error());
    there = e.value().first == k && e.value().second == recno;
  }
  if (!there) {
    LORGIS_TRY(unlock());
    return false;
  }
  for (const Frame& f : path) forget_count(f.page);
  if (Status st = remove_at(path); !st) return fail(st.take_error());
  if (key_count_ > 0) --key_count_;
  header_dirty_ = true;
  ++generation_;
  LORGIS_TRY(unlock());
  return true;
}

// Both steps share one update, so the exclusive lock is held throughout and no reader meets the
// record between its two keys. A false from remove() is no error: the new key is added even when
// the old entry was missing.
Status NtxIndex::replace(std::string_view old_key, std::string_view new_key, std::uint32_t recno) {
  LORGIS_TRY(begin_update());
  auto removed = remove(old_key, recno);
  if (!removed) {
    (void)end_update();
    return removed.take_error();
  }
  auto added = insert(new_key, recno);
  if (!added) {
    (void)end_update();
    return added.take_error();
  }
  return end_update();
}

// Starts at the leaf with no left child and goes up only while pages are full. After a split the
// median and the new left page become the item to insert one level higher.
Status NtxIndex::insert_at(std::vector<Frame>& path, std::string_view key, std::uint32_t recno) {
  const int ks = key_size_;
  std::uint32_t left_child = 0;
  std::string cur_key(key);
  std::uint32_t cur_rec = recno;
  for (std::size_t level = path.size(); level-- > 0;) {
    auto pr = page(path[level].page);
    if (!pr) return pr.take_error();
    Page* p = pr.value();
    const int slot = path[level].slot;
    // A slot equal to the count is valid: the new item then goes in just before the rightmost
    // child.
    if (slot < 0 || slot > p->count())
      return make_error(ErrorKind::kCorrupt, "index file is damaged: page changed under a walk", file_->path(), "write");
    mark_dirty(p);
    if (p->count() < max_items_) {
      page_insert(*p, slot, left_child, cur_rec, cur_key);
      return ok_status();
    }
    // Full: the max + 1 keys split into two halves and a median that goes up.
    Node d = decode(*p, ks);
    d.child.insert(d.child.begin() + slot, left_child);
    d.recno.insert(d.recno.begin() + slot, cur_rec);
    d.keys.insert(static_cast<std::size_t>(slot) * ks, cur_key);
    // With max 4 the 5 keys give mid 2: two keys left, the third goes up, two right. With max 5
    // the 6 keys give mid 3, so 3 left and 2 right, and neither side falls below max / 2.
    const std::size_t mid = d.recno.size() / 2;
    Node left, right;
    left.child.assign(d.child.begin(), d.child.begin() + mid + 1);
    left.recno.assign(d.recno.begin(), d.recno.begin() + mid);
    left.keys = d.keys.substr(0, mid * ks);
    right.child.assign(d.child.begin() + mid + 1, d.child.end());
    right.recno.assign(d.recno.begin() + mid + 1, d.recno.end());
    right.keys = d.keys.substr((mid + 1) * ks);
    auto nl = new_page();
    if (!nl) return nl.take_error();
    // The new page takes the left half and p keeps the right one. The parent's reference to p thus
    // stays correct, and the median with its left child only has to be inserted in front of it.
    encode(*nl.value(), left, ks, max_items_);
    encode(*p, right, ks, max_items_);
    left_child = nl.value()->offset;
    cur_rec = d.recno[mid];
    cur_key = d.keys.substr(mid * ks, ks);
    // The root itself was split, so the tree grows by one level at the top and all leaves get
    // deeper together.
    if (level == 0) {
      auto nr = new_page();
      if (!nr) return nr.take_error();
      Node root;
      root.child = {left_child, p->offset};
      root.recno = {cur_rec};
      root.keys = cur_key;
      encode(*nr.value(), root, ks, max_items_);
      root_ = nr.value()->offset;
      header_dirty_ = true;
      return ok_status();
    }
  }
  return ok_status();
}

// Expects the path to end on the entry to remove. Keys are taken out of leaves only, so
// rebalance() can start at the bottom in either case.
Status NtxIndex::remove_at(std::vector<Frame>& path) {
  const int ks = key_size_;
  auto pr = page(path.back().page);
  if (!pr) return pr.take_error();
  Page* p = pr.value();
  const int i = path.back().slot;
  if (p->child(i) == 0) {
    mark_dirty(p);
    page_remove(*p, i);
    return rebalance(path);
  }
  // An inner entry takes the place of its predecessor, the last key of the
  // rightmost leaf below its left child; that leaf loses the key.
  std::uint32_t c = p->child(i);
  Page* leaf = nullptr;
  // The path is extended down to the leaf because rebalance() needs every parent slot. The slot is
  // the count, which is the index of the rightmost child.
  for (;;) {
    LORGIS_TRY(push_child(path, c, 0));
    forget_count(c);
    auto q = page(c);
    if (!q) return q.take_error();
    leaf = q.value();
    path.back().slot = leaf->count();
    c = leaf->child(leaf->count());
    if (c == 0) break;
  }
  const int nl = leaf->count();
  if (nl == 0) return make_error(ErrorKind::kCorrupt, "index file is damaged: empty leaf", file_->path(), "write");
  mark_dirty(p);
  // Only record number and key are replaced; the item keeps its child reference, so the subtree to
  // its left stays attached.
  set_entry(*p, i, leaf->recno(nl - 1), key_chars(*leaf, nl - 1), ks);
  mark_dirty(leaf);
  page_remove(*leaf, nl - 1);
  return rebalance(path);
}

// Goes up from the last page of the path until a page has enough keys or the root is reached. A
// borrow ends the loop, as the parent keeps its key count; a merge takes a key from the parent,
// which is checked next.
Status NtxIndex::rebalance(std::vector<Frame>& path) {
  const int ks = key_size_;
  auto damaged = [&](const char* what) {
    return make_error(ErrorKind::kCorrupt, std::string("index file is damaged: ") + what, file_->path(), "write");
  };
  while (path.size() > 1) {
    auto np = page(path.back().page);
    if (!np) return np.take_error();
    Page* node = np.value();
    if (node->count() >= half_) break;
    const Frame pf = path[path.size() - 2];
    auto pp = page(pf.page);
    if (!pp) return pp.take_error();
    Page* parent = pp.value();
    const int k = pf.slot;
    const int pn = parent->count();
    if (pn == 0) break;  // a lone child has no sibling to share with
    if (k < 0 || k > pn || parent->child(k) != node->offset) return damaged("parent does not point to page");
    const bool with_left = k > 0;
    auto sp = page(parent->child(with_left ? k - 1 : k + 1));
    if (!sp) return sp.take_error();
    Page* sib = sp.value();
    if (sib == node || sib == parent) return damaged("shared page");
    mark_dirty(node);
    mark_dirty(parent);
    mark_dirty(sib);
    Node nn = decode(*node, ks), sn = decode(*sib, ks);
    // Only a sibling above half can give a key and still hold half. Keys move through the parent's
    // separator, since moving one straight across would break the order between the pages.
    if (sib->count() > half_) {
      if (with_left) {
        // The separator comes down in front; the sibling's last key goes up.
        nn.recno.insert(nn.recno.begin(), parent->recno(k - 1));
        nn.keys.insert(0, key_chars(*parent, k - 1), ks);
        nn.child.insert(nn.child.begin(), sn.child.back());
        const std::size_t last = sn.recno.size() - 1;
        set_entry(*parent, k - 1, sn.recno[last], sn.keys.data() + last * ks, ks);
        sn.recno.pop_back();
        sn.keys.resize(last * ks);
        sn.child.pop_back();
      } else {
        // The separator comes down at the end; the sibling's first key goes up.
        nn.recno.push_back(parent->recno(k));
        nn.keys.append(key_chars(*parent, k), ks);
        nn.child.push_back(sn.child.front());
        set_entry(*parent, k, sn.recno[0], sn.keys.data(), ks);
        sn.recno.erase(sn.recno.begin());
        sn.keys.erase(0, ks);
        sn.child.erase(sn.child.begin());
      }
      encode(*node, nn, ks, max_items_);
      encode(*sib, sn, ks, max_items_);
      break;
    }
    // Merge the left page, the separator and the right page into the right
    // page (the parent's next item already points to it), free the left.
    const int j = with_left ? k - 1 : k;
    Node& ln = with_left ? sn : nn;
    Node& rn = with_left ? nn : sn;
    Page* lp = with_left ? sib : node;
    Page* rp = with_left ? node : sib;
    // Normally it fits: with max 4 and half 2, a page of 1, a sibling of 2 and the separator make
    // 4.
    if (ln.recno.size() + rn.recno.size() + 1 > max_items_) return damaged("page too full to merge");
    Node m;
    m.child = ln.child;
    m.child.insert(m.child.end(), rn.child.begin(), rn.child.end());
    m.recno = ln.recno;
    m.recno.push_back(parent->recno(j));
    m.recno.insert(m.recno.end(), rn.recno.begin(), rn.recno.end());
    m.keys = ln.keys;
    m.keys.append(key_chars(*parent, j), ks);
    m.keys += rn.keys;
    encode(*rp, m, ks, max_items_);
    page_remove(*parent, j);
    free_page(lp->offset);
    path.pop_back();
  }
  auto rp = page(root_);
  if (!rp) return rp.take_error();
  // A root without keys but with a child hands its place to that child, and the tree loses a
  // level. An empty root without a child is an empty index and stays.
  if (rp.value()->count() == 0 && rp.value()->child(0) != 0) {
    const std::uint32_t old = root_;
    root_ = rp.value()->child(0);
    free_page(old);
    header_dirty_ = true;
  }
  return ok_status();
}

}  // namespace lorgis::storage
