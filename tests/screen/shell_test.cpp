// The application shell: switch groups, stored switches, palettes, status
// line, help hook and the run of XPMAIN on the headless terminal.
#include "screen/shell.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/temp_dir.h"
#include "platform/terminal_headless.h"
#include "screen/keys.h"
#include "screen/shell_texts.h"
#include "screen/window.h"
#include "text/cp866.h"

namespace lorgis::screen {
namespace {

using platform::HeadlessTerminal;
using testing::TempDir;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// --- the command line ---

TEST(ShellCommandLine, SwitchGroupAndWords) {
  struct Case {
    std::string line;
    bool present;
    std::string group;
    std::vector<std::string> words;
  } cases[] = {
      {R"(A {EP} D:\IN\FILE.DBF)", true, "EP", {"A", R"(D:\IN\FILE.DBF)"}},
      {"A {EP D", false, "", {"A", "{EP", "D"}},
      {"A }x{ B", false, "", {"A", "}x{", "B"}},
      {"x{?}y", true, "?", {"xy"}},
      {"{e6x}", true, "E6X", {}},
      {"{}  R", true, "", {"R"}},
      {"a {1} b {2} c", true, "1", {"a", "b", "{2}", "c"}},
  };
  for (const auto& c : cases) {
    SwitchGroup g = find_switch_group(c.line);
    EXPECT_EQ(g.present, c.present) << c.line;
    EXPECT_EQ(g.group, c.group) << c.line;
    EXPECT_EQ(split_words(g.rest), c.words) << c.line;
  }
}

TEST(ShellCommandLine, AtMostTenWords) {
  auto w = split_words("1 2 3 4 5 6 7 8 9 10 11 12");
  ASSERT_EQ(w.size(), 10u);
  EXPECT_EQ(w.back(), "10");
}

TEST(ShellSwitches, GroupSetsPositionsInTheirFixedOrder) {
  struct Case {
    const char* stored;
    const char* group;
    const char* expected;
  } cases[] = {
      {"03AP69", "E6", "03EP69"},  {"13AP69", "02", "03AP69"}, {"03AP69", "20", "03AP69"},
      {"03AP69", "CB", "03CP69"},  {"03AP69", "MB", "03BP69"}, {"03AP69", "79", "03AP79"},
      {"03AP69", "8F5", "05AF68"}, {"03AP69", "X?", "03AP69"}, {"03EP69", "A", "03AP69"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(apply_switch_group(c.stored, c.group), c.expected) << c.stored << " + {" << c.group << "}";
}

TEST(ShellSwitches, DisplayTypeOfPositionThree) {
  EXPECT_EQ(display_type_of("03AP69"), DISP_E);
  EXPECT_EQ(display_type_of("03EP69"), DISP_E);
  EXPECT_EQ(display_type_of("03CP69"), DISP_C);
  EXPECT_EQ(display_type_of("03BP69"), DISP_B);
  EXPECT_EQ(display_type_of("03MP69"), DISP_M);
}

// --- storing the switches ---

TEST(ShellSwitchFile, WritesBehindTheTagAndKeepsTheLength) {
  TempDir dir;
  // Tag placed across the first 2048-byte block boundary and elsewhere.
  for (std::size_t at : {std::size_t{0}, std::size_t{100}, std::size_t{2040}, std::size_t{2045}, std::size_t{5000}}) {
    std::string bytes(6000, 'z');
    bytes.replace(at, 16, "@cpSwitch@03AP69");
    std::string path = dir.file("prog.swt");
    write_file(path, bytes);
    EXPECT_EQ(FWRITEBYMA(path, kSwitchTag, "03EP69"), "") << "tag at " << at;
    std::string after = read_file(path);
    EXPECT_EQ(after.size(), bytes.size());
    EXPECT_EQ(after.substr(at, 16), "@cpSwitch@03EP69") << "tag at " << at;
    EXPECT_EQ(read_stored_switches(path), "03EP69");
  }
}

TEST(ShellSwitchFile, ErrorTexts) {
  using namespace shell_texts;
  TempDir dir;
  std::string missing = dir.file("none.swt");
  EXPECT_EQ(FWRITEBYMA(missing, kSwitchTag, "03AP69"),
            std::string("Файл "_cp) + missing + std::string(" не найден"_cp));
  EXPECT_EQ(read_stored_switches(missing), "03AP69");

  std::string notag = dir.file("notag.swt");
  write_file(notag, std::string(3000, 'x'));
  EXPECT_EQ(FWRITEBYMA(notag, kSwitchTag, "03AP69"), std::string(kWriteError) + notag);

  // The tag at the very end: the switches would lengthen the file.
  std::string cut = dir.file("cut.swt");
  write_file(cut, std::string(50, 'x') + "@cpSwitch@03");
  EXPECT_EQ(FWRITEBYMA(cut, kSwitchTag, "03AP69"), std::string(kWriteError) + cut);
  EXPECT_EQ(read_file(cut).size(), 62u);

  if (geteuid() != 0) {
    std::string ro = dir.file("ro.swt");
    write_file(ro, "@cpSwitch@03AP69");
    std::filesystem::permissions(ro, std::filesystem::perms::owner_read);
    EXPECT_EQ(FWRITEBYMA(ro, kSwitchTag, "03EP69"), std::string(kOpenError) + ro);
  }
}

// --- colours ---

TEST(ShellPalettes, BuiltInTableShape) {
  const auto& t = builtin_palettes();
  ASSERT_EQ(t.size(), 5u);
  for (int p = 1; p <= 5; ++p) EXPECT_EQ(static_cast<int>(t[p - 1].size()), kPaletteRoles[p]) << p;
  EXPECT_TRUE(palette_table_usable(t));
}

TEST(ShellPalettes, GetColor) {
  ScreenSettings s;
  EXPECT_EQ(PGETCOLOR(s, PAL_WINDOW, {2, 0, 40}), "*+W/B,W/N,W/N");
  EXPECT_EQ(PGETCOLOR(s, 6, {1}), "");
  EXPECT_EQ(PGETONECOLOR(s, PAL_DESKTOP, ROLE_STATUSHI), "*R/W");
  s.display_type = DISP_C;
  EXPECT_EQ(PGETONECOLOR(s, PAL_DESKTOP, ROLE_STATUSHI), "R/W");
  s.display_type = DISP_B;
  EXPECT_EQ(PGETONECOLOR(s, PAL_MSG, ROLE_HOTKEY), "+W/B");
  EXPECT_EQ(PGETONECOLOR(s, PAL_WINDOW, ROLE_BARDIM), "BG/RB");
  s.display_type = DISP_M;
  EXPECT_EQ(PGETONECOLOR(s, PAL_WINDOW, ROLE_EMPTY), "N/N");
  EXPECT_EQ(PGETCOLOR(s, PAL_MENU, {ROLE_BUTTON}), "W/N") << "palette 2 has 19 roles";
}

// Writes a colour table in the nested-array file format.
std::string nested(const std::vector<std::vector<std::vector<std::string>>>& table) {
  auto count = [](std::size_t n) { return std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)}; };
  std::string out = count(table.size());
  for (const auto& pal : table) {
    out += "A\r\n" + count(pal.size());
    for (const auto& role : pal) {
      out += "A\r\n" + count(role.size());
      for (const auto& c : role) out += "C" + c + "\r\n";
    }
  }
  return out;
}

std::vector<std::vector<std::vector<std::string>>> plain_table(const char* color) {
  std::vector<std::vector<std::vector<std::string>>> t;
  for (int p = 1; p <= 5; ++p) t.emplace_back(kPaletteRoles[p], std::vector<std::string>(4, color));
  return t;
}

TEST(ShellPaletteFile, Checks) {
  auto good = plain_table("GR+/B");
  auto r = read_palette_bytes(nested(good));
  ASSERT_EQ(r.state, PaletteFileState::kUsed);
  EXPECT_EQ(r.table[3][30][2], "GR+/B");

  auto short5 = good;
  short5[4].pop_back();  // palette 5 with 23 roles
  EXPECT_EQ(read_palette_bytes(nested(short5)).state, PaletteFileState::kRejected);

  auto three = good;
  three[1][5].pop_back();  // a role with three strings
  EXPECT_EQ(read_palette_bytes(nested(three)).state, PaletteFileState::kRejected);

  auto four = good;
  four.pop_back();
  EXPECT_EQ(read_palette_bytes(nested(four)).state, PaletteFileState::kIgnored);

  auto six = good;
  six.push_back({{"W/N"}});
  EXPECT_EQ(read_palette_bytes(nested(six)).state, PaletteFileState::kUsed);

  std::string cut = nested(good);
  cut.resize(cut.size() / 2);
  EXPECT_EQ(read_palette_bytes(cut).state, PaletteFileState::kRejected);
  EXPECT_EQ(read_palette_bytes("").state, PaletteFileState::kIgnored);
}

// --- the status line ---

TEST(ShellStatusLine, KeyBarTokens) {
  auto l = parse_key_bar("5План 1Справка"_cp);
  EXPECT_EQ(l[0], "Справка"_cp);
  EXPECT_EQ(l[4], "План"_cp);
  EXPECT_EQ(l[9], "Выход"_cp);
  EXPECT_EQ(l[1], "");
  auto m = parse_key_bar("~;2Запись,,3Поиск||4 |0Конец"_cp);
  EXPECT_EQ(m[1], "Запись"_cp);
  EXPECT_EQ(m[2], "Поиск"_cp);
  EXPECT_EQ(m[3], "");
  EXPECT_EQ(m[9], "Конец"_cp);
}

struct ShellFixture : ::testing::Test {
  HeadlessTerminal term;
  Screen screen{term};
  ScreenSettings settings;
  Shell shell{screen, settings};
};

TEST_F(ShellFixture, KeyBarLayout) {
  shell.PSTAT(std::string_view("5План 1Справка ~6ДлинныйТекст"_cp));
  EXPECT_EQ(term.text_line(24),
            "1Справка2       3       4       5План   6Длинный7       8       9       0Выход  ");
  EXPECT_EQ(term.cell_color(24, 0), "W+/N");   // key digit
  EXPECT_EQ(term.cell_color(24, 1), "N/W*");   // label
  EXPECT_EQ(term.cell_color(24, 79), "N/W*");
}

TEST_F(ShellFixture, FreeTextAlignmentAndHighlight) {
  shell.PSTAT(std::string_view("~abc~def"), -1);
  EXPECT_EQ(term.text_line(24).substr(0, 7), "abcdef ");
  EXPECT_EQ(term.cell_color(24, 0), "R/W*");  // ROLE_STATUSHI on DISP_E
  EXPECT_EQ(term.cell_color(24, 3), "N/W*");
  shell.PSTAT(std::string_view("ab~cd"), 0);
  EXPECT_EQ(term.row_bytes(24).substr(38, 4), "abcd");
  EXPECT_EQ(term.cell_color(24, 40), "R/W*");
  shell.PSTAT(std::string_view("ab~~cd"), 1);
  EXPECT_EQ(term.row_bytes(24).substr(76), "abcd");
  EXPECT_EQ(term.cell_color(24, 78), "R/W*") << "an empty piece does not switch the colour";
  shell.PSTAT(std::string_view("a'b"), 1);  // "'" cuts but counts for the width
  EXPECT_EQ(term.row_bytes(24).substr(77), "ab ");
}

TEST_F(ShellFixture, PstatReturnsThePreviousLine) {
  shell.PSTAT(std::string_view("2Запись"_cp));
  ScreenImage saved = shell.PSTAT();
  screen.set_cursor(3, 4);
  shell.PSTAT(std::string_view("Идёт расчёт"_cp), 0);
  EXPECT_EQ(screen.cursor_row(), 3);
  EXPECT_EQ(screen.cursor_col(), 4);
  shell.PRESTSTAT(saved);
  EXPECT_EQ(term.row_bytes(24).substr(0, 16), "1Помощь 2Запись "_cp);
}

TEST_F(ShellFixture, HelpReentryGivesTheDoubleBeep) {
  int runs = 0;
  settings.PBHELP = [&] {
    ++runs;
    shell.HELP();  // F1 pressed again while the help is open
  };
  shell.HELP();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(term.double_beeps(), 1);
  EXPECT_FALSE(shell.in_help());
  shell.HELP();
  EXPECT_EQ(runs, 2);
}

TEST_F(ShellFixture, KeysendAndSymbolsOnly) {
  EXPECT_FALSE(shell.KEYSEND(std::string("\xff\x01\xff\xff\x0d\x00", 6)));
  EXPECT_EQ(screen.read_key(0), 511);
  EXPECT_EQ(screen.read_key(0), K_F2);
  EXPECT_EQ(screen.read_key(0), K_ENTER);
  EXPECT_EQ(NSCRSYMBONLY("0123456789ABCDEFa1b2c3", 16), "0123456789ABCDEFabc");
  EXPECT_EQ(NSCRSYMBONLY("HHa1b2", 2), "HHab");
}

TEST(ShellCredits, ScreenLayout) {
  auto lines = credits_lines("03EP69");
  ASSERT_GE(lines.size(), 20u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[2], shell_texts::kCreditsTitle);
  EXPECT_EQ(lines[3], std::string(79 * 1, '\xC4'));
  EXPECT_EQ(lines[5].substr(0, 37), std::string(shell_texts::kPaletteHeading) + std::string(21, ' '));
  EXPECT_EQ(lines[5].substr(37), shell_texts::kStartHeading);
  EXPECT_EQ(lines[6], "  A    - автонастpойка               √ 0    - не пеpеключать"_cp);
  EXPECT_EQ(lines[7].substr(0, 21), "√ E    - 16*16 цветов"_cp);
  EXPECT_EQ(lines[14].substr(0, 9), "┌────────"_cp);
  EXPECT_NE(lines[14].find("Команды"_cp), std::string::npos);
  EXPECT_NE(lines[17].find("pедактиpовать `Помощь'"_cp), std::string::npos);
  EXPECT_EQ(lines[lines.size() - 2], shell_texts::kBracesNote);
}

// --- the whole run ---

struct RunFixture : ::testing::Test {
  TempDir dir;
  HeadlessTerminal term;
  ScreenSettings settings;
  bool main_called = false;
  std::vector<std::string> words;
  std::string switches;
  bool help_editing = false;
  std::vector<std::string> screen_in_main;

