// Date functions of the xBase runtime: DTOS/STOD, DTOC/CTOD in the
// "dd.mm.yyyy" form (SET DATE GERMAN, SET CENTURY ON, epoch 1990), parts of
// a date, day and month arithmetic.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "xbase/value.h"

namespace lorgis::xbase {

// Two-digit years YY >= 90 are 19YY, below 90 are 20YY.
inline constexpr int kDateEpoch = 1990;

// DTOS(): "YYYYMMDD"; 8 blanks for the empty date.
std::string dtos(Date d);
// Writes the 8 DTOS() characters to out (no allocation; index keys).
void dtos_to(Date d, char* out);
// STOD(): "YYYYMMDD" to a date; blanks or an impossible date -> empty date.
Date stod(std::string_view s);
// The date of the eight characters YYYYMMDD at p (a date field's bytes):
// the empty date unless all eight are digits and the date is possible.
Date date_of_digits(const char* p);

// DTOC(): "dd.mm.yyyy"; the empty date is "  .  .    ".
std::string dtoc(Date d);
// CTOD(): day, month and year as digit groups in that order, separated by
// any non-digit; a year of one or two digits goes through the epoch.
// Blank or invalid text -> empty date.
Date ctod(std::string_view s);

// Parts of a date; 0 for the empty date. DOW: 1 = Sunday .. 7 = Saturday.
int day(Date d);
int month(Date d);
int year(Date d);
int dow(Date d);

// date + days (days may be negative). The empty date stays empty; a result
// outside years 1..9999 is the empty date.
Date add_days(Date d, std::int64_t days);
// date1 - date2 in days, on the Julian day numbers (an empty date counts as
// day 0, as in the runtime).
std::int64_t date_diff(Date a, Date b);

// The one rule for adding months: the same day of the month in the target
// month, clamped to that month's last day (31.01 + 1 month = 28.02 or 29.02
// in a leap year; 29.02.2024 + 12 months = 28.02.2025). Months may be
// negative. The empty date stays empty.
Date add_months(Date d, int months);

// First and last day of the date's month; empty for the empty date.
Date bom(Date d);
Date eom(Date d);
// Number of days in a month (28..31); 0 for a month outside 1..12.
int days_in_month(int year, int month);
bool is_leap_year(int year);

}  // namespace lorgis::xbase
