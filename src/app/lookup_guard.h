// Keeps the record position and index order of a table across a lookup, so
// that a browser over the table stays where it was. The destructor restores
// silently; call restore() where a failure must be seen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/result.h"
#include "storage/workarea.h"

namespace lorgis::app {

class PositionGuard {
 public:
  explicit PositionGuard(storage::WorkArea& wa) : wa_(&wa), order_(wa.order()), recno_(wa.recno()) {}
  // Also switches to order n for the lookup.
  PositionGuard(storage::WorkArea& wa, int order) : PositionGuard(wa) { status_ = wa.set_order(order); }
  // Switches to order n for a seek that comes next (see
  // WorkArea::set_order_to_seek): nothing may read the position before it.
  struct SeekNext {};
  PositionGuard(storage::WorkArea& wa, int order, SeekNext) : PositionGuard(wa) {
    status_ = wa.set_order_to_seek(order);
  }
  ~PositionGuard() {
    if (wa_) (void)restore();
  }
  PositionGuard(const PositionGuard&) = delete;
  PositionGuard& operator=(const PositionGuard&) = delete;

  // Outcome of the order switch of the constructor.
  Status status() const { return status_.ok() ? ok_status() : Status(status_.error()); }

  Status restore() {
    if (!wa_) return ok_status();
    storage::WorkArea* wa = wa_;
    wa_ = nullptr;
    LORGIS_TRY(wa->set_order(order_));
    return wa->go_to(recno_);
  }
  // Leaves the table where the lookup put it.
  void release() { wa_ = nullptr; }

 private:
  storage::WorkArea* wa_;
  int order_;
  std::uint32_t recno_;
  Status status_;
};

// Lifts the scope a browser left on a table for the time of a lookup, so
// that the lookup sees every row; the scope comes back at the end.
class ScopeOff {
 public:
  explicit ScopeOff(storage::WorkArea& wa) : wa_(wa), top_(wa.scope_top()), bottom_(wa.scope_bottom()) {
    wa_.set_scope(std::nullopt);
  }
  ~ScopeOff() {
    wa_.set_scope_top(top_);
    wa_.set_scope_bottom(bottom_);
  }
  ScopeOff(const ScopeOff&) = delete;
  ScopeOff& operator=(const ScopeOff&) = delete;

 private:
  storage::WorkArea& wa_;
  std::optional<std::string> top_, bottom_;
};

}  // namespace lorgis::app
