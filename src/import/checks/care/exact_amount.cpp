// Exact decimal amounts of the drug fragments: reading one, comparing two, and
// the kopeck rounding of a product done on the exact digits.
#include "import/checks/care/exact_amount.h"

namespace lorgis::import {

namespace {

using Wide = __int128;

Wide pow10(int n) {
  Wide p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

Wide abs_wide(Wide v) { return v < 0 ? -v : v; }

}  // namespace

std::optional<ExactAmount> read_amount(std::string_view text) {
  ExactAmount out;
  bool negative = false, point = false;
  int digits = 0;
  std::size_t i = 0;
  if (!text.empty() && text[0] == '-') negative = true, i = 1;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9' || ++digits > 15) return std::nullopt;
    out.units = out.units * 10 + (c - '0');
    if (point) ++out.scale;
  }
  if (digits == 0) return std::nullopt;
  if (negative) out.units = -out.units;
  return out;
}

bool amount_less(const ExactAmount& a, const ExactAmount& b) {
  const int scale = a.scale > b.scale ? a.scale : b.scale;
  return Wide(a.units) * pow10(scale - a.scale) < Wide(b.units) * pow10(scale - b.scale);
}

bool product_rounds_to(const ExactAmount& a, const ExactAmount& b, const ExactAmount& c) {
  // p = a * b at scale k; hundredths h = trunc(|p| * 100 / 10^k + 0.50001).
  const Wide p = Wide(a.units) * Wide(b.units);
  const int k = a.scale + b.scale;
  const Wide num = abs_wide(p) * 100 * 100000 + 50001 * pow10(k);
  Wide h = num / (pow10(k) * 100000);
  if (p < 0) h = -h;
  // c at two decimals, exactly: c.units / 10^c.scale == h / 100.
  return Wide(c.units) * 100 == h * pow10(c.scale);
}

}  // namespace lorgis::import
