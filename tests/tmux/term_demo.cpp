// A small program for the real-terminal test: draws a frame, Cyrillic text
// and colours through the ncursesw terminal and shows the number of every
// key it reads (numbered), until "x" is pressed; "!" crashes it.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "platform/terminal.h"
#include "screen/color.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/settings.h"
#include "screen/shell.h"
#include "text/cp866.h"

using namespace lorgis;
using namespace lorgis::screen;

// "term_demo shell words...": the application shell on the real terminal
// with a main routine that shows its words and runs F1 until "x".
int run_shell(int argc, char** argv) {
  ShellStart start;
  for (int i = 2; i < argc; ++i) start.args.push_back(text::from_utf8(argv[i]));
  Shell* current = nullptr;
  start.help = [&current] { current->PSTAT("~HELP~ is open"_cp, -1); };
  ScreenSettings settings;
  return XPMAIN(
      [&current](Shell& shell, const std::vector<std::string>& words) {
        current = &shell;
        shell.PSCREENSAY(0, 0, "WORDS=" + words[0] + "," + words[1] + ";");
        shell.PSTAT("5План"_cp);
        for (;;) {
          int k = shell.screen().read_key(platform::kWaitForever);
          if (k == 'x') break;
          if (const auto* action = shell.screen().key_action(k)) (*action)();
        }
      },
      start, settings);
}

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "shell") return run_shell(argc, argv);
  auto opened = platform::open_ncurses_terminal(25, 80);
  if (!opened.ok()) {
    std::fprintf(stderr, "%s\n", text::to_utf8(opened.error().message).c_str());
    return 1;
  }
  auto& term = **opened;
  ScreenSettings settings;
  term.set_key_layout(settings.key_layout());
  Screen screen(term);
  {
    DisplayBatch batch(screen);
    screen.clear();
    Attr frame = parse_color("W+/B");
    const std::string& b = settings.PCBOX;
    screen.fill(2, 10, 6, 50, ' ', frame);
    screen.put_char(2, 10, static_cast<unsigned char>(b[0]), frame);
    screen.put_char(2, 50, static_cast<unsigned char>(b[2]), frame);
    screen.put_char(6, 50, static_cast<unsigned char>(b[4]), frame);
    screen.put_char(6, 10, static_cast<unsigned char>(b[6]), frame);
    for (int c = 11; c < 50; ++c) {
      screen.put_char(2, c, static_cast<unsigned char>(b[1]), frame);
      screen.put_char(6, c, static_cast<unsigned char>(b[5]), frame);
    }
    for (int r = 3; r < 6; ++r) {
      screen.put_char(r, 10, static_cast<unsigned char>(b[7]), frame);
      screen.put_char(r, 50, static_cast<unsigned char>(b[3]), frame);
    }
    screen.put(4, 12, "Проверка экрана: ёЁ №"_cp, frame);
    screen.put(8, 0, "Bright background"_cp, parse_color("N/W*"));
    screen.put(9, 0, "\x10\x11\x1e\x1f", parse_color("GR+/N"));
    screen.put(24, 0, "READY PID=" + std::to_string(getpid()) + ";", parse_color("W/N"));
  }
  screen.set_cursor_visible(false);
  int row = 12, count = 0;
  for (;;) {
    int k = screen.read_key(platform::kWaitForever);
    if (k == 'x') break;
    if (k == '!') std::raise(SIGSEGV);  // a crash must give the terminal back too
    std::string line = "N=" + std::to_string(++count) + " KEY=" + std::to_string(k) + ";";
    line.resize(20, ' ');
    screen.put(row, 0, line, kDefaultAttr);
    row = row >= 21 ? 12 : row + 1;
    screen.put(row, 0, std::string(20, ' '), kDefaultAttr);
  }
  term.restore();
  std::printf("term_demo: done\n");
  return 0;
}
