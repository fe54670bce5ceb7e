// Console lines: each line below the last one, in the current colour; on
// the last row of the output area the area moves up first, inside a
// window as on the desktop.
#include "screen/console_out.h"

#include "wm_fixture.h"

namespace lorgis::screen {
namespace {

class ConsoleOut : public testing::WmTest {
 public:
  ConsoleOut() : WmTest(6, 20) {}
};

TEST_F(ConsoleOut, LinesGoBelowTheCursorAndTheDesktopMovesUpAtTheBottom) {
  wm.set_color(parse_color("*W/B+"));
  wm.set_cursor(3, 5);
  QOUT(wm, "one");
  EXPECT_EQ(text(4, 0, 5), "one..");
  EXPECT_EQ(color(4, 0), "W+/B*");
  EXPECT_EQ(color(4, 3), "W/N");  // only the text is written
  QOUT(wm, "two");
  EXPECT_EQ(text(5, 0, 3), "two");
  QOUT(wm, "three");
  EXPECT_EQ(text(3, 0, 5), "one..");
  EXPECT_EQ(text(4, 0, 5), "two..");
  EXPECT_EQ(text(5, 0, 20), "three               ");  // the new row is blank in the colour
  EXPECT_EQ(color(5, 19), "W+/B*");
  EXPECT_EQ(wm.cursor_row(), 5);
  EXPECT_EQ(wm.cursor_col(), 5);
}

TEST_F(ConsoleOut, InAWindowTheLinesStayInsideIt) {
  wm.XPWOPEN(testing::framed_at(0, 0, 4, 10));  // client rows 1-2, columns 1-8
  wm.set_cursor(0, 0);
  QOUT(wm, "abcdefghijk");
  QOUT(wm, "xy");
  EXPECT_EQ(text(1, 1, 8), "abcdefgh");
  EXPECT_EQ(text(2, 1, 2), "xy");
  EXPECT_EQ(text(1, 10, 3), "...");  // nothing beyond the frame
  QOUT(wm, "z");
  EXPECT_EQ(text(1, 1, 2), "xy");
  EXPECT_EQ(text(2, 1, 1), "z");
}

}  // namespace
}  // namespace lorgis::screen
