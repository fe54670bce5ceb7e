// Moves of a cursor over an NTX index: top, bottom, skip and seek within
// the scopes, and the key position for scroll bars.
#include "storage/ntx_cursor.h"

#include <algorithm>
#include <cstring>

#include "storage/ntx_page.h"

namespace lorgis::storage {

namespace {

// Moves through the index along a path of page and slot frames, one for each tree level from the
// root down. Moves and position queries hold the shared lock, and take_entry copies the key,
// record number and index generation from the path into the cursor. When the generation has
// changed, relocate uses that copy to build a new path. Scope and seek tests compare only the
// shorter of two lengths, so the value "AB" matches the key "ABC". Exact positions add up subtree
// counts along a path, while the scroll bar position uses slot numbers alone.
int prefix_compare(std::string_view key, std::string_view value) {
  const std::size_t n = std::min(key.size(), value.size());
  return std::memcmp(key.data(), value.data(), n);
}

}  // namespace

// Holds the index's read lock for the rest of a cursor operation.
#define NTX_READ_LOCK()                                   \
  struct Guard {                                          \
    NtxIndex* ix;                                         \
    bool held = false;                                    \
    ~Guard() { if (held) (void)ix->unlock(); }            \
  } guard{index_};                                        \
  LORGIS_TRY(index_->lock(platform::LockKind::kShared));  \
  guard.held = true

bool NtxCursor::above_top(std::string_view key) const {
  return scope_top_ && prefix_compare(key, *scope_top_) < 0;
}

// A bottom value "B" keeps "BZ" in scope and shuts out "C". Without a value nothing is past the
// bottom.
bool NtxCursor::past_bottom(std::string_view key) const {
  return scope_bottom_ && prefix_compare(key, *scope_bottom_) > 0;
}

// Setting a scope leaves the cursor where it is, even on an entry now outside; the limits take
// effect in later calls.
void NtxCursor::set_scope_top(std::optional<std::string> value) { scope_top_ = std::move(value); }
void NtxCursor::set_scope_bottom(std::optional<std::string> value) { scope_bottom_ = std::move(value); }

// Leaves bof_ and found_ alone, so callers set those themselves.
void NtxCursor::set_eof() {
  state_ = State::kEof;
  path_.clear();
  key_.clear();
  recno_ = 0;
}

Status NtxCursor::take_entry() {
  auto e = index_->entry_at(path_);
  if (!e) return e.take_error();
  key_.assign(e.value().first);
  recno_ = e.value().second;
  state_ = State::kOn;
  generation_ = index_->generation_;
  return ok_status();
}

// Needs the index lock, and does nothing at EOF or while the generation still matches. The search
// ends on the old entry or a later one, so the bottom scope is checked afterwards.
Status NtxCursor::relocate() {
  if (state_ != State::kOn || generation_ == index_->generation_) return ok_status();
  LORGIS_TRY(index_->descend(key_, recno_, NtxIndex::Bound::kLowerFull, path_));
  auto on = index_->settle(path_);
  if (!on) return on.take_error();
  if (!on.value()) {
    set_eof();
    return ok_status();
  }
  LORGIS_TRY(take_entry());
  if (past_bottom(key_)) set_eof();
  return ok_status();
}

// Fills the caller's path, so counting can use it without moving the cursor. False means the scope
// is empty: the first entry at or after the top value does not exist or already lies past the
// bottom.
Result<bool> NtxCursor::first_in_scope(std::vector<Frame>& path) {
  Result<bool> on = false;
  if (scope_top_) {
    LORGIS_TRY(index_->descend(*scope_top_, 0, NtxIndex::Bound::kLowerPrefix, path));
    on = index_->settle(path);
  } else {
    path.clear();
    on = index_->leftmost(path, index_->root_);
  }
  if (!on || !on.value()) return on;
  auto e = index_->entry_at(path);
  if (!e) return e.take_error();
  return !past_bottom(e.value().first);
}

Result<bool> NtxCursor::last_in_scope(std::vector<Frame>& path) {
  Result<bool> on = false;
  if (scope_bottom_) {
    // The upper bound is the place just after the last key matching the scope value, so one step
    // back gives the last candidate.
    LORGIS_TRY(index_->descend(*scope_bottom_, 0, NtxIndex::Bound::kUpperPrefix, path));
    on = index_->prev(path);
  } else {
    path.clear();
    on = index_->rightmost(path, index_->root_);
  }
  if (!on || !on.value()) return on;
  auto e = index_->entry_at(path);
  if (!e) return e.take_error();
  return !above_top(e.value().first);
}

Status NtxCursor::go_top() {
  NTX_READ_LOCK();
  bof_ = found_ = false;
  auto on = first_in_scope(path_);
  if (!on) return on.take_error();
  if (!on.value()) {
    set_eof();
    return ok_status();
  }
  return take_entry();
}

Status NtxCursor::go_bottom() {
  NTX_READ_LOCK();
  bof_ = found_ = false;
  auto on = last_in_scope(path_);
  if (!on) return on.take_error();
  if (!on.value()) {
    set_eof();
    return ok_status();
  }
  return take_entry();
}

Status NtxCursor::skip(std::int64_t n) {
  NTX_READ_LOCK();
  bof_ = found_ = false;
  LORGIS_TRY(relocate());
  if (state_ != State::kOn) {
    if (n >= 0) return ok_status();
    // Back from the end: the last entry is one step.
    auto on = last_in_scope(path_);
    if (!on) return on.take_error();
    if (!on.value()) {
      set_eof();
      // In an empty scope a backward move sets both eof() and bof().
      bof_ = true;
      return ok_status();
    }
    LORGIS_TRY(take_entry());
    // Landing on the last entry used up one step: skip(-3) from EOF ends two entries before the
    // last.
    ++n;
  }
  for (; n > 0; --n) {
    auto on = index_->next(path_);
    if (!on) return on.take_error();
    if (!on.value()) {
      set_eof();
      return ok_status();
    }
    LORGIS_TRY(take_entry());
    if (past_bottom(key_)) {
      set_eof();
      return ok_status();
    }
  }
  for (; n < 0; ++n) {
    // prev changes path_ even when the step leaves the scope, so the old path is kept to return
    // to. take_entry must then run again, because key_ and recno_ may already hold the entry
    // outside.
    std::vector<Frame> before = path_;
    auto on = index_->prev(path_);
    if (!on) return on.take_error();
    bool out = !on.value();
    if (!out) {
      LORGIS_TRY(take_entry());
      out = above_top(key_);
    }
    if (out) {
      path_ = std::move(before);
      LORGIS_TRY(take_entry());
      bof_ = true;
      return ok_status();
    }
  }
  return ok_status();
}

Status NtxCursor::seek(std::string_view key, bool soft, bool last) {
  NTX_READ_LOCK();
  bof_ = found_ = false;
  if (key.size() > index_->key_size_) key = key.substr(0, index_->key_size_);
  // Among the keys A, B, B, D a last seek for B starts from D and steps back to the second B.
  // Without a match there, the search below decides between a soft landing and EOF.
  if (last) {
    LORGIS_TRY(index_->descend(key, 0, NtxIndex::Bound::kUpperPrefix, path_));
    auto on = index_->prev(path_);
    if (!on) return on.take_error();
    if (on.value()) {
      LORGIS_TRY(take_entry());
      if (prefix_compare(key_, key) == 0 && !above_top(key_) && !past_bottom(key_)) {
        found_ = true;
        return ok_status();
      }
    }
  }
  LORGIS_TRY(index_->descend(key, 0, NtxIndex::Bound::kLowerPrefix, path_));
  auto on = index_->settle(path_);
  if (!on) return on.take_error();
  if (!on.value()) {
    set_eof();
    return ok_status();
  }
  LORGIS_TRY(take_entry());
  found_ = prefix_compare(key_, key) == 0;
  if (above_top(key_)) {
    // Before the scope: a soft seek lands on the scope's first entry.
    found_ = false;
    if (!soft) {
      set_eof();
      return ok_status();
    }
    auto first = first_in_scope(path_);
    if (!first) return first.take_error();
    if (!first.value()) {
      set_eof();
      return ok_status();
    }
    return take_entry();
  }
  if (past_bottom(key_)) {
    found_ = false;
    set_eof();
    return ok_status();
  }
  // Among A, B, D a seek for C stops on D: a soft seek stays there with found() false, an exact
  // one goes to EOF.
  if (!found_ && !soft) set_eof();
  return ok_status();
}

Status NtxCursor::go_to(std::string_view key, std::uint32_t recno) {
  NTX_READ_LOCK();
  bof_ = found_ = false;
  const std::string k = index_->normalize_key(key);
  LORGIS_TRY(index_->descend(k, recno, NtxIndex::Bound::kLowerFull, path_));
  auto on = index_->settle(path_);
  if (!on) return on.take_error();
  if (on.value()) {
    LORGIS_TRY(take_entry());
    // The search may stop on a neighbour, so both key and record number must agree; the same key
    // with another record counts as missing.
    if (key_ == k && recno_ == recno) return ok_status();
  }
  set_eof();
  return ok_status();
}

// Counts the entries before the path's entry and adds one. With 4 entries under the root's first
// child, root slot 1 and leaf slot 2 give 4 + 1 + 2 + 1 = 8.
Result<std::uint64_t> NtxCursor::rank_of_path(const std::vector<Frame>& path) {
  std::uint64_t before = 0;
  for (std::size_t d = 0; d < path.size(); ++d) {
    auto pr = index_->page(path[d].page);
    if (!pr) return pr.take_error();
    const int s = path[d].slot;
    const int upto = d + 1 == path.size() ? s + 1 : s;  // the entry's own left subtree counts
    for (int j = 0; j < upto; ++j) {
      auto p2 = index_->page(path[d].page);
      if (!p2) return p2.take_error();
      const std::uint32_t c = p2.value()->child(j);
      if (c != 0) {
        auto sub = index_->subtree_count(c, static_cast<int>(d) + 1);
        if (!sub) return sub.take_error();
        before += sub.value();
      }
      if (j < s) ++before;
    }
  }
  return before + 1;
}

Result<std::uint64_t> NtxCursor::key_no() {
  NTX_READ_LOCK();
  LORGIS_TRY(relocate());
  if (state_ != State::kOn) return std::uint64_t{0};
  auto r = rank_of_path(path_);
  if (!r || !scope_top_) return r;
  std::vector<Frame> first;
  auto on = first_in_scope(first);
  if (!on) return on.take_error();
  if (!on.value()) return std::uint64_t{0};
  auto f = rank_of_path(first);
  if (!f) return f;
  // Ranks count from the start of the whole index: rank 12 with the scope starting at rank 10 is
  // key 3.
  return r.value() - f.value() + 1;
}

Result<std::uint64_t> NtxCursor::key_count() {
  NTX_READ_LOCK();
  if (!scope_top_ && !scope_bottom_) return index_->key_count();
  std::vector<Frame> first, last;
  auto a = first_in_scope(first);
  if (!a) return a.take_error();
  if (!a.value()) return std::uint64_t{0};
  auto b = last_in_scope(last);
  if (!b) return b.take_error();
  if (!b.value()) return std::uint64_t{0};
  auto ra = rank_of_path(first);
  if (!ra) return ra;
  auto rb = rank_of_path(last);
  if (!rb) return rb;
  return rb.value() >= ra.value() ? rb.value() - ra.value() + 1 : 0;
}

// Treats the subtrees of a page as equally large. Slot 1 of 4 in the root gives 0.25, and slot 2
// in a leaf with 4 entries adds 0.25 * 3 / 5, together 0.4.
Result<double> NtxCursor::estimate(const std::vector<Frame>& path) {
  double f = 0.0, width = 1.0;
  for (std::size_t d = 0; d < path.size(); ++d) {
    auto pr = index_->page(path[d].page);
    if (!pr) return pr.take_error();
    const double slots = pr.value()->count() + 1.0;
    const double s = path[d].slot;
    if (d + 1 == path.size()) {
      f += width * (s + 1.0) / slots;
    } else {
      f += width * s / slots;
      width /= slots;
    }
  }
  return std::clamp(f, 0.0, 1.0);
}

Result<double> NtxCursor::fraction() {
  NTX_READ_LOCK();
  LORGIS_TRY(relocate());
  if (state_ != State::kOn) return 1.0;
  std::vector<Frame> first, last;
  auto a = first_in_scope(first);
  if (!a) return a.take_error();
  auto b = last_in_scope(last);
  if (!b) return b.take_error();
  if (!a.value() || !b.value()) return 0.0;
  auto fc = estimate(path_);
  auto fa = estimate(first);
  auto fb = estimate(last);
  if (!fc) return fc;
  if (!fa) return fa;
  if (!fb) return fb;
  // A scope with a single entry has equal ends; returning here avoids dividing by zero.
  if (fb.value() <= fa.value()) return 0.0;
  return std::clamp((fc.value() - fa.value()) / (fb.value() - fa.value()), 0.0, 1.0);
}

}  // namespace lorgis::storage
