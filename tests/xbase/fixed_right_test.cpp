// Whole numbers and exact decimals written straight into their width, and
// STR() of whole numbers, against the general fixed-point routine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "xbase/decimal.h"
#include "xbase/numbers.h"

namespace lorgis::xbase {
namespace {

// The general routine's text right-aligned in width, "*" when it does not fit.
std::string general_in(double v, int dec, int width) {
  detail::FixedText t;
  if (!detail::format_fixed(v, dec, t) || t.size > width) return std::string(static_cast<std::size_t>(width), '*');
  return std::string(static_cast<std::size_t>(width - t.size), ' ') + std::string(t.buf, static_cast<std::size_t>(t.size));
}

// STR() through the routine that writes into a buffer, which takes the
// general way for every number.
std::string general_str(double v, int width, int dec) {
  char buf[128];
  const int n = str_to(Number{v}, width, dec, buf, static_cast<int>(sizeof buf));
  return n < 0 ? std::string("(no room)") : std::string(buf, static_cast<std::size_t>(n));
}

void check_whole(double v, int width, int dec) {
  EXPECT_EQ(str(v, width, dec), general_str(v, width, dec)) << v << " in " << width << "," << dec;
  EXPECT_EQ(str(v, width), general_str(v, width, 0)) << v << " in " << width;
  const std::string expected = general_in(v, dec, width);
  const double a = std::fabs(v);
  if (a >= 1e15) return;
  std::string direct(static_cast<std::size_t>(width), '?');
  const bool fits = detail::put_fixed_right(static_cast<unsigned long long>(a), v < 0, 0, dec, width, direct.data());
  if (fits) {
    EXPECT_EQ(direct, expected) << v << " in " << width << "," << dec;
  } else {
    EXPECT_EQ(expected, std::string(static_cast<std::size_t>(width), '*')) << v << " in " << width << "," << dec;
    EXPECT_EQ(direct, std::string(static_cast<std::size_t>(width), '?')) << "refused but written";
  }
}

TEST(FixedRight, WholeNumbersComeOutAsTheGeneralRoutineWritesThem) {
  const double values[] = {0.0,       -0.0,      1,         -1,        9,         10,        -10,
                           99,        100,       12345,     -12345,    999999999, 1e9,       -1e9,
                           123456789012345.0, -123456789012345.0, 999999999999999.0, 1e15, -1e15, 1e16,
                           4503599627370496.0, 9007199254740992.0, 1e300,    -1e300};
  for (double v : values) {
    for (int width : {1, 2, 3, 5, 10, 16, 17, 20, 40})
      for (int dec : {0, 1, 2, 5}) check_whole(v, width, dec);
  }
  std::mt19937_64 gen(3);
  for (int i = 0; i < 100000; ++i) {
    const int digits = 1 + static_cast<int>(gen() % 16);
    double v = static_cast<double>(gen() % static_cast<std::uint64_t>(std::pow(10.0, digits)));
    if (gen() % 2) v = -v;
    check_whole(v, 1 + static_cast<int>(gen() % 20), static_cast<int>(gen() % 4));
  }
}

TEST(FixedRight, ExactDecimalsComeOutAsTheGeneralRoutineWritesThem) {
  // m / 10^frac written from its digits against the rounding of its double.
  std::mt19937_64 gen(11);
  for (int i = 0; i < 100000; ++i) {
    const int frac = 1 + static_cast<int>(gen() % 6);
    const unsigned long long m = gen() % 10000000000ULL;
    const bool neg = gen() % 2 != 0 && m != 0;
    const double v = (neg ? -1.0 : 1.0) * static_cast<double>(m) / std::pow(10.0, frac);
    const int width = 1 + static_cast<int>(gen() % 18);
    std::string direct(static_cast<std::size_t>(width), '?');
    const std::string expected = general_in(v, frac, width);
    if (detail::put_fixed_right(m, neg, frac, 0, width, direct.data()))
      EXPECT_EQ(direct, expected) << m << "/10^" << frac << " in " << width;
    else
      EXPECT_EQ(expected, std::string(static_cast<std::size_t>(width), '*')) << m << "/10^" << frac << " in " << width;
  }
}

TEST(FixedRight, StrWithoutAWidthStillGrowsForAWideWholeNumber) {
  EXPECT_EQ(str(12345678901.0), "12345678901");
  EXPECT_EQ(str(-5.0), "        -5");
  EXPECT_EQ(str(Number{42, 6, 2}), " 42.00");
  EXPECT_EQ(str(Number{-0.0, 3, 0}), "  0");
}

}  // namespace
}  // namespace lorgis::xbase
