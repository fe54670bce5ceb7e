// The direct writing of a numeric field against the general routine: every
// number the direct way takes must come out as the general routine writes it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "storage/dbf_value.h"

namespace lorgis::storage {
namespace {

struct DirectCase {
  double value;
  int width, decimals;
};

// Compares the two ways on one number; returns whether the direct way took it.
bool same_as_general(double v, int width, int decimals) {
  std::string general(static_cast<std::size_t>(width), '?');
  format_numeric_general(v, width, decimals, general.data());
  std::string direct(static_cast<std::size_t>(width), '?');
  const bool taken = format_numeric_direct(v, width, decimals, direct.data());
  if (taken) {
    EXPECT_EQ(direct, general) << std::hexfloat << v << " in " << width << "," << decimals;
  } else {
    EXPECT_EQ(direct, std::string(static_cast<std::size_t>(width), '?'))
        << "refused but written: " << std::hexfloat << v << " in " << width << "," << decimals;
  }
  std::string either(static_cast<std::size_t>(width), '?');
  format_numeric(v, width, decimals, either.data());
  EXPECT_EQ(either, general) << std::hexfloat << v << " in " << width << "," << decimals;
  return taken;
}

TEST(DbfNumericDirect, HardCasesComeOutAsTheGeneralRoutineWritesThem) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const DirectCase cases[] = {
      // Halves of a kopeck, whose binary values fall either side of the half.
      {2.675, 6, 2}, {-2.675, 6, 2}, {0.125, 5, 2}, {-0.125, 5, 2}, {1.005, 6, 2}, {0.015, 5, 2},
      {1.115, 6, 2}, {-1.115, 6, 2}, {2.5, 3, 0}, {-2.5, 3, 0}, {0.5, 2, 0}, {-0.5, 2, 0},
      {1234.565, 9, 2}, {999.995, 7, 2}, {999.995, 6, 2}, {-999.995, 8, 2}, {0.005, 4, 2}, {-0.005, 5, 2},
      {0.0049999999999999999, 4, 2}, {std::nextafter(0.005, 1.0), 4, 2}, {std::nextafter(0.005, 0.0), 4, 2},
      // Values just off a kopeck by a unit of the last place.
      {std::nextafter(12.34, 13.0), 8, 2}, {std::nextafter(12.34, 12.0), 8, 2}, {0.1 + 0.2, 6, 2},
      {std::nextafter(-7.01, 0.0), 8, 2}, {std::nextafter(100.0, 0.0), 8, 2}, {std::nextafter(100.0, 200.0), 8, 2},
      // Zeros, negative zero, and what rounds to zero with or without a sign.
      {0.0, 5, 0}, {-0.0, 5, 0}, {-0.0, 6, 2}, {0.0, 6, 2}, {-0.001, 6, 2}, {0.001, 6, 2}, {-0.4, 3, 0},
      {0.4, 3, 0}, {-0.004, 5, 2}, {-1e-300, 6, 2}, {5e-324, 6, 2},
      // Negative values, widths exactly met and missed by one.
      {-98765.43, 9, 2}, {-98765.43, 8, 2}, {98765.43, 8, 2}, {98765.43, 7, 2}, {-0.05, 5, 2}, {-0.05, 4, 2},
      {-12, 3, 0}, {-12, 2, 0}, {99999, 5, 0}, {100000, 5, 0}, {-9999, 5, 0}, {-10000, 5, 0}, {7, 1, 0},
      {7, 0, 0}, {1.5, 3, 2}, {1.5, 4, 2}, {0.07, 4, 2}, {0.07, 3, 2},
      // Zero decimals with a fraction, more decimals than the field keeps.
      {1.49, 3, 0}, {1.5, 3, 0}, {-1.5, 3, 0}, {123.456789, 8, 3}, {1.0000005, 10, 6}, {0.000123, 8, 5},
      {3.14159, 10, 15}, {2.0 / 3.0, 20, 15}, {1.0 / 3.0, 18, 16}, {1.25, 6, -1}, {12.5, 8, 40},
      // Large magnitudes: where the nudge of the general routine reaches the
      // units, past 2^52, past 10^15, and what does not fit at all.
      {1099511627775.99, 16, 2}, {1099511627776.01, 16, 2}, {10995116277.7601, 16, 4}, {9999999999999.01, 17, 2},
      {999999999999999.0, 19, 2}, {1e15, 19, 2}, {-1e15, 19, 0}, {4503599627370497.0, 20, 0},
      {9007199254740993.0, 20, 2}, {1e18, 22, 0}, {1e300, 19, 2}, {-1e300, 40, 0}, {123456789012.345, 16, 3},
      {12345678901.23, 14, 2}, {12345678901.23, 13, 2}, {-12345678901.23, 15, 2}, {9.87654321012e9, 14, 2},
      // Not numbers.
      {inf, 8, 2}, {-inf, 8, 0}, {nan, 8, 2},
  };
  for (const auto& c : cases) same_as_general(c.value, c.width, c.decimals);
}

TEST(DbfNumericDirect, CommonNumbersAreWrittenDirectly) {
  // Kopeck sums and whole numbers that fit take the direct way; the test
  // above would pass vacuously otherwise.
  const DirectCase common[] = {
      {1234567.89, 12, 2}, {-0.05, 6, 2}, {0.07, 4, 2}, {0, 5, 0}, {-0.0, 5, 0},
      {20, 2, 0},          {3, 12, 2},    {-98765.43, 9, 2}, {12.5, 8, 1}, {10995116277.75, 15, 2},
  };
  for (const auto& c : common) EXPECT_TRUE(same_as_general(c.value, c.width, c.decimals)) << c.value;
}

TEST(DbfNumericDirect, KopecksAroundEveryHalfMatchTheGeneralRoutine) {
  // Every kopeck of a range, and the doubles just around it and around the
  // half kopeck above it, at two and at one and zero decimals.
  for (std::int64_t k = -20050; k <= 20050; ++k) {
    const double v = static_cast<double>(k) / 100;
    const double half = (static_cast<double>(k) + 0.5) / 100;
    for (double x : {v, std::nextafter(v, 1e9), std::nextafter(v, -1e9), half, std::nextafter(half, 1e9),
                     std::nextafter(half, -1e9)}) {
      for (int dec : {0, 1, 2, 3}) same_as_general(x, 9, dec);
    }
  }
  // Kopecks of large sums, the width too small by one now and then.
  std::mt19937_64 gen(20261217);
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + static_cast<int>(gen() % 15);
    std::int64_t k = static_cast<std::int64_t>(gen() % static_cast<std::uint64_t>(std::pow(10.0, digits)));
    if (gen() % 2) k = -k;
    const int dec = static_cast<int>(gen() % 5);
    const double v = static_cast<double>(k) / std::pow(10.0, dec);
    const int width = digits + 2 - static_cast<int>(gen() % 3);
    same_as_general(v, width < 1 ? 1 : width, static_cast<int>(gen() % 5));
  }
}

