// Rounding, products and divisions of certificate figures done in integer
// thousandths.
#include "certificates/engine/amounts.h"

#include <cmath>
#include <cstdint>

#include "xbase/decimal.h"
#include "xbase/numbers.h"

namespace lorgis::certificates {

namespace {

constexpr Fixed kScale[] = {1000, 100, 10, 1};

// a / d rounded half away from zero (d > 0).
Fixed div_half_away(__int128 a, __int128 d) {
  const bool negative = a < 0;
  const __int128 m = negative ? -a : a;
  const __int128 q = (m + d / 2) / d;
  return static_cast<Fixed>(negative ? -q : q);
}

// ROUND(a x b, dec) in thousandths, a in units of 1/a_one, b in
// thousandths: the product is brought to units of 10^-dec once.
Fixed product_round(std::int64_t a, Fixed b, std::int64_t a_one, int dec) {
  if (dec > 3) dec = 3;
  if (dec < 0) dec = 0;
  const __int128 product = static_cast<__int128>(a) * b;
  const __int128 divisor = static_cast<__int128>(a_one) * kScale[dec];
  return div_half_away(product, divisor) * kScale[dec];
}

}  // namespace

Fixed to_fixed(double v) { return static_cast<Fixed>(xbase::round_dec(v, 3) * kOne + (v < 0 ? -0.5 : 0.5)); }

double to_double(Fixed v) { return static_cast<double>(v) / kOne; }

Tariff to_tariff(double v) {
  xbase::detail::FixedText t;
  if (!xbase::detail::format_fixed(v, 9, t)) return 0;
  // "-123.456789012": the digits without the point are the tariff in
  // units of 10^-9 (format_fixed gives exactly nine decimals).
  __int128 units = 0;
  bool negative = false;
  for (int i = 0; i < t.size; ++i) {
    const char c = t.buf[i];
    if (c == '-') negative = true;
    else if (c >= '0' && c <= '9') units = units * 10 + (c - '0');
    if (units > static_cast<__int128>(INT64_MAX)) return 0;
  }
  return static_cast<Tariff>(negative ? -units : units);
}

Fixed tariff_times(Tariff t, Fixed k, int dec) { return product_round(t, k, kTariffOne, dec); }

Fixed fround(Fixed v, int dec) {
  if (dec >= 3) return v;
  if (dec < 0) dec = 0;
  const Fixed step = kScale[dec];
  return div_half_away(v, step) * step;
}

Fixed mul_round(Fixed a, Fixed b, int dec) { return product_round(a, b, kOne, dec); }

Fixed div_round(Fixed a, Fixed b, int dec) {
  if (b == 0) return 0;
  if (dec > 3) dec = 3;
  if (dec < 0) dec = 0;
  // (a / b) in units of 10^-dec is a x 10^dec / b.
  __int128 num = static_cast<__int128>(a) * (kOne / kScale[dec]);
  __int128 den = b;
  if (den < 0) {
    num = -num;
    den = -den;
  }
  return div_half_away(num, den) * kScale[dec];
}

}  // namespace lorgis::certificates
