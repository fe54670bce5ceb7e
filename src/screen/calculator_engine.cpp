// The calculator's keys applied to its state: digits, operators, memory,
// display modes and the tape; numbers shown on the display.
#include "screen/calculator_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "screen/keys.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::screen {

namespace {

// Keeps the number being entered as text and turns key codes into changes of CalcState. key()
// handles digits, operators, memory and modes itself, while work for the window, such as moving,
// closing or exporting, goes back to the caller as a CalcEffect. A change of the input must end in
// shown_changed(), because the display and the tape read the text and value derived there.
// Operators work strictly from left to right through one accumulator and one pending operator.
std::string alltrim_text(std::string_view t) { return std::string(xbase::alltrim(t)); }

constexpr int kColumns = 31;
constexpr int kMaxDecimals = 29;
constexpr int kSignificantDigits = 15;

bool is_clear_key(int key) {
  // "c" and "C" in both layouts (the Cyrillic letters share the key).
  static const std::string cyrillic = std::string("сС"_cp);
  // The range test comes before the cast: a larger key code cut down to one byte could look like
  // one of the letters.
  return key == 'c' || key == 'C' || key == K_END ||
         (key > 0 && key < 256 && cyrillic.find(static_cast<char>(key)) != std::string::npos);
}

}  // namespace

std::string calc_display(std::string_view input) {
  std::string body = alltrim_text(input);
  const bool negative = !body.empty() && body[0] == '-';
  if (negative) body.erase(0, 1);
  body = alltrim_text(body);
  if (body.empty()) body = "0";
  const std::size_t dot = body.find('.');
  std::string whole = body.substr(0, dot);
  const std::string rest = dot == std::string::npos ? std::string() : body.substr(dot);
  if (whole.empty()) whole = "0";
  std::string grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += '\'';
    grouped += whole[i];
  }
  return (negative ? "-" : "") + grouped + rest;
}

// Cuts and does not round: 12.99 is 12 in mode 0, and 1.239 is 1.23 in mode 2, where 1.5 is padded
// to 1.50. Other modes keep up to 15 decimals and drop trailing zeros, so 3.000 becomes 3, while
// 100 without a point keeps its zeros.
std::string calc_normalise(std::string_view input, int mode) {
  std::string t = alltrim_text(input);
  const std::size_t dot = t.find('.');
  if (mode == 0) {
    if (dot != std::string::npos) t.erase(dot);
  } else if (mode == 2) {
    if (dot == std::string::npos) t += ".00";
    else t = (t + "00").substr(0, dot + 3);
  } else if (dot != std::string::npos) {
    if (t.size() > dot + 16) t.erase(dot + 16);
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
  }
  if (t.empty() || t == "-") t = "0";
  return t;
}

std::optional<std::string> calc_value_text(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  if (value == 0) value = 0;  // no "-0"
  char buf[512];
  // A double holds fifteen significant digits for certain; the digits past
  // them are the binary fraction's error, not the number's. The text keeps
  // fifteen, so that cutting it to kopecks cuts the decimal value: 1.15 x
  // 100 is 115.00, never the 114.99 that 114.99999999999998... would give.
  int decimals = kMaxDecimals;
  if (value != 0) {
    // The exponent sets the decimals. For 115 it is 2, which leaves 15 - 1 - 2 = 12; for
    // 0.00001234 it is -5, which gives 19.
    std::snprintf(buf, sizeof buf, "%.14e", value);
    const char* e = std::strchr(buf, 'e');
    const int exponent = e != nullptr ? std::atoi(e + 1) : 0;
    decimals = std::clamp(kSignificantDigits - 1 - exponent, 1, kMaxDecimals);
  }
  // Gives up decimals until the text fits. 1e28 with one decimal takes just 31 characters; 1e29
  // needs 32 and gives nothing.
  for (int d = decimals; d >= 1; --d) {
    const int n = std::snprintf(buf, sizeof buf, "%.*f", d, value);
    if (n > 0 && n <= kColumns) return std::string(buf, static_cast<std::size_t>(n));
  }
  return std::nullopt;
}

double calc_value_of(std::string_view input) {
  const std::string t = alltrim_text(input);
  if (t.empty()) return 0;
  // strtod stops at the first character it cannot use, so the text must come without separators:
  // 1'234 would give 1.
  return std::strtod(t.c_str(), nullptr);
}

void CalcEngine::shown_changed() {
  s_.shown = calc_display(s_.input);
  s_.shown_value = calc_value_of(s_.input);
}

void CalcEngine::push_tape(std::string text, double value) {
  if (text.size() > static_cast<std::size_t>(kCalcTapeWidth)) text.erase(0, text.size() - kCalcTapeWidth);
  if (s_.tape_count == kCalcTapeSize) {
    for (int i = 1; i < kCalcTapeSize; ++i) s_.tape[static_cast<std::size_t>(i - 1)] = s_.tape[static_cast<std::size_t>(i)];
    --s_.tape_count;
  }
  s_.tape[static_cast<std::size_t>(s_.tape_count++)] = {xbase::padl(text, kCalcTapeWidth), value};
}

bool CalcEngine::set_value(double value) {
  auto text = calc_value_text(value);
  if (!text) return false;
  // new_number lets the next digit replace this value, while typed makes it count as an operand,
  // so 5 + MR = adds the memory.
  s_.input = calc_normalise(*text, s_.mode);
  s_.input_full = false;
  s_.new_number = true;
  s_.typed = true;
  shown_changed();
  return true;
}

