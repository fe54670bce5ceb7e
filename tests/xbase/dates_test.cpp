#include "xbase/dates.h"

#include <gtest/gtest.h>

namespace lorgis::xbase {
namespace {

Date ymd(int y, int m, int d) { return Date::from_ymd(y, m, d); }

TEST(Dates, DtosAndStod) {
  EXPECT_EQ(dtos(ymd(2024, 2, 29)), "20240229");
  EXPECT_EQ(dtos(ymd(1, 1, 1)), "00010101");
  EXPECT_EQ(dtos(Date{}), "        ");
  EXPECT_EQ(stod("20240229"), ymd(2024, 2, 29));
  EXPECT_TRUE(stod("        ").empty());
  EXPECT_TRUE(stod("20230229").empty());
  EXPECT_TRUE(stod("2024").empty());
  EXPECT_TRUE(stod("2024x229").empty());
}

TEST(Dates, DtocGermanWithCentury) {
  EXPECT_EQ(dtoc(ymd(2024, 3, 5)), "05.03.2024");
  EXPECT_EQ(dtoc(Date{}), "  .  .    ");
}

TEST(Dates, CtodAndTheEpoch) {
  struct Case {
    const char* text;
    Date expected;
  };
  const Case cases[] = {
      {"05.03.2024", ymd(2024, 3, 5)},
      {"01.01.89", ymd(2089, 1, 1)},
      {"01.01.90", ymd(1990, 1, 1)},
      {"31.12.99", ymd(1999, 12, 31)},
      {"01.01.00", ymd(2000, 1, 1)},
      {"1.2.2024", ymd(2024, 2, 1)},
      {" 5/3/24", ymd(2024, 3, 5)},
      {"29.02.2024", ymd(2024, 2, 29)},
      {"29.02.2023", Date{}},
      {"32.01.2024", Date{}},
      {"01.13.2024", Date{}},
      {"  .  .    ", Date{}},
      {"", Date{}},
      {"abc", Date{}},
      {"01.01", Date{}},
      {"001.01.2024", Date{}},
      {"01.01.20245", Date{}},
      {"00.01.2024", Date{}},
  };
  for (const auto& c : cases) EXPECT_EQ(ctod(c.text), c.expected) << "CTOD(\"" << c.text << "\")";
  EXPECT_EQ(dtoc(ctod("15.07.2023")), "15.07.2023");
}

TEST(Dates, PartsAndWeekday) {
  Date d = ymd(2024, 3, 5);  // a Tuesday
  EXPECT_EQ(day(d), 5);
  EXPECT_EQ(month(d), 3);
  EXPECT_EQ(year(d), 2024);
  EXPECT_EQ(dow(d), 3);
  EXPECT_EQ(dow(ymd(2024, 3, 3)), 1);  // Sunday
  EXPECT_EQ(dow(ymd(2024, 3, 9)), 7);  // Saturday
  EXPECT_EQ(day(Date{}), 0);
  EXPECT_EQ(dow(Date{}), 0);
}

TEST(Dates, DayArithmetic) {
  EXPECT_EQ(add_days(ymd(2024, 2, 28), 1), ymd(2024, 2, 29));
  EXPECT_EQ(add_days(ymd(2024, 3, 1), -1), ymd(2024, 2, 29));
  EXPECT_EQ(add_days(ymd(2023, 12, 31), 1), ymd(2024, 1, 1));
  EXPECT_TRUE(add_days(Date{}, 5).empty());
  EXPECT_TRUE(add_days(ymd(9999, 12, 31), 1).empty());
  EXPECT_EQ(date_diff(ymd(2024, 3, 1), ymd(2024, 2, 1)), 29);
  EXPECT_EQ(date_diff(ymd(2024, 2, 1), ymd(2024, 3, 1)), -29);
}

TEST(Dates, AddMonthsKeepsTheDayOrClampsToTheMonthEnd) {
  struct Case {
    Date from;
    int months;
    Date expected;
  };
  const Case cases[] = {
      {ymd(2024, 1, 31), 1, ymd(2024, 2, 29)},
      {ymd(2023, 1, 31), 1, ymd(2023, 2, 28)},
      {ymd(2024, 2, 29), 12, ymd(2025, 2, 28)},
      {ymd(2024, 2, 29), 48, ymd(2028, 2, 29)},
      {ymd(2024, 3, 31), -1, ymd(2024, 2, 29)},
      {ymd(2024, 5, 31), 1, ymd(2024, 6, 30)},
      {ymd(2024, 1, 15), 13, ymd(2025, 2, 15)},
      {ymd(2024, 1, 15), -1, ymd(2023, 12, 15)},
      {ymd(2024, 1, 15), -25, ymd(2021, 12, 15)},
      {ymd(2024, 1, 15), 0, ymd(2024, 1, 15)},
      {ymd(2024, 2, 28), 1, ymd(2024, 3, 28)},  // the day, not "the month end"
      {Date{}, 3, Date{}},
      {ymd(9999, 12, 1), 1, Date{}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(add_months(c.from, c.months), c.expected) << dtoc(c.from) << " + " << c.months;
}

TEST(Dates, MonthBoundsAndLength) {
  EXPECT_EQ(bom(ymd(2024, 2, 17)), ymd(2024, 2, 1));
  EXPECT_EQ(eom(ymd(2024, 2, 17)), ymd(2024, 2, 29));
  EXPECT_EQ(eom(ymd(2023, 2, 17)), ymd(2023, 2, 28));
  EXPECT_EQ(eom(ymd(2024, 12, 1)), ymd(2024, 12, 31));
  EXPECT_TRUE(bom(Date{}).empty());
  EXPECT_TRUE(eom(Date{}).empty());
  EXPECT_EQ(days_in_month(1900, 2), 28);
  EXPECT_EQ(days_in_month(2000, 2), 29);
  EXPECT_EQ(days_in_month(2024, 4), 30);
  EXPECT_EQ(days_in_month(2024, 13), 0);
}

}  // namespace
}  // namespace lorgis::xbase
