// The real terminal: ncursesw on stdin/stdout.
//
// Choices:
// - Raw mode without ncurses' own key decoding (keypad off): every byte
//   reaches the program (Ctrl-C is a key, not a signal) and KeyDecoder
//   turns escape sequences and UTF-8 into key numbers, with the key
//   sequences of the terminal description tried first.
// - Colours: the 16 x 16 text-mode colours are 256 colour pairs of the 16
//   ANSI colours (pair 1 + fg + 16 * bg), so bright backgrounds are real
//   bright colours, never blinking. A terminal with fewer than 16 colours
//   or 257 pairs gets 8 x 8 pairs with bold for the bright foreground.
// - Cells are code page 866 bytes shown through their Unicode glyphs
//   (control bytes as the DOS glyphs).
// - A resize: smaller than the program's screen, the terminal shows only a
//   notice and drops keys (typed blind they would act unseen); back at full
//   size, read_key returns kTerminalResized so that the logical screen
//   draws every cell again (ncurses keeps no cells outside its new size).
// - The terminal is given back on every way out: restore(), the
//   destructor, std::atexit, std::terminate and fatal signals. The signal
//   handler only uses async-signal-safe calls (write, tcsetattr) with bytes
//   prepared beforehand, then re-raises the signal with its default action.
#include <curses.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "platform/key_decoder.h"
#include "platform/terminal.h"
#include "text/cp866.h"

