// Message box and notice box: parsing, sizes, placement, answers, and the
// box whose text has more lines than the screen holds.
#include "screen/msgbox.h"

#include "wm_fixture.h"

namespace lorgis::screen {
namespace {

using testing::WmTest;

// "|" and ";" separate alike, and several in a row count as one. A part made of a blank is not
// empty and stays, so " | " gives two parts.
TEST(SplitParts, EmptyPartsDoNotCount) {
  const struct {
    const char* text;
    std::vector<std::string> parts;
  } cases[] = {
      {"a|b;c", {"a", "b", "c"}},
      {"|a||b|", {"a", "b"}},
      {";;;", {}},
      {"", {}},
      {" | ", {" ", " "}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_parts(c.text), c.parts) << c.text;
}

// Text and buttons as msg_layout takes them, with the size of the whole box, frame included.
struct LayoutCase {
  const char* what;
  std::string text, buttons;
  int height, width;
};

TEST(MsgLayout, SizesOfTheBox) {
  // Height is 4, plus 1 for a title, plus the number of lines and 1 more if there are any: a title
  // and one line give 4 + 1 + 2 = 7. Width is at least 40 and at most 80. A line of 50 needs 52;
  // the six captions have 28 characters, 4 more for each make 52, and the frame makes 54.
  const LayoutCase cases[] = {
      {"narrow line and buttons", std::string("Сообщение|Нет документа для просмотра !"_cp),
       std::string("~Создать|~Выход"_cp), 7, 40},
      {"leading separator", std::string("|Запрос|ЛПУ финансируется ФОМС ?"_cp), "", 7, 40},
      {"title only", "Title", "", 5, 40},
      {"no text at all", "", "", 4, 40},
      {"a long line widens the box", "T|" + std::string(50, 'x'), "", 7, 52},
      {"many buttons widen the box", "T|x", "~One|~Two|~Three|~Four|~Five|~Six", 7, 54},
      {"a line wider than the screen is cut to it", "T|" + std::string(100, 'x'), "", 7, 80},
  };
  for (const auto& c : cases) {
    MsgLayout l = msg_layout(c.text, c.buttons, true);
    EXPECT_EQ(l.height, c.height) << c.what;
    EXPECT_EQ(l.width, c.width) << c.what;
  }
}

TEST(MsgLayout, LeadingSeparatorGivesTheSameBox) {
  MsgLayout a = msg_layout("|Запрос|ЛПУ финансируется ФОМС ?"_cp, {}, true);
  MsgLayout b = msg_layout("Запрос|ЛПУ финансируется ФОМС ?"_cp, {}, true);
  EXPECT_EQ(a.title, "Запрос"_cp);
  ASSERT_EQ(a.lines.size(), 1u);
  // The leading separator must not add an empty title or line, so both texts have to give the same
  // lines.
  EXPECT_EQ(a.lines, b.lines);
  EXPECT_EQ(a.line_rows[0], 1) << "below an empty row 0";
  EXPECT_EQ(a.height, b.height);
}

TEST(MsgLayout, ButtonColumns) {
  // Two buttons of 8 columns take 16 of the 40, so the first starts at (40 - 16) / 2 = 12 and the
  // second at 20.
  MsgLayout two = msg_layout("T|x", "~Нет|~Да "_cp, true);
  // Captions of 4 characters ("~" counted) take 8 columns each.
  EXPECT_EQ(two.button_cols, (std::vector<int>{12, 20}));
  // The line is on client row 1, row 2 stays empty and the buttons follow on row 3. The title
  // takes no client row because it sits in the frame.
  EXPECT_EQ(two.button_row, 3);
  MsgLayout ok = msg_layout("T|x", "", true);
  EXPECT_EQ(ok.buttons, std::vector<std::string>{" ~Ok "});
  EXPECT_EQ(ok.button_cols, std::vector<int>{16}) << "INT(width / 2 - 4)";
}

TEST(MsgLayout, TitleLosesItsTildes) {
  // In a title tildes are just dropped, while in a text line they switch the colour.
  EXPECT_EQ(msg_layout("~Внимание~|x"_cp, "", true).title, "Внимание"_cp);
}

class TallScreenTest : public WmTest {
 protected:
  // With 40 rows the box isn't cut by the screen, so the limit on the number of parts shows by
  // itself.
  TallScreenTest() : WmTest(40, 80) {}
};

std::string thirty_parts() {
  std::string t = "Title";
  for (int i = 1; i < 30; ++i) t += "|line " + std::to_string(i);
  return t;
}

TEST_F(TallScreenTest, ThirtyPartsShowTheTitleAndTwentyThreeLines) {
  MsgLayout l = msg_layout(thirty_parts(), "", true, wm.board_rows(), wm.board_cols());
  EXPECT_EQ(l.lines.size(), 23u);
  EXPECT_EQ(l.lines.back(), "line 23");
  EXPECT_EQ(l.height, 4 + 1 + 24);
}

TEST_F(WmTest, TooManyLinesKeepTheButtonsInsideTheWindow) {
  MsgLayout l = msg_layout(thirty_parts(), "~Yes|~No", true, wm.board_rows(), wm.board_cols());
  EXPECT_EQ(l.height, 24) << "the whole board and no more";
  // 18 is the most that fits: 4 + 1 + 18 + 1 = 24 rows. Seventeen are real lines and the last one
  // is the mark.
  ASSERT_EQ(l.lines.size(), 18u);
  EXPECT_EQ(l.lines[16], "line 17");
  EXPECT_EQ(l.lines[17], "~...") << "the last line that fits marks the cut";
  // The client area has 24 - 2 = 22 rows. The buttons are on row 20 and their shadow on row 21,
  // the last one inside.
  EXPECT_LT(l.button_row + 1, l.height - 2) << "buttons and their shadow inside the client area";

  std::vector<std::string> shown;
  screen.set_key_action(K_F12, [&] {
    for (int r = 0; r < 24; ++r) shown.push_back(text(r, 20, 40));
  });
  // F12 takes the picture while the box waits, then Esc closes it with the last button.
  keys({K_F12, K_ESC});
  EXPECT_EQ(PMSG(wm, thirty_parts(), "~Yes|~No"), 2);
  ASSERT_EQ(shown.size(), 24u);
  // text() gives UTF-8, where a frame character takes 3 bytes, so three bytes are one character
  // here.
  EXPECT_EQ(shown[0].substr(0, 3), "╔");
  EXPECT_NE(shown[18].find("line 17"), std::string::npos);
  EXPECT_NE(shown[19].find("..."), std::string::npos);
  EXPECT_NE(shown[21].find("Yes"), std::string::npos);
  EXPECT_EQ(shown[23].substr(0, 3), "╚");
}

TEST_F(WmTest, BoxIsDrawnCentredWithTitleLineAndButtons) {
  std::vector<std::string> shown;
  screen.set_key_action(K_F12, [&] {
    // One row below the box and two columns to its right are read too, so the picture also shows
    // that nothing is drawn outside it.
    for (int r = 9; r <= 16; ++r) shown.push_back(text(r, 20, 42));
  });
  keys({K_F12, K_ENTER});
  // The last argument puts the focus on button 2. The picture therefore shows "►Да ◄", and Enter
  // answers 2.
  EXPECT_EQ(PMSG(wm, "Запрос|Подтвердите выход из программы ?"_cp, "~Нет|~Да "_cp, 2), 2);
  const std::vector<std::string> golden = {
      "╔                Запрос                ╗..",
      "║                                      ║..",
      "║   Подтвердите выход из программы ?   ║..",
      "║                                      ║..",
      "║             Нет ▄  ►Да ◄▄            ║..",
      "║             ▀▀▀▀▀   ▀▀▀▀▀            ║..",
      "╚══════════════════════════════════════╝..",
      "..........................................",
  };
  EXPECT_EQ(shown, golden);
  EXPECT_EQ(wm.PWCURWIN(), 0);
  EXPECT_EQ(text(10, 20, 3), "...") << "the box is gone";
}

// Keys sent to one question and the number of the button they press, counted from 1.
struct AnswerCase {
  const char* what;
  std::vector<int> keys;
  int expected;
};

TEST_F(WmTest, AnswersOfTheExitQuestion) {
  // The focus starts on button 2, which is also the last one, so Enter and Esc agree here. The hot
  // letter "Н" presses button 1 wherever the focus is, and Left moves there for Enter.
  const AnswerCase cases[] = {
      {"Enter takes the default button", {K_ENTER}, 2},
      {"Esc takes the last button", {K_ESC}, 2},
      {"hot letter", {static_cast<unsigned char>("Н"_cp[0])}, 1},
      {"hot letter, lower case", {static_cast<unsigned char>("н"_cp[0])}, 1},
      {"the same key in the Latin layout", {'y'}, 1},
      {"arrows", {K_LEFT, K_ENTER}, 1},
  };
  for (const auto& c : cases) {
    term.push_keys(c.keys);
    EXPECT_EQ(PMSG(wm, "Запрос|Подтвердите выход из программы ?"_cp, "~Нет|~Да "_cp, 2), c.expected)
        << c.what;
  }
}

TEST_F(WmTest, EscOnTheDocumentQuestionGivesTheLastButton) {
  keys({K_ESC});
  EXPECT_EQ(PMSG(wm, "Сообщение|Нет документа для просмотра !"_cp, "~Создать|~Выход"_cp), 2);
  keys({K_ESC});
  // The fifth argument names the cancel button. With 1 there, Esc no longer takes the last button.
  EXPECT_EQ(PMSG(wm, "Сообщение|Нет документа"_cp, "~Создать|~Выход"_cp, 1, 1), 1)
      << "an explicit cancel button";
}

TEST_F(WmTest, SingleButtonBoxReturnsOnAnyKey) {
  // The elements of the list must all have one type, so the letter is turned into an int like the
  // key constants.
  for (int k : {int{'z'}, K_ESC, K_F5, K_DOWN}) {
    // Esc, a function key and an arrow must all press the only button, and none of them may leave
    // the box open.
    keys({k});
    EXPECT_EQ(PMSG(wm, "Ошибка|Файл не найден"_cp), 1) << k;
  }
}

TEST_F(WmTest, TildeInALineSwitchesToTheDimColour) {
  std::string normal, dim;
  screen.set_key_action(K_F12, [&] {
    // Box 7 x 40 at (9, 20); line "ab~cd" of 4 visible characters at
    // client column 17, screen column 38.
    normal = color(11, 38);
    // "a" and "b" fill columns 38 and 39. The tilde takes no column, so column 40 holds "c", the
    // first letter after the switch.
    dim = color(11, 40);
  });
  keys({K_F12, K_ENTER});
  PMSG(wm, "T|ab~cd");
  EXPECT_EQ(normal, role_color(PAL_MSG, ROLE_TEXT));
  EXPECT_EQ(dim, role_color(PAL_MSG, ROLE_DIM));
}

TEST_F(WmTest, NoticeBoxStaysOpenUntilTheCallerClosesIt) {
  // PSOOB doesn't wait for a key. It returns the window's handle with the window still open and
  // current, and closing it is up to the caller.
  int h = PSOOB(wm, "Ждите|Идет обработка"_cp);
  ASSERT_GT(h, 0);
  EXPECT_EQ(wm.PWCURWIN(), h);
  auto r = wm.window_rect(h);
  // Two frame rows, an empty client row and the text row. There are no buttons, so the rows for
  // them and their shadow are left out.
  EXPECT_EQ(r->bottom - r->top + 1, 4);
  EXPECT_EQ(r->right - r->left + 1, 40);
  // "Идет обработка" (14) on client row 1, column (38 - 14) / 2.
  EXPECT_EQ(text(r->top + 2, r->left + 1 + 12, 14), "Идет обработка");
  EXPECT_EQ(wm.XPWCLOSE(), 0);
  int t = PSOOB(wm, "Только заголовок"_cp);
  // With a title alone, one empty row is left between the frame rows.
  EXPECT_EQ(wm.window_rect(t)->bottom - wm.window_rect(t)->top + 1, 3);
  wm.XPWCLOSE();
}

}  // namespace
}  // namespace lorgis::screen
