// The record sources of the browser: record locks of the work-area cursor,
// and the in-memory cursor with its own ordering, seek and visible set.
#include "screen/record_cursor.h"

#include <algorithm>

#include "platform/error_codes.h"
#include "xbase/convert.h"

namespace lorgis::screen {

// --- WorkAreaCursor ---------------------------------------------------------

Status WorkAreaCursor::lock_current() {
  if (area_.eof()) return make_error(ErrorKind::kLock, "no record to lock", area_.table().path(), "lock");
  // One record at a time, as RLOCK does: the others are released first.
  LORGIS_TRY(area_.unlock_all());
  // If this lock is refused, the locks released above are not taken back, so after a failure the
  // caller must not count on an earlier lock in this table.
  return area_.lock_record(area_.recno());
}

bool WorkAreaCursor::current_locked() const {
  return !area_.eof() && area_.table().is_locked(area_.recno());
}

// --- MemoryCursor -----------------------------------------------------------

void MemoryCursor::add(std::string key, std::vector<xbase::Value> fields) {
  // Record numbers start at 1, so 0 can stand for "the pointer was at EOF". The number is kept
  // instead of the position because sorting in the new record can shift every position.
  const std::uint32_t here = eof() ? 0 : order_[pos_];
  records_.push_back({std::move(key), std::move(fields), false});
  reorder();
  if (here == 0) {
    pos_ = order_.size();
  } else {
    pos_ = static_cast<std::size_t>(std::find(order_.begin(), order_.end(), here) - order_.begin());
  }
}

// Rebuilds the order from ascending record numbers, so the stable sort leaves equal keys in
// record-number order: keys B, A, B for records 1, 2, 3 give 2, 1, 3. Afterwards pos_ may point at
// another record, so callers must place it again.
void MemoryCursor::reorder() {
  order_.resize(records_.size());
  for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<std::uint32_t>(i + 1);
  std::stable_sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
    return records_[a - 1].key < records_[b - 1].key;
  });
}

bool MemoryCursor::visible(std::size_t pos) const {
  return !(hide_deleted && records_[order_[pos] - 1].deleted);
}

// At EOF the first record serves as the pattern for a blank: a five-character string gives five
// spaces, a number 0, a logical false, other types an empty value. The index i is not checked
// against the field count.
xbase::Value MemoryCursor::field(int i) const {
  if (!eof()) return records_[order_[pos_] - 1].fields[static_cast<std::size_t>(i)];
  if (records_.empty()) return {};
  const xbase::Value& v = records_.front().fields[static_cast<std::size_t>(i)];
  if (v.is_string()) return xbase::Value(std::string(v.str().size(), ' '));
  if (v.is_number()) return xbase::Value(0);
  if (v.is_logical()) return xbase::Value(false);
  return {};
}

void MemoryCursor::set_field(int i, xbase::Value v) {
  if (eof()) return;
  const std::uint32_t r = order_[pos_];
  // A write without the lock is counted but still carried out; writes_without_lock() reports the
  // count.
  if (!locks_.count(r)) ++unlocked_writes_;
  records_[r - 1].fields[static_cast<std::size_t>(i)] = std::move(v);
}

Status MemoryCursor::go_top() {
  bof_ = found_ = false;
  pos_ = 0;
  while (pos_ < order_.size() && !visible(pos_)) ++pos_;
  return {};
}

Status MemoryCursor::go_bottom() {
  bof_ = found_ = false;
  // EOF is set first, so it remains the result when no record is visible.
  pos_ = order_.size();
  for (std::size_t p = order_.size(); p-- > 0;)
    if (visible(p)) {
      pos_ = p;
      break;
    }
  return {};
}

// Counts visible records only. Forward moves stop at EOF; backward moves that run out stay on the
// last visible record reached and set bof.
Status MemoryCursor::skip(int n) {
  bof_ = found_ = false;
  if (n > 0) {
    for (int i = 0; i < n && pos_ < order_.size(); ++i) {
      ++pos_;
      while (pos_ < order_.size() && !visible(pos_)) ++pos_;
    }
  } else if (n < 0) {
    if (pos_ >= order_.size()) {  // from EOF one step back lands on the last record
      LORGIS_TRY(go_bottom());
      // Landing on the last record used up one step: skip(-1) from EOF ends there, skip(-2) goes
      // one record further back.
      ++n;
      if (pos_ >= order_.size()) {
        bof_ = true;
        return {};
      }
    }
    for (int i = 0; i > n; --i) {
      std::size_t p = pos_;
      bool moved = false;
      while (p-- > 0)
        if (visible(p)) {
          pos_ = p;
          moved = true;
          break;
        }
      if (!moved) {
        bof_ = true;
        break;
      }
    }
  }
  return {};
}

// Walks to the first visible record whose key is not below the text sought. With keys 10, 20, 30,
// seeking "2" finds 20, since a matching beginning is enough. Seeking "25" finds nothing: soft
// stops on 30, otherwise the pointer goes to EOF.
Status MemoryCursor::seek(const xbase::Value& key, bool soft) {
  bof_ = false;
  const std::string k = key.is_string() ? key.str() : xbase::to_text(key);
  std::size_t p = 0;
  while (p < order_.size() && (records_[order_[p] - 1].key < k || !visible(p))) ++p;
  found_ = p < order_.size() && records_[order_[p] - 1].key.compare(0, k.size(), k) == 0;
  pos_ = (found_ || soft) ? p : order_.size();
  return {};
}

// Does not test visibility, so it can stand on a deleted record that the other moves pass over. An
// unknown number leaves the pointer at EOF.
Status MemoryCursor::go_to(std::uint32_t recno) {
  bof_ = found_ = false;
  auto it = std::find(order_.begin(), order_.end(), recno);
  pos_ = static_cast<std::size_t>(it - order_.begin());
  return {};
}

Status MemoryCursor::lock_current() {
  if (eof()) return make_error(ErrorKind::kLock, "no record to lock", alias_, "lock");
  // Cleared before the test below, so a refused lock also leaves the cursor holding none.
  locks_.clear();
  const std::uint32_t r = order_[pos_];
  if (locked_elsewhere.count(r)) {
    Error e = make_error(ErrorKind::kLock, "record is locked", alias_, "lock");
    e.gen_code = platform::kEgLock;
    e.can_retry = true;
    return e;
  }
  locks_.insert(r);
  return {};
}

Status MemoryCursor::append_blank() {
  std::vector<xbase::Value> blank;
  if (!records_.empty())
    for (std::size_t i = 0; i < records_.front().fields.size(); ++i) {
      // Moving to EOF makes field() return blanks instead of the current record's values.
      pos_ = order_.size();
      blank.push_back(field(static_cast<int>(i)));
    }
  records_.push_back({std::string(), std::move(blank), false});
  reorder();
  // The new record is the last one stored, but its empty key sorts it to the front, so it is found
  // again by number.
  const auto r = static_cast<std::uint32_t>(records_.size());
  locks_.clear();
  locks_.insert(r);
  return go_to(r);
}

Status MemoryCursor::remove_current() {
  if (eof()) return {};
  const std::uint32_t r = order_[pos_];
  if (!locks_.count(r)) ++unlocked_writes_;
  // Only the flag changes: the record keeps its number and its place in the order, key_count()
  // still includes it, and the pointer stays on it.
  records_[r - 1].deleted = true;
  return {};
}

}  // namespace lorgis::screen