namespace lorgis::platform {

namespace {

// Colour numbers of the text mode (N B G BG R RB GR W) as ANSI colours.
constexpr short kAnsi[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                            COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// State the signal handler may touch: plain data, prepared in advance.
struct Emergency {
  volatile sig_atomic_t active = 0;
  int tty = -1;
  struct termios saved {};
  bool have_saved = false;
  char reset[256] = {};
  std::size_t reset_len = 0;
};
Emergency g_emergency;

void emergency_restore() {
  if (!g_emergency.active) return;
  g_emergency.active = 0;
  if (g_emergency.reset_len) {
    ssize_t r = write(STDOUT_FILENO, g_emergency.reset, g_emergency.reset_len);
    (void)r;
  }
  if (g_emergency.have_saved) tcsetattr(g_emergency.tty, TCSANOW, &g_emergency.saved);
}

void on_fatal_signal(int sig) {
  emergency_restore();
  // SA_RESETHAND put the default action back; the signal is blocked while
  // we run and is delivered again when we return.
  raise(sig);
}

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// "Window too small" in UTF-8, for the refusal and for the notice.
std::string too_small_text(int have_rows, int have_cols, int rows, int cols) {
  return "Окно терминала слишком мало: " + std::to_string(have_cols) + "x" + std::to_string(have_rows) +
         ", нужно не меньше " + std::to_string(cols) + "x" + std::to_string(rows);
}

// The terminal can move the cursor to any cell (TERM=dumb cannot).
bool addresses_cursor() {
  const char* cup = tigetstr(const_cast<char*>("cup"));
  return cup != nullptr && cup != reinterpret_cast<char*>(-1) && *cup != '\0';
}

class NcursesTerminal;
NcursesTerminal* g_open = nullptr;
std::terminate_handler g_previous_terminate = nullptr;

class NcursesTerminal : public Terminal {
 public:
  NcursesTerminal(SCREEN* scr, int rows, int cols) : scr_(scr), rows_(rows), cols_(cols) {
    start_ = std::chrono::steady_clock::now();
    setup_colors();
    load_terminfo_keys();
  }
  ~NcursesTerminal() override {
    restore();
    if (scr_) delscreen(scr_);
    if (g_open == this) g_open = nullptr;
  }

  int rows() const override { return rows_; }
  int cols() const override { return cols_; }

  void draw(int row, int col, const Cell* cells, int count) override {
    if (!active_ || small_) return;
    for (int i = 0; i < count; ++i) {
      int c = col + i;
      if (row < 0 || row >= LINES || c < 0 || c >= COLS) continue;
      wchar_t wch[2] = {static_cast<wchar_t>(text::display_unicode(cells[i].ch)), L'\0'};
      attr_t attrs = A_NORMAL;
      short pair = pair_of(cells[i].attr, attrs);
      cchar_t cc;
      setcchar(&cc, wch, attrs, pair, nullptr);
      mvwadd_wch(stdscr, row, c, &cc);  // ERR at the last cell is harmless
    }
  }

  void move_cursor(int row, int col) override {
    cur_row_ = row;
    cur_col_ = col;
  }
  void show_cursor(bool visible) override { cur_visible_ = visible; }

  void flush() override {
    if (!active_) return;
    if (small_) {
      wrefresh(stdscr);
      return;
    }
    bool inside = cur_row_ >= 0 && cur_row_ < LINES && cur_col_ >= 0 && cur_col_ < COLS;
    if (inside) wmove(stdscr, cur_row_, cur_col_);
    int want = cur_visible_ && inside ? 1 : 0;
    if (want != cursor_state_) {
      curs_set(want);
      cursor_state_ = want;
    }
    wrefresh(stdscr);
  }

  int read_key(double seconds) override {
    if (!active_) return 27;
    flush();
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<long>(seconds > 0 ? seconds * 1000 : 0));
    for (;;) {
      // Decode what has come already.
      while (!pending_.empty()) {
        auto step = decoder_.decode(pending_, false);
        if (step.used == 0) {
          // The start of a longer sequence: the rest comes at once or never.
          int b = read_byte(kSequenceGapMs);
          if (b >= 0) {
            pending_ += static_cast<char>(b);
            continue;
          }
          step = decoder_.decode(pending_, true);
          if (step.used == 0) step.used = pending_.size();
        }
        pending_.erase(0, step.used);
        if (step.key != 0) return step.key;
      }
      int wait_ms;
      if (seconds < 0) {
        wait_ms = -1;
      } else if (seconds == 0) {
        wait_ms = 0;
      } else {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        wait_ms = left.count() > 0 ? static_cast<int>(left.count()) : 0;
      }
      int b = read_byte(wait_ms);
      if (b == kResized) return kTerminalResized;
      if (b < 0) {
        if (b == kTimedOut && wait_ms >= 0) return 0;
        continue;
      }
      if (small_) continue;
      pending_ += static_cast<char>(b);
    }
  }

  void set_key_layout(const KeyLayout& layout) override { decoder_.set_layout(layout); }

  void tone(int, double) override {
    if (active_) beep();
  }

  double now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

  void restore() override {
    if (!active_) return;
    active_ = false;
    g_emergency.active = 0;
    curs_set(1);
    endwin();
  }

 private:
  static constexpr int kSequenceGapMs = 50;
  static constexpr int kTimedOut = -1;
  static constexpr int kOther = -2;
  static constexpr int kResized = -3;

  // One input byte, or kTimedOut; kResized when the terminal is back at
  // full size after a resize; kOther for other events that are no byte.
  int read_byte(int wait_ms) {
    wtimeout(stdscr, wait_ms);
    int c = wgetch(stdscr);
    if (c == ERR) return kTimedOut;
    if (c == KEY_RESIZE) return resized() ? kResized : kOther;
    if (c < 0 || c > 255) return kOther;
    return c;
  }

  // After a resize (ncurses has set LINES and COLS): the notice when the
  // terminal is too small, else a clean screen for the caller to fill.
  bool resized() {
    small_ = LINES < rows_ || COLS < cols_;
    pending_.clear();
    werase(stdscr);
    clearok(curscr, TRUE);
    if (small_) {
      show_small_notice();
      return false;
    }
    cursor_state_ = -1;
    return true;
  }

  void show_small_notice() {
    const std::string lines[] = {too_small_text(LINES, COLS, rows_, cols_), "Увеличьте окно: работа продолжится."};
    const int top = LINES > 2 ? (LINES - 2) / 2 : 0;
    for (int i = 0; i < 2; ++i) {
      const int width = static_cast<int>(text::from_utf8(lines[i]).size());
      mvwaddstr(stdscr, top + i, COLS > width ? (COLS - width) / 2 : 0, lines[i].c_str());
    }
    curs_set(0);
    cursor_state_ = 0;
    wrefresh(stdscr);
  }

  void setup_colors() {
    if (!has_colors()) return;
    start_color();
    full_ = COLORS >= 16 && COLOR_PAIRS >= 257;
    int n = full_ ? 16 : 8;
    for (int bg = 0; bg < n; ++bg)
      for (int fg = 0; fg < n; ++fg) {
        short f = static_cast<short>(kAnsi[fg & 7] + (fg & 8));
        short b = static_cast<short>(kAnsi[bg & 7] + (bg & 8));
        init_pair(static_cast<short>(1 + fg + n * bg), f, b);
      }
    colors_ = true;
  }

  short pair_of(std::uint8_t attr, attr_t& attrs) const {
    if (!colors_) {
      if ((attr >> 4) & 7) attrs |= A_REVERSE;
      return 0;
    }
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x0F;
    if (full_) return static_cast<short>(1 + fg + 16 * bg);
    if (fg & 8) attrs |= A_BOLD;
    return static_cast<short>(1 + (fg & 7) + 8 * (bg & 7));
  }

  void add_key(const char* cap, int key) {
    char* s = tigetstr(const_cast<char*>(cap));
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return;
    decoder_.add_sequence(s, key);
  }

  void load_terminfo_keys() {
    static constexpr const char* kF[] = {"kf1", "kf2", "kf3", "kf4", "kf5", "kf6",
                                         "kf7", "kf8", "kf9", "kf10", "kf11", "kf12"};
    static constexpr int kFKeys[] = {28, -1, -2, -3, -4, -5, -6, -7, -8, -9, -40, -41};
    for (int i = 0; i < 12; ++i) add_key(kF[i], kFKeys[i]);
    add_key("kcuu1", 5);
    add_key("kcud1", 24);
    add_key("kcub1", 19);
    add_key("kcuf1", 4);
    add_key("khome", 1);
    add_key("kend", 6);
    add_key("kpp", 18);
    add_key("knp", 3);
    add_key("kich1", 22);
    add_key("kdch1", 7);
    add_key("kcbt", 271);
    // Extended names of ncurses for Ctrl (5) and Alt (3) combinations.
    add_key("kUP5", 397);
    add_key("kDN5", 401);
    add_key("kLFT5", 26);
    add_key("kRIT5", 2);
    add_key("kHOM5", 29);
    add_key("kEND5", 23);
    add_key("kPRV5", 31);
    add_key("kNXT5", 30);
    add_key("kUP3", 408);
    add_key("kDN3", 416);
    add_key("kLFT3", 411);
    add_key("kRIT3", 413);
  }

  SCREEN* scr_;
  int rows_, cols_;
  bool active_ = true;
  bool small_ = false;  // smaller than rows_ x cols_: the notice is shown
  bool colors_ = false;
  bool full_ = false;
  int cur_row_ = 0, cur_col_ = 0;
  bool cur_visible_ = true;
  int cursor_state_ = -1;  // what curs_set was last told
  std::string pending_;
  KeyDecoder decoder_;
  std::chrono::steady_clock::time_point start_;
};

void restore_open_terminal() {
  if (g_open) g_open->restore();
}

[[noreturn]] void on_terminate() {
  restore_open_terminal();
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

void prepare_emergency() {
  g_emergency.tty = STDIN_FILENO;
  std::string reset = "\x1b[0m";
  for (const char* cap : {"rmcup", "cnorm"}) {
    char* s = tigetstr(const_cast<char*>(cap));
    if (s != nullptr && s != reinterpret_cast<char*>(-1)) reset += s;
  }
  reset += "\r\n";
  if (reset.size() < sizeof g_emergency.reset) {
    std::memcpy(g_emergency.reset, reset.data(), reset.size());
    g_emergency.reset_len = reset.size();
  }
  g_emergency.active = 1;
  struct sigaction sa {};
  sa.sa_handler = on_fatal_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  for (int sig : kFatalSignals) sigaction(sig, &sa, nullptr);
}

}  // namespace

Result<std::unique_ptr<Terminal>> open_ncurses_terminal(int rows, int cols) {
  if (g_open) return make_error(ErrorKind::kUnsupported, "terminal already open", "", "open terminal");
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    return make_error(ErrorKind::kUnsupported, text::from_utf8("Программа работает только в терминале"), "",
                      "open terminal");
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");

  g_emergency.have_saved = tcgetattr(STDIN_FILENO, &g_emergency.saved) == 0;
  SCREEN* scr = newterm(nullptr, stdout, stdin);
  if (scr != nullptr && !addresses_cursor()) {
    endwin();
    delscreen(scr);
    scr = nullptr;
  }
  if (scr == nullptr)
    return make_error(ErrorKind::kUnsupported, text::from_utf8("Неизвестный тип терминала (TERM)"), "",
                      "open terminal");
  if (LINES < rows || COLS < cols) {
    int have_rows = LINES, have_cols = COLS;
    endwin();
    delscreen(scr);
    return make_error(ErrorKind::kUnsupported, text::from_utf8(too_small_text(have_rows, have_cols, rows, cols)), "",
                      "open terminal");
  }
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);

  // The screen is as large as the terminal at start (at least rows x cols).
  auto term = std::make_unique<NcursesTerminal>(scr, LINES, COLS);
  g_open = term.get();
  prepare_emergency();
  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(restore_open_terminal);
    g_previous_terminate = std::set_terminate(on_terminate);
  }
  wclear(stdscr);
  wrefresh(stdscr);
  return std::unique_ptr<Terminal>(std::move(term));
}

}  // namespace lorgis::platform
