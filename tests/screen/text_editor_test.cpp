/*
 * Tests the text editor PEDITOR and its windowed form PWEDITOR by playing keys to them. The keys
 * are queued before the call, because the editor reads until one of them ends it; the outcome is
 * then taken from the returned string, from the text argument changed in place and from the
 * screen. Without a maximum length the text keeps its size, so inserting pushes characters off the
 * end and deleting brings in blanks.
 */
#include "screen/text_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/keys.h"
#include "screen/read_loop.h"
#include "text/cp866.h"
#include "wm_fixture.h"

namespace lorgis::screen {
namespace {

class EditorTest : public testing::WmTest {
 protected:
  std::string edit(std::string text, std::initializer_list<int> k, int width = 11, int max_length = -1) {
    keys(k);
    return PEDITOR(rs, 2, 5, width, 0, text, max_length);
  }
  ReadSystem rs{wm};
};

struct EditorCase {
  std::string text;
  bool insert;
  std::vector<int> keys;
  std::string result;
};

TEST_F(EditorTest, KeysTable) {
  // After five Rights the cursor is behind "cd", and Ctrl-Backspace removes that word but not the
  // space or comma before it; two blanks fill up the end.
  const std::vector<EditorCase> cases = {
      {"abcde", false, {'x', K_ENTER}, "xbcde"},
      {"abcde", true, {'x', K_ENTER}, "xabcd"},
      // Typing at the end of a full text in insert mode loses its last character.
      {"abcde", true, {K_END, 'x', K_ENTER}, "abcdx"},
      {"abcde", false, {K_DEL, K_F10}, "bcde "},
      {"abcde", false, {K_RIGHT, K_RIGHT, K_BS, K_ENTER}, "acde "},
      {"abcde", false, {K_BS, K_ENTER}, "abcde"},
      {"ab cd ef", false, {K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT, K_CTRL_BS, K_ENTER}, "ab  ef  "},
      {"ab,cd ef", false, {K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT, K_CTRL_BS, K_ENTER}, "ab, ef  "},
      // Esc after a change restores the text; the second Esc ends.
      {"abcde", false, {'q', 'r', K_ESC, K_ESC}, "abcde"},
      {"abcde", false, {K_END, K_HOME, 'z', K_ENTER}, "zbcde"},
      {"abcde", false, {K_RIGHT, K_CTRL_END, 'z', K_ENTER}, "abcdz"},
      {"abcde", false, {K_END, K_CTRL_HOME, 'z', K_ENTER}, "zbcde"},
      {"abcde", false, {K_LEFT, 'z', K_ENTER}, "zbcde"},
      {"a|b", false, {K_RIGHT, K_RIGHT, 'c', K_ENTER}, "a|c"},
  };
  for (const auto& c : cases) {
    rs.insert = c.insert;
    term.push_keys(c.keys);
    std::string t = c.text;
    EXPECT_EQ(PEDITOR(rs, 2, 5, 11, 0, t), c.result) << "text \"" << c.text << "\" insert " << c.insert;
    EXPECT_EQ(t, c.result);
  }
}

TEST_F(EditorTest, TextIsShownWrappedAndLinesAreWalked) {
  const std::string t("Итого за период"_cp);
  // Width 11 wraps at 10: "Итого за " and "период".
  EXPECT_EQ(edit(t, {K_DOWN, 'X', K_CTRL_UP, K_CTRL_DOWN, K_RIGHT, 'Y', K_ENTER}),
            std::string("Итого за XеYиод"_cp));
  EXPECT_EQ(text(2, 5, 9), "Итого за ");
  EXPECT_EQ(text(3, 5, 6), "XеYиод");
}

TEST_F(EditorTest, HyphenatedLineShowsTheHyphen) {
  std::string t("Посещений"_cp);
  // With the last argument false the text is only drawn, so no keys are queued.
  PEDITOR(rs, 2, 5, 7, 2, t, -1, false);
  EXPECT_EQ(text(2, 5, 7), "Посе-  ");
  EXPECT_EQ(text(3, 5, 5), "щений");
}

TEST_F(EditorTest, FillAndColoursWhileEditing) {
  keys({K_ENTER});
  std::string t = "ab";
  PEDITOR(rs, 2, 5, 6, 1, t, 4);
  EXPECT_EQ(t, "ab  ");
  std::string shown = text(2, 5, 6);
  EXPECT_EQ(shown, "ab    ");  // drawn without the fill after leaving
  keys({K_F2, K_ENTER});
  // The action runs in the middle of editing, when the fill beyond the 4 allowed characters is on
  // the screen.
  screen.set_key_action(K_F2, [&] { shown = text(2, 5, 6); });
  PEDITOR(rs, 2, 5, 6, 1, t, 4);
  EXPECT_EQ(shown, "ab  ░░");
}

TEST_F(EditorTest, NarrowAndEmptyEditorsEnd) {
  std::string t = "abc";
  EXPECT_EQ(PEDITOR(rs, 0, 0, 0, 1, t), "abc");
  keys({'x', K_ENTER});
  EXPECT_EQ(PEDITOR(rs, 0, 0, 1, 3, t), "xbc");
  std::string empty;
  keys({'x', K_ENTER});
  // An empty text has no room, so the typed x is dropped.
  EXPECT_EQ(PEDITOR(rs, 0, 0, 5, 1, empty), "");
}

TEST_F(EditorTest, WindowedEditor) {
  keys({'Q', K_F10});
  EXPECT_EQ(PWEDITOR(rs, 3, 3, 10, 0, "hello", 5), "Qello");
  EXPECT_EQ(wm.open_count(), 0);
}

}  // namespace
}  // namespace lorgis::screen
