// The shell's start-up, help hook, console output and quit routines.
#include "screen/shell.h"

#include <cstdio>
#include <memory>

#include "platform/install_folder.h"
#include "screen/keys.h"
#include "screen/shell_texts.h"

namespace lorgis::screen {

using namespace shell_texts;

// The loop starts at the first byte after the header and steps by two, so bytes at even offsets
// from there are kept. With the default header of 16 and a 20-byte image, bytes 16 and 18 follow
// the header and the result has 18 bytes. An image shorter than the header is returned unchanged.
std::string NSCRSYMBONLY(std::string_view image, std::size_t header) {
  std::string out(image.substr(0, std::min(header, image.size())));
  for (std::size_t i = header; i < image.size(); i += 2) out += image[i];
  return out;
}

void Shell::PSCREENSAY(int row, int col, std::string_view text, std::optional<std::string_view> color) {
  Attr attr = color ? parse_color(*color) : role_attr(settings_, PAL_DESKTOP, ROLE_DESKTOP);
  screen_.put(row, col, text, attr);
}

// PBHELP may itself wait for keys, so F1 can arrive again while it runs; in_help_ turns that
// nested call into a beep instead of a second help.
void Shell::HELP() {
  if (in_help_) {
    screen_.double_beep();
    return;
  }
  if (!settings_.PBHELP) return;
  // The destructor clears in_help_ even when PBHELP leaves by an exception, such as the
  // ProgramExit thrown when the break key runs PQUIT.
  struct Flag {
    bool& f;
    explicit Flag(bool& x) : f(x) { f = true; }
    ~Flag() { f = false; }
  } flag(in_help_);
  settings_.PBHELP();
}

void Shell::PQUIT() {
  // The image is empty until save_start_image has run, so an earlier exit leaves the screen as it
  // is.
  if (!start_image_.cells.empty()) screen_.restore(start_image_);
  screen_.set_cursor_visible(true);
  PABORT();
}

void Shell::PABORT() {
  // A switch string shorter than two characters counts as "close all"; the length test also keeps
  // the index in range.
  if (switches.size() < 2 || switches[1] != '3') {
    if (hooks.close_all_windows) hooks.close_all_windows(*this);
  }
  if (hooks.unload_calculator) hooks.unload_calculator(*this);
  // Pending cells are sent before the throw, since the callers' scopes are unwound from here on.
  // ProgramExit has no base class, so a handler for std::exception does not stop it, but a catch
  // (...) on the way must rethrow it.
  screen_.refresh();
  throw ProgramExit{error_level};
}

// The fill covers the whole screen including the status row, so PSTAT has to come after it. The
// batch sends both as one change.
void Shell::draw_desktop() {
  DisplayBatch batch(screen_);
  unsigned char fill = settings_.PCFILLSIMB.empty() ? ' ' : static_cast<unsigned char>(settings_.PCFILLSIMB[0]);
  screen_.fill(0, 0, settings_.PNROWS - 1, settings_.PNCOLS - 1, fill,
               role_attr(settings_, PAL_DESKTOP, ROLE_DESKTOP));
  PSTAT(std::string_view{});
}

// The wrap happens before a character is written, not after: on 80 columns, 80 characters from
// column 0 fill the row, and only an 81st starts a new line. The screen's cursor is moved once at
// the end, so row and col are the working position in between.
void Shell::console_write(std::string_view text) {
  int row = screen_.cursor_row(), col = screen_.cursor_col();
  for (char c : text) {
    if (col >= screen_.cols()) {
      console_newline();
      row = screen_.cursor_row();
      col = 0;
    }
    screen_.put_char(row, col++, static_cast<unsigned char>(c), kDefaultAttr);
  }
  screen_.set_cursor(row, col);
}

void Shell::console_newline() {
  int row = screen_.cursor_row() + 1;
  if (row >= screen_.rows()) {
    // Scroll the console up by one line.
    DisplayBatch batch(screen_);
    // Rows 1 to the last are copied and put back one row higher, which overwrites the top line;
    // the bottom row still holds its old text and must then be blanked.
    ScreenImage below = screen_.save(1, 0, screen_.rows() - 1, screen_.cols() - 1);
    screen_.restore(below, 0, 0);
    screen_.fill(screen_.rows() - 1, 0, screen_.rows() - 1, screen_.cols() - 1, ' ', kDefaultAttr);
    row = screen_.rows() - 1;
  }
  screen_.set_cursor(row, 0);
}

// The low byte comes first: bytes 0x00 0x3B give 0x3B00. The 16-bit cast makes codes with a high
// byte of 0x80 or more negative, so 0xFF 0xFF becomes -1. A single byte left at the end is
// dropped.
bool Shell::KEYSEND(std::string_view keys) {
  std::vector<int> codes;
  for (std::size_t i = 0; i + 1 < keys.size(); i += 2) {
    auto lo = static_cast<unsigned char>(keys[i]), hi = static_cast<unsigned char>(keys[i + 1]);
    codes.push_back(static_cast<std::int16_t>(lo | (hi << 8)));
  }
  screen_.push_keys(codes);
  return false;
}

namespace {

// The plain alert of a rejected palette file: the window system is not up
// yet, so a box is drawn straight on the screen.
void palette_alert(Screen& screen) {
  std::vector<std::string> lines;
  std::string_view msg = kPaletteAborted;
  // The message is cut at each ";" and empty parts are skipped, so doubled or trailing semicolons
  // add no blank lines.
  while (!msg.empty()) {
    auto semi = msg.find(';');
    std::string_view part = msg.substr(0, semi);
    if (!part.empty()) lines.emplace_back(part);
    if (semi == std::string_view::npos) break;
    msg.remove_prefix(semi + 1);
  }
  constexpr std::string_view kButton = " Ok ";
  int inner = static_cast<int>(kButton.size());
  for (const auto& l : lines) inner = std::max(inner, static_cast<int>(l.size()));
  // Two spare columns stay on each side of the widest line. Two text lines give a height of 6:
  // text in box rows 1 and 2, the button in row 4, blanks around them.
  int width = inner + 4, height = static_cast<int>(lines.size()) + 4;
  int top = (screen.rows() - height) / 2, left = (screen.cols() - width) / 2;
  ScreenImage under = screen.save(top, left, top + height - 1, left + width - 1);
  Attr box = parse_color("W+/R"), button = parse_color("N/W");
  {
    // The batch must end before the key wait below, so that the box goes out as one change and the
    // depth is balanced again.
    DisplayBatch batch(screen);
    screen.fill(top, left, top + height - 1, left + width - 1, ' ', box);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      int col = left + (width - static_cast<int>(lines[i].size())) / 2;
      screen.put(top + 1 + static_cast<int>(i), col, lines[i], box);
    }
    screen.put(top + height - 2, left + (width - static_cast<int>(kButton.size())) / 2, kButton, button);
  }
  for (;;) {
    int k = screen.read_key(platform::kWaitForever);
    // 0x99 and 0xE9 are the code page 866 letters Щ and щ, which share the key of O in the Russian
    // layout, so the button's letter works in both layouts.
    if (k == K_ENTER || k == K_ESC || k == K_SPACE || k == 'O' || k == 'o' || k == 0x99 || k == 0xE9) break;
  }
  screen.restore(under);
}

// Step "*" with a help-edit password: asks for it on the console.
bool ask_help_password(Shell& shell, std::string_view password) {
  Screen& screen = shell.screen();
  screen.double_beep();
  shell.console_write(std::string(kPasswordPrompt) + "`" + std::string(kPasswordPrompt2));
  std::string typed;
  for (;;) {
    int k = screen.read_key(platform::kWaitForever);
    if (k == K_ENTER || k == K_ESC) {
      if (k == K_ESC) typed.clear(), typed += '\x01';  // never equal to a password
      break;
    }
    if (k >= 32 && k <= 255) {
      typed += static_cast<char>(k);
      shell.console_write("X");
    }
  }
  // Both sides are upper-cased, so the case of the typed letters does not matter.
  bool ok = text::upper(typed) == text::upper(password);
  shell.console_write(" Ok");
  shell.console_newline();
  screen.tone(2000, 1);
  return ok;
}

// The switch file is part of the installation; a missing one is created
// with the default switches so that "X" can store them.
void ensure_switch_file(const std::string& path) {
  // An existing file is left alone. Failures here are not reported; the FWRITEBYMA call that
  // follows in store_switches supplies the error text.
  if (platform::file_exists(path)) return;
  auto f = platform::create_file(path, platform::CreateMode::kNew);
  if (!f.ok()) return;
  std::string content = std::string(kSwitchTag) + std::string(kDefaultSwitches) + "\n";
  (void)(*f)->write_at(0, content.data(), content.size());
}

void store_switches(Shell& shell, const std::string& path) {
  shell.console_write(kStoringSwitches);
  shell.console_newline();
  ensure_switch_file(path);
  std::string err = FWRITEBYMA(path, kSwitchTag, shell.switches);
  if (err.empty()) return;
  shell.screen().tone(2000, 1);
  shell.console_write(err);
  shell.console_newline();
  shell.console_write(kPressAnyKey);
  (void)shell.screen().read_key(platform::kWaitForever);
  shell.console_newline();
}

// Must run before draw_desktop, which takes its colours from PACOLOR. An absent or ignored file
// silently keeps the built-in palettes; only a rejected one raises the alert.
void load_palettes(Shell& shell) {
  ScreenSettings& s = shell.settings();
  auto path = platform::resolve_in_folder(s.PCEXEPATH, kPaletteFileName);
  if (!path.ok()) return;
  auto r = load_palette_file(*path);
  if (r.state == PaletteFileState::kUsed) {
    s.PACOLOR = std::move(r.table);
  } else if (r.state == PaletteFileState::kRejected) {
    palette_alert(shell.screen());
  }
}

}  // namespace

