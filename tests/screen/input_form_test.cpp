#include "screen/input_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/keys.h"
#include "screen/palette.h"
#include "screen/read_loop.h"
#include "text/cp866.h"
#include "wm_fixture.h"

namespace lorgis::screen {
namespace {

using xbase::Value;

class FormTest : public testing::WmTest {
 protected:
  FormTest() {
    WinElem e;
    e.palette = PAL_WINDOW;
    e.top = 0;
    e.left = 0;
    e.height = 20;
    e.width = 70;
    e.frame = true;
    wm.XPWOPEN(e);
  }

  // A plain field whose WHEN records the visit.
  GetField plain(int row, std::string label, Value& v, int number) {
    GetField f;
    f.label_row = row;
    f.label_col = 2;
    f.label = std::move(label);
    f.var = bind_value(v);
    f.when = FieldCondition([this, number](EditField&) {
      visits.push_back(number);
      return true;
    });
    return f;
  }

  GetField button(int row, int col, std::string caption, ButtonAction action, int hot_key = 0) {
    GetField f;
    f.label_row = row;
    f.label_col = col;
    f.label = std::move(caption);
    f.input_row = row;
    f.input_col = col;
    f.kind = GK_BUTTON;
    f.action = std::move(action);
    f.hot_key = hot_key;
    return f;
  }

