// Date functions: texts of dates both ways, parts of a date, day and month
// arithmetic.
#include "xbase/dates.h"

#include <cstring>

#include "xbase/decimal.h"

namespace lorgis::xbase {

namespace {

// Two digits of v; a date's parts are in 0..99 (the month and day, and the
// halves of a year), except the parts of a day number outside years 0 to
// 9999, which write the characters they always did.
void put2(char* p, int v) {
  if (static_cast<unsigned>(v) <= 99u) {
    std::memcpy(p, detail::kDigitPairs + 2 * v, 2);
    return;
  }
  p[0] = static_cast<char>('0' + v / 10);
  p[1] = static_cast<char>('0' + v % 10);
}

void put4(char* p, int v) {
  if (static_cast<unsigned>(v) <= 9999u) {
    put2(p, v / 100);
    put2(p + 2, v % 100);
    return;
  }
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
  const Date::Ymd p = d.ymd();
  put4(out, p.year);
  put2(out + 4, p.month);
  put2(out + 6, p.day);
}

std::string dtos(Date d) {
  std::string s(8, ' ');
  dtos_to(d, s.data());
  return s;
}

Date date_of_digits(const char* p) {
  // All eight bytes at once: each must lie in '0'..'9' (a byte of 0x80 and
  // above, or below '0', fails the first test; one above '9' the second).
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0, kZeros = 0x3030303030303030, kSixes = 0x0606060606060606;
  if ((v & kHigh) != kZeros || ((v + kSixes) & kHigh) != kZeros) return {};
  // Each pair of digits into the first byte of its pair (the first
  // character is the lowest byte): 10 * first + second, which stays below
  // 100 and carries into no neighbour.
  const std::uint64_t pairs = (((v - kZeros) * (10 * 256 + 1)) >> 8) & 0x00FF00FF00FF00FF;
  const int century = static_cast<int>(pairs & 0xFF);
  const int year = century * 100 + static_cast<int>((pairs >> 16) & 0xFF);
  return Date::from_ymd(year, static_cast<int>((pairs >> 32) & 0xFF), static_cast<int>(pairs >> 48));
}

Date stod(std::string_view s) {
  if (s.size() < 8) return {};
  return date_of_digits(s.data());
}

std::string dtoc(Date d) {
  if (d.empty()) return "  .  .    ";
  const Date::Ymd p = d.ymd();
  std::string s = "00.00.0000";
  put2(s.data(), p.day);
  put2(s.data() + 3, p.month);
  put4(s.data() + 6, p.year);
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
  if (j < Date::kFirst || j > Date::kLast) return {};
  return Date::from_julian(static_cast<std::int32_t>(j));
}

std::int64_t date_diff(Date a, Date b) {
  return static_cast<std::int64_t>(a.julian()) - static_cast<std::int64_t>(b.julian());
}

Date add_months(Date d, int months) {
  if (d.empty()) return d;
  const Date::Ymd p = d.ymd();
  std::int64_t index = static_cast<std::int64_t>(p.year) * 12 + (p.month - 1) + months;
  if (index < 12 || index > 9999LL * 12 + 11) return {};
  int y = static_cast<int>(index / 12);
  int m = static_cast<int>(index % 12) + 1;
  int dd = p.day;
  int last = days_in_month(y, m);
  return Date::from_ymd(y, m, dd > last ? last : dd);
}

Date bom(Date d) {
  if (d.empty()) return d;
  const Date::Ymd p = d.ymd();
  return Date::from_ymd(p.year, p.month, 1);
}

Date eom(Date d) {
  if (d.empty()) return d;
  const Date::Ymd p = d.ymd();
  return Date::from_ymd(p.year, p.month, days_in_month(p.year, p.month));
}

}  // namespace lorgis::xbase
