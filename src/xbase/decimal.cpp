// Fixed-point text of a double, rounded half away from zero.
#include "xbase/decimal.h"

#include <charconv>
#include <cmath>
#include <cstring>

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

namespace {

constexpr unsigned long long kTens[] = {1ULL,
                                        10ULL,
                                        100ULL,
                                        1000ULL,
                                        10000ULL,
                                        100000ULL,
                                        1000000ULL,
                                        10000000ULL,
                                        100000000ULL,
                                        1000000000ULL,
                                        10000000000ULL,
                                        100000000000ULL,
                                        1000000000000ULL,
                                        10000000000000ULL,
                                        100000000000000ULL,
                                        1000000000000000ULL};

// Writes the last two digits of m before o.
char* put_pair(char* o, unsigned r) {
  o -= 2;
  std::memcpy(o, kDigitPairs + 2 * r, 2);
  return o;
}

// n blanks at out in a store or two that may overlap: fields are narrow,
// and a call to fill a few bytes costs more than the bytes.
void put_blanks(char* out, int n) {
  constexpr char kBlanks[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  if (n >= 8) {
    for (; n > 16; n -= 8, out += 8) std::memcpy(out, kBlanks, 8);
    std::memcpy(out, kBlanks, 8);
    std::memcpy(out + n - 8, kBlanks, 8);
  } else if (n >= 4) {
    std::memcpy(out, kBlanks, 4);
    std::memcpy(out + n - 4, kBlanks, 4);
  } else if (n >= 2) {
    std::memcpy(out, kBlanks, 2);
    std::memcpy(out + n - 2, kBlanks, 2);
  } else if (n == 1) {
    *out = ' ';
  }
}

// n (at most 48) bytes from `from` to out, in overlapping stores as above.
void put_short(char* out, const char* from, int n) {
  if (n >= 16) {
    for (; n > 32; n -= 16, out += 16, from += 16) std::memcpy(out, from, 16);
    std::memcpy(out, from, 16);
    std::memcpy(out + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(out, from, 8);
    std::memcpy(out + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(out, from, 4);
    std::memcpy(out + n - 4, from + n - 4, 4);
  } else if (n >= 2) {
    std::memcpy(out, from, 2);
    std::memcpy(out + n - 2, from + n - 2, 2);
  } else if (n == 1) {
    *out = *from;
  }
}

}  // namespace

bool put_fixed_right(unsigned long long m, bool neg, int frac, int zeros, int width, char* out) {
  // Trailing zeros that m can take are written as its digits.
  if (zeros > 0 && m < kTens[16 - zeros]) {
    m *= kTens[zeros];
    frac += zeros;
    zeros = 0;
  }
  // The text is made from its end in a buffer of its own, so its length is
  // known without counting the digits first.
  char text[48];
  char* const end = text + sizeof text;
  char* o = end;
  for (int i = 0; i < zeros; ++i) *--o = '0';
  int f = frac;
  for (; f >= 2; f -= 2) {
    o = put_pair(o, static_cast<unsigned>(m % 100));
    m /= 100;
  }
  if (f != 0) {
    *--o = static_cast<char>('0' + m % 10);
    m /= 10;
  }
  if (frac + zeros > 0) *--o = '.';
  for (; m >= 100; m /= 100) o = put_pair(o, static_cast<unsigned>(m % 100));
  if (m >= 10)
    o = put_pair(o, static_cast<unsigned>(m));
  else
    *--o = static_cast<char>('0' + m);
  if (neg) *--o = '-';
  const int len = static_cast<int>(end - o);
  if (len > width) return false;
  put_blanks(out, width - len);
  put_short(out + (width - len), o, len);
  return true;
}

}  // namespace lorgis::xbase::detail
