// Number functions: STR/STRZERO/VAL, rounding, MAX/MIN/MOD, safe division,
// and money as kopecks.
#include "xbase/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "xbase/decimal.h"
#include "xbase/strings.h"

namespace lorgis::xbase {

namespace {

constexpr int kMaxWidth = 65535;  // the runtime's longest text

// Width and decimals STR() uses for a number and its optional arguments.
struct Layout {
  int width;
  int dec;
  bool grow;  // the width was not given or stored: widen instead of "*"
};

Layout layout_of(const Number& n, std::optional<int> len, std::optional<int> dec) {
  if (len && *len > 0) {
    int w = *len > kMaxWidth ? kMaxWidth : *len;
    int d = dec ? *dec : 0;
    if (d < 0) d = 0;
    if (d > detail::kMaxFixedDecimals) d = detail::kMaxFixedDecimals;
    if (d > 0 && d >= w - 1) d = w > 1 ? w - 2 : 0;
    return {w, d, false};
  }
  int d;
  int int_width;
  bool grow;
  if (n.width > 0) {
    int stored_dec = n.decimals > 0 ? n.decimals : 0;
    int_width = n.width - (stored_dec > 0 ? stored_dec + 1 : 0);
    if (int_width < 1) int_width = 1;
    d = stored_dec;
    grow = false;
  } else {
    if (n.decimals >= 0) {
      d = n.decimals;
    } else {
      d = (std::isfinite(n.value) && n.value == std::trunc(n.value)) ? 0 : kDefaultDecimals;
    }
    int_width = kDefaultNumberWidth;
    grow = true;
  }
  if (dec) d = *dec < 0 ? 0 : *dec;
  if (d > detail::kMaxFixedDecimals) d = detail::kMaxFixedDecimals;
  return {int_width + (d > 0 ? d + 1 : 0), d, grow};
}

// Writes the number right-aligned into out[0..width) or "*" when it does not
// fit; returns the width used (which grows when the layout allows it).
int format_into(double v, const Layout& lay, char* out, int out_size) {
  detail::FixedText t;
  bool ok = detail::format_fixed(v, lay.dec, t);
  int need = ok ? t.size : lay.width + 1;
  int width = lay.width;
  if (need > width && lay.grow && ok) width = need;
  if (width > out_size) return -1;
  if (need > width) {
    std::memset(out, '*', static_cast<std::size_t>(width));
    return width;
  }
  std::memset(out, ' ', static_cast<std::size_t>(width - need));
  std::memcpy(out + (width - need), t.buf, static_cast<std::size_t>(need));
  return width;
}

// A whole number that fits (codes and counters in keys) written straight
// into out[0..width), as format_fixed writes it; false for any other.
constexpr int kWholeRoom = 48;
bool whole_text(double v, int width, int dec, char (&out)[kWholeRoom]) {
  if (width > kWholeRoom || dec > 15) return false;
  const double a = std::fabs(v);
  if (!(a < 1e15)) return false;
  const auto m = static_cast<long long>(a);  // signed: one instruction each way
  return static_cast<double>(m) == a &&
         detail::put_fixed_right(static_cast<unsigned long long>(m), v < 0, 0, dec, width, out);
}

std::string format_string(double v, const Layout& lay) {
  if (char direct[kWholeRoom]; whole_text(v, lay.width, lay.dec, direct))
    return std::string(direct, static_cast<std::size_t>(lay.width));
  detail::FixedText t;
  bool ok = detail::format_fixed(v, lay.dec, t);
  int need = ok ? t.size : lay.width + 1;
  int width = lay.width;
  if (need > width && lay.grow && ok) width = need;
  if (need > width) return std::string(static_cast<std::size_t>(width), '*');
  std::string s(static_cast<std::size_t>(width - need), ' ');
  s.append(t.buf, static_cast<std::size_t>(need));
  return s;
}

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

double pow10(int e) {
  if (e >= 0 && e <= 22) return kPow10[e];
  return std::pow(10.0, e);
}

}  // namespace

int val_width(std::size_t text_size) {
  if (text_size < kMinValWidth) return kMinValWidth;
  return text_size > INT16_MAX ? INT16_MAX : static_cast<int>(text_size);
}

std::string str(const Number& n, std::optional<int> len, std::optional<int> dec) {
  return format_string(n.value, layout_of(n, len, dec));
}

std::string str(double v, std::optional<int> len, std::optional<int> dec) {
  // A width and decimals that layout_of would keep as they are: the usual
  // STR(n, len[, dec]) of a key needs no layout.
  const int d = dec.value_or(0);
  if (len && *len > 0 && d >= 0 && (d == 0 || d < *len - 1))
    if (char direct[kWholeRoom]; whole_text(v, *len, d, direct))
      return std::string(direct, static_cast<std::size_t>(*len));
  return str(Number{v}, len, dec);
}

int str_to(const Number& n, std::optional<int> len, std::optional<int> dec, char* out, int out_size) {
  return format_into(n.value, layout_of(n, len, dec), out, out_size);
}

std::string strzero(const Number& n, std::optional<int> len, std::optional<int> dec) {
  std::string s = str(n, len, dec);
  std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos || s[first] == '*') return s;
  if (s[first] == '-') {
    // The sign moves to the front, zeros fill the gap behind it.
    if (first == 0) return s;
    s[0] = '-';
    for (std::size_t i = 1; i <= first; ++i) s[i] = '0';
    return s;
  }
  for (std::size_t i = 0; i < first; ++i) s[i] = '0';
  return s;
}

