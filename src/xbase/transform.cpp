// TRANSFORM(): parsing the picture and showing numbers and texts through it.
#include "xbase/transform.h"

#include <algorithm>
#include <cmath>

#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/decimal.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::xbase {

namespace {

struct Functions {
  bool left_justify = false;    // B
  bool credit = false;          // C: " CR" after a positive number
  bool debit = false;           // X: " DB" after a negative number
  bool european = false;        // E: point and comma swap places
  bool insert_literals = false; // R
  bool blank_zero = false;      // Z
  bool parens = false;          // (: a negative number in parentheses
  bool upper = false;           // !
  int scroll = 0;               // S<n>: only the first n characters
};

// Splits "@FUNCS template" into the functions and the template.
std::string_view parse_picture(std::string_view pic, Functions& f) {
  if (pic.empty() || pic[0] != '@') return pic;
  std::size_t i = 1;
  while (i < pic.size() && pic[i] != ' ' && pic[i] != '\t') {
    char c = static_cast<char>(text::upper(static_cast<unsigned char>(pic[i])));
    ++i;
    switch (c) {
      case 'B': f.left_justify = true; break;
      case 'C': f.credit = true; break;
      case 'X': f.debit = true; break;
      case 'E': f.european = true; break;
      case 'R': f.insert_literals = true; break;
      case 'Z': f.blank_zero = true; break;
      case '(': f.parens = true; break;
      case '!': f.upper = true; break;
      case 'S': {
        int n = 0;
        while (i < pic.size() && pic[i] >= '0' && pic[i] <= '9') {
          if (n < 100000) n = n * 10 + (pic[i] - '0');
          ++i;
        }
        f.scroll = n;
        break;
      }
      default: break;  // D, K and unknown letters change nothing here
    }
  }
  if (i < pic.size()) ++i;  // the blank (or tab) between functions and template
  return pic.substr(i);
}

bool is_digit_slot(char c) { return c == '9' || c == '#' || c == '*' || c == '$'; }

void swap_point_comma(std::string& s) {
  for (char& c : s) {
    if (c == '.') c = ',';
    else if (c == ',') c = '.';
  }
}

std::string number_with_template(double v, std::string_view tpl, bool drop_sign) {
  std::size_t point = tpl.find('.');
  std::size_t int_end = point == std::string_view::npos ? tpl.size() : point;
  int int_slots = 0;
  int dec_slots = 0;
  for (std::size_t i = 0; i < int_end; ++i)
    if (is_digit_slot(tpl[i])) ++int_slots;
  for (std::size_t i = int_end; i < tpl.size(); ++i)
    if (tpl[i] == '9' || tpl[i] == '#') ++dec_slots;

  detail::FixedText t;
  bool ok = detail::format_fixed(std::fabs(v), dec_slots, t);
  bool neg = false;
  std::string_view int_digits;
  std::string_view dec_digits;
  if (ok) {
    std::string_view all(t.buf, static_cast<std::size_t>(t.size));
    std::size_t p = all.find('.');
    int_digits = all.substr(0, p);
    if (p != std::string_view::npos) dec_digits = all.substr(p + 1);
    bool zero = all.find_first_of("123456789") == std::string_view::npos;
    neg = v < 0 && !zero && !drop_sign;
    if (int_digits == "0" && (int_slots == 0 || dec_slots > 0)) {
      // A leading zero is shown only when there is room for it.
      if (int_slots == 0 || (neg && int_slots == 1)) int_digits = {};
    }
  }
  int need = static_cast<int>(int_digits.size()) + (neg ? 1 : 0);
  std::string out(tpl);
  if (!ok || need > int_slots) {
    for (char& c : out)
      if (is_digit_slot(c) || c == ',') c = '*';
    return out;
  }
  // Integer part, right to left.
  int di = static_cast<int>(int_digits.size()) - 1;
  bool sign_done = !neg;
  for (int i = static_cast<int>(int_end) - 1; i >= 0; --i) {
    char c = tpl[static_cast<std::size_t>(i)];
    if (is_digit_slot(c)) {
      if (di >= 0) {
        out[static_cast<std::size_t>(i)] = int_digits[static_cast<std::size_t>(di--)];
      } else if (!sign_done) {
        out[static_cast<std::size_t>(i)] = '-';
        sign_done = true;
      } else {
        out[static_cast<std::size_t>(i)] = (c == '*' || c == '$') ? c : ' ';
      }
    } else if (c == ',') {
      // A separator shows only between digits; past the first digit its
      // place takes the sign, which stays right before the digits.
      if (di >= 0) {
        out[static_cast<std::size_t>(i)] = ',';
      } else if (!sign_done) {
        out[static_cast<std::size_t>(i)] = '-';
        sign_done = true;
      } else {
        out[static_cast<std::size_t>(i)] = tpl[0] == '*' ? '*' : ' ';
      }
    }
  }
  // Decimal part, left to right.
  std::size_t dk = 0;
  for (std::size_t i = int_end; i < tpl.size(); ++i) {
    if (tpl[i] == '9' || tpl[i] == '#') out[i] = dk < dec_digits.size() ? dec_digits[dk++] : '0';
  }
  return out;
}

std::string transform_number(const Value& v, std::string_view tpl, const Functions& f) {
  double x = v.num();
  std::string out;
  bool drop_sign = f.parens || f.debit;
  if (tpl.empty()) {
    out = str(v.number());
    if (drop_sign && x < 0) {
      std::size_t m = out.find('-');
      if (m != std::string::npos) out[m] = ' ';
    }
  } else {
    out = number_with_template(x, tpl, drop_sign);
  }
  if (f.blank_zero && x == 0.0) return std::string(out.size(), ' ');
  if (f.european) swap_point_comma(out);
  if (f.parens && x < 0) {
    std::size_t first = out.find_first_not_of(' ');
    if (first != std::string::npos && out[first] != '*') {
      if (first > 0) out[first - 1] = '(';
      else out.insert(out.begin(), '(');
      out.push_back(')');
    }
  }
  if (f.left_justify) {
    std::size_t w = out.size();
    out = padr(ltrim(out), static_cast<std::int64_t>(w));
  }
  if (f.credit && x > 0) out += " CR";
  if (f.debit && x < 0) out += " DB";
  return out;
}

// The places of a text template take a character of the text; every other
// template character is shown as written. Letters count in either case.
bool is_text_slot(char c) {
  switch (c) {
    case 'A': case 'N': case 'X': case 'L': case 'Y':
    case 'a': case 'n': case 'x': case 'l': case 'y':
    case '9': case '#': case '!':
      return true;
    default:
      return false;
  }
}

char upper_char(char c) { return static_cast<char>(text::upper(static_cast<unsigned char>(c))); }

std::string transform_text(std::string_view s, std::string_view tpl, const Functions& f) {
  std::string out;
  if (tpl.empty()) {
    out.assign(s);
    if (f.upper) out = upper(out);
  } else {
    // Without R a literal takes the place of a character of the text, and
    // the result is no longer than the text; with R literals are inserted
    // and places past the text's end show blanks.
    const std::size_t n = f.insert_literals ? tpl.size() : std::min(tpl.size(), s.size());
    out.reserve(n);
    std::size_t si = 0;
    bool any_place = false;
    for (std::size_t i = 0; i < n; ++i) {
      const char c = tpl[i];
      if (!is_text_slot(c)) {
        out.push_back(c);
        if (!f.insert_literals) ++si;
        continue;
      }
      any_place = true;
      char ch = si < s.size() ? s[si] : ' ';
      ++si;
      if (c == '!' || f.upper) ch = upper_char(ch);
      if (c == 'Y' || c == 'y') ch = (upper_char(ch) == 'Y' || upper_char(ch) == 'T') ? 'Y' : 'N';
      out.push_back(ch);
    }
    // With R a template without a single place shows the whole text after
    // its literals.
    if (f.insert_literals && !any_place) out += f.upper ? upper(s) : std::string(s);
  }
  // Z blanks a text whatever it holds; B moves it left over its blanks.
  if (f.blank_zero) return std::string(out.size(), ' ');
  if (f.left_justify) {
    const std::size_t w = out.size();
    const std::size_t first = out.find_first_not_of(' ');
    out.erase(0, first == std::string::npos ? w : first);
    out.resize(w, ' ');
  }
  return out;
}

}  // namespace

std::string transform(const Value& v, std::string_view picture) {
  Functions f;
  std::string_view tpl = parse_picture(picture, f);
  std::string out;
  switch (v.type()) {
    case Type::kNumeric:
      out = transform_number(v, tpl, f);
      break;
    case Type::kCharacter:
      out = transform_text(v.str(), tpl, f);
      break;
    case Type::kDate:
      // A date is shown in the date format; a template changes nothing.
      out = dtoc(v.date());
      break;
    case Type::kLogical: {
      bool yes_no = !tpl.empty() && (tpl[0] == 'Y' || tpl[0] == 'y');
      out = v.logical() ? (yes_no ? "Y" : "T") : (yes_no ? "N" : "F");
      break;
    }
    default:
      break;
  }
  if (f.scroll > 0 && out.size() > static_cast<std::size_t>(f.scroll)) out.resize(static_cast<std::size_t>(f.scroll));
  return out;
}

}  // namespace lorgis::xbase
