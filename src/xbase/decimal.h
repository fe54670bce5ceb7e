// Decimal text of a double rounded half away from zero at a decimal digit.
//
// The rounding works on the shortest text that reads back as the same double
// ("2.345" for 2.34499999..), so a number rounds as it was written, not as
// its binary approximation happens to fall.
#pragma once

namespace lorgis::xbase::detail {

// Longest text: 309 integer digits, a point and the decimals kept below.
inline constexpr int kMaxFixedDecimals = 330;

struct FixedText {
  char buf[700];
  int size = 0;
};

// "-123.45" style text of v with dec decimals (0 <= dec <= kMaxFixedDecimals),
// no leading zeros but one before the point, no minus for a value that
// rounds to zero. With scale_negative, dec < 0 rounds to tens, hundreds...
// and gives an integer text. Returns false for infinities and NaN.
bool format_fixed(double v, int dec, FixedText& out, bool scale_negative = false);

}  // namespace lorgis::xbase::detail
