// The interval changes a switched month tick makes, and applying them to one key.

#include "editors/licence_intervals.h"

#include <algorithm>

#include "xbase/dates.h"

namespace lorgis::editors {

namespace {

using xbase::Date;

// Turns one switched month tick into a short list of interval changes and applies such a list to a
// vector in memory. licence_tick_changes builds the month's bounds and hands them to set or
// removed, which only read the intervals and name existing ones by index. The indexes therefore
// hold only for the vector, in its order, that the changes were computed from.
// licence_month_switchable is a separate check on a single interval.
struct Month {
  Date first;  // 1st of M
  Date last;   // last day of M
};

Month month_of(int year, int month) {
  const Date first = Date::from_ymd(year, month, 1);
  return {first, xbase::eom(first)};
}

// An open interval counts as ending at the end of M.
Date end_within(const LicenceInterval& iv, const Month& m) { return iv.end.empty() ? m.last : iv.end; }

// The end must lie after the 1st, so an interval that ends on the 1st itself does not cover the
// month, nor does one that begins on the 2nd.
bool covers(const LicenceInterval& iv, const Month& m) {
  return iv.begin <= m.first && (iv.end.empty() || iv.end > m.first);
}

int covering(const std::vector<LicenceInterval>& intervals, const Month& m) {
  for (std::size_t i = 0; i < intervals.size(); ++i)
    if (covers(intervals[i], m)) return static_cast<int>(i);
  return -1;
}

bool same_month(Date d, Date in_month) { return !d.empty() && d.year() == in_month.year() && d.month() == in_month.month(); }

// Cuts the month out of the interval that covers it. For March 2024, 01.01–31.05 keeps its row as
// 01.01–29.02 and a new row 01.04–31.05 is appended. An open interval counts as ending with the
// month, so nothing is left of it after the month; if it began on the 1st, its row is removed.
std::vector<IntervalChange> removed(const std::vector<LicenceInterval>& intervals, const Month& m) {
  const int i = covering(intervals, m);
  if (i < 0) return {};
  const LicenceInterval& iv = intervals[static_cast<std::size_t>(i)];
  const Date end = end_within(iv, m);
  const Date last_before = xbase::add_days(m.first, -1);
  if (iv.begin == m.first) {
    if (end > m.last) return {{i, false, {xbase::add_days(m.last, 1), iv.end}}};
    return {{i, true, iv}};
  }
  if (end <= m.last) return {{i, false, {iv.begin, last_before}}};
  return {{i, false, {iv.begin, last_before}}, {-1, false, {xbase::add_days(m.last, 1), iv.end}}};
}

std::vector<IntervalChange> set(const std::vector<LicenceInterval>& intervals, const Month& m) {
  if (covering(intervals, m) >= 0) return {};
  // The neighbours of M in key order.
  int before = -1;
  // Taking the first later interval as the next neighbour relies on the input being sorted by
  // begin.
  int after = -1;
  for (std::size_t i = 0; i < intervals.size(); ++i) {
    if (intervals[i].begin < m.first) before = static_cast<int>(i);
    else if (after < 0) after = static_cast<int>(i);
  }
  const LicenceInterval open_from_m{m.first, Date()};
  if (before < 0 && after < 0) return {{-1, false, open_from_m}};
  const Date month_before = xbase::add_days(m.first, -1);
  if (before >= 0 && after < 0) {
    const LicenceInterval& b = intervals[static_cast<std::size_t>(before)];
    if (!b.end.empty() && b.end < m.first) {
      // With nothing later, an interval that ended in the month before becomes open again instead
      // of a second row being added.
      if (same_month(b.end, month_before)) return {{before, false, {b.begin, Date()}}};
      return {{-1, false, open_from_m}};
    }
  }
  if (after >= 0) {
    const LicenceInterval& a = intervals[static_cast<std::size_t>(after)];
    // This case comes before the extension of the earlier neighbour. With 01.01–29.02 and
    // 01.04–open, setting March moves the second begin to 01.03 and leaves two adjoining rows, not
    // one merged row.
    if (a.begin == xbase::add_days(m.last, 1)) return {{after, false, {m.first, a.end}}};
  }
  if (before >= 0) {
    const LicenceInterval& b = intervals[static_cast<std::size_t>(before)];
    if (same_month(b.end, month_before)) return {{before, false, {b.begin, m.last}}};
  }
  return {{-1, false, {m.first, m.last}}};
}

}  // namespace

std::vector<IntervalChange> licence_tick_changes(const std::vector<LicenceInterval>& intervals, int year, int month,
                                                 bool tick) {
  const Month m = month_of(year, month);
  return tick ? set(intervals, m) : removed(intervals, m);
}

std::vector<LicenceInterval> apply_interval_changes(std::vector<LicenceInterval> intervals,
                                                    const std::vector<IntervalChange>& changes) {
  // Removals are only marked here, so the row indexes of later changes stay valid.
  std::vector<bool> gone(intervals.size(), false);
  std::vector<LicenceInterval> added;
  for (const IntervalChange& c : changes) {
    if (c.row < 0) {
      added.push_back(c.now);
      continue;
    }
    const auto i = static_cast<std::size_t>(c.row);
    if (c.remove) gone[i] = true;
    else intervals[i] = c.now;
  }
  std::vector<LicenceInterval> out;
  for (std::size_t i = 0; i < intervals.size(); ++i)
    if (!gone[i]) out.push_back(intervals[i]);
  out.insert(out.end(), added.begin(), added.end());
  std::stable_sort(out.begin(), out.end(),
                   [](const LicenceInterval& a, const LicenceInterval& b) { return a.begin < b.begin; });
  return out;
}

bool licence_month_switchable(const LicenceInterval& current, int year, int month) {
  const Month m = month_of(year, month);
  // A begin on the 15th of this month forbids the switch, because the tick stands for whole
  // months.
  if (same_month(current.begin, m.first) && current.begin != m.first) return false;
  if (current.end.empty()) return true;
  const Date prev = xbase::add_days(m.first, -1);
  const bool ends_here_or_before = same_month(current.end, m.first) || same_month(current.end, prev);
  return !(ends_here_or_before && current.end != xbase::eom(current.end));
}

}  // namespace lorgis::editors
