// Amounts in words: the whole part group by group (trillions down to
// units), the unit form after the last group, then the kopecks (cents) as
// two digits.
#include <array>
#include <cmath>

#include "screen/print_utils.h"
#include "text/cp866.h"
#include "xbase/numbers.h"

namespace lorgis::screen {

namespace {

// Spells an amount in Russian words, followed by two digits for its hundredths. The whole part is
// cut into groups of three digits from the trillions down; a nonzero group is spelled and followed
// by its own noun, and the last three digits take the currency noun. The number picks one of three
// noun forms, and a gender flag picks the forms of one and two. The number words carry trailing
// blanks, so that the pieces join as they are.
const std::array<std::string_view, 10> kUnits = {
    "", "один "_cp, "два "_cp, "три "_cp, "четыре "_cp, "пять "_cp, "шесть "_cp, "семь "_cp,
    "восемь "_cp, "девять "_cp};
const std::array<std::string_view, 10> kTeens = {
    "десять "_cp, "одиннадцать "_cp, "двенадцать "_cp, "тринадцать "_cp, "четырнадцать "_cp,
    "пятнадцать "_cp, "шестнадцать "_cp, "семнадцать "_cp, "восемнадцать "_cp, "девятнадцать "_cp};
const std::array<std::string_view, 10> kTens = {
    "", "десять "_cp, "двадцать "_cp, "тридцать "_cp, "сорок "_cp, "пятьдесят "_cp,
    "шестьдесят "_cp, "семьдесят "_cp, "восемьдесят "_cp, "девяносто "_cp};
const std::array<std::string_view, 10> kHundreds = {
    "", "сто "_cp, "двести "_cp, "триста "_cp, "четыреста "_cp, "пятьсот "_cp, "шестьсот "_cp,
    "семьсот "_cp, "восемьсот "_cp, "девятьсот "_cp};

// The nouns stand in the order many, one, few, matching the codes 0, 1 and 2 of form_of. The
// initialisers below are positional and depend on it.
struct Group {
  std::string_view many, one, few;
  bool feminine = false;
};

const std::array<Group, 4> kGroups = {{
    {"триллионов"_cp, "триллион"_cp, "триллиона"_cp, false},
    {"миллиардов"_cp, "миллиард"_cp, "миллиарда"_cp, false},
    {"миллионов"_cp, "миллион"_cp, "миллиона"_cp, false},
    {"тысяч"_cp, "тысяча"_cp, "тысячи"_cp, true},
}};

// 0 many, 1 one, 2 few.
int form_of(long long n) {
  int last2 = static_cast<int>(n % 100), last = static_cast<int>(n % 10);
  // The teens are tested before the last digit: 11 and 111 take the many form, though 21 and 121
  // take the one form.
  if (last2 >= 11 && last2 <= 19) return 0;
  if (last == 1) return 1;
  if (last >= 2 && last <= 4) return 2;
  return 0;
}

std::string three_digits(int n, bool feminine) {
  std::string out(kHundreds[static_cast<std::size_t>(n / 100)]);
  int rest = n % 100;
  // 10 to 19 are single words and the same in both genders, so they return before tens and units
  // are added.
  if (rest >= 10 && rest <= 19) return out + std::string(kTeens[static_cast<std::size_t>(rest - 10)]);
  out += kTens[static_cast<std::size_t>(rest / 10)];
  int unit = rest % 10;
  if (feminine && unit == 1) return out + std::string("одна "_cp);
  if (feminine && unit == 2) return out + std::string("две "_cp);
  return out + std::string(kUnits[static_cast<std::size_t>(unit)]);
}

std::string in_words(const xbase::Number& amount, const Group& unit, std::string_view small) {
  // The kopecks are the two digits after the point of the default text.
  std::string text = xbase::str(amount);
  std::string kop = "00";
  if (auto dot = text.find('.'); dot != std::string::npos) {
    // A single digit is filled up with a zero, so .5 gives 50; digits past the second are dropped.
    std::string digits = text.substr(dot + 1, 2);
    while (digits.size() < 2) digits += '0';
    kop = digits;
  }
  bool has_kop = kop != "00";
  // Beyond 999 trillions there are no more group names.
  if (!(std::fabs(amount.value) < 1e15)) return text + " " + std::string(small);
  // The limit above, which a NaN fails too, makes the conversion fit and keeps the trillions part
  // within 999.
  auto whole = static_cast<long long>(std::floor(std::fabs(amount.value)));
  std::string out;
  if (whole > 0) {
    long long rest = whole;
    long long scale = 1000000000000LL;
    for (const Group& g : kGroups) {
      auto part = static_cast<int>((rest / scale) % 1000);
      // An empty group is skipped together with its noun. For 1001 the first three groups add
      // nothing, the thousands add two words, and rest is left at 1 for the units.
      if (part > 0) {
        out += three_digits(part, g.feminine);
        int f = form_of(part);
        out += f == 0 ? g.many : f == 1 ? g.one : g.few;
        out += ' ';
      }
      rest %= scale;
      scale /= 1000;
    }
    out += three_digits(static_cast<int>(rest), false);
    // Round thousands add no unit word but still need the noun: 2000 takes the many form.
    int f = form_of(whole);
    out += f == 0 ? unit.many : f == 1 ? unit.one : unit.few;
  }
  out += ' ';
  if (has_kop && whole > 0) out += ' ';
  if (!out.empty()) out[0] = static_cast<char>(text::upper(static_cast<unsigned char>(out[0])));
  return out + kop + " " + std::string(small);
}

}  // namespace

std::string PRUB2TXT(const xbase::Number& amount) {
  static const Group kRoubles{"рублей"_cp, "рубль"_cp, "рубля"_cp, false};
  return in_words(amount, kRoubles, "коп."_cp);
}

std::string PBAK2TXT(const xbase::Number& amount) {
  static const Group kDollars{"доллаpов США"_cp, "доллаp США"_cp, "доллаpа США"_cp, false};
  return in_words(amount, kDollars, "цент."_cp);
}

}  // namespace lorgis::screen
