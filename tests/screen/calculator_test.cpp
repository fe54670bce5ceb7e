// The calculator: its keys as a table of cases, the state file (also
// damaged ones), and the window on a form field and on a browser cell.
#include "screen/calculator.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "screen/input_form.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/read_loop.h"
#include "screen/record_cursor.h"
#include "screen/shell.h"
#include "screen/table_browser.h"
#include "text/cp866.h"
#include "wm_fixture.h"

namespace lorgis::screen {
namespace {

using xbase::Value;

std::string rule() { return std::string("─────────────────────────────────"_cp); }
std::string right33(const std::string& t) { return std::string(33 - t.size(), ' ') + t; }

// Keys of a case: "2+3=" types each character; "E" stands for Enter.
CalcState run_keys(std::string_view keys, int mode = 2) {
  CalcState s;
  s.mode = mode;
  CalcEngine e(s);
  for (char c : keys) (void)e.key(c == 'E' ? K_ENTER : static_cast<unsigned char>(c));
  return s;
}

TEST(CalcEngineTest, KeySequences) {
  struct Case {
    const char* keys;
    int mode;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"2+3=", 2, "5.00"},
      {"1000*1000=", 2, "1'000'000.00"},
      {"1000*1000=", 0, "1'000'000"},
      {"7/0=", 2, "0.00"},
      {"5=3+4=", 2, "7.00"},
      {"2++3=", 2, "5.00"},
      {"2+=", 2, "4.00"},
      {"2*3-1E", 2, "5.00"},
      {"1/3=", 15, "0.333333333333333"},
      {"12.5+0.25=", 15, "12.75"},
      {"1.5.2", 2, "1.52"},
      {"9c", 2, "0"},
      {"5+3C=", 2, "0.00"},  // C clears the accumulator too
      {"1234567", 2, "1'234'567"},
      // The decimal value is cut, not its binary approximation
      // (1.15 x 100 is 114.99999999999998579 as a double).
      {"1.15*100=", 2, "115.00"},
      {"4.35*100=", 0, "435"},
      {"0.1+0.2=", 15, "0.3"},
      {"0.57*100=", 2, "57.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(run_keys(c.keys, c.mode).shown, c.shown) << c.keys;
}

TEST(CalcEngineTest, EqualsPutsFourEntriesOnTheTape) {
  CalcState s = run_keys("2+3=");
  ASSERT_EQ(s.tape_count, 4);
  EXPECT_EQ(s.tape[0].text, right33("2+"));
  EXPECT_EQ(s.tape[1].text, right33("3="));
  EXPECT_EQ(s.tape[2].text, right33("5.00 "));
  EXPECT_EQ(s.tape[2].value, 5);
  EXPECT_EQ(s.tape[3].text, rule());
  EXPECT_EQ(s.tape[3].value, 0);
}

TEST(CalcEngineTest, TheTapeKeepsTheLastTen) {
  CalcState s = run_keys("1+2+3+4+5+6+7+8+9+8+7+");
  ASSERT_EQ(s.tape_count, 10);
  EXPECT_EQ(s.tape[0].text, right33("2+"));
  EXPECT_EQ(s.tape[9].text, right33("7+"));
}

TEST(CalcEngineTest, RefusedKeysBeep) {
  CalcState s;
  CalcEngine e(s);
  EXPECT_EQ(e.key(K_BS), CalcEffect::kBeep);
  EXPECT_EQ(e.key('x'), CalcEffect::kBeep);
  EXPECT_EQ(e.key(K_F9), CalcEffect::kBeep);  // no tape shown
  for (int i = 0; i < 23; ++i) (void)e.key('9');
  EXPECT_TRUE(s.input_full);
  EXPECT_EQ(s.shown.size(), 29u);
  EXPECT_EQ(e.key('9'), CalcEffect::kBeep);
}

TEST(CalcEngineTest, MemoryAndModes) {
  CalcState s;
  CalcEngine e(s);
  for (int k : std::vector<int>{'1', '2', K_PGUP, K_PGUP, 'c', '5', K_HOME, K_INS}) (void)e.key(k);
  EXPECT_EQ(s.memory, 19);
  EXPECT_EQ(s.shown, "19.00");
  (void)e.key(K_SPACE);
  EXPECT_EQ(s.mode, 15);
  EXPECT_EQ(s.shown, "19");
  (void)e.key(K_SPACE);
  EXPECT_EQ(s.mode, 0);
  (void)e.key(K_PGDN);
  EXPECT_EQ(s.shown, "-19");
  (void)e.key(K_DEL);
  EXPECT_EQ(s.memory, 0);
}

TEST(CalcEngineTest, ValuesThatCannotBeShownAreRefused) {
  CalcState s;
  CalcEngine e(s);
  EXPECT_FALSE(e.set_value(1e40));
  EXPECT_TRUE(e.set_value(-2.5));
  EXPECT_EQ(s.shown, "-2.50");
}

// --- the state file ---

TEST(CalcStateTest, RoundTripIsSixHundredBytes) {
  CalcState s = run_keys("2+3=7*");
  s.memory = 12.25;
  s.row = 3;
  s.col = 40;
  s.tape_shown = true;
  const std::string bytes = encode_calc_state(s);
  ASSERT_EQ(bytes.size(), kCalcStateSize);
  auto back = decode_calc_state(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->shown, s.shown);
  EXPECT_EQ(back->input, s.input);
  EXPECT_EQ(back->accumulator, s.accumulator);
  EXPECT_EQ(back->pending, '*');
  EXPECT_EQ(back->memory, 12.25);
  EXPECT_EQ(back->tape_count, s.tape_count);
  EXPECT_EQ(back->tape[2].text, s.tape[2].text);
  EXPECT_EQ(back->row, 3);
  EXPECT_EQ(back->col, 40);
  EXPECT_TRUE(back->tape_shown);
  // The defaults are a valid file too (empty accumulator, no position).
  auto defaults = decode_calc_state(encode_calc_state(CalcState{}));
  ASSERT_TRUE(defaults.has_value());
  EXPECT_FALSE(defaults->accumulator.has_value());
  EXPECT_FALSE(defaults->row.has_value());
  EXPECT_EQ(defaults->mode, 2);
}

TEST(CalcStateTest, DamagedFilesGiveNothing) {
  CalcState full = run_keys("1+1+1+1+1+1+1+1+1+1+1+");
  full.memory = 5;
  const std::string good = encode_calc_state(full);
  // Offset of the first tape entry's length byte (after the 9-byte total).
  const std::size_t tape0 = 9;
  struct Case {
    const char* name;
    std::string bytes;
  };
  auto with = [&](std::size_t at, unsigned char b) {
    std::string t = good;
    t[at] = static_cast<char>(b);
    return t;
  };
  std::string total_wrong = good;
  total_wrong[1] ^= 0x01;
  const std::vector<Case> cases = {
      {"empty", ""},
      {"truncated", good.substr(0, 599)},
      {"long", good + " "},
      {"half", good.substr(0, 300) + std::string(300, ' ')},
      {"all blanks", std::string(600, ' ')},
      {"total changed", total_wrong},
      {"length past the end", with(tape0, 254)},
      {"number of 7 bytes", with(0, 7)},
      {"total empty", with(0, 255)},
      {"every byte 255", std::string(600, '\xFF')},
      {"zeros", std::string(600, '\0')},
  };
  for (const Case& c : cases) EXPECT_FALSE(decode_calc_state(c.bytes).has_value()) << c.name;
}

// --- the window ---

class CalculatorTest : public testing::WmTest {
 protected:
  CalculatorTest() {
    folder = std::filesystem::temp_directory_path() / ("calc_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    path = (folder / "tarvo.set").string();
  }
  ~CalculatorTest() override { std::filesystem::remove_all(folder); }

  std::string screen_text() const {
    std::string all;
    for (int r = 0; r < 25; ++r) all += text(r, 0, 80) + "\n";
    return all;
  }

  std::filesystem::path folder;
  std::string path;
};

TEST_F(CalculatorTest, AltF2ShowsTheSumAndLeavesTheStateAtExit) {
  Calculator calc(wm, nullptr, path);
  calc.INITCALC();
  keys({K_ALT_F2, '2', '+', '3', '=', K_ALT_F2, K_ESC, K_ESC});
  // The key wait runs the binding; the second Alt-F2 does nothing while
  // the calculator runs.
  (void)INKEYTRAP(wm, 0);
  EXPECT_EQ(calc.state.shown, "5.00");
  EXPECT_FALSE(calc.state.running);
  EXPECT_EQ(wm.open_count(), 0);
  calc.UNLOADCALC();
  EXPECT_EQ(std::filesystem::file_size(path), kCalcStateSize);
  EXPECT_EQ(screen.key_action(K_ALT_F2), nullptr);

  Calculator again(wm, nullptr, path);
  again.INITCALC();
  EXPECT_EQ(again.state.shown, "5.00");
  EXPECT_EQ(again.state.tape_count, 4);
  again.UNLOADCALC();
}

TEST_F(CalculatorTest, TheWindowShowsTheNumberRightAligned) {
  Calculator calc(wm, nullptr, "");
  calc.INITCALC();
  std::string seen;
  // A bound key is run by the calculator's key wait: it looks at the screen.
  screen.set_key_action(K_ALT_F9, [&] { seen = screen_text(); });
  keys({'2', '+', '3', '=', K_ALT_F9, K_ESC});
  (void)calc.CALC();
  EXPECT_NE(seen.find("Калькулятоp"), std::string::npos);
  EXPECT_NE(seen.find(std::string(27, ' ') + "5.00"), std::string::npos);
  calc.UNLOADCALC();
}

TEST_F(CalculatorTest, ACorruptStateFileGivesTheDefaultsAndIsReplaced) {
  std::ofstream(path, std::ios::binary) << std::string(123, 'x');
  Calculator calc(wm, nullptr, path);
  calc.INITCALC();
  EXPECT_EQ(calc.state.mode, 2);
  EXPECT_EQ(calc.state.tape_count, 0);
  calc.UNLOADCALC();
  EXPECT_EQ(std::filesystem::file_size(path), kCalcStateSize);
}

TEST_F(CalculatorTest, AStateFolderThatCannotBeWrittenGivesTheTone) {
  Calculator calc(wm, nullptr, (folder / "file" / "tarvo.set").string());
  std::ofstream(folder / "file") << "a file, not a folder";
  calc.INITCALC();
  calc.UNLOADCALC();
  EXPECT_NE(term.tones().size(), 0u);
}

class CalcFormTest : public CalculatorTest {
 protected:
  CalcFormTest() {
    WinElem e;
    e.top = 0;
    e.left = 0;
    e.height = 10;
    e.width = 40;
    e.frame = true;
    wm.XPWOPEN(e);
  }
  GetField field(int row, Value& v, std::string picture = {}) {
    GetField f;
    f.label_row = row;
    f.label_col = 2;
    f.label = "X";
    f.var = bind_value(v);
    f.picture = std::move(picture);
    return f;
  }
  ReadSystem rs{wm};
};

TEST_F(CalcFormTest, AltF3TakesTheFieldAndF10StoresTheResult) {
  Calculator calc(wm, nullptr, "");
  calc.INITCALC();
  Value amount = Value::number(125.5, 10, 2);
  Value other = Value::number(1, 10, 2);
  auto form = XPNEWGET(rs, {field(1, amount), field(2, other)});
  keys({K_ALT_F3, '*', '2', '=', K_F10, K_ESC});
  XPRUNGET(*form);
  EXPECT_EQ(amount.num(), 251);
  EXPECT_EQ(other.num(), 1);
  // The form shows the stored value.
  EXPECT_NE(screen_text().find("251.00"), std::string::npos);
  calc.UNLOADCALC();
}

TEST_F(CalcFormTest, ATextFieldGetsTheNumberRightAligned) {
  Calculator calc(wm, nullptr, "");
  calc.INITCALC();
  Value code("          ");
  auto form = XPNEWGET(rs, {field(1, code)});
  keys({K_F12, '1', '2', '+', '3', '=', K_F10, K_ESC});
  XPRUNGET(*form);
  EXPECT_EQ(code.str(), "     15.00");
  calc.UNLOADCALC();
}

TEST_F(CalcFormTest, AValueTooWideForTheFieldIsNotStored) {
  Calculator calc(wm, nullptr, "");
  calc.INITCALC();
  Value small = Value::number(5, 3, 0);
  auto form = XPNEWGET(rs, {field(1, small)});
  keys({K_ALT_F3, '*', '1', '0', '0', '0', '=', K_F10, K_ESC, K_ESC});
  XPRUNGET(*form);
  EXPECT_EQ(small.num(), 5);
  calc.UNLOADCALC();
}

TEST_F(CalculatorTest, F12InABrowserCellStoresUnderTheCellLockAndReleasesIt) {
  Calculator calc(wm, nullptr, "");
  calc.INITCALC();
  settings.calc_on_field = [&calc](EditField& f) { return calc.calc_on(&f, true); };
  MemoryCursor mem;
  mem.add("1", {Value(std::string("a")), Value::number(10, 6, 0)});
  mem.add("2", {Value(std::string("b")), Value::number(20, 6, 0)});
  BrowserEnv env(wm);
  BrowserSpec s;
  TabCol name, sum;
  name.get = [&] { return mem.field(0); };
  name.width = 8;
  sum.get = [&] { return mem.field(1); };
  sum.set = [&](const Value& v) { mem.set_field(1, v); };
  sum.width = 6;
  s.columns = {name, sum};
  s.window.height = 8;
  s.window.top = 0;
  s.window.left = 0;
  s.window.position_mode = WPOS_TOPLEFT;
  ASSERT_TRUE(mem.go_top().ok());
  auto b = XPTNEW(env, mem, std::move(s));
  bool locked_inside = false;
  screen.set_key_action(K_ALT_F9, [&] { locked_inside = !mem.locks().empty(); });
  keys({K_RIGHT, K_F12, '+', '5', '=', K_ALT_F9, K_F10, K_ENTER, K_ESC});
  XPTRUN(*b);
  EXPECT_EQ(mem.record(1)[1].num(), 15);
  EXPECT_TRUE(locked_inside);
  EXPECT_TRUE(mem.locks().empty());
  EXPECT_EQ(mem.writes_without_lock(), 0);
  XPTKILL(*b);
  calc.UNLOADCALC();
}

}  // namespace
}  // namespace lorgis::screen
