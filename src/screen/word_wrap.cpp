// PWRAP: the break rules by letter class and the split of a text into lines
// of a given width.
#include "screen/word_wrap.h"

#include <array>
#include <cstring>

#include "text/cp866.h"

namespace lorgis::screen {
namespace {

// Letter class of one character: '@' vowel, '#' consonant, ',' punctuation,
// otherwise the (upper-cased) character itself.
unsigned char letter_class(unsigned char c) {
  static constexpr std::string_view kVowels = "УЕЫАОЭЯИЮEYUIOAJ"_cp;
  static constexpr std::string_view kConsonants = "ЙЦКНГШЩЗХЪФВПРЛДЖЧСМТБQWRTPSDFGHKLZXCVBNM"_cp;
  static constexpr std::string_view kPunctuation = ".,?!:;";
  const unsigned char u = text::upper(c);
  if (kVowels.find(static_cast<char>(u)) != std::string_view::npos) return '@';
  if (kConsonants.find(static_cast<char>(u)) != std::string_view::npos) return '#';
  if (kPunctuation.find(static_cast<char>(u)) != std::string_view::npos) return ',';
  // Blank, "|", digits and "Ь" stand for themselves, which lets " " and "Ь" match as patterns and
  // keeps any pattern from reaching across a "|".
  return u;
}

// The pattern's size less look_ahead is what stays on the line: "@##@" with 2 splits "window" at
// width 5 into "win", hyphenated, and "dow".
struct BreakRule {
  std::string_view pattern;
  int look_ahead;  // pattern characters that stay on the next line
  bool hyphen;
};

const std::array<BreakRule, 10>& break_rules() {
  static const std::array<BreakRule, 10> rules = {{
      {" ", 0, false},
      {",", 0, false},
      {"@####@", 4, true},
      {"@###@", 2, true},
      {"@##@", 2, true},
      {"#@#@", 2, true},
      {"@#@#@", 2, true},
      {"#@@#@", 2, true},
      {"#@@#", 2, true},
      {"Ь"_cp, 0, true},
  }};
  return rules;
}

// Appends a piece unless it is empty (separators never make empty lines).
void add_line(std::vector<WrappedLine>& out, std::string_view piece, bool hyphen) {
  if (!piece.empty()) out.push_back({std::string(piece), hyphen});
}

// Knows no width, so PWRAP hands it only a tail that already fits, or the whole text when width is
// below 1.
void split_at_bars(std::vector<WrappedLine>& out, std::string_view rest) {
  for (;;) {
    const std::size_t bar = rest.find('|');
    if (bar == std::string_view::npos) break;
    add_line(out, rest.substr(0, bar), false);
    rest.remove_prefix(bar + 1);
  }
  add_line(out, rest, false);
}

}  // namespace

std::vector<WrappedLine> PWRAP(std::string_view text, int width) {
  std::vector<WrappedLine> out;
  if (width >= 1) {
    const std::size_t w = static_cast<std::size_t>(width);
    // One class per byte, so an offset into the text holds here too.
    std::string classes(text.size(), ' ');
    for (std::size_t i = 0; i < text.size(); ++i)
      classes[i] = static_cast<char>(letter_class(static_cast<unsigned char>(text[i])));

    std::size_t start = 0;  // the remaining text begins here
    while (text.size() - start > w) {
      const std::string_view rest = text.substr(start);
      // Looks one place past the width, so a "|" right behind a full line of w characters ends
      // that line before any pattern is tried.
      const std::size_t bar = rest.substr(0, w + 1).find('|');
      if (bar != std::string_view::npos) {
        add_line(out, rest.substr(0, bar), false);
        start += bar + 1;
        continue;
      }
      const std::string_view cls = std::string_view(classes).substr(start);
      std::size_t best = 0;  // line length, 0 = no break found
      bool best_hyphen = false;
      for (const BreakRule& rule : break_rules()) {
        const std::size_t len = rule.pattern.size();
        const std::size_t keep = len - static_cast<std::size_t>(rule.look_ahead);
        // Keeps the break at w - 1 or before: with w = 10 and "@##@" the window is 11, the last
        // start 7 and the break 9.
        const std::size_t window = std::min(cls.size(), w + static_cast<std::size_t>(rule.look_ahead) - 1);
        if (window < len) continue;
        std::size_t found = 0;
        for (std::size_t p = window - len + 1; p-- > 0;) {
          if (cls.compare(p, len, rule.pattern) == 0) {
            found = p + keep;
            break;
          }
        }
        if (found == 0) continue;
        // The longest line wins whichever rule found it, so an early blank loses to a later
        // syllable break.
        if (found >= best) {
          best = found;
          best_hyphen = rule.hyphen;
        }
        // No rule can break later than this.
        if (found == w - 1) break;
      }
      // A best left at 0 would never advance start. More than w characters remain here, so rest[w]
      // exists.
      if (best == 0) {
        best = w;
        best_hyphen = rest[w - 1] != ' ' && rest[w] != ' ';
      }
      add_line(out, rest.substr(0, best), best_hyphen);
      start += best;
    }
    split_at_bars(out, text.substr(start));
  } else {
    split_at_bars(out, text);
  }
  // A text of nothing but "|" marks also ends up here.
  if (out.empty()) out.push_back({});
  return out;
}

}  // namespace lorgis::screen
