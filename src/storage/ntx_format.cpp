// Index key texts of numbers and dates.
#include "storage/ntx_format.h"

#include <cmath>
#include <cstdio>

namespace lorgis::storage {

std::string ntx_numeric_key(std::string_view str_text) {
  std::string key(str_text);
  std::size_t i = 0;
  while (i < key.size() && key[i] == ' ') key[i++] = '0';
  if (i == key.size() || key[i] != '-') return key;
  key[i] = '0';
  for (char& c : key) {
    if (c >= '0' && c <= '9') c = static_cast<char>(kNtxNegativeDigitBase - (c - '0'));
  }
  return key;
}

std::string ntx_numeric_key(double value, int width, int decimals) {
  if (width < 1) width = 1;
  if (width > 64) width = 64;
  if (decimals < 0) decimals = 0;
  if (decimals > width - 2) decimals = width > 2 ? width - 2 : 0;
  const double scale = std::pow(10.0, decimals);
  double rounded = std::round(std::fabs(value) * scale) / scale;
  if (value < 0) rounded = -rounded;
  char buf[128];
  int n = std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, rounded);
  if (n < 0 || n > width || !std::isfinite(value)) {
    // Too wide: clamp to the extreme number the width can show.
    std::string text(static_cast<std::size_t>(width), '9');
    if (decimals > 0) text[static_cast<std::size_t>(width - decimals - 1)] = '.';
    if (value < 0) text[0] = '-';
    return ntx_numeric_key(text);
  }
  if (rounded == 0.0) {
    // "-0.00" must not sort below zero.
    n = std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, 0.0);
  }
  return ntx_numeric_key(std::string_view(buf, static_cast<std::size_t>(n)));
}

std::string ntx_date_key(int year, int month, int day) {
  if (year <= 0) return std::string(8, ' ');
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", year % 10000, month % 100, day % 100);
  return std::string(buf, 8);
}

}  // namespace lorgis::storage
