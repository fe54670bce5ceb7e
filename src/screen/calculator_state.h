// The calculator's whole state and its state file "tarvo.set".
//
// The file is exactly 600 bytes: a sequence of fields, each either the one
// byte 255 (empty) or a length byte followed by that many bytes. Numbers
// are 8 bytes (an IEEE-754 double, little-endian), logicals the length 1
// and "1" or "0". Order: the total length of the fields as a number (its
// own 9 bytes included); the 10 tape entries, each text and value; input
// text; shown text; shown value; tape count; accumulator; memory; pending
// operator; display mode; new-number flag; tape shown; input-full flag;
// window row; window column. Blanks fill the rest.
//
// The file is another program's (or a damaged) input as far as the reader
// is concerned: every length byte is checked against the bytes left and
// against the kind of its field, and any doubt gives the defaults.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace lorgis::screen {

inline constexpr std::size_t kCalcStateSize = 600;
inline constexpr int kCalcTapeSize = 10;
inline constexpr std::string_view kCalcStateFileName = "tarvo.set";

struct CalcTapeEntry {
  std::string text;  // empty: no entry
  double value = 0;
};

struct CalcState {
  std::string input;             // the number being typed or shown
  std::string shown;             // the number as shown
  double shown_value = 0;
  std::optional<double> accumulator;
  double memory = 0;
  int pending = 0;               // 0, or '+', '-', '*', '/'
  int mode = 2;                  // 0 roubles, 2 kopecks, 15 scientific
  bool new_number = false;       // the next digit starts a new number
  bool input_full = false;
  bool tape_shown = false;
  std::array<CalcTapeEntry, kCalcTapeSize> tape;
  int tape_count = 0;
  std::optional<int> row, col;   // window position; empty: centred
  // Not stored: whether a digit or the point was typed since the last
  // operator or "=", and whether the calculator runs now.
  bool typed = false;
  bool running = false;
};

// The 600 bytes of the state file.
std::string encode_calc_state(const CalcState& s);
// The state the bytes hold; nothing when they are not a valid state file.
std::optional<CalcState> decode_calc_state(std::string_view bytes);

}  // namespace lorgis::screen
