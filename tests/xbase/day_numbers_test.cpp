// The day numbers of dates against a plain count of the calendar: every day
// of years 1 to 9999 one after another, and the dates that do not exist.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "xbase/dates.h"

namespace lorgis::xbase {
namespace {

// The calendar as a person counts it, apart from the code under test.
bool plain_leap(int y) { return y % 400 == 0 || (y % 4 == 0 && y % 100 != 0); }

int plain_month_length(int y, int m) {
  if (m == 2) return plain_leap(y) ? 29 : 28;
  return m == 4 || m == 6 || m == 9 || m == 11 ? 30 : 31;
}

bool plain_exists(int y, int m, int d) {
  return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= plain_month_length(y, m);
}

std::string digits_of(int y, int m, int d) {
  std::string s(8, '0');
  for (int i = 3, v = y; i >= 0; --i, v /= 10) s[static_cast<std::size_t>(i)] = static_cast<char>('0' + v % 10);
  s[4] = static_cast<char>('0' + m / 10);
  s[5] = static_cast<char>('0' + m % 10);
  s[6] = static_cast<char>('0' + d / 10);
  s[7] = static_cast<char>('0' + d % 10);
  return s;
}

// 1 January of the year 1 is day 1721426; each later day is one more.
TEST(DayNumbers, EveryDayOfYearsOneToNineThousandNineHundredNinetyNine) {
  std::int32_t jdn = 1721426;
  int wrong = 0;
  for (int y = 1; y <= 9999; ++y) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1, last = plain_month_length(y, m); d <= last; ++d, ++jdn) {
        const Date made = Date::from_ymd(y, m, d);
        const Date counted = Date::from_julian(jdn);
        const Date::Ymd parts = counted.ymd();
        const bool right = made == counted && parts == Date::Ymd{y, m, d} && counted.year() == y &&
                           counted.month() == m && counted.day() == d;
        if (!right && ++wrong <= 10)
          ADD_FAILURE() << y << "-" << m << "-" << d << ": day " << made.julian() << ", counted " << jdn << " reads "
                        << parts.year << "-" << parts.month << "-" << parts.day;
      }
    }
  }
  EXPECT_EQ(jdn, 5373485);  // one past 31.12.9999
  EXPECT_EQ(wrong, 0);
}

TEST(DayNumbers, EveryDayReadsBackFromItsDigits) {
  int wrong = 0;
  for (int y = 1; y <= 9999; ++y) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1, last = plain_month_length(y, m); d <= last; ++d) {
        const std::string text = digits_of(y, m, d);
        const Date date = Date::from_ymd(y, m, d);
        char back[8];
        dtos_to(date, back);
        const bool right = date_of_digits(text.data()) == date && std::string(back, 8) == text;
        if (!right && ++wrong <= 10) ADD_FAILURE() << text;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(DayNumbers, DatesThatDoNotExistAreRefused) {
  const int years[] = {-400, -1, 0, 1, 2, 3, 4, 100, 200, 400, 1582, 1899, 1900, 1996, 1999, 2000,
                       2001, 2023, 2024, 2100, 2400, 9996, 9999, 10000, 10004, 12000};
  for (int y : years) {
    for (int m = -1; m <= 14; ++m) {
      for (int d = -1; d <= 33; ++d) {
        const bool exists = plain_exists(y, m, d);
        EXPECT_EQ(!Date::from_ymd(y, m, d).empty(), exists) << y << "-" << m << "-" << d;
        if (y >= 0 && y <= 9999 && m >= 0 && m <= 14 && d >= 0 && d <= 33)
          EXPECT_EQ(!date_of_digits(digits_of(y, m, d).data()).empty(), exists) << digits_of(y, m, d);
      }
    }
  }
}

TEST(DayNumbers, DigitsWithAnythingElseAnywhereAreRefused) {
  for (int at = 0; at < 8; ++at) {
    for (int byte = 0; byte < 256; ++byte) {
      if (byte >= '0' && byte <= '9') continue;
      std::string text = "20240229";
      text[static_cast<std::size_t>(at)] = static_cast<char>(byte);
      EXPECT_TRUE(date_of_digits(text.data()).empty()) << "byte " << byte << " at " << at;
    }
  }
  EXPECT_TRUE(date_of_digits("        ").empty());
  EXPECT_TRUE(date_of_digits("00000000").empty());
  EXPECT_EQ(date_of_digits("20240229"), Date::from_ymd(2024, 2, 29));
}

TEST(DayNumbers, DaysOutsideTheYearsReadAsTheProlepticCalendar) {
  EXPECT_EQ(Date{}.ymd(), Date::Ymd{});
  EXPECT_EQ(Date::from_julian(1721425).ymd(), (Date::Ymd{0, 12, 31}));
  EXPECT_EQ(Date::from_julian(5373485).ymd(), (Date::Ymd{10000, 1, 1}));
  EXPECT_EQ(Date::from_julian(1).ymd(), (Date::Ymd{-4713, 11, 25}));
  EXPECT_EQ(Date::from_julian(2451545).ymd(), (Date::Ymd{2000, 1, 1}));
}

}  // namespace
}  // namespace lorgis::xbase
