// Menus, push buttons, hot letters in both keyboard layouts and the key wait.
#include "screen/menu.h"

#include "wm_fixture.h"

namespace lorgis::screen {
namespace {

using testing::framed_at;
using testing::WmTest;

// PMENU returns the number given to the chosen item, so an expected 1 means "Создание" and 2 means
// "Выход". The separator between them has no number and can't be chosen.
std::vector<MenuItem> create_exit_menu() {
  return {MenuItem::item(std::string("~Создание"_cp), 1), MenuItem::line(),
          MenuItem::item(std::string("~Выход"_cp), 2)};
}

// One scripted run: the keys are queued before the call, and expected is the number the menu
// returns. An expected 0 stands for leaving PMENU without a choice.
struct MenuKeysCase {
  const char* what;
  std::vector<int> keys;
  int expected;
};

TEST_F(WmTest, MenuAnswersArrowsEnterAndHotLettersInBothLayouts) {
  // A plain char may be signed, and a Russian letter's byte would then turn into a negative key
  // code. The cast keeps it in the range 0 to 255.
  const int ve = static_cast<unsigned char>("В"_cp[0]);
  const int ve_small = static_cast<unsigned char>("в"_cp[0]);
  // "В" and "D" share one key, so "D" must find "~Выход" as well. The bar starts on item 1: one
  // Down steps over the separator to item 2, a second Down wraps back to 1. A plain hot letter
  // chooses at once, while Alt+letter still needs Enter.
  const MenuKeysCase cases[] = {
      {"Russian hot letter", {ve}, 2},
      {"lower-case Russian letter", {ve_small}, 2},
      {"the same key in the Latin layout", {'D'}, 2},
      {"lower-case Latin letter", {'d'}, 2},
      {"Down skips the separator", {K_DOWN, K_ENTER}, 2},
      {"Down wraps round", {K_DOWN, K_DOWN, K_ENTER}, 1},
      {"Up wraps to the last", {K_UP, K_ENTER}, 2},
      {"End, then Home", {K_END, K_HOME, K_ENTER}, 1},
      {"Esc", {K_ESC}, 0},
      {"F10", {K_F10}, 0},
      {"Alt+letter only moves", {K_ALT_D, K_ENTER}, 2},
  };
  for (const auto& c : cases) {
    term.push_keys(c.keys);
    EXPECT_EQ(PMENU(wm, std::nullopt, std::nullopt, create_exit_menu(), 1, PAL_MENU, WPOS_CENTER), c.expected)
        << c.what;
    // A key left over would show that the menu closed too early, and it would also be read by the
    // next case.
    EXPECT_EQ(term.pending_keys(), 0u) << c.what;
    // Window 0 is the desktop, so this checks that PMENU closed its own window on each way out.
    EXPECT_EQ(wm.PWCURWIN(), 0) << c.what;
  }
}

TEST_F(WmTest, MenuWindowIsFourOrFiveColumnsWiderThanTheLongestCaption) {
  std::vector<MenuItem> plain = {MenuItem::item("~Abc", 1), MenuItem::item("~Long caption", 2)};
  int width = 0, height = 0;
  // The action runs while the menu waits for a key. Only then is the menu's window the current
  // one, so its size has to be taken here and not after PMENU returns.
  screen.set_key_action(K_F12, [&] {
    auto r = wm.window_rect(wm.PWCURWIN());
    width = r->right - r->left + 1;
    height = r->bottom - r->top + 1;
  });
  keys({K_F12, K_ESC});
  PMENU(wm, 2, 2, plain);
  // "~Long caption" is 13 characters with its tilde counted, and frame and padding add 4 columns.
  EXPECT_EQ(width, 13 + 4);
  // Two items and the two frame rows.
  EXPECT_EQ(height, 4);
  std::vector<MenuItem> with_sub = plain;
  with_sub.push_back(MenuItem::sub("~Sub", {MenuItem::item("x", 9)}));
  keys({K_F12, K_ESC});
  PMENU(wm, 2, 2, with_sub);
  // One item with a sub-menu makes the whole menu a column wider, which leaves room for the arrow.
  EXPECT_EQ(width, 13 + 5);
}

TEST_F(WmTest, MenuItemsAreDrawnWithHotLettersAndTheBar) {
  std::vector<MenuItem> items = {MenuItem::item("~Open", 1), MenuItem::item("Cl~ose", 2, false),
                                 MenuItem::sub("~More", {MenuItem::item("x", 9)})};
  std::vector<std::string> rows;
  std::vector<std::string> colors;
  screen.set_key_action(K_F12, [&] {
    // The menu's corner is at (3, 10). Three items and the frame fill rows 3 to 7, and 11 columns
    // are 9 inside plus 2 for the frame.
    for (int r = 3; r <= 7; ++r) rows.push_back(text(r, 10, 11));
    // Column 10 is the frame and column 11 the blank before the caption, so captions start at
    // column 12. The "o" of "Cl~ose" is then at column 14, because the tilde takes no column on
    // the screen.
    colors = {color(4, 12), color(4, 11), color(5, 11), color(5, 14), color(6, 11)};
  });
  keys({K_F12, K_ESC});
  PMENU(wm, 3, 10, items);
  ASSERT_EQ(rows.size(), 5u);
  // Longest caption "Cl~ose" (6) + 3 with a sub-menu: 9 inside the frame.
  EXPECT_EQ(rows[0], "╔═════════╗");
  EXPECT_EQ(rows[1], "║ Open    ║");
  EXPECT_EQ(rows[2], "║ Close   ║");
  EXPECT_EQ(rows[3], "║ More   ►║");
  EXPECT_EQ(rows[4], "╚═════════╝");
  EXPECT_EQ(colors[0], role_color(PAL_MENU, ROLE_BAR)) << "the bar covers the hot letter too";
  EXPECT_EQ(colors[1], role_color(PAL_MENU, ROLE_BAR));
  EXPECT_EQ(colors[2], role_color(PAL_MENU, ROLE_DIM));
  // A disabled item has dim text but keeps the hot letter's own colour.
  EXPECT_EQ(colors[3], role_color(PAL_MENU, ROLE_HOTKEY));
  EXPECT_EQ(colors[4], role_color(PAL_MENU, ROLE_TEXT));
}

TEST_F(WmTest, HotLetterOfADisabledItemOnlyMakesItCurrent) {
  std::vector<MenuItem> items = {MenuItem::item("~Alpha", 1), MenuItem::item("~Beta", 2, false),
                                 MenuItem::item("~Gamma", 3)};
  // "B" moves the bar to the disabled item, and Enter there chooses nothing. Down goes on to
  // "~Gamma", whose Enter gives 3. If the disabled item could be chosen, the result would be 2
  // with keys left over.
  keys({'B', K_ENTER, K_DOWN, K_ENTER});
  EXPECT_EQ(PMENU(wm, 1, 1, items), 3);
}

TEST_F(WmTest, EscInASubMenuReturnsToTheMenu) {
  std::vector<MenuItem> items = {MenuItem::sub("~Sub", {MenuItem::item("~x", 9)}), MenuItem::item("~Quit", 7)};
  // Esc closes the sub-menu alone. The same menu then takes Down and Enter, which choose "~Quit".
  keys({K_ENTER, K_ESC, K_DOWN, K_ENTER});
  EXPECT_EQ(PMENU(wm, std::nullopt, std::nullopt, items, 1, PAL_MENU, WPOS_CENTER), 7);
  // An item chosen in the sub-menu closes both menus, and its number 9 comes out of the outer
  // PMENU call.
  keys({K_ENTER, 'x'});
  EXPECT_EQ(PMENU(wm, std::nullopt, std::nullopt, items, 1, PAL_MENU, WPOS_CENTER), 9);
}

TEST_F(WmTest, SubMenuOpensOneRowBelowItsItem) {
  std::vector<MenuItem> items = {MenuItem::item("~One", 1),
                                 MenuItem::sub("~Two", {MenuItem::item("~x", 9)})};
  int sub_top = -1;
  screen.set_key_action(K_F12, [&] { sub_top = wm.window_rect(wm.PWCURWIN())->top; });
  // Two Esc keys are needed, the first for the sub-menu and the second for the menu itself.
  keys({K_DOWN, K_ENTER, K_F12, K_ESC, K_ESC});
  PMENU(wm, 4, 10, items);
  // The frame is at row 4 and "~One" at row 5, so "~Two" is at row 6 and its sub-menu starts at
  // row 7.
  EXPECT_EQ(sub_top, 4 + 2 + 1);
}

TEST_F(WmTest, PositionedMenuFarRightSwitchesTheDefaultModeForGood) {
  std::vector<MenuItem> items = {MenuItem::sub("~Sub", {MenuItem::item("~x", 9)})};
  // The test is about a change of mode, so it has to start from the top-left one.
  ASSERT_EQ(wm.PWDSKTOP(), WPOS_TOPLEFT);
  int sub_left = -1, menu_left = -1;
  screen.set_key_action(K_F12, [&] { sub_left = wm.window_rect(wm.PWCURWIN())->left; });
  screen.set_key_action(K_F11, [&] { menu_left = wm.window_rect(wm.PWCURWIN())->left; });
  // F11 comes while only the menu is open, and F12 after Enter has opened the sub-menu. Each
  // action thus measures a different current window.
  keys({K_F11, K_ENTER, K_F12, K_ESC, K_ESC});
  PMENU(wm, 2, 60, items);
  EXPECT_EQ(wm.PWDSKTOP(), WPOS_TOPRIGHT);
  EXPECT_EQ(menu_left, 60);
  // The menu is 4 + 5 = 9 columns wide and covers 60 to 68. The sub-menu is 2 + 4 = 6 wide, so it
  // starts at 62 and ends at 67.
  EXPECT_EQ(sub_left, 68 - 6) << "the sub-menu hangs from the menu's right edge leftwards";
  // A menu on the left switches it back.
  keys({K_ENTER, K_ESC, K_ESC});
  // The mode outlives the PMENU call that set it. This second menu therefore starts in top-right
  // mode, and its column 5 brings top-left back.
  PMENU(wm, 2, 5, items);
  EXPECT_EQ(wm.PWDSKTOP(), WPOS_TOPLEFT);
}

TEST_F(WmTest, MenuActionRunsOnTheDesktopAndTheScreenComesBack) {
  std::string before_row0 = text(0, 0, 10);
  int runs = 0;
  // Starts at -1 because 0 is the value expected from the action, so an action that never ran
  // can't pass the check.
  int current_in_action = -1;
  std::vector<MenuItem> items = {MenuItem::action("~Run",
                                                  [&] {
                                                    ++runs;
                                                    current_in_action = wm.PWCURWIN();
                                                    wm.say(0, 0, "scribble");
                                                  }),
                                 MenuItem::item("~Quit", 5)};
  // The first Enter runs the action and the menu stays open with the bar on the same item. Down
  // and Enter then leave through "~Quit".
  keys({K_ENTER, K_DOWN, K_ENTER});
  EXPECT_EQ(PMENU(wm, 5, 5, items), 5);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(current_in_action, 0);
  // The action wrote over row 0, outside the menu, so the old text shows that the screen was put
  // back after it.
  EXPECT_EQ(text(0, 0, 10), before_row0);
}

TEST_F(WmTest, NamedRoutineActionIsFoundInTheRegistry) {
  int runs = 0;
  // The menu item holds only a name, and the routine is looked up under it in wm.routines when the
  // item is chosen.
  wm.routines["PDOIT"] = [&] { ++runs; };
  MenuItem it;
  it.caption = "~Do";
  it.routine = "PDOIT";
  // Running a routine doesn't close the menu, so Esc has to end it, and the result is 0 although
  // the routine ran.
  keys({K_ENTER, K_ESC});
  EXPECT_EQ(PMENU(wm, 1, 1, {it}), 0);
  EXPECT_EQ(runs, 1);
}

TEST_F(WmTest, KeyWaitRunsBoundActionsAndWaitsOn) {
  int helps = 0;
  screen.set_key_action(K_F1, [&] { ++helps; });
  // Both F1 keys are used up by the key wait, and the menu itself sees only Enter.
  keys({K_F1, K_F1, K_ENTER});
  EXPECT_EQ(PMENU(wm, 1, 1, create_exit_menu()), 1);
  EXPECT_EQ(helps, 2);
  // INKEYTRAP follows the same rule when called directly: F1 runs its action, and the first key
  // without an action is returned.
  keys({K_F1, 'x'});
  EXPECT_EQ(INKEYTRAP(wm, 0), 'x');
  EXPECT_EQ(helps, 3);
}

TEST_F(WmTest, KeyWaitGivesZeroWhenTheTimeRunsOut) {
  // The scripted pause of 5 is longer than the wait of 2 below, so the limit is reached before any
  // key.
  term.push_idle(5);
  EXPECT_EQ(INKEYTRAP(wm, 2), 0);
}

TEST_F(WmTest, InputHookRunsAfterEveryKey) {
  int seen = 0;
  wm.routines["PSEEN"] = [&] { ++seen; };
  // TRAPINPUT hands back the name of the hook it has just set.
  EXPECT_EQ(TRAPINPUT(wm, "PSEEN"), "PSEEN");
  keys({'a', 'b'});
  INKEYTRAP(wm, 0);
  INKEYTRAP(wm, 0);
  EXPECT_EQ(seen, 2);
  TRAPINPUT(wm, "");
  keys({'c'});
  INKEYTRAP(wm, 0);
  // The third key leaves the count at 2, so the second TRAPINPUT call took the hook away.
  EXPECT_EQ(seen, 2);
}

TEST_F(WmTest, MenuPushesTheHelpTopicOfTheCurrentItem) {
  std::vector<MenuItem> items = {MenuItem::item("~A", 1, true, xbase::Value("TOPIC_A")),
                                 MenuItem::item("~B", 2, true, xbase::Value("TOPIC_B"))};
  std::string topic;
  // The topic is read while the menu waits, since the list is empty again once PMENU has returned.
  // After Down its last entry belongs to "~B".
  screen.set_key_action(K_F1, [&] { topic = wm.help_topics.back().str(); });
  keys({K_DOWN, K_F1, K_ESC});
  PMENU(wm, 1, 1, items);
  EXPECT_EQ(topic, "TOPIC_B");
  EXPECT_TRUE(wm.help_topics.empty());
}

// Two pull-downs and a plain item. "~Quit" comes last and acts as the cancel item in the tests
// that use this bar.
std::vector<MenuItem> bar_items() {
  return {MenuItem::sub("~File", {MenuItem::item("~Open", 1), MenuItem::item("~Save", 2)}),
          MenuItem::sub("~Edit", {MenuItem::item("~Copy", 3)}), MenuItem::item("~Quit", 9)};
}

TEST_F(WmTest, MenuBarKeys) {
  // Right inside "~File" closes it and opens "~Edit" at once, so Enter gives 3. Left goes round to
  // "~Quit", which has no pull-down, and Enter runs it. The first Esc only moves the bar to
  // "~Quit"; the second runs it. "у" is on the same key as "E".
  const MenuKeysCase cases[] = {
      {"Enter opens the pull-down", {K_ENTER, K_DOWN, K_ENTER}, 2},
      {"Down opens it too", {K_DOWN, K_ENTER}, 1},
      {"Right in a pull-down opens the neighbour's", {K_ENTER, K_RIGHT, K_ENTER}, 3},
      {"Left in the first pull-down moves the bar round to Quit", {K_ENTER, K_LEFT, K_ENTER}, 9},
      {"Esc goes to the cancel item, then runs it", {K_ESC, K_ESC}, 9},
      {"F10 runs the cancel item", {K_F10}, 9},
      {"hot letters", {'e', 'c'}, 3},
      {"hot letter in the Russian layout", {static_cast<unsigned char>("у"_cp[0]), K_ENTER}, 3},
      {"Esc in the pull-down keeps the bar", {K_ENTER, K_ESC, K_END, K_ENTER}, 9},
  };
  for (const auto& c : cases) {
    term.push_keys(c.keys);
    EXPECT_EQ(PMENULINE(wm, 0, 0, 80, bar_items()), c.expected) << c.what;
    EXPECT_EQ(term.pending_keys(), 0u) << c.what;
    EXPECT_EQ(wm.PWCURWIN(), 0) << c.what;
  }
}

TEST_F(WmTest, MenuBarDrawsItemsSideBySideAndPullDownsBelowThem) {
  std::string line;
  int sub_top = -1, sub_left = -1;
  screen.set_key_action(K_F12, [&] { line = text(3, 10, 20); });
  screen.set_key_action(K_F11, [&] {
    auto r = wm.window_rect(wm.PWCURWIN());
    sub_top = r->top;
    sub_left = r->left;
  });
  // F12 reads the bar before anything covers it. Right and Enter open "~Edit" for F11 to measure,
  // Esc closes that pull-down but not the bar, and End with Enter leaves through "~Quit".
  keys({K_F12, K_RIGHT, K_ENTER, K_F11, K_ESC, K_END, K_ENTER});
  EXPECT_EQ(PMENULINE(wm, 3, 10, 40, bar_items()), 9);
  EXPECT_EQ(line, " File  Edit  Quit   ");
  EXPECT_EQ(sub_top, 4);
  // " File " takes 6 columns from column 10, so "~Edit" and its pull-down start at column 16.
  EXPECT_EQ(sub_left, 10 + 6) << "under the item's column";
}

TEST_F(WmTest, BoundActionsRunWhileAMenuWaitsAndItsBeepsAreLogged) {
  // A nested help gives the double beep; the menu goes on waiting.
  screen.set_key_action(K_F1, [&] { screen.double_beep(); });
  keys({K_F1, K_DOWN, K_ENTER});
  EXPECT_EQ(PMENU(wm, 1, 1, create_exit_menu()), 2);
  EXPECT_EQ(term.double_beeps(), 1);
  // One double beep is logged as two separate tones, and it also counts once in double_beeps().
  EXPECT_EQ(term.tones(), (std::vector<platform::HeadlessTerminal::Tone>{{200, 1}, {200, 1}}));
}

TEST(HotKeys, OtherLayoutAndAltBytes) {
  ScreenSettings s;
  HotKeys h = make_hot_keys(s, {std::string("~Выход"_cp), "e~Xit", "none", ""});
  // Each caption gives one byte, and one without a tilde gives a zero byte. A position in the
  // string is therefore the item's index, counted from 0, unlike the item numbers PMENU returns.
  EXPECT_EQ(h.hot, std::string("В"_cp) + "X" + std::string(2, '\0'));
  // The byte of the letter that shares the key in the other layout: "В" gives "D" and "X" gives
  // "Ч".
  EXPECT_EQ(h.other, std::string("D") + std::string("Ч"_cp) + std::string(2, '\0'));
  EXPECT_EQ(alt_key_item(h, K_ALT_D), 0);
  EXPECT_EQ(alt_key_item(h, K_ALT_X), 1);
  EXPECT_EQ(hot_key_item(h, 'x'), 1);
  EXPECT_EQ(hot_key_item(h, static_cast<unsigned char>("ч"_cp[0])), 1);
  // "none" starts with "n" but marks no hot letter, so the key finds nothing.
  EXPECT_EQ(hot_key_item(h, 'n'), -1);
  // Position of the tilde, which is also the position of the hot letter once the tilde is taken
  // out.
  EXPECT_EQ(hot_letter_index("Cl~ose"), 2);
  EXPECT_EQ(hot_letter_index("plain"), -1);
  EXPECT_EQ(strip_tilde("~Да "), "Да ");
}

// --- push buttons ---

class ButtonTest : public WmTest {
 protected:
  // Buttons are placed inside the current window, so one has to be open before any button test
  // starts.
  void SetUp() override {
    WinElem e = framed_at(5, 10, 8, 40);
    wm.XPWOPEN(e);
  }
  // Button numbers count from 1 in this order: "~Нет" is 1 and "~Да" is 2. In the Latin layout
  // their hot letters are on "Y" and "L".
  std::vector<MenuBut> two() {
    return {MenuBut{2, 5, std::string("~Нет"_cp)}, MenuBut{2, 15, std::string("~Да"_cp)}};
  }
};

TEST_F(ButtonTest, KeysOfATwoButtonRow) {
  // Focus starts on button 1, so a case that expects 1 after moving must really come back: Right
  // twice wraps round. Alt+L only puts the focus on button 2, and Home takes it back before Enter.
  const MenuKeysCase cases[] = {
      {"Esc presses the cancel button (the last)", {K_ESC}, 2},
      {"Tab does nothing", {K_TAB, K_ENTER}, 1},
      {"Right moves", {K_RIGHT, K_ENTER}, 2},
      {"Right wraps", {K_RIGHT, K_RIGHT, K_ENTER}, 1},
      {"Left wraps", {K_LEFT, K_ENTER}, 2},
      {"Space moves", {K_SPACE, K_F10}, 2},
      {"End", {K_END, K_ENTER}, 2},
      {"hot letter", {static_cast<unsigned char>("Д"_cp[0])}, 2},
      {"hot letter in the Latin layout", {'y'}, 1},
      {"Alt+letter only focuses", {K_ALT_L, K_HOME, K_ENTER}, 1},
  };
  for (const auto& c : cases) {
    term.push_keys(c.keys);
    EXPECT_EQ(PMENUBUT(wm, two()), c.expected) << c.what;
    EXPECT_EQ(term.pending_keys(), 0u) << c.what;
  }
}

TEST_F(ButtonTest, SingleButtonIsPressedByAnyKey) {
  // "q" isn't the hot letter of "~Ok", but with a single button there is nothing to tell apart.
  keys({'q'});
  EXPECT_EQ(PMENUBUT(wm, {MenuBut{1, 1, "~Ok"}}), 1);
}

TEST_F(ButtonTest, ButtonsAreDrawnWithShadowFocusAndPressedFace) {
  // Only draws the row. No button has the focus until PRUNMENUBU runs it, which is why the plain
  // faces are checked first.
  ButtonRow row = PNEWMENUBU(wm, two(), 1, 0);
  // Client origin is screen (6, 11): button 1 at (8, 16), button 2 at (8, 26).
  EXPECT_EQ(text(8, 16, 6), " Нет ▄");
  EXPECT_EQ(text(9, 16, 6), " ▀▀▀▀▀");
  EXPECT_EQ(color(8, 16), role_color(PAL_WINDOW, ROLE_BUTTON));
  // The last button is the cancel button and has a colour role of its own.
  EXPECT_EQ(color(8, 26), role_color(PAL_WINDOW, ROLE_BUTTONESC));
  EXPECT_EQ(color(8, 17), role_color(PAL_WINDOW, ROLE_BUTTONHOTKEY));
  EXPECT_EQ(color(8, 21), role_color(PAL_WINDOW, ROLE_BUTTONSHADOW));
  std::string focused;
  // Column 17 holds the hot letter, so the colour of the focused face is read one column further
  // on.
  screen.set_key_action(K_F12, [&] { focused = text(8, 16, 5) + "|" + color(8, 18); });
  keys({K_F12, K_ENTER});
  double before = term.now();
  EXPECT_EQ(PRUNMENUBU(wm, row), 1);
  EXPECT_EQ(focused, "►Нет◄|" + role_color(PAL_WINDOW, ROLE_FOCUS));
  EXPECT_EQ(text(8, 16, 6), " ►Нет◄") << "the pressed face moves one column right";
  // The pressed face has moved onto its shadow, so the row below must be blank again.
  EXPECT_EQ(text(9, 16, 6), "      ");
  EXPECT_GE(term.now() - before, 0.1) << "the pressed face stays for a moment";
}

}  // namespace
}  // namespace lorgis::screen
