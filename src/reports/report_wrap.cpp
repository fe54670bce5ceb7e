/*
 * Cuts a text into lines that fit a width. PWRAP works from the front: a bar within reach ends the
 * line, otherwise letter_classes turns the next stretch into classes and choose_break returns the
 * longest line its rules allow, with a cut at the full width when none applies. Text and classes
 * match character for character, so a position found in one cuts the other. A remainder that fits
 * goes to split_at_bars.
 */
#include "reports/report_wrap.h"

#include <algorithm>
#include <array>

#include "text/cp866.h"

namespace lorgis::reports {
namespace {

// Letter classes: the text is upper-cased, vowels become '@', consonants '#',
// sentence punctuation ','; every other byte stands for itself.
std::string letter_classes(std::string_view s) {
  static constexpr std::string_view kVowels = "УЕЫАОЭЯИЮEYUIOAJ"_cp;
  // The soft sign is in neither letter list, so it keeps its own byte for the last break rule.
  static constexpr std::string_view kConsonants = "ЙЦКНГШЩЗХЪФВПРЛДЖЧСМТБQWRTPSDFGHKLZXCVBNM"_cp;
  static constexpr std::string_view kPunctuation = ".,?!:;";
  std::string classes = text::upper(s);
  for (char& c : classes) {
    if (kVowels.find(c) != std::string_view::npos) {
      c = '@';
    } else if (kConsonants.find(c) != std::string_view::npos) {
      c = '#';
    } else if (kPunctuation.find(c) != std::string_view::npos) {
      c = ',';
    }
  }
  return classes;
}

struct BreakRule {
  std::string_view pattern;
  int look_ahead;
  bool hyphen;
  int keep;  // characters of the pattern that stay on the line
};

// Tried in this order; on equal break positions the later rule wins.
const std::array<BreakRule, 10>& break_rules() {
  static const std::array<BreakRule, 10> rules = {{
      {" ", 0, false, 1},
      {",", 0, false, 1},
      {"@####@", 4, true, 2},
      {"@###@", 2, true, 3},
      {"@##@", 2, true, 2},
      {"#@#@", 2, true, 2},
      {"@#@#@", 2, true, 3},
      {"#@@#@", 2, true, 3},
      {"#@@#", 2, true, 2},
      {"Ь"_cp, 0, true, 1},
  }};
  return rules;
}

struct BreakChoice {
  std::size_t length = 0;  // characters of the line; 0 when no rule applies
  bool hyphen = false;
};

BreakChoice choose_break(std::string_view classes, std::size_t width) {
  BreakChoice best;
  for (const BreakRule& rule : break_rules()) {
    // The window holds each rule to width - 1 characters. For width 10 and "@##@" it is 11 long,
    // so the pattern starts at 7 at the latest and keeps 2: 9 letters and the hyphen.
    std::size_t window = std::min(classes.size(), width + rule.look_ahead - 1);
    if (window < rule.pattern.size()) continue;
    std::size_t at = classes.substr(0, window).rfind(rule.pattern);
    if (at == std::string_view::npos) continue;
    std::size_t length = at + rule.keep;
    if (length >= best.length) best = {length, rule.hyphen};
    // No rule gives a longer line, so the first rule to reach this length wins, even over a later
    // one.
    if (length == width - 1) return best;
  }
  return best;
}

void split_at_bars(std::string_view rest, std::vector<WrappedLine>& lines) {
  for (;;) {
    std::size_t bar = rest.find('|');
    if (bar == std::string_view::npos) break;
    lines.push_back({std::string(rest.substr(0, bar)), false});
    rest.remove_prefix(bar + 1);
  }
  lines.push_back({std::string(rest), false});
}

}  // namespace

std::vector<WrappedLine> PWRAP(std::string_view text, int width) {
  const std::size_t w = static_cast<std::size_t>(std::max(width, 1));
  std::vector<WrappedLine> lines;
  std::string_view rest = text;
  while (rest.size() > w) {
    // One character beyond the width is searched, so at width 5 "abcde|fg" gives "abcde" and "fg".
    std::size_t bar = rest.substr(0, w + 1).find('|');
    if (bar != std::string_view::npos) {
      lines.push_back({std::string(rest.substr(0, bar)), false});
      rest.remove_prefix(bar + 1);
      continue;
    }
    // No rule looks further than w + 3 characters.
    BreakChoice choice = choose_break(letter_classes(rest.substr(0, w + 3)), w);
    if (choice.length == 0) {
      bool inside_word = rest[w - 1] != ' ' && rest[w] != ' ';
      choice = {w, inside_word};
    }
    lines.push_back({std::string(rest.substr(0, choice.length)), choice.hyphen});
    rest.remove_prefix(choice.length);
  }
  split_at_bars(rest, lines);
  return lines;
}

}  // namespace lorgis::reports
