#include "editors/licence_intervals.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "xbase/dates.h"

namespace lorgis::editors {
namespace {

// "01.01.2024-31.12.2024 01.03.2025-": intervals, an empty end is open.
std::vector<LicenceInterval> parse(const std::string& text) {
  std::vector<LicenceInterval> out;
  std::istringstream in(text);
  std::string item;
  while (in >> item) {
    const auto dash = item.find('-');
    out.push_back({xbase::ctod(item.substr(0, dash)), xbase::ctod(item.substr(dash + 1))});
  }
  return out;
}

std::string show(const std::vector<LicenceInterval>& v) {
  std::string s;
  for (const auto& iv : v) {
    if (!s.empty()) s += ' ';
    s += xbase::dtoc(iv.begin) + "-" + (iv.end.empty() ? std::string() : xbase::dtoc(iv.end));
  }
  return s;
}

struct TickCase {
  const char* intervals;
  int year;
  int month;
  bool tick;
  const char* expected;
};

TEST(LicenceIntervalsTest, TickChangesGiveTheExpectedIntervals) {
  const TickCase cases[] = {
      // Ticking March without intervals opens one from 01.03; unticking April ends it on 31.03.
      {"", 2024, 3, true, "01.03.2024-"},
      {"01.03.2024-", 2024, 4, false, "01.03.2024-31.03.2024"},
      // Unticking March inside a year splits it around March (leap and common February).
      {"01.01.2024-31.12.2024", 2024, 3, false, "01.01.2024-29.02.2024 01.04.2024-31.12.2024"},
      {"01.01.2023-31.12.2023", 2023, 3, false, "01.01.2023-28.02.2023 01.04.2023-31.12.2023"},
      // An open interval beginning on the 1st of M is deleted; a closed one moves its begin.
      {"01.03.2024-", 2024, 3, false, ""},
      {"01.03.2024-30.06.2024", 2024, 3, false, "01.04.2024-30.06.2024"},
      {"01.03.2024-31.03.2024", 2024, 3, false, ""},
      // An interval ending in M ends in M-1; January closes in December.
      {"01.01.2024-31.03.2024", 2024, 3, false, "01.01.2024-29.02.2024"},
      {"01.06.2023-", 2024, 1, false, "01.06.2023-31.12.2023"},
      // Unticking where nothing covers M changes nothing.
      {"01.01.2024-31.01.2024", 2024, 3, false, "01.01.2024-31.01.2024"},
      // Setting: the interval before ending in M-1 becomes open when nothing follows.
      {"01.01.2024-29.02.2024", 2024, 3, true, "01.01.2024-"},
      // ... and a gap before M with nothing after opens a new interval.
      {"01.01.2024-31.01.2024", 2024, 3, true, "01.01.2024-31.01.2024 01.03.2024-"},
      // The next interval beginning on the 1st of M+1 moves its begin back.
      {"01.04.2024-31.12.2024", 2024, 3, true, "01.03.2024-31.12.2024"},
      {"01.01.2024-29.02.2024 01.04.2024-", 2024, 3, true, "01.01.2024-29.02.2024 01.03.2024-"},
      // The interval before ending in M-1 with a later interval: its end moves to the end of M.
      {"01.01.2024-29.02.2024 01.06.2024-", 2024, 3, true, "01.01.2024-31.03.2024 01.06.2024-"},
      // Otherwise a one-month interval.
      {"01.01.2024-31.01.2024 01.06.2024-", 2024, 3, true, "01.01.2024-31.01.2024 01.03.2024-31.03.2024 01.06.2024-"},
      {"01.06.2024-", 2024, 3, true, "01.03.2024-31.03.2024 01.06.2024-"},
      // Setting where an interval already covers M changes nothing.
      {"01.01.2024-", 2024, 3, true, "01.01.2024-"},
      // December ticked after November: open again; January of the next year.
      {"01.01.2024-30.11.2024", 2024, 12, true, "01.01.2024-"},
      {"01.02.2025-", 2025, 1, true, "01.01.2025-"},
  };
  for (const TickCase& c : cases) {
    const auto before = parse(c.intervals);
    const auto changes = licence_tick_changes(before, c.year, c.month, c.tick);
    EXPECT_EQ(show(apply_interval_changes(before, changes)), c.expected)
        << "intervals '" << c.intervals << "', month " << c.month << "." << c.year << ", tick " << c.tick;
  }
}

TEST(LicenceIntervalsTest, ChangesNameTheRowsTheyTouch) {
  const auto before = parse("01.01.2024-31.12.2024");
  const auto changes = licence_tick_changes(before, 2024, 3, false);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].row, 0);
  EXPECT_EQ(changes[1].row, -1);
}

struct SwitchCase {
  const char* interval;
  int month;
  bool switchable;
};

TEST(LicenceIntervalsTest, MonthsThatMayBeSwitched) {
  const SwitchCase cases[] = {
      {"15.03.2024-", 3, false},           // begins in March on the 15th
      {"15.03.2024-", 4, true},            // a later month
      {"01.03.2024-", 3, true},            // begins on the 1st
      {"01.01.2024-15.03.2024", 3, false},  // ends in March before its last day
      {"01.01.2024-15.02.2024", 3, false},  // ends in the month before, not on its last day
      {"01.01.2024-29.02.2024", 3, true},   // ends on the last day of the month before
      {"01.01.2024-31.03.2024", 3, true},
      {"01.01.2024-15.01.2024", 3, true},   // ended long before
      {"-", 3, true},                       // no interval
  };
  for (const SwitchCase& c : cases) {
    const auto iv = parse(c.interval);
    const LicenceInterval current = iv.empty() ? LicenceInterval{} : iv[0];
    EXPECT_EQ(licence_month_switchable(current, 2024, c.month), c.switchable) << c.interval << " month " << c.month;
  }
}

}  // namespace
}  // namespace lorgis::editors
