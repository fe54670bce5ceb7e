// Fixed-point text of a double, rounded half away from zero.
#include "xbase/decimal.h"

#include <charconv>
#include <cmath>

namespace lorgis::xbase::detail {

bool format_fixed(double v, int dec, FixedText& out, bool scale_negative) {
  out.size = 0;
  if (!std::isfinite(v)) return false;
  if (dec > kMaxFixedDecimals) dec = kMaxFixedDecimals;
  if (dec < 0 && !scale_negative) dec = 0;
  if (dec < -kMaxFixedDecimals) dec = -kMaxFixedDecimals;
  bool neg = std::signbit(v);
  double a = std::fabs(v);

  // Whole numbers (counters, codes, key parts) skip the decimal rounding.
  if (dec >= 0 && a < 1e15 && a == std::trunc(a)) {
    char* o = out.buf;
    if (neg && a != 0.0) *o++ = '-';
    o = std::to_chars(o, out.buf + sizeof out.buf, static_cast<long long>(a)).ptr;
    if (dec > 0) {
      *o++ = '.';
      for (int i = 0; i < dec; ++i) *o++ = '0';
    }
    out.size = static_cast<int>(o - out.buf);
    return true;
  }

  char tmp[400];
  auto res = std::to_chars(tmp, tmp + sizeof tmp, a, std::chars_format::fixed);
  if (res.ec != std::errc()) return false;

  // Digits with one leading zero for the carry; ni counts the integer digits.
  char d[400];
  int nd = 0;
  int ni = -1;
  d[nd++] = '0';
  for (const char* p = tmp; p != res.ptr; ++p) {
    if (*p == '.') {
      ni = nd;
    } else {
      d[nd++] = *p;
    }
  }
  if (ni < 0) ni = nd;

  int keep = ni + dec;  // digits kept, counted from d[0]
  if (keep <= 0) {
    // Everything rounds away: 0 (nothing reaches the leading carry digit).
    nd = 1;
    d[0] = '0';
    ni = 1;
    keep = 1;
  } else if (keep < nd) {
    bool up = d[keep] >= '5';
    nd = keep;
    if (up) {
      int i = keep - 1;
      while (d[i] == '9') d[i--] = '0';
      ++d[i];
    }
  }
  // Integer positions rounded away (negative dec) become zeros.
  for (int i = keep; i < ni && i < nd; ++i) d[i] = '0';
  while (nd < ni) d[nd++] = '0';

  int first = 0;
  while (first < ni - 1 && d[first] == '0') ++first;
  bool zero = true;
  for (int i = first; i < nd; ++i)
    if (d[i] != '0') { zero = false; break; }

  char* o = out.buf;
  if (neg && !zero) *o++ = '-';
  for (int i = first; i < ni; ++i) *o++ = d[i];
  if (dec > 0) {
    *o++ = '.';
    for (int i = 0; i < dec; ++i) {
      int k = ni + i;
      *o++ = k < nd ? d[k] : '0';
    }
  }
  out.size = static_cast<int>(o - out.buf);
  return true;
}

}  // namespace lorgis::xbase::detail
