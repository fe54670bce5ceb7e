// Small conversions of numbers, ages, weekdays and Roman numerals that the
// import and the reports share. Money rounding is xbase::fround (the
// system's _FROUND): every sum and share goes through it.
#pragma once

#include <string>
#include <string_view>

#include "xbase/value.h"

namespace lorgis::app {

// Number as text without leading blanks, trailing fractional zeros and a
// trailing point removed; "0" for zero.
std::string FNUM2STR(const xbase::Number& n);
// Years with their Russian word: "21 год", "23 года", "12 лет".
std::string FAGE2STR(int nYears);
// Full years on a date.
int FCALAGE(xbase::Date dBirth, xbase::Date dDate);
// Age of the children's dispensary age groups: years + months / 100 up to
// two calendar years apart (see the body for the step to 2).
double FCALAGEYM(xbase::Date dBirth, xbase::Date dDate, double nAgeGroup);
// Saturday or Sunday, for the years in which weekend dates are checked.
bool FDAY67(xbase::Date dDate, std::string_view CYEARMONTH, int current_year);
// Roman numerals of document series; 0 for anything not written canonically.
int ROMTONUM(std::string_view cRoman);
// A positive number in Roman numerals; empty for 0 and below.
std::string NUMTOROM(int n);

}  // namespace lorgis::app
