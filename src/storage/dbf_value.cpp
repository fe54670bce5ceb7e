// Field bytes to values and back: numbers, dates, logicals and texts.
#include "storage/dbf_value.h"

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "xbase/dates.h"
#include "xbase/decimal.h"

namespace lorgis::storage {

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

namespace {
// A number too long for the exact path: strtod of its text.
[[gnu::noinline]] double parse_long_numeric(std::string_view text, bool neg) {
  const std::string copy(text);
  const double v = std::strtod(copy.c_str(), nullptr);
  if (!std::isfinite(v)) return 0;
  return neg ? -v : v;
}
}  // namespace

double parse_numeric_text(std::string_view s) {
  const char* p = s.data();
  const char* e = p + s.size();
  // Numbers stand right-aligned in their width: blanks lead, eight at a
  // time first, the first other byte found within its word.
  constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
  for (;; p += 8) {
    if (e - p < 8) {
      while (p < e && *p == ' ') ++p;
      break;
    }
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    if (w == kBlanks) continue;
    if constexpr (std::endian::native == std::endian::little) {
      p += std::countr_zero(w ^ kBlanks) / 8;
    } else {
      while (*p == ' ') ++p;
    }
    break;
  }
  while (e > p && (e[-1] == ' ' || e[-1] == '\0')) --e;
  if (p == e) return 0;
  bool neg = false;
  if (*p == '-' || *p == '+') {
    neg = *p == '-';
    ++p;
    while (p < e && *p == ' ') ++p;  // "-  5" from old writers
  }
  const char* const first = p;
  // The digits before the point, then those after it; anything else in
  // the text makes it no number. Past 19 digits the whole number wraps,
  // but it is not used then.
  std::uint64_t mantissa = 0;
  unsigned d;
  while (p < e && (d = static_cast<unsigned>(*p - '0')) <= 9) {
    mantissa = mantissa * 10 + d;
    ++p;
  }
  std::size_t digits = static_cast<std::size_t>(p - first), decimals = 0;
  if (p < e) {
    if (*p != '.') return 0;
    const char* const point = ++p;
    while (p < e && (d = static_cast<unsigned>(*p - '0')) <= 9) {
      mantissa = mantissa * 10 + d;
      ++p;
    }
    if (p < e) return 0;
    decimals = static_cast<std::size_t>(p - point);
    digits += decimals;
  }
  if (digits == 0) return 0;
  if (digits > 19 || mantissa > (std::uint64_t{1} << 53) || decimals > 22)
    return parse_long_numeric(std::string_view(first, static_cast<std::size_t>(e - first)), neg);
  // Both exact in a double: one correctly rounded division gives what
  // strtod gives for the text (and a whole number needs none).
  double v = static_cast<double>(mantissa);
  if (decimals != 0) v /= kPow10[decimals];
  return neg ? -v : v;
}

namespace {

// The value rounded to 15 significant digits, as the runtime keeps it: the
// digits of "%.15g" read back.
double fifteen_digits(double v) {
  char text[64];
  const double mag = std::fabs(v);
  if (mag >= 1e-15 && mag < 1e15) {
    const char* end = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 15).ptr;
    double cleaned = v;
    std::from_chars(text, end, cleaned);
    return cleaned;
  }
  std::snprintf(text, sizeof text, "%.15g", v);
  return std::strtod(text, nullptr);
}

// The text "%.*f" gives for whole / 10^decimals, where whole is a whole
// number below 2^52: the quotient's double then lies nearer to the decimal
// whole / 10^decimals than half a unit of its last place, so the digits are
// whole's own with the point put in. Returns the length.
int scaled_whole_text(double whole, int decimals, char* text) {
  char digits[24];
  const int nd = static_cast<int>(
      std::to_chars(digits, digits + sizeof digits, static_cast<std::uint64_t>(std::fabs(whole))).ptr - digits);
  char* o = text;
  if (std::signbit(whole)) *o++ = '-';  // -0.0 too, as printf writes it
  const int int_digits = nd - decimals;
  if (int_digits <= 0) {
    *o++ = '0';
  } else {
    std::memcpy(o, digits, static_cast<std::size_t>(int_digits));
    o += int_digits;
  }
  if (decimals > 0) {
    *o++ = '.';
    for (int i = nd; i < decimals; ++i) *o++ = '0';
    const int from = int_digits > 0 ? int_digits : 0;
    std::memcpy(o, digits + from, static_cast<std::size_t>(nd - from));
    o += nd - from;
  }
  return static_cast<int>(o - text);
}

}  // namespace