void CalcEngine::set_mode(int mode) {
  s_.mode = mode;
  // The cut is lasting: 12.50 switched to mode 0 and back to mode 2 is 12.00.
  if (!s_.input.empty()) s_.input = calc_normalise(s_.input, mode);
  shown_changed();
}

// Ends the running calculation; memory, tape and mode stay.
void CalcEngine::clear() {
  s_.input.clear();
  s_.accumulator.reset();
  s_.pending = 0;
  s_.new_number = s_.input_full = s_.typed = false;
  shown_changed();
}

void CalcEngine::start_number_if_due() {
  if (!s_.new_number) return;
  s_.input.clear();
  s_.new_number = false;
  s_.input_full = false;
}

CalcEffect CalcEngine::digit(char c) {
  start_number_if_due();
  if (s_.input_full) return CalcEffect::kBeep;
  s_.input += c;
  s_.typed = true;
  shown_changed();
  s_.input_full = s_.shown.size() >= kCalcFullInput;
  return CalcEffect::kNone;
}

CalcEffect CalcEngine::point() {
  start_number_if_due();
  if (s_.input_full || s_.input.find('.') != std::string::npos) return CalcEffect::kBeep;
  return digit('.');
}

bool CalcEngine::calculate(int op) {
  const double v = value();
  bool shown = true;
  // 2 + 3 * 4 = gives 20, because the * first finishes 2 + 3. An operator pressed right after
  // another only replaces it, as typed is false, but = uses the shown number again: 5 + = gives
  // 10.
  if (s_.pending == 0 || !s_.accumulator) {
    s_.accumulator = v;
  } else if (op == '=' || s_.typed) {
    const double a = *s_.accumulator;
    double r = 0;
    switch (s_.pending) {
      case '+': r = a + v; break;
      case '-': r = a - v; break;
      case '*': r = a * v; break;
      default: r = xbase::safe_div(a, v); break;
    }
    // A result that cannot be shown keeps the old accumulator.
    if (calc_value_text(r)) s_.accumulator = r;
    else shown = false;
  }
  auto text = calc_value_text(*s_.accumulator);
  // Only the input is cut to the mode; the accumulator keeps the full result. In mode 0, 7 / 2 *
  // shows 3, yet going on with 2 = gives 7.
  s_.input = calc_normalise(text.value_or("0"), s_.mode);
  shown_changed();
  s_.new_number = true;
  s_.input_full = false;
  s_.typed = false;
  s_.pending = op == '=' ? 0 : op;
  return shown;
}

CalcEffect CalcEngine::key(int key) {
  if (key >= '0' && key <= '9') return digit(static_cast<char>(key));
  if (is_clear_key(key)) {
    clear();
    return CalcEffect::kNone;
  }
  switch (key) {
    case '.': return point();
    case '+':
    case '-':
    case '*':
    case '/':
      // The tape entry comes before calculate(), which replaces the shown number with the result.
      push_tape(s_.shown + static_cast<char>(key), s_.shown_value);
      return calculate(key) ? CalcEffect::kNone : CalcEffect::kBeep;
    case '=':
    case K_ENTER: {
      push_tape(s_.shown + "=", s_.shown_value);
      const bool shown = calculate('=');
      push_tape(s_.shown + " ", s_.shown_value);
      push_tape(std::string("─────────────────────────────────"_cp), 0);
      return shown ? CalcEffect::kNone : CalcEffect::kBeep;
    }
    case K_BS:
      if (s_.input.empty()) return CalcEffect::kBeep;
      s_.input.pop_back();
      if (s_.input == "-") s_.input.clear();
      s_.new_number = s_.input_full = false;
      s_.typed = true;
      shown_changed();
      return CalcEffect::kNone;
    case K_INS: return set_value(s_.memory) ? CalcEffect::kNone : CalcEffect::kBeep;
    case K_HOME: s_.memory -= value(); return CalcEffect::kNone;
    case K_PGUP: s_.memory += value(); return CalcEffect::kNone;
    case K_DEL: s_.memory = 0; return CalcEffect::kNone;
    case K_PGDN:
      if (s_.input.empty()) return CalcEffect::kBeep;
      if (s_.input[0] == '-') s_.input.erase(0, 1);
      else s_.input.insert(0, 1, '-');
      // A result with its sign turned counts as a new operand; new_number is left alone, so the
      // next digit still starts afresh after a result.
      s_.typed = true;
      shown_changed();
      return CalcEffect::kNone;
    case K_SPACE: set_mode(s_.mode == 0 ? 2 : s_.mode == 2 ? 15 : 0); return CalcEffect::kNone;
    case K_F5: set_mode(0); return CalcEffect::kNone;
    case K_F6: set_mode(2); return CalcEffect::kNone;
    case K_F7: set_mode(15); return CalcEffect::kNone;
    case K_F4: return CalcEffect::kToggleTape;
    case K_F9: return s_.tape_shown ? CalcEffect::kChooseTape : CalcEffect::kBeep;
    case K_F10: return CalcEffect::kExport;
    case K_ESC: return CalcEffect::kClose;
    case K_UP: return CalcEffect::kMoveUp;
    case K_DOWN: return CalcEffect::kMoveDown;
    case K_LEFT: return CalcEffect::kMoveLeft;
    case K_RIGHT: return CalcEffect::kMoveRight;
    default: return CalcEffect::kBeep;
  }
}

}  // namespace lorgis::screen