TEST(DbfNumericDirect, DoublesOfEveryMagnitudeMatchTheGeneralRoutine) {
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int i = 0; i < 200000; ++i) {
    const double v = unit(gen) * std::pow(10.0, static_cast<int>(gen() % 36) - 18);
    same_as_general(v, 1 + static_cast<int>(gen() % 24), static_cast<int>(gen() % 17));
  }
}

// The bytes format_scaled_direct makes from a whole number against those
// encode_field makes from the number's double (a count, or kopecks as
// roubles); true when the direct way took it.
bool scaled_same_as_value(std::int64_t units, int scale, int width, int decimals) {
  DbfField f;
  f.type = 'N';
  f.length = width;
  f.decimals = decimals;
  std::string by_value(static_cast<std::size_t>(width), '?');
  const double whole = static_cast<double>(units);
  const double v = scale == 2 ? whole / 100.0 : scale == 1 ? whole / 10.0 : scale == 3 ? whole / 1000.0 : whole;
  const FieldFit fit = encode_field(f, xbase::Value(v), by_value.data());
  std::string direct(static_cast<std::size_t>(width), '?');
  const bool taken = format_scaled_direct(units, scale, width, decimals, direct.data());
  if (taken) {
    EXPECT_EQ(fit, FieldFit::kOk) << units << "/" << scale << " in " << width << "," << decimals;
    EXPECT_EQ(direct, by_value) << units << "/" << scale << " in " << width << "," << decimals;
  } else {
    EXPECT_EQ(direct, std::string(static_cast<std::size_t>(width), '?'))
        << "refused but written: " << units << "/" << scale << " in " << width << "," << decimals;
  }
  return taken;
}

TEST(DbfNumericScaled, WholeNumbersAndKopecksComeOutAsTheirDoublesWould) {
  // Zero, signs, whole roubles, widths met exactly, missed by one (a value
  // too wide is refused, left to the way of the double, which refuses it
  // too), decimals below, at and above the scale.
  const std::int64_t units[] = {0,       1,        -1,        5,         -5,         99,          -99,
                                100,     -100,     101,       12345,     -12345,     999999,      1000000,
                                -999999, 99999999, 123456789, -98765432, 1LL << 38,  (1LL << 39) - 1,
                                1LL << 39, -(1LL << 39), 1LL << 50, INT64_MAX, INT64_MIN, 4503599627370497LL};
  int taken = 0;
  for (std::int64_t u : units)
    for (int scale : {0, 2, 1, 3})
      for (int width : {1, 2, 3, 4, 5, 6, 8, 10, 12, 15, 20, 30})
        for (int decimals : {0, 1, 2, 3, 4, 6, 15}) {
          if (decimals >= width) continue;
          taken += scaled_same_as_value(u, scale, width, decimals) ? 1 : 0;
        }
  EXPECT_GT(taken, 1000);
  // The common ones take the direct way.
  for (auto [u, scale, width, decimals] : {std::tuple{0LL, 2, 12, 2}, {-5LL, 2, 12, 2}, {123456LL, 2, 12, 2},
                                           {2LL, 0, 1, 0}, {0LL, 0, 1, 0}, {-7LL, 0, 3, 0}, {12345LL, 2, 9, 3},
                                           {300LL, 2, 3, 0}, {-150LL, 2, 5, 1}, {12LL, 1, 4, 1}})
    EXPECT_TRUE(scaled_same_as_value(u, scale, width, decimals)) << u;
}

TEST(DbfNumericScaled, KopecksOfEveryMagnitudeComeOutAsTheirDoublesWould) {
  for (std::int64_t k = -30000; k <= 30000; ++k)
    for (int decimals : {0, 1, 2, 3}) scaled_same_as_value(k, 2, 9, decimals);
  std::mt19937_64 gen(20261218);
  for (int i = 0; i < 300000; ++i) {
    const int digits = 1 + static_cast<int>(gen() % 17);
    std::int64_t k = static_cast<std::int64_t>(gen() % static_cast<std::uint64_t>(std::pow(10.0, digits)));
    if (gen() % 2) k = -k;
    const int width = digits + 3 - static_cast<int>(gen() % 4);
    scaled_same_as_value(k, static_cast<int>(gen() % 3), width < 1 ? 1 : width, static_cast<int>(gen() % 6));
  }
}

}  // namespace
}  // namespace lorgis::storage
