// What the calculator's keys do to its state, without any drawing: the
// number being typed, the accumulator with its pending operator, memory,
// display modes and the tape.
//
// Arithmetic is on doubles. A division by zero gives 0 (the same helper the
// reports divide with). A value becomes the input as the number written in
// 31 columns with as many decimals as fit (at most 29), then cut to the
// display mode: mode 0 no decimals, mode 2 exactly two, mode 15 at most 15
// with trailing zeros removed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "screen/calculator_state.h"

namespace lorgis::screen {

inline constexpr int kCalcTapeWidth = 33;
inline constexpr std::size_t kCalcFullInput = 29;
// The sign-change key's face (code page 866 shows it as "ё").
inline constexpr unsigned char kCalcSignFace = 241;

// What the window has to do after a key.
enum class CalcEffect {
  kNone,
  kBeep,        // the double beep: the key was refused
  kClose,       // Esc
  kExport,      // F10
  kToggleTape,  // F4
  kChooseTape,  // F9 with the tape shown
  kMoveUp,
  kMoveDown,
  kMoveLeft,
  kMoveRight,
};

// The number as shown: without its sign, "0" when empty, "'" between every
// three digits left of the point, "-" in front when negative.
std::string calc_display(std::string_view input);
// The input cut to a display mode.
std::string calc_normalise(std::string_view input, int mode);
// A value as input text (31 columns, as many decimals as fit); nothing
// when it does not fit even with one decimal.
std::optional<std::string> calc_value_text(double value);
// The numeric value of an input text.
double calc_value_of(std::string_view input);

class CalcEngine {
 public:
  explicit CalcEngine(CalcState& state) : s_(state) {}

  CalcEffect key(int key);

  // The value becomes the input, shown formatted (memory recall, capture, a
  // tape line chosen); false when it cannot be shown.
  bool set_value(double value);
  double value() const { return calc_value_of(s_.input); }
  void set_mode(int mode);
  void clear();
  void push_tape(std::string text, double value);

 private:
  CalcEffect digit(char c);
  CalcEffect point();
  bool calculate(int op);  // false: the result could not be shown
  void start_number_if_due();
  void shown_changed();

  CalcState& s_;
};

}  // namespace lorgis::screen
