// Replacing box codes in a line, and the shown length of a line that carries them.

#include "reports/box_codes.h"

#include <array>

#include "text/cp866.h"

namespace lorgis::reports {
namespace {

constexpr char kLead = '\x01';

// Replacement of codes 01..11; index 0 is unused.
const std::array<std::string_view, 12> kBoxDrawing = {
    "", "│"_cp, "─"_cp, "┌"_cp, "┬"_cp, "┐"_cp, "├"_cp, "┼"_cp, "┤"_cp, "└"_cp, "┴"_cp, "┘"_cp,
};

// The code number at line[i] (which holds chr(1)), or 0 when none follows.
int code_at(std::string_view line, std::size_t i) {
  if (i + 2 >= line.size()) return 0;
  char d1 = line[i + 1];
  char d2 = line[i + 2];
  if (d1 < '0' || d1 > '9' || d2 < '0' || d2 > '9') return 0;
  int n = (d1 - '0') * 10 + (d2 - '0');
  return n >= 1 && n <= 11 ? n : 0;
}

}  // namespace

std::string box_code(BOXCODE code) {
  int n = static_cast<int>(code);
  std::string s(1, kLead);
  s += static_cast<char>('0' + n / 10);
  s += static_cast<char>('0' + n % 10);
  return s;
}

std::string box_run(BOXCODE code, int n) {
  std::string one = box_code(code);
  std::string s;
  if (n <= 0) return s;
  s.reserve(one.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) s += one;
  return s;
}

std::string replace_box_codes(std::string_view line, BoxScheme scheme) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    int n = line[i] == kLead ? code_at(line, i) : 0;
    if (n == 0) {
      out += line[i];
      continue;
    }
    if (scheme == BoxScheme::kAscii) {
      out += n == 1 ? '|' : '-';
    } else {
      out += kBoxDrawing[static_cast<std::size_t>(n)];
    }
    i += 2;
  }
  return out;
}

std::size_t shown_length(std::string_view line) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == kLead && code_at(line, i) != 0) i += 2;
    ++n;
  }
  return n;
}

}  // namespace lorgis::reports
