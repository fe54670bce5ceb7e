// Amounts of the drug fragments read as exact decimals: "20.01" is 2001
// hundredths, never a binary approximation. A product of two amounts is
// brought to two decimals the way _FROUND does (|v| * 100 + 0.50001,
// truncated), computed on the exact digits.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lorgis::import {

struct ExactAmount {
  std::int64_t units = 0;  // the digits without the point
  int scale = 0;           // decimals
  bool zero() const { return units == 0; }
};

// Digits with at most one point, an optional leading minus; up to 15
// digits. "1,5", "abc", "" and 60 digits give nullopt.
std::optional<ExactAmount> read_amount(std::string_view text);

// a < b.
bool amount_less(const ExactAmount& a, const ExactAmount& b);

// _FROUND(a * b, 2) == c.
bool product_rounds_to(const ExactAmount& a, const ExactAmount& b, const ExactAmount& c);

}  // namespace lorgis::import
