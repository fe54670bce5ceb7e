// Numbers as text, ages, weekdays and Roman numerals.

#include "app/packed_text_numbers.h"

#include <array>
#include <cmath>

#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::app {

namespace {

struct Roman {
  std::string_view letters;
  int value;
};
// Largest first: the greedy reader and writer take the first entry that fits.
constexpr std::array<Roman, 13> kRoman{{{"M", 1000}, {"CM", 900}, {"D", 500}, {"CD", 400}, {"C", 100},
                                        {"XC", 90}, {"L", 50}, {"XL", 40}, {"X", 10}, {"IX", 9},
                                        {"V", 5}, {"IV", 4}, {"I", 1}}};

}  // namespace

std::string FNUM2STR(const xbase::Number& n) {
  if (n.value == 0) return "0";
  std::string s(xbase::alltrim(xbase::str(n)));
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

std::string FAGE2STR(int nYears) {
  std::string s = std::to_string(nYears);
  int last = std::abs(nYears) % 10;
  int teen = std::abs(nYears) % 100;
  if ((teen >= 10 && teen <= 19) || last == 0 || last >= 5) return s.append(" лет"_cp);
  if (last == 1) return s.append(" год"_cp);
  return s.append(" года"_cp);
}

int FCALAGE(xbase::Date dBirth, xbase::Date dDate) {
  const xbase::Date::Ymd birth = dBirth.ymd(), at = dDate.ymd();
  int years = at.year - birth.year;
  if (birth.month > at.month || (birth.month == at.month && birth.day > at.day)) --years;
  return years;
}

double FCALAGEYM(xbase::Date dBirth, xbase::Date dDate, double nAgeGroup) {
  int years = dDate.year() - dBirth.year();
  if (years > 2) return years;
  int months = dDate.month() - dBirth.month();
  int full = years;
  if (months < 0) {
    --full;
    months += 12;
  }
  // Hundredths as integers: 1.06 must compare as 1.06, not as its binary neighbour.
  int value = full * 100 + months;
  int limit = std::lround(nAgeGroup * 100) == 106 ? 107 : 106;
  if (value > limit && years == 2) return 2;
  return value / 100.0;
}

bool FDAY67(xbase::Date dDate, std::string_view CYEARMONTH, int current_year) {
  int y = dDate.year();
  bool checked = (y >= 2022 && y <= current_year) || y == 2020 || (y == 2021 && CYEARMONTH >= "202107");
  if (!checked) return false;
  int d = xbase::dow(dDate);  // 1 Sunday .. 7 Saturday
  return d == 1 || d == 7;
}

std::string NUMTOROM(int n) {
  std::string out;
  for (const auto& r : kRoman)
    while (n >= r.value) {
      out += r.letters;
      n -= r.value;
    }
  return out;
}

int ROMTONUM(std::string_view cRoman) {
  if (cRoman.empty()) return 0;
  int total = 0;
  std::size_t pos = 0;
  while (pos < cRoman.size()) {
    const Roman* best = nullptr;
    for (const auto& r : kRoman)
      if (cRoman.substr(pos, r.letters.size()) == r.letters && (!best || r.value > best->value)) best = &r;
    if (!best) return 0;
    total += best->value;
    pos += best->letters.size();
  }
  return NUMTOROM(total) == cRoman ? total : 0;
}

}  // namespace lorgis::app