  ReadSystem rs{wm};
  std::vector<int> visits;
  Value a{"aaa"}, b{"bbb"}, c{"ccc"};
};

TEST_F(FormTest, LabelsShareTheCommonInputColumn) {
  auto form = XPNEWGET(rs, {plain(1, std::string("Месяц"_cp), a, 1),
                            plain(2, std::string("~Страховая компания"_cp), b, 2)});
  EXPECT_EQ(form->fields[0]->col, 21);
  EXPECT_EQ(form->fields[1]->col, 21);
  XPRUNGET(*form, true);
  // Labels in the window's client area (frame at row 0 and column 0).
  EXPECT_EQ(text(3, 3, 19), "Страховая компания ");
  EXPECT_EQ(color(3, 3), role_color(PAL_WINDOW, ROLE_HOTKEY));
  EXPECT_EQ(color(3, 4), role_color(PAL_WINDOW, ROLE_TEXT));
  EXPECT_EQ(text(2, 22, 3), "aaa");
  EXPECT_EQ(color(2, 22), role_color(PAL_WINDOW, ROLE_BAR));
}

TEST_F(FormTest, FocusWrapsAroundBothEnds) {
  auto form = XPNEWGET(rs, {plain(1, "A", a, 1), plain(2, "B", b, 2), plain(3, "C", c, 3)});
  visits.clear();
  keys({K_UP, K_DOWN, K_DOWN, K_ENTER, K_F10});
  XPRUNGET(*form);
  EXPECT_EQ(visits, (std::vector<int>{1, 3, 1, 2, 3}));
}

TEST_F(FormTest, EveryFieldRefusingEndsTheForm) {
  GetField f1 = plain(1, "A", a, 1), f2 = plain(2, "B", b, 2);
  f1.when = false;
  f2.when = false;
  auto form = XPNEWGET(rs, {f1, f2});
  XPRUNGET(*form);
  EXPECT_EQ(term.pending_keys(), 0u);
  EXPECT_EQ(form->fields[0]->color_normal, wm.role(ROLE_DIM));
}

TEST_F(FormTest, HeadingWithoutVariableNeverTakesTheFocus) {
  GetField heading;
  heading.label_row = 2;
  heading.label_col = 2;
  heading.label = "Heading";
  auto form = XPNEWGET(rs, {plain(1, "A", a, 1), heading, plain(3, "C", c, 3)});
  visits.clear();
  keys({K_DOWN, K_DOWN, K_F10});
  XPRUNGET(*form);
  EXPECT_EQ(visits, (std::vector<int>{1, 3, 1}));
  EXPECT_EQ(text(3, 3, 7), "Heading");
}

TEST_F(FormTest, ButtonReturningSaveEndsTheForm) {
  int pressed = 0;
  auto form = XPNEWGET(rs, {plain(1, "A", a, 1), button(5, 2, "~Записать", [&]() -> std::optional<int> {
                              ++pressed;
                              return GC_SAVE;
                            })});
  keys({'z', K_DOWN, K_ENTER});
  XPRUNGET(*form);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(a.str(), "zaa");
  EXPECT_EQ(form->fields[1]->exit_state, GE_WRITE);
}

TEST_F(FormTest, ButtonReturningNothingKeepsTheFocus) {
  int pressed = 0;
  auto form = XPNEWGET(rs, {plain(1, "A", a, 1), button(5, 2, "Go", [&]() -> std::optional<int> {
                              ++pressed;
                              return std::nullopt;
                            })});
  keys({K_DOWN, K_ENTER, K_ENTER, K_ESC});
  XPRUNGET(*form);
  EXPECT_EQ(pressed, 2);
  EXPECT_EQ(form->current, 2);
}

TEST_F(FormTest, EscButtonIsPressedByEscAfterChangesAreUndone) {
  int pressed = 0;
  auto form = XPNEWGET(rs, {plain(1, "A", a, 1), button(5, 2, "~Отмена", [&]() -> std::optional<int> {
                              ++pressed;
                              return GC_CANCEL;
                            }, K_ESC)});
  XPRUNGET(*form, true);
  EXPECT_EQ(color(6, 3), role_color(PAL_WINDOW, ROLE_BUTTONESC));
  keys({'z', K_ESC});
  screen.set_key_action(K_F2, [&] { EXPECT_EQ(pressed, 0); });
  keys({K_F2, K_ESC});
  XPRUNGET(*form);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(a.str(), "aaa");
}

TEST_F(FormTest, HotKeyPressesTheButtonFromAnyFieldAndFocusMovesThere) {
  int pressed = 0;
  auto form = XPNEWGET(rs, {plain(1, "A", a, 1), plain(2, "B", b, 2),
                            button(5, 2, "F5", [&]() -> std::optional<int> {
                              ++pressed;
                              return std::nullopt;
                            }, K_F5)});
  keys({'q', K_F5, K_ESC});
  XPRUNGET(*form);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(form->current, 3);
  EXPECT_EQ(a.str(), "qaa");  // assigned before the press
}

TEST_F(FormTest, UndoRestoresAndStaysCancelRestoresAndLeaves) {
  auto form = XPNEWGET(rs, {plain(1, "A", a, 1), plain(2, "B", b, 2)});
  keys({'z', K_DOWN, GC_UNDO});
  screen.set_key_action(K_F2, [&] { EXPECT_EQ(a.str(), "aaa"); });
  keys({K_F2, 'y', K_UP, GC_CANCEL});
  XPRUNGET(*form);
  EXPECT_EQ(a.str(), "aaa");
  EXPECT_EQ(b.str(), "bbb");
  EXPECT_EQ(form->fields[0]->exit_state, GE_ESCAPE);
}

TEST_F(FormTest, RememberMakesANewUndoPoint) {
  auto form = XPNEWGET(rs, {plain(1, "A", a, 1), plain(2, "B", b, 2)});
  keys({'z', K_DOWN, GC_REMEMBER, 'y', K_UP, GC_UNDO, K_F10});
  XPRUNGET(*form);
  EXPECT_EQ(a.str(), "zaa");
  EXPECT_EQ(b.str(), "bbb");
}

TEST_F(FormTest, AltHotLetterJumpsToTheField) {
  auto form = XPNEWGET(rs, {plain(1, "~Aa", a, 1), plain(2, "~Bb", b, 2), plain(3, "~Cc", c, 3)});
  visits.clear();
  const int alt_c = 256 + static_cast<unsigned char>(form->hot_keys[2]);
  ASSERT_NE(form->hot_keys[2], 0);
  keys({alt_c, 'x', K_F10});
  XPRUNGET(*form);
  EXPECT_EQ(visits, (std::vector<int>{1, 3}));
  EXPECT_EQ(c.str(), "xcc");
}

TEST_F(FormTest, KeyBlockResultIsHandledAsAKey) {
  KeyBlock block = [](int key, EditField&) -> ReadAction {
    if (key != K_CTRL_PGDN) return {};
    return [](ReadSystem&, EditField&) -> std::optional<int> { return GC_SAVE; };
  };
  auto form = XPNEWGET(rs, {plain(1, "A", a, 1)}, 1, block);
  keys({'k', K_CTRL_PGDN});
  XPRUNGET(*form);
  EXPECT_EQ(a.str(), "kaa");
  EXPECT_EQ(form->fields[0]->exit_state, GE_WRITE);
}

TEST_F(FormTest, DropDownWithRefreshWritesEverySpaceAtOnce) {
  Value month(1);
  std::vector<double> seen;
  GetField list;
  list.label_row = 1;
  list.label_col = 2;
  list.label = "Month";
  list.var = bind_value(month);
  list.kind = GK_MENU;
  list.refresh = true;
  list.menu = GetMenu{8, {Value(1), Value(2), Value(3)}, {"One", "Two", "Three"}, {true, false, true}};
  GetField other = plain(2, "B", b, 2);
  other.when = FieldCondition([&](EditField&) {
    seen.push_back(month.num());
    return true;
  });
  auto form = XPNEWGET(rs, {list, other});
  seen.clear();
  keys({K_SPACE});
  screen.set_key_action(K_F2, [&] { EXPECT_DOUBLE_EQ(month.num(), 3); });
  keys({K_F2, K_ESC});
  screen.set_key_action(K_F3, [&] { EXPECT_DOUBLE_EQ(month.num(), 1); });
  keys({K_F3, K_SPACE, K_F10});
  XPRUNGET(*form);
  ASSERT_FALSE(seen.empty());
  EXPECT_DOUBLE_EQ(seen.front(), 3);  // the disabled "Two" was stepped over
  EXPECT_DOUBLE_EQ(month.num(), 3);
}

TEST_F(FormTest, DropDownShowsTheCaptionAndOpensAMenuOnALetter) {
  Value kind("b");
  GetField list;
  list.label_row = 1;
  list.label_col = 2;
  list.label = "Kind";
  list.var = bind_value(kind);
  list.kind = GK_MENU;
  list.menu = GetMenu{6, {Value("a"), Value("b")}, {"~Alpha", "Beta"}, {}};
  auto form = XPNEWGET(rs, {list});
  XPRUNGET(*form, true);
  EXPECT_EQ(text(2, 8, 7), "Beta  ►");
  keys({'x', K_DOWN, K_ENTER, K_F10});  // the menu opens on Beta; Down wraps to Alpha
  XPRUNGET(*form);
  EXPECT_EQ(kind.str(), "a");
}

TEST_F(FormTest, CheckBoxTogglesWithSpace) {
  Value on(false);
  GetField box;
  box.label_row = 1;
  box.label_col = 2;
  box.label = "Flag";
  box.var = bind_value(on);
  box.kind = GK_SWITCH;
  auto form = XPNEWGET(rs, {box, plain(2, "B", b, 2)});
  EXPECT_EQ(form->descriptions[0].label_col, 6);
  keys({K_SPACE, K_ENTER, K_F10});
  XPRUNGET(*form);
  EXPECT_TRUE(on.logical());
  EXPECT_EQ(text(2, 3, 3), "[√]");
  using Tone = platform::HeadlessTerminal::Tone;
  EXPECT_EQ(term.tones(), (std::vector<Tone>{{50, 2}, {400, 1}, {200, 1}}));
}

TEST_F(FormTest, RadioGroupChoosesWithSpaceAndSkipsDisabledItems) {
  Value choice(1);
  GetField group;
  group.label_row = 1;
  group.label_col = 2;
  group.label = "Kind";
  group.var = bind_value(choice);
  group.kind = GK_RADIO;
  group.radio = {{2, 3, "One", true}, {3, 3, "Two", false}, {4, 3, "Three", true}};
  auto form = XPNEWGET(rs, {group});
  keys({K_DOWN, K_SPACE, K_F10});
  XPRUNGET(*form);
  EXPECT_DOUBLE_EQ(choice.num(), 3);
  EXPECT_EQ(text(3, 4, 9), "( ) One  ");
  EXPECT_EQ(text(5, 4, 9), "(*) Three");
  EXPECT_EQ(color(4, 4), role_color(PAL_WINDOW, ROLE_FRAMEKILLED));
}

TEST_F(FormTest, CustomFieldRunsItsEditRoutineOnEnter) {
  Value v(10);
  GetField uni;
  uni.label_row = 1;
  uni.label_col = 2;
  uni.label = "Sum";
  uni.var = bind_value(v);
  uni.kind = GK_UNI;
  uni.uni.width = 4;
  uni.uni.display = [this](int row, int col, const Value& x, EditField&) {
    wm.say(row, col, std::to_string(static_cast<int>(x.num())));
  };
  uni.uni.edit = [](const Value& x, EditField&) { return Value(x.num() + 1); };
  auto form = XPNEWGET(rs, {uni});
  keys({K_ENTER, K_ENTER, K_F10});
  XPRUNGET(*form);
  EXPECT_DOUBLE_EQ(v.num(), 12);
  EXPECT_TRUE(rs.UPDATED() || form->updated);
}

TEST_F(FormTest, TextFieldEditsThroughTheEditor) {
  Value note("abc   ");
  GetField t;
  t.label_row = 1;
  t.label_col = 2;
  t.label = "Note";
  t.var = bind_value(note);
  t.kind = GK_TEXT;
  t.text = GetText{10, 2, 6};
  auto form = XPNEWGET(rs, {t});
  keys({'x', K_F10});
  XPRUNGET(*form);
  EXPECT_EQ(note.str(), "xbc   ");
}

TEST_F(FormTest, NamedVariablesAndRoutines) {
  FormRegistry names;
  Value sum(5);
  names.variables["NSUM"] = &sum;
  names.conditions["VALIDSUM"] = [](EditField& e) { return e.var_get().num() < 100; };
  GetField f;
  f.label_row = 1;
  f.label_col = 2;
  f.label = "Sum";
  f.var_name = "NSUM";
  f.picture = "999";
  f.valid = std::string("VALIDSUM");
  auto form = XPNEWGET(rs, {f}, 1, {}, &names);
  keys({'5', '0', '0', K_ENTER, K_CTRL_Y, '7', K_F10});
  XPRUNGET(*form);
  EXPECT_DOUBLE_EQ(sum.num(), 7);
  GetField bad = f;
  bad.var_name = "NOSUCH";
  EXPECT_THROW(XPNEWGET(rs, {bad}, 1, {}, &names), std::invalid_argument);
}

TEST_F(FormTest, FormsNestAndTheRunningFormIsRestored) {
  auto outer = XPNEWGET(rs, {plain(1, "A", a, 1)});
  auto inner = XPNEWGET(rs, {plain(3, "C", c, 3)});
  InputForm* seen_inside = nullptr;
  screen.set_key_action(K_F2, [&] {
    screen.push_keys({'i', K_F10});
    XPRUNGET(*inner);
    seen_inside = settings.AGETELEM;
  });
  keys({K_F2, K_F10});
  XPRUNGET(*outer);
  EXPECT_EQ(seen_inside, outer.get());
  EXPECT_EQ(settings.AGETELEM, nullptr);
  EXPECT_EQ(c.str(), "icc");
}

TEST_F(FormTest, RefreshRecoloursFieldsByTheirWhen) {
  bool second_open = true;
  GetField f2 = plain(2, "B", b, 2);
  f2.when = FieldCondition([&](EditField&) { return second_open; });
  auto form = XPNEWGET(rs, {plain(1, "A", a, 1), f2});
  screen.set_key_action(K_F2, [&] { second_open = false; });
  keys({K_F2, GC_REFRESH, K_DOWN, 'x', K_F10});
  XPRUNGET(*form);
  ASSERT_NE(role_color(PAL_WINDOW, ROLE_DIM), role_color(PAL_WINDOW, ROLE_BAR));
  EXPECT_EQ(color(3, 5), role_color(PAL_WINDOW, ROLE_DIM));
  EXPECT_EQ(a.str(), "xaa");  // Down skipped the closed field and wrapped
  EXPECT_EQ(b.str(), "bbb");
}

TEST_F(FormTest, ReaderRoutineByName) {
  FormRegistry names;
  Value v(1);
  int drawn = 0;
  names.readers["READCOUNT"] = [&](int, int, const Value& x, const std::string&, const Value& cargo, bool editing,
                                   EditField& e) {
    if (!editing) {
      ++drawn;
      return x;
    }
    e.exit_state = GE_WRITE;
    return Value(x.num() + cargo.num());
  };
  GetField f;
  f.label_row = 1;
  f.label_col = 2;
  f.label = "N";
  f.var = bind_value(v);
  f.reader_name = "READCOUNT";
  f.cargo = Value(10);
  auto form = XPNEWGET(rs, {f}, 1, {}, &names);
  XPRUNGET(*form);
  EXPECT_DOUBLE_EQ(v.num(), 11);
  EXPECT_GT(drawn, 0);
}

TEST_F(FormTest, CellEditorTakesTheFirstKeyAndSavesOnDown) {
  Value cell = Value::number(0, 5, 0);
  KeyBlock block = [](int key, EditField&) -> ReadAction {
    if (key != K_DOWN && key != K_ENTER) return {};
    return [](ReadSystem&, EditField&) -> std::optional<int> { return GC_SAVE; };
  };
  screen.push_keys({'7'});
  keys({'3', K_DOWN});
  EXPECT_TRUE(edit_cell(rs, 4, 10, bind_value(cell), "", {}, block));
  EXPECT_DOUBLE_EQ(cell.num(), 73);
  keys({'1', K_ESC, K_ESC});
  EXPECT_FALSE(edit_cell(rs, 4, 10, bind_value(cell), "", {}, block));
  EXPECT_DOUBLE_EQ(cell.num(), 73);
}

}  // namespace
}  // namespace lorgis::screen