std::string strzero(double v, std::optional<int> len, std::optional<int> dec) {
  return strzero(Number{v}, len, dec);
}

Number val(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    neg = s[i] == '-';
    ++i;
  }
  std::size_t start = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  std::size_t int_end = i;
  int decimals = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    decimals = static_cast<int>(i - int_end - 1);
  }
  Number r;
  r.decimals = static_cast<std::int16_t>(decimals > 9999 ? 9999 : decimals);
  r.width = static_cast<std::int16_t>(val_width(s.size()));
  if (int_end == start && decimals == 0) return r;
  double v = 0.0;
  if (i > start) {
    // from_chars needs a digit before the point.
    const char* b = s.data() + start;
    const char* e = s.data() + i;
    if (*b == '.') {
      char tmp[400];
      std::size_t n = static_cast<std::size_t>(e - b);
      if (n + 1 < sizeof tmp) {
        tmp[0] = '0';
        std::memcpy(tmp + 1, b, n);
        std::from_chars(tmp, tmp + n + 1, v);
      } else {
        std::string t = "0";
        t.append(b, n);
        std::from_chars(t.data(), t.data() + t.size(), v);
      }
    } else {
      auto res = std::from_chars(b, e, v);
      if (res.ec == std::errc::result_out_of_range) v = HUGE_VAL;
    }
  }
  r.value = neg && v != 0.0 ? -v : v;
  return r;
}

double round_dec(double v, int dec) {
  if (!std::isfinite(v)) return v;
  if (dec > 330) return v;
  if (dec < -330) return 0.0;
  detail::FixedText t;
  if (!detail::format_fixed(v, dec, t, /*scale_negative=*/true)) return v;
  double r = 0.0;
  std::from_chars(t.buf, t.buf + t.size, r);
  return r == 0.0 ? 0.0 : r;
}

double int_part(double v) {
  double r = std::trunc(v);
  return r == 0.0 ? 0.0 : r;
}

double abs_value(double v) { return std::fabs(v); }

namespace {

// <0, 0, >0 for values of one type; `comparable` false for mixed types.
int compare_same(const Value& a, const Value& b, bool& comparable) {
  comparable = a.type() == b.type();
  if (!comparable) return 0;
  switch (a.type()) {
    case Type::kNumeric: return a.num() < b.num() ? -1 : a.num() > b.num() ? 1 : 0;
    case Type::kDate: return a.date() < b.date() ? -1 : a.date() > b.date() ? 1 : 0;
    case Type::kCharacter: return compare_text(a.str(), b.str(), true);
    case Type::kLogical: return static_cast<int>(a.logical()) - static_cast<int>(b.logical());
    default: comparable = false; return 0;
  }
}

}  // namespace

Value max_value(const Value& a, const Value& b) {
  bool ok;
  int c = compare_same(a, b, ok);
  return ok && c < 0 ? b : a;
}

Value min_value(const Value& a, const Value& b) {
  bool ok;
  int c = compare_same(a, b, ok);
  return ok && c > 0 ? b : a;
}

double mod_value(double a, double b) {
  if (b == 0.0) return a;
  double r = std::fmod(a, b);
  if (r != 0.0 && ((r < 0) != (b < 0))) r += b;
  return r == 0.0 ? 0.0 : r;
}

double remainder_op(double a, double b) {
  if (b == 0.0) return 0.0;
  double r = std::fmod(a, b);
  return r == 0.0 ? 0.0 : r;
}

double fround(double v, int dec) {
  double p = pow10(dec);
  double m = std::trunc(std::fabs(v) * p + 0.50001) / p;
  if (m == 0.0) return 0.0;
  return v < 0 ? -m : m;
}

double safe_div(double a, double b) { return b == 0.0 ? 0.0 : a / b; }

std::int64_t to_kopecks(double roubles) {
  if (!std::isfinite(roubles)) return 0;
  double k = round_dec(roubles, 2) * 100.0;
  if (k >= 9.2e18) return INT64_MAX;
  if (k <= -9.2e18) return INT64_MIN;
  return std::llround(k);
}

double from_kopecks(std::int64_t kopecks) { return static_cast<double>(kopecks) / 100.0; }

std::int64_t KopeckSplit::share(std::int64_t i) const {
  if (extra > 0 && i < extra) return base + 1;
  if (extra < 0 && i < -extra) return base - 1;
  return base;
}

KopeckSplit split_kopecks(std::int64_t total_kopecks, std::int64_t n) {
  if (n <= 0) return {};
  return {total_kopecks / n, total_kopecks % n};
}

}  // namespace lorgis::xbase
