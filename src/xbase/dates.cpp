// Date functions: texts of dates both ways, parts of a date, day and month
// arithmetic.
#include "xbase/dates.h"

namespace lorgis::xbase {

namespace {

constexpr std::int32_t kMinJulian = 1721426;  // 01.01.0001
constexpr std::int32_t kMaxJulian = 5373484;  // 31.12.9999

void put2(char* p, int v) {
  p[0] = static_cast<char>('0' + v / 10);
  p[1] = static_cast<char>('0' + v % 10);
}

void put4(char* p, int v) {
  p[0] = static_cast<char>('0' + v / 1000);
  p[1] = static_cast<char>('0' + v / 100 % 10);
  p[2] = static_cast<char>('0' + v / 10 % 10);
  p[3] = static_cast<char>('0' + v % 10);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool is_leap_year(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  return kDays[m - 1] + (m == 2 && is_leap_year(y) ? 1 : 0);
}

void dtos_to(Date d, char* out) {
  if (d.empty()) {
    for (int i = 0; i < 8; ++i) out[i] = ' ';
    return;
  }
  put4(out, d.year());
  put2(out + 4, d.month());
  put2(out + 6, d.day());
}

std::string dtos(Date d) {
  std::string s(8, ' ');
  dtos_to(d, s.data());
  return s;
}

Date stod(std::string_view s) {
  if (s.size() < 8) return {};
  int v[8];
  for (int i = 0; i < 8; ++i) {
    if (!is_digit(s[i])) return {};
    v[i] = s[i] - '0';
  }
  int y = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
  int m = v[4] * 10 + v[5];
  int dd = v[6] * 10 + v[7];
  return Date::from_ymd(y, m, dd);
}

std::string dtoc(Date d) {
  if (d.empty()) return "  .  .    ";
  std::string s = "00.00.0000";
  put2(s.data(), d.day());
  put2(s.data() + 3, d.month());
  put4(s.data() + 6, d.year());
  return s;
}

Date ctod(std::string_view s) {
  int parts[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  int n = 0;
  std::size_t i = 0;
  while (n < 3) {
    while (i < s.size() && !is_digit(s[i])) ++i;
    if (i >= s.size()) break;
    while (i < s.size() && is_digit(s[i])) {
      if (digits[n] < 6) parts[n] = parts[n] * 10 + (s[i] - '0');
      ++digits[n];
      ++i;
    }
    ++n;
  }
  if (n < 3 || digits[0] > 2 || digits[1] > 2 || digits[2] > 4) return {};
  int y = parts[2];
  if (digits[2] <= 2) {
    int century = kDateEpoch / 100 * 100;  // 1900
    y += century;
    if (y < kDateEpoch) y += 100;
  }
  return Date::from_ymd(y, parts[1], parts[0]);
}

int day(Date d) { return d.day(); }
int month(Date d) { return d.month(); }
int year(Date d) { return d.year(); }

int dow(Date d) {
  if (d.empty()) return 0;
  // Julian day 0 was a Monday; shift so that Sunday is 1.
  return static_cast<int>((static_cast<std::int64_t>(d.julian()) + 1) % 7) + 1;
}

Date add_days(Date d, std::int64_t days) {
  if (d.empty()) return d;
  std::int64_t j = static_cast<std::int64_t>(d.julian()) + days;
  if (j < kMinJulian || j > kMaxJulian) return {};
  return Date::from_julian(static_cast<std::int32_t>(j));
}

std::int64_t date_diff(Date a, Date b) {
  return static_cast<std::int64_t>(a.julian()) - static_cast<std::int64_t>(b.julian());
}

Date add_months(Date d, int months) {
  if (d.empty()) return d;
  std::int64_t index = static_cast<std::int64_t>(d.year()) * 12 + (d.month() - 1) + months;
  if (index < 12 || index > 9999LL * 12 + 11) return {};
  int y = static_cast<int>(index / 12);
  int m = static_cast<int>(index % 12) + 1;
  int dd = d.day();
  int last = days_in_month(y, m);
  return Date::from_ymd(y, m, dd > last ? last : dd);
}

Date bom(Date d) {
  if (d.empty()) return d;
  return Date::from_ymd(d.year(), d.month(), 1);
}

Date eom(Date d) {
  if (d.empty()) return d;
  return Date::from_ymd(d.year(), d.month(), days_in_month(d.year(), d.month()));
}

}  // namespace lorgis::xbase
