// The calculator window: opening it from any screen, drawing the keypad and
// the display, writing the result back into the active field.
#include "screen/calculator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/file_replace.h"
#include "platform/workstation.h"
#include "screen/edit_field.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/palette.h"
#include "screen/read_loop.h"
#include "screen/shell.h"
#include "screen/window.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::screen {

namespace {

// Runs the pop-up calculator as a loop: draw the window, wait for a key, let the engine change the
// state, flash the key's face, then carry out the effect the engine returned. The window and the
// engine work on one CalcState owned by Calculator, so the number, memory, tape and window place
// outlast a single opening. INITCALC loads that state and binds the keys. UNLOADCALC must run
// before the Calculator goes away, as the bound actions hold a pointer to it.
constexpr int kPalette = 4;
constexpr int kWidth = 35;
constexpr int kHeight = 14;
// The tape adds exactly kTapeRows to the window: 14 + 10 = 24. Keep the three in step, since
// offset() shifts the display and keypad by kTapeRows.
constexpr int kTapeHeight = 24;
constexpr int kTapeRows = 10;

// One key of the keypad: its place (client row without the tape offset),
// face and the keys that use it. A tall key covers three rows.
struct Face {
  int row = 0;
  int col = 0;
  std::string text;
  std::vector<int> keys;
  bool tall = false;
};

std::string mode_face(int mode) {
  return std::string(mode == 0 ? "  Pубли  "_cp : mode == 2 ? " Копейки "_cp : " Научный "_cp);
}

// Built anew for each draw and flash because one face shows the mode. bold() finds the MR key by
// its place, row 3 and column 1, so moving it here means changing bold() too.
std::vector<Face> keypad(int mode) {
  const std::string sign = std::string(" ") + static_cast<char>(kCalcSignFace) + " ";
  // The two letters are single bytes above 127. They go through unsigned char below, because a
  // signed char would make them negative and they would match no key code.
  const std::string cyr = std::string("сС"_cp);
  return {
      {3, 1, " MR ", {K_INS}},
      {3, 6, " M- ", {K_HOME}},
      {3, 11, " M+ ", {K_PGUP}},
      {3, 21, " / ", {'/'}},
      {3, 25, " * ", {'*'}},
      {3, 29, " - ", {'-'}},
      {5, 1, " MC ", {K_DEL}},
      {5, 6, " C  ", {'c', 'C', K_END, static_cast<unsigned char>(cyr[0]), static_cast<unsigned char>(cyr[1])}},
      {5, 11, sign, {K_PGDN}},
      {5, 17, " 7 ", {'7'}},
      {5, 21, " 8 ", {'8'}},
      {5, 25, " 9 ", {'9'}},
      {5, 29, " + ", {'+'}, true},
      {7, 1, " \x11  ", {K_BS}},
      {7, 6, mode_face(mode), {K_SPACE, K_F5, K_F6, K_F7}},
      {7, 17, " 4 ", {'4'}},
      {7, 21, " 5 ", {'5'}},
      {7, 25, " 6 ", {'6'}},
      {9, 6, " \x18  ", {K_UP}},
      {9, 17, " 1 ", {'1'}},
      {9, 21, " 2 ", {'2'}},
      {9, 25, " 3 ", {'3'}},
      {9, 29, " = ", {'=', K_ENTER}, true},
      {11, 1, " \x1B  ", {K_LEFT}},
      {11, 6, " \x19  ", {K_DOWN}},
      {11, 11, " \x1A  ", {K_RIGHT}},
      {11, 17, " 0     ", {'0'}},
      {11, 25, " . ", {'.'}},
  };
}

}  // namespace

// One opening of the window: drawing, keys, moving, the tape choice.
class Calculator::Run {
 public:
  Run(Calculator& c, EditField* field) : c_(c), wm_(c.wm_), s_(c.state), engine_(c.state), field_(field) {}

  // Returns GC_REFRESH only after a value went into the field. The status bar is put back on both
  // ways out, also when the window cannot open.
  std::optional<int> run(bool capture) {
    if (capture && field_ != nullptr && !engine_.set_value(field_value())) wm_.screen().double_beep();
    ScreenImage bar;
    if (c_.shell_ != nullptr) bar = c_.shell_->PSTAT(key_bar());
    if (!open()) {
      if (c_.shell_ != nullptr) c_.shell_->PRESTSTAT(bar);
      return std::nullopt;
    }
    std::optional<int> result;
    for (bool done = false; !done;) {
      draw();
      const int key = INKEYTRAP(wm_, 0);
      const CalcEffect effect = engine_.key(key);
      // Flash before apply(), while the window still stands where the key was pressed; apply() may
      // close or move it. A key without a face, such as F4, does not flash.
      flash(key);
      done = apply(effect, result);
    }
    close();
    if (c_.shell_ != nullptr) c_.shell_->PRESTSTAT(bar);
    return result;
  }

