// Box codes: report lines carry chr(1) followed by two digits where a
// box-drawing character belongs; the code is replaced when the document is
// written, either by the box-drawing character of code page 866 or by the
// ASCII scheme for printers without those glyphs.
//
//   code  character  ASCII      code  character  ASCII
//   01    │          "|"        07    ┼          "-"
//   02    ─          "-"        08    ┤          "-"
//   03    ┌          "-"        09    └          "-"
//   04    ┬          "-"        10    ┴          "-"
//   05    ┐          "-"        11    ┘          "-"
//   06    ├          "-"
#pragma once

#include <string>
#include <string_view>

namespace lorgis::reports {

enum class BOXCODE : int {
  kVertical = 1,
  kHorizontal = 2,
  kTopLeft = 3,
  kTopTee = 4,
  kTopRight = 5,
  kLeftTee = 6,
  kCross = 7,
  kRightTee = 8,
  kBottomLeft = 9,
  kBottomTee = 10,
  kBottomRight = 11,
};

// Which characters replace the codes.
enum class BoxScheme {
  kBoxDrawing,  // the box-drawing characters of code page 866
  kAscii,       // "|" and "-"
};

// The three bytes that stand for a box character inside a line.
std::string box_code(BOXCODE code);
// The code repeated n times (n <= 0 gives "").
std::string box_run(BOXCODE code, int n);

// The line with every box code replaced. A chr(1) not followed by a known
// two-digit code is kept as it is.
std::string replace_box_codes(std::string_view line, BoxScheme scheme);

// Characters a line shows once its box codes are replaced.
std::size_t shown_length(std::string_view line);

}  // namespace lorgis::reports
