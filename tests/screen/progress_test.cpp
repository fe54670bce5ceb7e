// The progress line and the user dialog of builders.
#include "screen/progress.h"

#include "screen/menu.h"
#include "screen/user_dialog.h"
#include "wm_fixture.h"

namespace lorgis::screen {
namespace {

using testing::framed_at;
using testing::WmTest;

class ProgressTest : public WmTest {
 protected:
  void SetUp() override {
    WinElem e = framed_at(10, 20, 5, 40);
    wm.XPWOPEN(e);
    bar = PRUNLINE(wm, 1, 1, 36, 100);
  }
  // Cell c (1-based) of the bar: client (1, 1) is screen (12, 22).
  std::string cell(int c) const { return text(12, 21 + c, 1); }
  std::string cell_color(int c) const { return color(12, 21 + c); }
  RunLine bar;
};

TEST_F(ProgressTest, NewBarIsEmpty) {
  EXPECT_EQ(bar.offset, 17);
  std::string empty;
  for (int i = 0; i < 36; ++i) empty += "░";
  EXPECT_EQ(text(12, 22, 36), empty);
  EXPECT_EQ(cell_color(1), role_color(PAL_WINDOW, ROLE_RUNEMPTY));
}

TEST_F(ProgressTest, HalfWayRecordByRecord) {
  for (long i = 1; i <= 50; ++i) PSETRUNLINE(wm, bar, i);
  EXPECT_EQ(bar.filled, 18);
  EXPECT_EQ(cell(17), " ") << "no leading zero in the hundreds";
  EXPECT_EQ(cell(18), "5");
  EXPECT_EQ(cell(19), "0");
  EXPECT_EQ(cell(20), "%");
  EXPECT_EQ(cell(21), "░");
  EXPECT_EQ(cell_color(18), role_color(PAL_WINDOW, ROLE_RUN));
  EXPECT_EQ(cell_color(1), role_color(PAL_WINDOW, ROLE_RUN));
  EXPECT_EQ(cell(1), " ");
  EXPECT_EQ(cell_color(20), role_color(PAL_WINDOW, ROLE_SCROLL)) << "beyond the filled cells + 1";
}

TEST_F(ProgressTest, BarAloneShowsItComplete) {
  PSETRUNLINE(wm, bar);
  EXPECT_EQ(bar.filled, 36);
  EXPECT_EQ(text(12, 22 + 16, 4), "100%");
  EXPECT_EQ(cell_color(36), role_color(PAL_WINDOW, ROLE_RUN));
}

TEST_F(ProgressTest, BarNeverMovesBackUntilEmptied) {
  PSETRUNLINE(wm, bar, 80);
  PSETRUNLINE(wm, bar, 30);
  EXPECT_EQ(bar.filled, 28);
  EXPECT_EQ(bar.last_percent, 80);
  EXPECT_EQ(text(12, 22 + 17, 3), "80%");
  PZERORUNLINE(wm, bar, 10);
  EXPECT_EQ(bar.filled, 0);
  EXPECT_EQ(cell(18), "░");
  PSETRUNLINE(wm, bar, 20);
  EXPECT_EQ(bar.filled, 36) << "a position beyond the total counts as the total";
}

TEST_F(ProgressTest, SingleDigitAndEmptyTotal) {
  PSETRUNLINE(wm, bar, 7);
  EXPECT_EQ(text(12, 22 + 16, 4), "░░7%") << "leading zeros are not drawn";
  RunLine zero = PRUNLINE(wm, 2, 1, 36, 0);
  PSETRUNLINE(wm, zero, 5);
  EXPECT_EQ(zero.filled, 0) << "a total of 0 gives 0 per cent";
}

TEST_F(ProgressTest, FirstStepStraightToARoundPercentageShowsAllItsDigits) {
  PSETRUNLINE(wm, bar, 50);
  EXPECT_EQ(text(12, 22 + 16, 4), " 50%");
  PSETRUNLINE(wm, bar, 100);
  EXPECT_EQ(text(12, 22 + 16, 4), "100%");
}

TEST_F(ProgressTest, CursorStaysWhereItWas) {
  wm.set_cursor(0, 5);
  PSETRUNLINE(wm, bar, 60);
  EXPECT_EQ(wm.cursor_row(), 0);
  EXPECT_EQ(wm.cursor_col(), 5);
}

TEST_F(ProgressTest, OtherDisplaysShowNoDigits) {
  settings.display_type = DISP_C;
  RunLine plain = PRUNLINE(wm, 0, 1, 36, 100);
  PSETRUNLINE(wm, plain, 50);
  EXPECT_EQ(text(11, 22 + 17, 1), " ") << "cell 18, filled";
  EXPECT_EQ(text(11, 22 + 18, 3), "░░░") << "no digits after it";
}

// --- the dialog of builders ---

TEST(RecordingDialog, AnswersFromTheScriptThenTheDefault) {
  RecordingDialog d({2});
  EXPECT_EQ(d.ask("Запрос|Продолжить ?"_cp, "~Нет|~Да "_cp, 1), 2);
  EXPECT_EQ(d.ask("Запрос|Еще ?"_cp, "~Нет|~Да "_cp, 1), 1);
  d.tell("Сообщение|Готово"_cp);
  d.notice_open("Ждите"_cp);
  d.progress_start("Индексы"_cp, 10);
  for (long i = 1; i <= 7; ++i) d.progress_step(i);
  d.progress_end();
  d.notice_close();
  d.notice_close();  // one too many: ignored
  EXPECT_EQ(d.open_notices(), 0);
  const std::vector<std::string> expected = {
      std::string("ask Запрос|Продолжить ? [~Нет|~Да ] -> 2"_cp),
      std::string("ask Запрос|Еще ? [~Нет|~Да ] -> 1"_cp),
      std::string("ask Сообщение|Готово -> 1"_cp),
      std::string("notice Ждите"_cp),
      std::string("progress Индексы 10"_cp),
      "progress end 7",
      "notice closed",
  };
  EXPECT_EQ(d.transcript(), expected);
}

TEST_F(WmTest, ScreenDialogAsksWithTheMessageBox) {
  ScreenDialog d(wm);
  keys({K_ESC});
  EXPECT_EQ(d.ask("Запрос|Удалить ?"_cp, "~Да|~Нет"_cp), 2);
  keys({'l'});  // "Д" in the Latin layout
  EXPECT_EQ(d.ask("Запрос|Удалить ?"_cp, "~Да|~Нет"_cp), 1);
}

// A pause waits for a key or the time: the key ends it and is taken; a
// pause of no time returns at once (the key wait's 0 would be "for ever").
TEST_F(WmTest, ScreenDialogPauseEndsAtAKeyAndTakesIt) {
  ScreenDialog d(wm);
  keys({'x', 'y'});
  d.pause(600);
  EXPECT_EQ(INKEYTRAP(wm, 0), 'y');
  d.pause(0);
  keys({'z'});
  d.pause(0);
  EXPECT_EQ(INKEYTRAP(wm, 0), 'z');
}

// Keys typed while a long stage runs answer no question after it: the end
// of a progress line or of a notice forgets them. A look for Esc takes
// every key typed so far and none typed later; keys the program put into
// the buffer stay for their reader.
TEST_F(WmTest, KeysTypedDuringALongStageAnswerNoLaterQuestion) {
  ScreenDialog d(wm);
  for (bool progress : {true, false}) {
    if (progress) d.progress_start("Расчет"_cp, 4);
    else d.notice_open("Ждите"_cp);
    keys({K_ENTER, 'l'});  // while the stage runs: Enter and "Д"
    term.push_idle(1);
    keys({K_ESC});  // for the question
    if (progress) d.progress_end();
    else d.notice_close();
    EXPECT_EQ(d.ask("Запрос|Принять файл перс.учета ?"_cp, "~Нет|~Да "_cp, 2, 1), 1) << progress;
  }
  keys({'a', K_ESC, 'b'});
  term.push_idle(1);
  keys({'c'});
  EXPECT_TRUE(d.escape_typed());
  EXPECT_FALSE(d.escape_typed());
  EXPECT_EQ(INKEYTRAP(wm, 5), 'c');
  screen.push_keys({'z'});
  d.discard_typed_keys();
  EXPECT_EQ(INKEYTRAP(wm, 0), 'z');
  d.tone(200, 1);
  EXPECT_EQ(term.tones(), (std::vector<platform::HeadlessTerminal::Tone>{{200, 1}}));
}

TEST(RecordingDialogTest, APauseIsRecordedAndReturnsAtOnce) {
  RecordingDialog d;
  d.pause(600);
  d.pause(2.5);
  EXPECT_EQ(d.transcript(), (std::vector<std::string>{"pause 600", "pause 2.5"}));
}

TEST_F(WmTest, ScreenDialogShowsNoticesAndProgressAndClosesWhatIsLeft) {
  {
    ScreenDialog d(wm);
    d.notice_open("Ждите|Идет расчет"_cp);
    EXPECT_EQ(wm.open_count(), 1);
    d.progress_start("Расчет"_cp, 4);
    EXPECT_EQ(wm.open_count(), 2);
    d.progress_step(2);
    auto r = wm.window_rect(wm.PWCURWIN());
    EXPECT_EQ(r->bottom - r->top + 1, 5);
    EXPECT_EQ(r->right - r->left + 1, 40);
    EXPECT_EQ(text(r->top + 2, r->left + 2 + 17, 3), "50%");
    d.progress_end();
    EXPECT_EQ(wm.open_count(), 1);
    d.progress_start("Снова"_cp, 4);
  }
  EXPECT_EQ(wm.open_count(), 0) << "a dialog that goes takes its windows with it";
  EXPECT_EQ(wm.PWCURWIN(), 0);
}

}  // namespace
}  // namespace lorgis::screen