bool format_numeric_direct(double v, int width, int decimals, char* out) {
  if (decimals < 0) decimals = 0;
  if (decimals > 15) decimals = 15;
  const double a = std::fabs(v);
  if (!(a < 1e15)) return false;  // NaN too
  // m is the whole number the field shows, frac of its digits stand after
  // the point; a whole v shows `zeros` zeros there instead. (Signed
  // conversions, one instruction each way: a is below 10^15.)
  std::int64_t m = static_cast<std::int64_t>(a);
  int frac = 0, zeros = decimals;
  if (static_cast<double>(m) != a) {
    if (decimals == 0) return false;
    // The general routine keeps v itself when m / 10^decimals reads back as
    // v, and then rounds v * 10^decimals nudged by four units of its last
    // place; below 2^40 that lands on m, far from any half. m is the
    // nearest whole number to the product; a half that rounds the other way
    // gives an m that does not read back, and the general routine decides.
    const double p = kPow10[decimals];
    const double s = a * p;
    if (!(s < 0x1p40)) return false;
    m = static_cast<std::int64_t>(s + 0.5);
    if (static_cast<double>(m) / p != a) return false;
    frac = decimals;
    zeros = 0;
  }
  // m is 0 only for a whole zero, whose sign the general routine drops too.
  return xbase::detail::put_fixed_right(static_cast<unsigned long long>(m), v < 0, frac, zeros, width, out);
}

bool format_scaled_direct(std::int64_t units, int scale, int width, int decimals, char* out) {
  if (scale < 0 || scale > 2 || decimals < 0 || decimals > 15) return false;
  // Fewer decimals than the scale: a number that has no digits past them
  // is the same number at their scale (a sum of whole roubles into a
  // count); any other is rounded, the way of the double.
  for (; decimals < scale; --scale) {
    if (units % 10 != 0) return false;
    units /= 10;
  }
  // Within these bounds the double of units / 10^scale takes the direct
  // way of format_numeric_direct, and that way shows exactly these digits:
  // the whole number, its scale's digits after the point, zeros for the
  // other decimals (and no sign for zero).
  // (The product of the whole number and the zeros stays below 2^39, where
  // a double's error is far from half a unit.)
  const std::uint64_t m =
      units < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
  if (m >= (std::uint64_t{1} << 39) / static_cast<std::uint64_t>(kPow10[decimals - scale])) return false;
  return xbase::detail::put_fixed_right(m, units < 0, scale, decimals - scale, width, out);
}

void format_numeric(double v, int width, int decimals, char* out) {
  if (!format_numeric_direct(v, width, decimals, out)) format_numeric_general(v, width, decimals, out);
}

