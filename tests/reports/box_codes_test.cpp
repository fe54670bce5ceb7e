#include "reports/box_codes.h"

#include <gtest/gtest.h>

#include "text/cp866.h"

namespace lorgis::reports {
namespace {

TEST(BoxCodes, ReplacedByEitherScheme) {
  std::string line = box_code(BOXCODE::kTopLeft) + box_run(BOXCODE::kHorizontal, 2) +
                     box_code(BOXCODE::kTopTee) + "x" + box_code(BOXCODE::kTopRight);
  EXPECT_EQ(replace_box_codes(line, BoxScheme::kBoxDrawing), "┌──┬x┐"_cp);
  EXPECT_EQ(replace_box_codes(line, BoxScheme::kAscii), "----x-");
  EXPECT_EQ(replace_box_codes(box_code(BOXCODE::kVertical), BoxScheme::kAscii), "|");
  EXPECT_EQ(shown_length(line), 6u);
}

TEST(BoxCodes, EveryCodeHasItsCharacter) {
  std::string all;
  for (int n = 1; n <= 11; ++n) all += box_code(static_cast<BOXCODE>(n));
  EXPECT_EQ(replace_box_codes(all, BoxScheme::kBoxDrawing), "│─┌┬┐├┼┤└┴┘"_cp);
  EXPECT_EQ(replace_box_codes(all, BoxScheme::kAscii), "|----------");
}

TEST(BoxCodes, UnknownCodesStayAsTheyAre) {
  const std::string cases[] = {
      "\x01"
      "12",
      "\x01"
      "00",
      "\x01"
      "1",
      "\x01",
      "\x01"
      "a1"};
  for (const std::string& s : cases) {
    EXPECT_EQ(replace_box_codes(s, BoxScheme::kAscii), s);
    EXPECT_EQ(shown_length(s), s.size());
  }
}

}  // namespace
}  // namespace lorgis::reports
