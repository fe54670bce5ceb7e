#include "storage/ntx_format.h"

#include <cmath>
#include <cstdio>

namespace lorgis::storage {

std::string ntx_numeric_key(std::string_view str_text) {
  std::string key(str_text);
  if (key.find('*') != std::string::npos) return key;
  const auto minus = key.find('-');
  if (minus == std::string::npos) {
    for (char& c : key) {
      if (c == ' ') c = '0';
    }
    return key;
  }
  for (char& c : key) {
    if (c >= '0' && c <= '9') {
      c = static_cast<char>('9' - (c - '0'));
    } else if (c == ' ' || c == '-') {
      c = '9';  // complement of the '0' padding
    }
  }
  if (!key.empty()) key[0] = ',';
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
    // Too wide: clamp to the extreme key of the width.
    std::string key(static_cast<std::size_t>(width), value < 0 ? '0' : '9');
    if (decimals > 0) key[static_cast<std::size_t>(width - decimals - 1)] = '.';
    if (value < 0) key[0] = ',';
    return key;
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
