// Word wrap of captions, titles, footers and long table cells.
//
// The break points decide the look of every printed table, so they follow
// the system's own rules exactly: a "|" forces a break; otherwise the line
// ends after a blank or punctuation, or inside a word at a syllable boundary
// found by patterns of vowels (@) and consonants (#), or after the soft sign;
// a line broken inside a word is flagged so that the caller prints "-"
// behind it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lorgis::reports {

struct WrappedLine {
  std::string text;     // code page 866; a blank at the break stays at its end
  bool hyphen = false;  // broken inside a word: print "-" behind it
};

// Breaks text into lines of at most `width` characters (a hyphenated line
// leaves room for its "-", except when no rule applies and the line is cut
// at the width). An empty text gives one empty line. Widths below 1 count
// as 1.
std::vector<WrappedLine> PWRAP(std::string_view text, int width);

}  // namespace lorgis::reports