 private:
  // True when the window closes.
  bool apply(CalcEffect effect, std::optional<int>& result) {
    switch (effect) {
      case CalcEffect::kBeep: wm_.screen().double_beep(); return false;
      case CalcEffect::kClose: return true;
      case CalcEffect::kExport:
        if (field_ == nullptr) {
          wm_.screen().double_beep();
          return false;
        }
        // A value that does not fit leaves the result empty, but the window closes all the same.
        result = export_value();
        return true;
      case CalcEffect::kToggleTape:
        // Flip the flag first: reopen() takes the new height from it. The bar image returned by
        // PSTAT is dropped here, since run() holds the one to restore at the end.
        s_.tape_shown = !s_.tape_shown;
        reopen(0, 0);
        if (c_.shell_ != nullptr) (void)c_.shell_->PSTAT(key_bar());
        return false;
      case CalcEffect::kChooseTape: choose_tape(); return false;
      case CalcEffect::kMoveUp: move(-4, 0); return false;
      case CalcEffect::kMoveDown: move(4, 0); return false;
      case CalcEffect::kMoveLeft: move(0, -8); return false;
      case CalcEffect::kMoveRight: move(0, 8); return false;
      case CalcEffect::kNone: return false;
    }
    return false;
  }

  int height() const { return s_.tape_shown ? kTapeHeight : kHeight; }
  int offset() const { return s_.tape_shown ? kTapeRows : 0; }

  std::string key_bar() const {
    std::string bar = std::string(s_.tape_shown ? "4Min 5Pубли 6Копейки 7Научный 9Лента "_cp
                                                : "4Max 5Pубли 6Копейки 7Научный "_cp);
    if (field_ != nullptr) bar += std::string("0Экспоpт"_cp);
    return bar;
  }

  // The window at the remembered place, moved inside the board when the
  // tape made it taller than the room below it.
  bool open() {
    WinElem e = centred_box(height(), kWidth, std::string("Калькулятоp"_cp), kPalette);
    e.frame = true;
    e.shadow = true;
    if (s_.row && s_.col) {
      // The last screen row stays free. With PNROWS 25 the plain window may start at row 10 at
      // most (24 - 14), the one with the tape only at row 0 (24 - 24). The outer max keeps the
      // corner on the screen when the window is larger than the room.
      const int max_top = wm_.settings().PNROWS - 1 - height();
      const int max_left = wm_.settings().PNCOLS - kWidth;
      e.top = std::max(0, std::min(*s_.row, max_top));
      e.left = std::max(0, std::min(*s_.col, max_left));
    }
    handle_ = wm_.XPWOPEN(e);
    if (handle_ < 0) return false;
    // Stores the place after the clamp, so a window pushed up by the tape stays there when the
    // tape is hidden again.
    remember_place();
    saved_cursor_ = wm_.screen().cursor_visible();
    wm_.screen().set_cursor_visible(false);
    return true;
  }

  void remember_place() {
    if (auto r = wm_.window_rect(handle_)) {
      s_.row = r->top;
      s_.col = r->left;
    }
  }

  void close() {
    if (handle_ < 0) return;
    remember_place();
    (void)wm_.XPWCLOSE();
    handle_ = -1;
    wm_.screen().set_cursor_visible(saved_cursor_);
  }

  void reopen(int d_row, int d_col) {
    // close() writes the current corner into the state, so the shift has to be added after it;
    // added earlier it would be overwritten.
    close();
    if (s_.row) *s_.row += d_row;
    if (s_.col) *s_.col += d_col;
    (void)open();
  }

  void move(int d_row, int d_col) {
    auto r = wm_.window_rect(handle_);
    if (!r) return;
    // The new place is checked before the window is closed, so a refused move only beeps. With 80
    // columns a window at column 40 cannot go right: 48 + 35 = 83.
    const int top = r->top + d_row, left = r->left + d_col;
    if (top < 0 || left < 0 || top + height() > wm_.settings().PNROWS - 1 ||
        left + kWidth > wm_.settings().PNCOLS) {
      wm_.screen().double_beep();
      return;
    }
    reopen(d_row, d_col);
  }

  Attr role(int r) const { return wm_.role(r); }

