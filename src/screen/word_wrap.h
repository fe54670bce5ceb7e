// PWRAP: breaking a text into lines of a given width.
//
// Every report caption, title, footer, long table cell and browser header
// goes through it, so its break points decide the look of all output.
//
// A "|" forces a line break. Otherwise a line ends, by preference, after a
// blank or a punctuation mark; failing that, a word is hyphenated between
// syllables found by patterns of vowels (@) and consonants (#) of the
// upper-cased text (Russian and Latin):
//
//   pattern   look-ahead  hyphen  the line ends after
//   " "       0           no      the blank
//   ","       0           no      the punctuation mark (any of . , ? ! : ;)
//   "@####@"  4           yes     the vowel and the first consonant
//   "@###@"   2           yes     the vowel and two consonants
//   "@##@"    2           yes     the vowel and one consonant
//   "#@#@"    2           yes     consonant and vowel
//   "@#@#@"   2           yes     vowel, consonant, vowel
//   "#@@#@"   2           yes     consonant and two vowels
//   "#@@#"    2           yes     consonant and vowel
//   "Ь"       0           yes     the soft sign
//
// A character outside both classes (digit, Ё, other signs) matches only a
// pattern written with it. Every break lies at or before width - 1, so the
// "-" a caller prints behind a hyphenated line still fits.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lorgis::screen {

struct WrappedLine {
  std::string text;
  bool hyphen = false;  // broken inside a word: the caller prints "-" behind it
  friend bool operator==(const WrappedLine&, const WrappedLine&) = default;
};

// The lines of `text` (code page 866) at most `width` characters wide.
// An empty text gives one empty line. A "|" at the start or end of a text,
// or two in a row, gives no empty line. A width below 1 cannot hold a
// character: the text is then only split at its "|" marks.
std::vector<WrappedLine> PWRAP(std::string_view text, int width);

}  // namespace lorgis::screen
