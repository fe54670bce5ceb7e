#include "screen/color.h"

#include <gtest/gtest.h>

namespace lorgis::screen {
namespace {

TEST(Color, ParsesColourStrings) {
  struct Case {
    const char* s;
    int fg, bg;
  } cases[] = {
      {"W/N", 7, 0},     {"W+/B", 15, 1},  {"+W/B", 15, 1},   {"N/W*", 0, 15}, {"*N/W", 0, 15},
      {"*+W/B", 15, 9},  {"GR+/N", 14, 0}, {"BG/RB", 3, 5},   {"GB/R", 3, 4},  {"RG/B", 6, 1},
      {"w+/b", 15, 1},   {"N/N", 0, 0},    {"W", 7, 0},       {"/B", 0, 1},    {" W / B ", 7, 1},
      {"+BG/B", 11, 1},  {"RB/RB", 5, 5},  {"*+B/B", 9, 9},
  };
  for (const auto& c : cases) {
    Attr a = parse_color(c.s);
    EXPECT_EQ(attr_fg(a), c.fg) << c.s;
    EXPECT_EQ(attr_bg(a), c.bg) << c.s;
  }
  EXPECT_EQ(parse_color("", 0x1F), 0x1F);
}

TEST(Color, ListsAreAddressedByPosition) {
  auto list = parse_color_list("W/N,N/W,,GR+/B");
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[1], make_attr(0, 7));
  EXPECT_EQ(list[2], kDefaultAttr);
  EXPECT_EQ(color_list_entry("W/N,N/W,,GR+/B", 4), make_attr(14, 1));
  EXPECT_EQ(color_list_entry("W/N,N/W", 3, 0x4F), 0x4F);
}

TEST(Color, CanonicalStringRoundTrips) {
  for (int a = 0; a < 256; ++a)
    EXPECT_EQ(parse_color(color_string(static_cast<Attr>(a))), a) << color_string(static_cast<Attr>(a));
  EXPECT_EQ(color_string(make_attr(15, 1)), "W+/B");
  EXPECT_EQ(color_string(make_attr(0, 15)), "N/W*");
}

}  // namespace
}  // namespace lorgis::screen
