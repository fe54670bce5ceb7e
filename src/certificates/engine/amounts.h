// Numbers of the payment certificates. Every figure of a certificate row
// (sums, counts of patients, bed-days, units of labour, the lowered
// coefficient share) is held as a whole number of thousandths, so that
// sums stay exact integers (a kopeck is 10 units) and the one figure kept
// with three decimals fits too. Rounding is the runtime's _FROUND done in
// integers; a division by zero gives 0.
#pragma once

#include <cstdint>

namespace lorgis::certificates {

using Fixed = std::int64_t;
inline constexpr Fixed kOne = 1000;          // 1 in thousandths
inline constexpr Fixed kKopeck = kOne / 100;  // one kopeck

// A number read from a table (roubles with kopecks, counts, units) as
// thousandths, rounded half away from zero at the third decimal.
Fixed to_fixed(double v);
// Whole units of v (2 -> 2000).
constexpr Fixed units(std::int64_t v) { return v * kOne; }
// Kopecks as thousandths.
constexpr Fixed from_kopecks(std::int64_t k) { return k * kKopeck; }
double to_double(Fixed v);

// A tariff kept with its own decimals (up to nine, in units of 10^-9):
// per-capita tariffs may have more decimals than the thousandths of a
// certificate figure, and the product is rounded only once.
using Tariff = std::int64_t;
inline constexpr Tariff kTariffOne = 1000000000;
// The tariff as it was written: its shortest decimal text, so 0.1234567
// stays 0.1234567 and 1.005 is not 1.00499999.
Tariff to_tariff(double v);
// ROUND(tariff x k, dec) for dec 0 to 3, k in thousandths, exact.
Fixed tariff_times(Tariff t, Fixed k, int dec);

// _FROUND(v, dec) for dec 0 to 3: half away from zero at decimal `dec`.
Fixed fround(Fixed v, int dec);
// ROUND(a x b, dec) with both factors in thousandths.
Fixed mul_round(Fixed a, Fixed b, int dec);
// ROUND(a / b, dec); 0 when b is 0.
Fixed div_round(Fixed a, Fixed b, int dec);

}  // namespace lorgis::certificates