  void draw_face(const Face& f, Attr attr) {
    const int o = offset();
    if (!f.tall) {
      wm_.say(o + f.row, f.col, f.text, attr);
      return;
    }
    const std::string blank(f.text.size(), ' ');
    wm_.say(o + f.row, f.col, blank, attr);
    wm_.say(o + f.row + 1, f.col, f.text, attr);
    wm_.say(o + f.row + 2, f.col, blank, attr);
  }

  bool bold(const Face& f) const {
    if (f.row == 3 && f.col == 1) return s_.memory != 0;
    return s_.pending != 0 && std::find(f.keys.begin(), f.keys.end(), s_.pending) != f.keys.end();
  }

  void draw() {
    DisplayBatch batch(wm_.screen());
    wm_.clear();
    const int o = offset();
    if (s_.tape_shown) {
      for (int i = 0; i < kTapeRows; ++i)
        wm_.say(i, 0, s_.tape[static_cast<std::size_t>(i)].text, role(ROLE_DIM));
      // The rule takes row 10, which is the unused row 0 of the calculator part; the number
      // follows at o + 1.
      wm_.say(kTapeRows, 0, std::string("───────────────────────────────────"_cp), role(ROLE_TEXT));
    }
    std::string number = s_.shown.empty() ? calc_display(s_.input) : s_.shown;
    // Separators can make the text longer than the 31 columns. The left end is cut, so the last
    // digits stay visible.
    if (number.size() > 31) number.erase(0, number.size() - 31);
    wm_.say(o + 1, 1, xbase::padl(number, 31), role(ROLE_FOCUS));
    for (const Face& f : keypad(s_.mode)) draw_face(f, role(bold(f) ? ROLE_BOLDBAR : ROLE_BAR));
    // NumLock cannot be read from a terminal: its indicator stays blank.
    wm_.say(o + 3, 17, "   ", role(ROLE_TEXT));
  }

  void flash(int key) {
    for (const Face& f : keypad(s_.mode)) {
      if (std::find(f.keys.begin(), f.keys.end(), key) == f.keys.end()) continue;
      draw_face(f, role(ROLE_FOCUS));
      wm_.screen().pause(0.1);
      return;
    }
  }

  // A vertical choice over the tape rows; the chosen value becomes the input.
  void choose_tape() {
    if (s_.tape_count == 0) {
      wm_.screen().double_beep();
      return;
    }
    // Starts at the newest entry. The loop reads its own keys past the engine, so the arrows pick
    // a row here and do not move the window.
    int current = s_.tape_count - 1;
    for (;;) {
      draw();
      wm_.say(current, 0, xbase::padr(s_.tape[static_cast<std::size_t>(current)].text, kCalcTapeWidth),
              role(ROLE_BAR));
      const int key = INKEYTRAP(wm_, 0);
      if (key == K_UP && current > 0) --current;
      else if (key == K_DOWN && current < s_.tape_count - 1) ++current;
      else if (key == K_HOME) current = 0;
      else if (key == K_END) current = s_.tape_count - 1;
      else if (key == K_ESC) return;
      else if (key == K_ENTER) {
        // The value is cut to the current mode: 12.75 taken from the tape in mode 0 becomes 12.
        // The rule under a result carries the value 0, so choosing it enters 0.
        if (!engine_.set_value(s_.tape[static_cast<std::size_t>(current)].value)) wm_.screen().double_beep();
        return;
      }
    }
  }

  // The field's value: a text field's numeric value, 0 for other types.
  double field_value() const {
    const xbase::Value v = field_->has_focus() ? field_->untransform() : field_->var_get();
    if (v.is_number()) return v.num();
    if (v.is_string()) return calc_value_of(v.str());
    return 0;
  }

  // The value for the field, or nil when it does not fit the field.
  xbase::Value value_for_field() const {
    const xbase::Value old = field_->var_get();
    const double v = engine_.value();
    if (old.is_number()) {
      const xbase::Number& n = old.number();
      // str() gives asterisks when a number does not fit, as STR does in xBase. 1234.5 in width 5
      // with 2 decimals needs 7 characters, so the answer is nil. A width of 0 skips the test.
      if (n.width > 0 && xbase::str(v, n.width, std::max<int>(0, n.decimals)).find('*') != std::string::npos)
        return {};
      return xbase::Value::number(v, n.width, n.decimals);
    }
    if (old.is_string()) {
      // Text gets the plain input without digit separators, padded on the left so that its length
      // stays the same: 12.50 in a field of 8 gets three leading spaces.
      const std::string t = calc_normalise(s_.input, s_.mode);
      if (t.size() <= old.str().size()) return xbase::padl(t, static_cast<std::int64_t>(old.str().size()));
    }
    return {};
  }