  int run(std::vector<std::string> args, std::string password = "", ShellHooks hooks = {},
          std::function<void(Shell&)> body = nullptr) {
    ShellStart start;
    start.args = std::move(args);
    start.terminal = &term;
    start.install_folder = dir.path();
    start.help_password = std::move(password);
    start.hooks = std::move(hooks);
    return XPMAIN(
        [&](Shell& shell, const std::vector<std::string>& w) {
          main_called = true;
          words = w;
          switches = shell.switches;
          help_editing = shell.help_editing;
          screen_in_main = term.text_lines();
          if (body) body(shell);
        },
        std::move(start), settings);
  }
};

TEST_F(RunFixture, GroupIsCutAndTenWordsReachTheMainRoutine) {
  EXPECT_EQ(run({"A", "{EP}", R"(D:\IN\FILE.DBF)"}), 0);
  ASSERT_TRUE(main_called);
  ASSERT_EQ(words.size(), 10u);
  EXPECT_EQ(words[0], "A");
  EXPECT_EQ(words[1], R"(D:\IN\FILE.DBF)");
  EXPECT_EQ(words[2], "");
  EXPECT_EQ(settings.display_type, DISP_E);
  EXPECT_TRUE(settings.PFEGAVGA);
  EXPECT_EQ(settings.PCEXEPATH, dir.path() + "/");
  // The desktop: fill character and the fixed key bar.
  std::string fill;
  for (int i = 0; i < 80; ++i) fill += "▒";
  EXPECT_EQ(screen_in_main[0], fill);
  EXPECT_EQ(screen_in_main[24].substr(0, 14), "1Помощь ");
  EXPECT_TRUE(term.restored());
}

// A terminal larger than 80x25 is used whole: the size is taken at start,
// the desktop covers it and the status line stands on its last row.
TEST(RunOnALargeTerminal, TheScreenTakesTheTerminalsSize) {
  TempDir dir;
  HeadlessTerminal term(43, 132);
  ScreenSettings settings;
  ShellStart start;
  start.terminal = &term;
  start.install_folder = dir.path();
  std::vector<std::string> seen;
  EXPECT_EQ(XPMAIN([&](Shell&, const std::vector<std::string>&) { seen = term.text_lines(); }, std::move(start),
                   settings),
            0);
  EXPECT_EQ(settings.PNROWS, 43);
  EXPECT_EQ(settings.PNCOLS, 132);
  ASSERT_EQ(seen.size(), 43u);
  std::string fill;
  for (int i = 0; i < 132; ++i) fill += "▒";
  EXPECT_EQ(seen[0], fill);
  EXPECT_EQ(seen[42].substr(0, 14), "1Помощь ");
}

TEST_F(RunFixture, NoClosingBraceLeavesTheWords) {
  run({"A", "{EP", "D"});
  EXPECT_EQ(words[1], "{EP");
  EXPECT_EQ(switches, "03AP69");
}

TEST_F(RunFixture, StoredSwitchesAreReadAndOverridden) {
  write_file(dir.file("lorgis.swt"), "@cpSwitch@03CP78\n");
  run({"{6}"});
  EXPECT_EQ(switches, "03CP68");
  EXPECT_EQ(settings.display_type, DISP_C);
  EXPECT_FALSE(settings.PFEGAVGA);
  EXPECT_TRUE(settings.PFPRNINIT);
  EXPECT_TRUE(settings.PFPRNSTAT);
}

TEST_F(RunFixture, StoringEndsWithTheSwitchHelp) {
  write_file(dir.file("lorgis.swt"), "head @cpSwitch@03AP69 tail");
  EXPECT_EQ(run({"{E6X}"}), 0);
  EXPECT_FALSE(main_called);
  EXPECT_EQ(read_file(dir.file("lorgis.swt")), "head @cpSwitch@03EP69 tail");
  EXPECT_EQ(term.row_bytes(2).substr(0, shell_texts::kCreditsTitle.size()), shell_texts::kCreditsTitle);
  EXPECT_NE(term.text_line(7).find("√ E"), std::string::npos);
}

TEST_F(RunFixture, StoringCreatesAMissingSwitchFile) {
  run({"{MX}"});
  EXPECT_EQ(read_stored_switches(dir.file("lorgis.swt")), "03MP69");
}

TEST_F(RunFixture, StoringFailureIsShownAndTheHelpFollows) {
  std::string path = dir.file("lorgis.swt");
  write_file(path, "a damaged file without its tag");
  term.push_key('q');
  EXPECT_EQ(run({"{X}"}), 0);
  EXPECT_EQ(term.pending_keys(), 0u) << "waits for a key after the error";
  EXPECT_EQ(term.tones().at(0).frequency, 2000);
  EXPECT_EQ(term.row_bytes(2).substr(0, shell_texts::kCreditsTitle.size()), shell_texts::kCreditsTitle);
  EXPECT_EQ(read_file(path), "a damaged file without its tag");
}

TEST_F(RunFixture, QuestionMarkShowsTheHelpOnly) {
  EXPECT_EQ(run({"{?}"}), 0);
  EXPECT_FALSE(main_called);
  EXPECT_EQ(term.cell_color(2, 0), "W+/N");
  EXPECT_EQ(term.row_bytes(4).substr(28, 13), "Пеpеключатели"_cp);
}

TEST_F(RunFixture, StarSwitchesHelpEditingOn) {
  run({"{*}"});
  EXPECT_TRUE(help_editing);
}

TEST_F(RunFixture, HelpPasswordIsAskedWithoutRegardToCase) {
  term.push_text("SeCrEt\r");
  run({"{*}"}, "secret");
  EXPECT_TRUE(help_editing);
  EXPECT_EQ(term.double_beeps(), 1);
  EXPECT_EQ(term.tones().back().frequency, 2000);
}

TEST_F(RunFixture, WrongHelpPasswordLeavesEditingOff) {
  term.push_text("guess\r");
  run({"{*}", "A"}, "secret");
  EXPECT_TRUE(main_called);
  EXPECT_FALSE(help_editing);
  EXPECT_EQ(words[0], "A");
}

TEST_F(RunFixture, PaletteFileReplacesTheTable) {
  write_file(dir.file("TARVO.PAL"), nested(plain_table("GR+/B")));
  std::string desktop;
  run({}, "", {}, [&](Shell&) { desktop = term.cell_color(0, 0); });
  EXPECT_EQ(PGETONECOLOR(settings, PAL_DESKTOP, ROLE_DESKTOP), "GR+/B");
  EXPECT_EQ(desktop, "GR+/B");
}

TEST_F(RunFixture, RejectedPaletteFileIsAnnouncedAndLeftUnused) {
  auto t = plain_table("GR+/B");
  t[4].pop_back();
  write_file(dir.file("tarvo.pal"), nested(t));
  term.push_key(K_ENTER);  // answers the alert
  term.push_key('z');
  int key_in_main = 0;
  run({}, "", {}, [&](Shell& shell) { key_in_main = shell.screen().read_key(0); });
  EXPECT_EQ(key_in_main, 'z');
  EXPECT_EQ(PGETONECOLOR(settings, PAL_DESKTOP, ROLE_DESKTOP), "W/N");
}

TEST_F(RunFixture, F1IsBoundToTheHelpHook) {
  int helps = 0;
  run({}, "", {}, [&](Shell& shell) {
    shell.settings().PBHELP = [&] { ++helps; };
    const auto* action = shell.screen().key_action(K_F1);
    ASSERT_NE(action, nullptr);
    (*action)();
  });
  EXPECT_EQ(helps, 1);
}

// Alt+C typed at any key wait ends the run once the break key is on; a
// stuffed Alt+C and one typed before it is on are plain keys.
TEST_F(RunFixture, BreakKeyEndsTheRun) {
  std::vector<int> seen;
  bool after_break = false;
  term.push_keys({K_ALT_C, 'x', K_ALT_C, 'y'});
  int code = run({}, "", {}, [&](Shell& shell) {
    seen.push_back(shell.screen().read_key(0));
    shell.screen().push_keys({K_ALT_C});
    shell.enable_break_key();
    seen.push_back(shell.screen().read_key(0));
    seen.push_back(shell.screen().read_key(0));
    (void)shell.screen().read_key(0);  // Alt+C from the terminal
    after_break = true;
  });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(after_break);
  EXPECT_EQ(seen, (std::vector<int>{K_ALT_C, K_ALT_C, 'x'}));
  EXPECT_TRUE(term.restored());
}

TEST_F(RunFixture, QuitClosesWindowsUnlessPositionTwoIsThree) {
  int closed = 0, unloaded = 0;
  ShellHooks hooks;
  hooks.close_all_windows = [&](Shell&) { ++closed; };
  hooks.unload_calculator = [&](Shell&) { ++unloaded; };
  run({}, "", hooks);
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(unloaded, 1);
  run({"{4}"}, "", hooks);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(unloaded, 2);
}

TEST_F(RunFixture, ConnectedWindowsCloseAtExitAsTheSwitchSays) {
  struct Case {
    std::vector<std::string> args;
    int open_after;
  } cases[] = {{{}, 1}, {{"{4}"}, 0}, {{"{5}"}, 0}};
  for (const auto& c : cases) {
    std::optional<WindowManager> windows;
    ShellHooks hooks;
    connect_windows(hooks, windows);
    std::string over_desktop;
    run(c.args, "", hooks, [&](Shell&) {
      ASSERT_TRUE(windows);
      WinElem e;
      e.height = 5;
      e.width = 20;
      e.frame = true;
      int h = windows->XPWOPEN(e);
      ASSERT_GT(h, 0);
      windows->say(0, 0, "inside");
      auto r = windows->window_rect(h);
      over_desktop = term.row_bytes(r->top + 1).substr(static_cast<std::size_t>(r->left + 1), 6);
    });
    std::string arg = c.args.empty() ? "" : c.args[0];
    EXPECT_EQ(over_desktop, "inside") << arg;
    ASSERT_TRUE(windows) << arg;
    EXPECT_EQ(windows->open_count(), c.open_after) << arg;
    for (int row = 0; row < 24; ++row)
      EXPECT_EQ(term.text_line(row), std::string(80, ' ')) << arg << ": the start image is back";
    windows.reset();
  }
}

TEST_F(RunFixture, ErrorLevelBecomesTheExitCode) {
  EXPECT_EQ(run({}, "", {}, [](Shell& shell) {
              shell.error_level = 1;
              shell.PABORT();
            }),
            1);
}

TEST_F(RunFixture, QuitRestoresTheStartImageAndShowsTheCursor) {
  run({});
  EXPECT_EQ(term.text_line(0), std::string(80, ' '));
  EXPECT_TRUE(term.cursor_visible());
}

}  // namespace
}  // namespace lorgis::screen