int XPMAIN(const MainRoutine& main_routine, ShellStart start, ScreenSettings& settings) {
  std::unique_ptr<platform::Terminal> owned;
  platform::Terminal* term = start.terminal;
  // A terminal passed in stays the caller's; one opened here is held by owned until XPMAIN
  // returns.
  if (term == nullptr) {
    auto opened = platform::open_ncurses_terminal(settings.PNROWS, settings.PNCOLS);
    if (!opened.ok()) {
      std::fprintf(stderr, "%s\n", text::to_utf8(opened.error().message).c_str());
      return 1;
    }
    owned = std::move(*opened);
    term = owned.get();
  }

  // Settings at start: the screen is as large as the terminal, taken once.
  settings.PNROWS = term->rows();
  settings.PNCOLS = term->cols();
  std::string folder = start.install_folder.empty() ? platform::installation_folder() : start.install_folder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  settings.PCEXEPATH = folder;
  settings.PBHELP = start.help;
  term->set_key_layout(settings.key_layout());
  Screen screen(*term, settings.PNROWS, settings.PNCOLS);
  Shell shell(screen, settings);
  shell.hooks = start.hooks;
  std::string switch_path = platform::path_in_folder(folder, kSwitchFileName);
  shell.switches = read_stored_switches(switch_path);

  std::string line;
  // The words are joined first because a group containing blanks arrives in pieces: "{6" and "8}"
  // become "{6 8}" and are found as one group.
  for (const auto& a : start.args) {
    if (!line.empty()) line += ' ';
    line += a;
  }

  int code = 0;
  bool credits = false;
  try {
    SwitchGroup g = find_switch_group(line);
    if (g.present) {
      if (g.group.find('*') != std::string::npos)
        shell.help_editing = start.help_password.empty() || ask_help_password(shell, start.help_password);
      // The group is merged before the "X" test, so the new values are the ones stored.
      shell.switches = apply_switch_group(shell.switches, g.group);
      settings.PFPRNINIT = g.group.find('6') != std::string::npos;
      settings.PFPRNSTAT = g.group.find('8') != std::string::npos;
      if (g.group.find('X') != std::string::npos) {
        store_switches(shell, switch_path);
        credits = true;
      }
      line = g.rest;
      if (g.group.find('?') != std::string::npos || g.group.find('H') != std::string::npos) credits = true;
    }
    if (credits) {
      shell.CREDITS(shell.switches);
      screen.refresh();
    } else {
      screen.set_cursor_visible(false);
      // Taken before the palette alert and the desktop can paint anything, because PQUIT puts this
      // image back.
      shell.save_start_image();
      // These replace the values taken from the group above, so a stored "6" also counts when the
      // group names neither "6" nor "7". Indexes 4 and 5 are positions 5 and 6 of the switch
      // string.
      settings.PFPRNINIT = shell.switches[4] == '6';
      settings.PFPRNSTAT = shell.switches[5] == '8';
      settings.display_type = display_type_of(shell.switches);
      settings.PFEGAVGA = settings.display_type == DISP_E;
      load_palettes(shell);
      {
        DisplayBatch batch(screen);
        shell.draw_desktop();
        for (const auto* hook : {&shell.hooks.init_windows, &shell.hooks.init_browser,
                                 &shell.hooks.init_calculator, &shell.hooks.install_error_handler})
          if (*hook) (*hook)(shell);
      }
      screen.set_key_action(K_F1, [&shell] { shell.HELP(); });
      auto words = split_words(line, 10);
      // The words are padded to ten: "a b" gives two words and eight empty ones, so the main
      // routine may index 0 to 9 without a check.
      words.resize(10);
      main_routine(shell, words);
      // A main routine that simply returns ends the same way as one that quits: PQUIT throws, and
      // the handler below takes the exit code.
      shell.PQUIT();
    }
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  screen.refresh();
  term->restore();
  if (credits && owned) {
    // The alternate screen is gone now; leave the help on the normal one.
    for (const auto& l : credits_lines(shell.switches)) std::printf("%s\n", text::to_utf8(l).c_str());
  }
  return code;
}

}  // namespace lorgis::screen