  std::optional<int> export_value() {
    const xbase::Value fresh = value_for_field();
    if (fresh.is_nil()) {
      wm_.screen().tone(400, 1);
      return std::nullopt;
    }
    field_->var_put(fresh);
    if (field_->has_focus()) {
      field_->update_buffer();
      field_->set_changed(true);
    }
    wm_.screen().tone(2000, 1);
    return GC_REFRESH;
  }

  Calculator& c_;
  WindowManager& wm_;
  CalcState& s_;
  CalcEngine engine_;
  EditField* field_;
  int handle_ = -1;
  bool saved_cursor_ = true;
};

Calculator::Calculator(WindowManager& wm, Shell* shell, std::string state_path)
    : wm_(wm), shell_(shell), state_path_(std::move(state_path)) {}

void Calculator::INITCALC() {
  // Start from the defaults, so that they remain when the file cannot be read or decoded.
  state = {};
  if (!state_path_.empty()) {
    auto bytes = platform::read_whole_file(state_path_, opener);
    if (bytes.ok())
      if (auto loaded = decode_calc_state(*bytes)) state = std::move(*loaded);
  }
  Screen& s = wm_.screen();
  auto plain = [this] {
    if (!state.running) (void)CALC();
  };
  s.set_key_action(K_ALT_F2, plain);
  s.set_key_action(K_F11, plain);
  SETCALCAMB(true);
}

void Calculator::UNLOADCALC() {
  Screen& s = wm_.screen();
  // Unbind before the early return: the actions point to this object even when there is no state
  // file.
  for (int key : {K_ALT_F2, K_F11, K_ALT_F3, K_F12}) s.set_key_action(key, {});
  if (state_path_.empty()) return;
  const std::size_t slash = state_path_.rfind('/');
  Status ok = slash == std::string::npos ? ok_status() : platform::make_folders(state_path_.substr(0, slash + 1));
  if (ok.ok()) ok = platform::replace_whole_file(state_path_, encode_calc_state(state), opener);
  if (!ok.ok()) s.tone(2000, 1);
}

// Any non-empty text asks for the field's value; it is not compared with kCalcCapture. A field
// without a block counts as no field, so F10 then beeps instead of exporting.
std::optional<int> Calculator::CALC(std::string_view capture) {
  ReadSystem* rs = wm_.active_read;
  EditField* field = rs != nullptr ? rs->GETACTIVE() : nullptr;
  if (field != nullptr && !field->block) field = nullptr;
  return calc_on(field, !capture.empty());
}

std::optional<int> Calculator::calc_on(EditField* field, bool capture) {
  if (state.running) return std::nullopt;
  state.running = true;
  // The destructor clears the flag on every way out, exceptions included. A flag left set would
  // make each later call return at once.
  struct Done {
    bool& f;
    ~Done() { f = false; }
  } done{state.running};
  return Run(*this, field).run(capture);
}

// Must name the same keys that SETCALCAMB binds.
bool Calculator::ISKEYCALCA(int key) { return key == K_ALT_F3 || key == K_F12; }

Screen::KeyAction Calculator::GETCALCAMB() {
  return [this] {
    if (!state.running) (void)CALC(kCalcCapture);
  };
}

void Calculator::SETCALCAMB(bool on) {
  Screen& s = wm_.screen();
  s.set_key_action(K_ALT_F3, on ? GETCALCAMB() : Screen::KeyAction{});
  s.set_key_action(K_F12, on ? GETCALCAMB() : Screen::KeyAction{});
}

void connect_calculator(ShellHooks& hooks, std::optional<WindowManager>& windows,
                        std::unique_ptr<Calculator>& calculator, std::string state_folder) {
  // Both hooks keep references to the caller's calculator, and this one to the windows as well, so
  // these objects must outlive the hooks.
  hooks.init_calculator = [&windows, &calculator, state_folder](Shell& shell) {
    if (!windows) return;
    const std::string folder = state_folder.empty()
                                   ? platform::workstation_settings(shell.settings().PCEXEPATH).user_state_folder
                                   : state_folder;
    calculator = std::make_unique<Calculator>(*windows, &shell, platform::path_in_folder(folder, kCalcStateFileName));
    calculator->INITCALC();
    // The callback holds a plain pointer, which is why unloading clears it. It calls calc_on
    // directly, so the field is used without the block test that CALC makes.
    Calculator* c = calculator.get();
    shell.settings().calc_on_field = [c](EditField& field) { return c->calc_on(&field, true); };
  };
  hooks.unload_calculator = [&calculator](Shell& shell) {
    if (!calculator) return;
    calculator->UNLOADCALC();
    shell.settings().calc_on_field = nullptr;
  };
}

}  // namespace lorgis::screen
