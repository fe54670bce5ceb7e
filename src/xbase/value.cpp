// Type letters of values and the day numbers of dates.
#include "xbase/value.h"

namespace lorgis::xbase {

char type_letter(Type t) {
  switch (t) {
    case Type::kCharacter: return 'C';
    case Type::kNumeric: return 'N';
    case Type::kDate: return 'D';
    case Type::kLogical: return 'L';
    case Type::kArray: return 'A';
    case Type::kNil: break;
  }
  return 'U';
}

namespace {

// Julian day number of a Gregorian date (Fliegel and Van Flandern).
constexpr std::int32_t jdn_of(int y, int m, int d) {
  int a = (14 - m) / 12;
  int yy = y + 4800 - a;
  int mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

struct Ymd {
  int y, m, d;
};

constexpr Ymd ymd_of(std::int32_t jdn) {
  int a = jdn + 32044;
  int b = (4 * a + 3) / 146097;
  int c = a - 146097 * b / 4;
  int d = (4 * c + 3) / 1461;
  int e = c - 1461 * d / 4;
  int m = (5 * e + 2) / 153;
  return {100 * b + d - 4800 + m / 10, m + 3 - 12 * (m / 10), e - (153 * m + 2) / 5 + 1};
}

constexpr bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

Date Date::from_ymd(int year, int month, int day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return {};
  int last = kDays[month - 1] + (month == 2 && leap(year) ? 1 : 0);
  if (day > last) return {};
  return from_julian(jdn_of(year, month, day));
}

int Date::year() const { return empty() ? 0 : ymd_of(jdn_).y; }
int Date::month() const { return empty() ? 0 : ymd_of(jdn_).m; }
int Date::day() const { return empty() ? 0 : ymd_of(jdn_).d; }

}  // namespace lorgis::xbase