void format_numeric_general(double v, int width, int decimals, char* out) {
  std::memset(out, ' ', static_cast<std::size_t>(width));
  if (!std::isfinite(v)) {
    std::memset(out, '*', static_cast<std::size_t>(width));
    return;
  }
  if (decimals < 0) decimals = 0;
  if (decimals > 15) decimals = 15;
  // Whole numbers (codes, counters, kopeck-free sums) need no rounding:
  // their digits, then the zeros of the decimals.
  if (std::fabs(v) < 1e15 && v == std::trunc(v)) {
    char text[40];
    char* o = std::to_chars(text, text + 20, static_cast<long long>(v)).ptr;
    if (decimals > 0) {
      *o++ = '.';
      for (int i = 0; i < decimals; ++i) *o++ = '0';
    }
    const int len = static_cast<int>(o - text);
    if (len > width)
      std::memset(out, '*', static_cast<std::size_t>(width));
    else
      std::memcpy(out + (width - len), text, static_cast<std::size_t>(len));
    return;
  }
  // Round on the shortest decimal form of v, so that 2.675 stored with two
  // decimals is 2.68 as the user typed it, not 2.67 of its binary value.
  // A value that is the nearest double of a decimal with the field's
  // decimals and at most 15 digits (every sum in kopecks) is its own
  // shortest form already: that decimal is one whose double is v.
  const double p = kPow10[decimals];
  const double whole = std::round(v * p);
  const double cleaned = std::fabs(whole) < 1e15 && whole / p == v ? v : fifteen_digits(v);
  double scaled = cleaned * p;
  // A nudge of a few units in the last place takes 267.49999999999997 (the
  // binary 2.675 * 100) to the half it stands for.
  double rounded = std::round(scaled + std::copysign(std::fabs(scaled) * 4 * DBL_EPSILON, scaled));
  char text[400];
  int len = std::fabs(rounded) < 0x1p52 ? scaled_whole_text(rounded, decimals, text)
                                        : std::snprintf(text, sizeof text, "%.*f", decimals, rounded / p);
  if (len < 0 || len > width) {
    std::memset(out, '*', static_cast<std::size_t>(width));
    return;
  }
  if (len == 2 && text[0] == '-' && text[1] == '0') {  // "-0"
    text[0] = '0';
    len = 1;
  }
  std::memcpy(out + (width - len), text, static_cast<std::size_t>(len));
}

xbase::Date decode_date(std::string_view raw) { return raw.size() == 8 ? xbase::date_of_digits(raw.data()) : xbase::Date(); }

xbase::Value decode_field(const DbfField& f, std::string_view raw) {
  switch (f.type) {
    case 'N':
      return xbase::Value::number(parse_numeric(raw), f.length, f.decimals);
    case 'D':
      return decode_date(raw);
    case 'L': {
      char c = raw.empty() ? ' ' : raw[0];
      return c == 'T' || c == 't' || c == 'Y' || c == 'y';
    }
    default:
      return raw;
  }
}

void decode_field_into(const DbfField& f, std::string_view raw, xbase::Value& out) {
  const bool text = f.type != 'N' && f.type != 'D' && f.type != 'L';
  if (text && out.is_string()) {
    out.str().assign(raw.data(), raw.size());
    return;
  }
  out = decode_field(f, raw);
}

FieldFit encode_field(const DbfField& f, const xbase::Value& v, char* out) {
  const auto n = static_cast<std::size_t>(f.length);
  switch (f.type) {
    case 'N': {
      if (!v.is_number()) return FieldFit::kWrongType;
      char text[64];
      if (n > sizeof text) return FieldFit::kTooWide;
      if (format_numeric_direct(v.num(), f.length, f.decimals, out)) return FieldFit::kOk;
      // The rest is made aside: a number too wide leaves out as it was.
      format_numeric_general(v.num(), f.length, f.decimals, text);
      if (text[0] == '*') return FieldFit::kTooWide;
      std::memcpy(out, text, n);
      return FieldFit::kOk;
    }
    case 'D': {
      if (!v.is_date()) return FieldFit::kWrongType;
      xbase::Date d = v.date();
      if (d.empty() || n != 8) {
        std::memset(out, ' ', n);
        return FieldFit::kOk;
      }
      const xbase::Date::Ymd p = d.ymd();
      if (p.year >= 1 && p.year <= 9999) {
        xbase::dtos_to(d, out);
        return FieldFit::kOk;
      }
      char text[16];
      std::snprintf(text, sizeof text, "%04d%02d%02d", p.year % 10000, p.month, p.day);
      std::memcpy(out, text, 8);
      return FieldFit::kOk;
    }
    case 'L':
      if (!v.is_logical()) return FieldFit::kWrongType;
      std::memset(out, ' ', n);
      out[0] = v.logical() ? 'T' : 'F';
      return FieldFit::kOk;
    default: {
      if (!v.is_string()) return FieldFit::kWrongType;
      const std::string& s = v.str();
      std::size_t k = std::min(n, s.size());
      std::memcpy(out, s.data(), k);
      std::memset(out + k, ' ', n - k);
      return FieldFit::kOk;
    }
  }
}

}  // namespace lorgis::storage
