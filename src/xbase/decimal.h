// Decimal text of a double rounded half away from zero at a decimal digit.
//
// The rounding works on the shortest text that reads back as the same double
// ("2.345" for 2.34499999..), so a number rounds as it was written, not as
// its binary approximation happens to fall.
#pragma once

namespace lorgis::xbase::detail {

// "00" to "99", two characters each: digits go out two at a time.
inline constexpr char kDigitPairs[] =
    "0001020304050607080910111213141516171819"
    "2021222324252627282930313233343536373839"
    "4041424344454647484950515253545556575859"
    "6061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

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

// The text of m / 10^frac with a minus before it when neg, the last frac
// digits after a point (and zeros in front of them as needed), then `zeros`
// more zeros (after a point of their own when frac is 0), right-aligned in
// out[0..width) with blanks before it. Returns false, out untouched, when
// the text needs more than width bytes. m < 10^16; frac and zeros are at
// most 15.
bool put_fixed_right(unsigned long long m, bool neg, int frac, int zeros, int width, char* out);

}  // namespace lorgis::xbase::detail
