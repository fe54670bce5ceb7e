// Window manager: placement, composition (shadow, dimming, raising),
// decorations, focus history and output into a window.
#include "screen/window.h"

#include "wm_fixture.h"

namespace lorgis::screen {
namespace {

using testing::framed;
using testing::framed_at;
using testing::WmTest;

TEST_F(WmTest, CentredWindowOpensInTheMiddleOfTheScreen) {
  int h = wm.XPWOPEN(framed(20, 60, WPOS_CENTER));
  ASSERT_GT(h, 0);
  auto r = wm.window_rect(h);
  EXPECT_EQ(r->top, 2);
  EXPECT_EQ(r->left, 10);
  EXPECT_EQ(r->bottom, 21);
  EXPECT_EQ(r->right, 69);
}

struct PlacementCase {
  int mode;
  int top, left;
};

TEST_F(WmTest, PositionModesAreRelativeToTheCurrentWindow) {
  // Current window at rows 3-20, columns 10-69; new window 5 x 20.
  const PlacementCase cases[] = {
      {WPOS_TOPLEFT, 4, 11},
      {WPOS_TOPRIGHT, 4, 49},
      {WPOS_BOTTOMRIGHT, 15, 49},
      {WPOS_BOTTOMLEFT, 15, 11},
      {WPOS_CENTER, 10, 30},
  };
  WinElem outer = framed(18, 60);
  outer.top = 3;
  outer.left = 10;
  int base = wm.XPWOPEN(outer);
  ASSERT_GT(base, 0);
  for (const auto& c : cases) {
    int h = wm.XPWOPEN(framed(5, 20, c.mode));
    auto r = wm.window_rect(h);
    EXPECT_EQ(r->top, c.top) << "mode " << c.mode;
    EXPECT_EQ(r->left, c.left) << "mode " << c.mode;
    EXPECT_EQ(wm.XPWCLOSE(), base);
  }
}

TEST_F(WmTest, EmptyModeTakesTheDefaultAndPwdsktopChangesIt) {
  EXPECT_EQ(wm.PWDSKTOP(), WPOS_TOPLEFT);
  WinElem e = framed(5, 10, 0);
  int h = wm.XPWOPEN(e);
  EXPECT_EQ(wm.window_rect(h)->top, 1);  // one below the desktop's top
  EXPECT_EQ(wm.PWDSKTOP(WPOS_CENTER), WPOS_TOPLEFT);
  EXPECT_EQ(wm.PWDSKTOP(9), WPOS_CENTER) << "an unknown mode is not taken";
  EXPECT_EQ(wm.PWDSKTOP(), WPOS_CENTER);
}

TEST_F(WmTest, WindowsStayOnTheBoardAndTooLargeOnesAreRefused) {
  WinElem e = framed_at(22, 70, 5, 20);  // would cover the status line
  int h = wm.XPWOPEN(e);
  ASSERT_GT(h, 0);
  EXPECT_EQ(wm.window_rect(h)->bottom, 23);
  EXPECT_EQ(wm.window_rect(h)->right, 79);
  EXPECT_EQ(wm.XPWOPEN(framed(25, 20)), -1);
  EXPECT_EQ(wm.XPWOPEN(framed(5, 81)), -1);
  EXPECT_EQ(wm.XPWOPEN(framed(0, 10)), -1);
  EXPECT_EQ(wm.PWCURWIN(), h) << "a refused window changes nothing";
}

TEST_F(WmTest, ShadowDarkensTwoColumnsRightAndOneRowBelow) {
  WinElem e = framed_at(5, 5, 4, 10);
  wm.XPWOPEN(e);
  // Window rows 5-8, columns 5-14.
  EXPECT_EQ(color(6, 15), "N+/N");
  EXPECT_EQ(color(6, 16), "N+/N");
  EXPECT_EQ(color(9, 7), "N+/N");
  EXPECT_EQ(color(9, 16), "N+/N");
  EXPECT_EQ(text(9, 7, 1), ".") << "the shadow keeps the characters beneath";
  EXPECT_EQ(color(5, 15), "W/N") << "the top row casts no shadow to the right";
  EXPECT_EQ(color(9, 6), "W/N");
  EXPECT_EQ(color(6, 17), "W/N");
}

TEST_F(WmTest, ClosingBringsBackWhatWasBeneathWithoutSavedPieces) {
  std::string before = term.row_bytes(10);
  int h = wm.XPWOPEN(framed(6, 30));
  ASSERT_GT(h, 0);
  EXPECT_NE(term.row_bytes(10), before);
  // Something written straight on the screen while the window is open is
  // desktop output: it shows where no window lies and survives the close.
  screen.put(10, 0, "ABC", kDefaultAttr);
  screen.put(10, 40, "XYZ", kDefaultAttr);  // under the window
  wm.compose();
  EXPECT_EQ(text(10, 0, 3), "ABC");
  EXPECT_NE(text(10, 40, 3), "XYZ") << "the window covers it again";
  wm.XPWCLOSE();
  EXPECT_EQ(text(10, 0, 3), "ABC");
  EXPECT_EQ(text(10, 40, 3), "XYZ");
  EXPECT_EQ(wm.PWCURWIN(), 0);
}

TEST_F(WmTest, LeftWindowIsDimmedAndSelectingRaisesAndRestoresIt) {
  WinElem a = framed(8, 30);
  a.top = 2;
  a.left = 2;
  int ha = wm.XPWOPEN(a);
  EXPECT_EQ(text(2, 2, 1), "╔");
  EXPECT_EQ(color(2, 2), role_color(PAL_WINDOW, ROLE_FRAME));
  WinElem b = framed(8, 30);
  b.top = 5;
  b.left = 20;
  int hb = wm.XPWOPEN(b);
  EXPECT_TRUE(wm.is_inactive(ha));
  EXPECT_EQ(text(2, 2, 3), "┌──");
  EXPECT_EQ(color(2, 2), role_color(PAL_WINDOW, ROLE_FRAMEKILLED));
  EXPECT_EQ(text(5, 20, 1), "╔");
  // Raise a: it is drawn over b where they overlap and b is dimmed.
  EXPECT_EQ(wm.PWSELECT(ha), hb);
  EXPECT_FALSE(wm.is_inactive(ha));
  EXPECT_TRUE(wm.is_inactive(hb));
  EXPECT_EQ(text(9, 20, 1), "═") << "a's bottom frame now lies over b";
  EXPECT_EQ(text(5, 49, 1), "┐");
  // Without dimming b stays as it is drawn.
  wm.PWSELECT(hb, true);
  EXPECT_FALSE(wm.is_inactive(hb));
  EXPECT_FALSE(wm.is_inactive(ha));
}

TEST_F(WmTest, AlwaysActiveWindowIsNeverDimmed) {
  WinElem a = framed(6, 20);
  a.always_active = true;
  int ha = wm.XPWOPEN(a);
  wm.XPWOPEN(framed(5, 10, WPOS_TOPLEFT));
  EXPECT_FALSE(wm.is_inactive(ha));
}

TEST_F(WmTest, AllInactiveFlagDrawsEveryWindowInactive) {
  EXPECT_FALSE(wm.PWALLKILLE(true));
  int h = wm.XPWOPEN(framed(6, 20));
  EXPECT_TRUE(wm.is_inactive(h));
  EXPECT_TRUE(wm.PWALLKILLE(false));
}

TEST_F(WmTest, ClosingAfterSelectingTheDesktopReturnsToTheLastOpenWindow) {
  int a = wm.XPWOPEN(framed(10, 40));
  EXPECT_EQ(wm.PWSELECT(0), a);
  EXPECT_EQ(wm.PWCURWIN(), 0);
  int b = wm.XPWOPEN(framed(5, 20));
  EXPECT_NE(a, b);
  EXPECT_EQ(wm.XPWCLOSE(), a);
  EXPECT_EQ(wm.PWCURWIN(), a);
  EXPECT_EQ(wm.XPWCLOSE(), 0);
  EXPECT_EQ(wm.XPWCLOSE(), 0) << "closing on the desktop does nothing";
}

TEST_F(WmTest, SelectingAHandleThatIsNotOpenIsIgnored) {
  int a = wm.XPWOPEN(framed(10, 40));
  EXPECT_EQ(wm.PWSELECT(77), a);
  EXPECT_EQ(wm.PWCURWIN(), a);
  EXPECT_EQ(wm.PWSELECT(), a);
}

TEST_F(WmTest, AReusedHandleDoesNotBringBackAnOldFocusEntry) {
  int a = wm.XPWOPEN(framed(10, 40));
  int b = wm.XPWOPEN(framed(5, 20, WPOS_TOPLEFT));
  wm.PWSELECT(a);
  wm.PWSELECT(b);
  wm.XPWCLOSE();  // b closed; the history still named it once more
  int c = wm.XPWOPEN(framed(5, 20, WPOS_TOPLEFT));
  EXPECT_EQ(c, b) << "the lowest free handle is given out again";
  EXPECT_EQ(wm.XPWCLOSE(), a);
}

TEST_F(WmTest, TitleIsPaddedToTheWidthInsideTheFrame) {
  WinElem e = framed(5, 40, WPOS_CENTER, std::string("Итоги"_cp));
  int h = wm.XPWOPEN(e);
  auto r = wm.window_rect(h);
  std::string top = term.row_bytes(r->top).substr(static_cast<std::size_t>(r->left), 40);
  EXPECT_EQ(top, std::string("╔"_cp) + std::string(16, ' ') + std::string("Итоги"_cp) +
                     std::string(17, ' ') + std::string("╗"_cp));
  EXPECT_EQ(color(r->top, r->left + 1), role_color(PAL_WINDOW, ROLE_TITLE));
  EXPECT_EQ(wm.margins().top, 1);
}

TEST(PadAligned, LettersNameTheSideThatIsPadded) {
  EXPECT_EQ(pad_aligned("ab", 5, 'L'), "   ab");
  EXPECT_EQ(pad_aligned("ab", 5, 'R'), "ab   ");
  EXPECT_EQ(pad_aligned("ab", 5, 'C'), " ab  ");
  EXPECT_EQ(pad_aligned("abcdef", 3, 'C'), "abc");
}

TEST_F(WmTest, FooterAndTitleFollowTheActiveState) {
  WinElem e = framed(6, 30, WPOS_CENTER, "T");
  e.footer = "F";
  e.footer_align = 'R';
  int h = wm.XPWOPEN(e);
  auto r = wm.window_rect(h);
  EXPECT_EQ(text(r->bottom, r->left, 2), "F ");
  EXPECT_EQ(color(r->bottom, r->left), role_color(PAL_WINDOW, ROLE_FOOTER));
  wm.PWDISPLAY(true);
  EXPECT_EQ(color(r->bottom, r->left), role_color(PAL_WINDOW, ROLE_FOOTERKILLED));
  EXPECT_EQ(color(r->top, r->left + 15), role_color(PAL_WINDOW, ROLE_TITLEKILLED));
  wm.PWSETOBJECT(WOBJ_FOOTER, {xbase::Value("New"), xbase::Value("L")});
  EXPECT_EQ(text(r->bottom, r->right - 2, 3), "New");
}

TEST_F(WmTest, VerticalScrollBarThumbRunsOverTheTrack) {
  WinElem e = framed_at(0, 0, 12, 30);
  wm.XPWOPEN(e);
  // 10 rows from window row 1: arrows at rows 1 and 10, track rows 2-9.
  EXPECT_EQ(wm.PWOBJECT(WOBJ_VSCROLL, {1, 1, 0, 50}), WOBJ_VSCROLL);
  EXPECT_EQ(wm.margins().right, 2);
  EXPECT_EQ(text(1, 28, 1), "▲");
  EXPECT_EQ(text(10, 28, 1), "▼");
  EXPECT_EQ(text(2, 28, 1), "█") << "position 0: first track cell";
  wm.PWSETOBJECT(WOBJ_VSCROLL, {50});
  EXPECT_EQ(text(2, 28, 1), "░");
  EXPECT_EQ(text(9, 28, 1), "█") << "position = total: last track cell";
  wm.PWDISPLAY(true);
  EXPECT_EQ(color(1, 28), role_color(PAL_WINDOW, ROLE_ARROWKILLED));
}

TEST_F(WmTest, ScrollBarPositionBeyondTheTotalRaisesIt) {
  wm.XPWOPEN(framed(12, 30));
  Scroll s = wm.PSCROLL(0, 0, 10, true, 1, 100);
  wm.PSETSCROLL(s, 120);
  EXPECT_EQ(s.total, 120);
  EXPECT_EQ(s.position, 120);
  Scroll hz = wm.PSCROLL(9, 0, 20, false, 0, 10);
  EXPECT_EQ(hz.right, 19);
}

TEST_F(WmTest, HorizontalBarOnTheRichDisplay) {
  WinElem e = framed_at(0, 0, 6, 24);
  wm.XPWOPEN(e);
  wm.PWPROTECT(false);
  Scroll s = wm.PSCROLL(5, 0, 24, false, 10, 10);
  // Arrows at the left column and one before the right; thumb at the end.
  EXPECT_EQ(text(5, 0, 1), "◄");
  EXPECT_EQ(text(5, 22, 1), "►");
  EXPECT_EQ(text(5, 20, 1), "█") << "track ends at right - 3";
  wm.PSETSCROLL(s, 0);
  EXPECT_EQ(text(5, 2, 1), "█");
}

TEST_F(WmTest, OutputIsRelativeToTheClientAreaAndClipped) {
  WinElem e = framed_at(3, 4, 5, 12);
  wm.XPWOPEN(e);
  EXPECT_EQ(wm.out_rows(), 3);
  EXPECT_EQ(wm.out_cols(), 10);
  wm.say(0, 0, "0123456789ABC");
  EXPECT_EQ(text(4, 5, 10), "0123456789");
  EXPECT_EQ(text(4, 15, 1), "║") << "output stops at the frame";
  wm.say(-1, 0, "x");
  EXPECT_EQ(text(3, 5, 1), "═");
  wm.set_cursor(1, 2);
  wm.PWPROTECT(false);
  EXPECT_EQ(screen.cursor_row(), 3) << "the window's corner";
  EXPECT_EQ(screen.cursor_col(), 4);
  wm.say(0, 0, "*");
  EXPECT_EQ(text(3, 4, 1), "*") << "whole-window output may cover the frame";
  wm.PWPROTECT(true);
  EXPECT_EQ(wm.cursor_row(), 1) << "back where the client area left it";
  EXPECT_EQ(wm.cursor_col(), 2);
  wm.PWFORMAT(1, 2, 1, 2);
  EXPECT_EQ(wm.out_cols(), 8);
  EXPECT_EQ(wm.cursor_row(), 0);
  EXPECT_EQ(screen.cursor_row(), 4);
  EXPECT_EQ(screen.cursor_col(), 6);
  wm.PWSOFTFORMAT(0, 3, 0, 0);
  EXPECT_EQ(wm.margins().left, 3);
  EXPECT_EQ(wm.margins().top, 1);
}

TEST_F(WmTest, CursorAndColourOfALeftWindowComeBack) {
  int a = wm.XPWOPEN(framed(10, 40));
  wm.set_cursor(2, 3);
  wm.set_color(make_attr(14, 1));
  wm.XPWOPEN(framed(5, 20, WPOS_TOPLEFT));
  wm.set_cursor(0, 0);
  wm.XPWCLOSE();
  EXPECT_EQ(wm.PWCURWIN(), a);
  EXPECT_EQ(wm.cursor_row(), 2);
  EXPECT_EQ(wm.cursor_col(), 3);
  EXPECT_EQ(wm.color(), make_attr(14, 1));
}

TEST_F(WmTest, StatusLineOfAWindowComesBackWhenItIsCurrentAgain) {
  int last = screen.rows() - 1;
  screen.put(last, 0, "desktop", kDefaultAttr);
  int a = wm.XPWOPEN(framed(10, 40));
  screen.put(last, 0, "window1", kDefaultAttr);
  wm.XPWOPEN(framed(5, 20, WPOS_TOPLEFT));
  screen.put(last, 0, "window2", kDefaultAttr);
  EXPECT_EQ(wm.XPWCLOSE(), a);
  EXPECT_EQ(text(last, 0, 7), "window1");
}

TEST_F(WmTest, CustomDecorationIsCalledWithItsParametersAndCargo) {
  wm.XPWOPEN(framed(6, 30));
  int calls = 0;
  bool last_inactive = false;
  int n = wm.PWOBJECT(
      [&](WindowManager& m, bool inactive, std::array<xbase::Value, 5>& p, bool first, xbase::Value& cargo) {
        ++calls;
        last_inactive = inactive;
        EXPECT_EQ(first, calls == 1);
        if (first) cargo = xbase::Value(7);
        EXPECT_EQ(cargo.num(), 7);
        m.say(0, 1, p[0].str());
      },
      {xbase::Value("DECO")});
  EXPECT_EQ(n, 6);
  EXPECT_EQ(calls, 1);
  auto r = wm.window_rect(wm.PWCURWIN());
  EXPECT_EQ(text(r->top, r->left + 1, 4), "DECO") << "decorations draw on the whole window";
  wm.PWDISPLAY(true);
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(last_inactive);
  wm.PWDISPLAY(true);
  EXPECT_EQ(calls, 2) << "no redraw when nothing changed";
  wm.PWSETOBJECT(n, {xbase::Value("NEW!")});
  EXPECT_EQ(text(r->top, r->left + 1, 4), "NEW!");
}

TEST_F(WmTest, CloseAllLeavesTheDesktop) {
  std::string row = term.row_bytes(12);
  wm.XPWOPEN(framed(10, 40));
  wm.XPWOPEN(framed(5, 20, WPOS_TOPLEFT));
  wm.PWSELECT(0);
  wm.close_all();
  EXPECT_EQ(wm.open_count(), 0);
  EXPECT_EQ(wm.PWCURWIN(), 0);
  EXPECT_EQ(term.row_bytes(12), row);
}

TEST_F(WmTest, NoDecorationsOnTheDesktop) {
  EXPECT_EQ(wm.PWOBJECT(WOBJ_FRAME), 0);
  EXPECT_EQ(wm.PWGETPALETTE(), PAL_WINDOW);
}

TEST_F(WmTest, DesktopOutputGoesUnderTheWindows) {
  int a = wm.XPWOPEN(framed(5, 20));
  auto r = wm.window_rect(a);
  wm.PWSELECT(0);
  wm.say(r->top + 1, r->left + 1, "hidden");
  wm.say(0, 0, "seen");
  EXPECT_EQ(text(0, 0, 4), "seen");
  EXPECT_NE(text(r->top + 1, r->left + 1, 6), "hidden");
  wm.PWSELECT(a);
  wm.XPWCLOSE();
  EXPECT_EQ(text(r->top + 1, r->left + 1, 6), "hidden");
}

}  // namespace
}  // namespace lorgis::screen
