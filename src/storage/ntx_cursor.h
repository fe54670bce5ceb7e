// A position in an NTX index and the moves of a work area over it.
//
// States: positioned on an entry; EOF (past the last entry in scope, no
// entry); BOF (a move went before the first entry in scope: the cursor stays
// on that first entry and bof() is set until the next move). A seek sets
// found(). Scopes limit every move to keys whose leading part lies between
// the top and bottom scope values (inclusive, compared on the scope value's
// length).
//
// The cursor keeps the key and record number of its entry; when the index
// changed since (this process or another), it finds the entry again before
// moving, or the first entry after it when the entry itself is gone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "storage/ntx_index.h"

namespace lorgis::storage {

class NtxCursor {
 public:
  explicit NtxCursor(NtxIndex& index) : index_(&index) {}

  Status go_top();
  Status go_bottom();
  // Moves n entries forward (n > 0) or back (n < 0); 0 re-reads the entry.
  Status skip(std::int64_t n);
  // Exact seek: found() and positioned on the first entry whose key starts
  // with `key`, else EOF. Soft seek: on the first entry whose key is >= `key`
  // (compared on the length of `key`), found() telling whether it matches.
  // last: the last matching entry instead of the first.
  Status seek(std::string_view key, bool soft = false, bool last = false);
  // Positions on exactly this entry (EOF when it is not in the index).
  Status go_to(std::string_view key, std::uint32_t recno);

  void set_scope_top(std::optional<std::string> value);
  void set_scope_bottom(std::optional<std::string> value);

  bool eof() const { return state_ != State::kOn; }
  bool bof() const { return bof_; }
  bool found() const { return found_; }
  std::uint32_t recno() const { return state_ == State::kOn ? recno_ : 0; }
  const std::string& key() const { return key_; }

  // Position of the entry among the entries in scope (1-based; 0 at EOF) and
  // the number of entries in scope: exact.
  Result<std::uint64_t> key_no();
  Result<std::uint64_t> key_count();
  // Position for a scroll bar, 0.0 (first) .. 1.0 (last), estimated from the
  // path without counting.
  Result<double> fraction();

 private:
  enum class State { kOn, kEof };
  using Frame = NtxIndex::Frame;

  Status relocate();
  Status take_entry();
  void set_eof();
  bool above_top(std::string_view key) const;
  bool past_bottom(std::string_view key) const;
  Result<bool> first_in_scope(std::vector<Frame>& path);
  Result<bool> last_in_scope(std::vector<Frame>& path);
  Result<std::uint64_t> rank_of_path(const std::vector<Frame>& path);
  Result<double> estimate(const std::vector<Frame>& path);

  NtxIndex* index_;
  std::vector<Frame> path_;
  std::string key_;
  std::uint32_t recno_ = 0;
  State state_ = State::kEof;
  bool bof_ = false;
  bool found_ = false;
  std::uint64_t generation_ = 0;
  std::optional<std::string> scope_top_;
  std::optional<std::string> scope_bottom_;
};

}  // namespace lorgis::storage
