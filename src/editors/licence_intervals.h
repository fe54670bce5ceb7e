// The licence intervals of one key (МО + tariff code + purpose) and the
// rule that turns a switched tick of month M into interval changes.
//
// An interval runs from `begin` to `end` inclusive; an empty end means
// open. A key's intervals come in key order (by begin). The rule is pure:
// it reads the intervals and names the changes; the licence screen locks
// every row the changes touch and then applies them, so a key is changed
// all or nothing.
#pragma once

#include <vector>

#include "xbase/value.h"

namespace lorgis::editors {

struct LicenceInterval {
  xbase::Date begin;
  xbase::Date end;  // empty: open
  friend bool operator==(const LicenceInterval&, const LicenceInterval&) = default;
};

// One change: `row` is the index of an existing interval (its new begin and
// end in `now`, or removed), -1 appends `now`.
struct IntervalChange {
  int row = -1;
  bool remove = false;
  LicenceInterval now;
  friend bool operator==(const IntervalChange&, const IntervalChange&) = default;
};

// The changes for a tick of month `month` of `year` switched to `tick`
// (true: set, false: removed). A tick that was set is applied as "set",
// one that was removed as "removed"; the caller calls this only for ticks
// that changed.
std::vector<IntervalChange> licence_tick_changes(const std::vector<LicenceInterval>& intervals, int year, int month,
                                                 bool tick);

// The intervals after the changes, in key order (tests and the screen's
// reload use it).
std::vector<LicenceInterval> apply_interval_changes(std::vector<LicenceInterval> intervals,
                                                    const std::vector<IntervalChange>& changes);

// Whether a tick of month `month` may be switched with this interval as
// the column's current one: it neither begins in the month on a day other
// than the 1st, nor ends in the month or the month before on a day other
// than the last of its month. Empty dates never forbid.
bool licence_month_switchable(const LicenceInterval& current, int year, int month);

}  // namespace lorgis::editors
