// The switch help screen: what the start-up switches mean, with a check
// mark at the value of each position in force.
#include "screen/shell.h"
#include "screen/shell_texts.h"

namespace lorgis::screen {

namespace {

using namespace shell_texts;

constexpr int kRightColumn = 37;
constexpr int kRuleWidth = 79;

// The two credit lines.
constexpr std::string_view kCredit1 = "Экранная библиотека программы учёта счетов ГЛАВФОНД"_cp;
constexpr std::string_view kCredit2 = "Переключатели хранятся в файле lorgis.swt папки установки"_cp;

// The first character of the text is the switch letter it stands for, so the text must not be
// empty. With "03AP69" and pos 4, a text starting with "6" gets the mark. Both prefixes are two
// cells wide, which keeps the texts aligned, and a switch string too short for pos marks nothing.
std::string option(std::string_view switches, std::size_t pos, std::string_view text) {
  bool current = pos < switches.size() && switches[pos] == text[0];
  return (current ? std::string("√ "_cp) : std::string("  ")) + std::string(text);
}

std::string repeat(std::string_view ch, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += ch;
  return s;
}

std::vector<std::string> left_column(std::string_view sw) {
  std::vector<std::string> l;
  l.emplace_back(kPaletteHeading);
  for (auto t : {kOptA, kOptE, kOptC, kOptB, kOptM}) l.push_back(option(sw, 2, t));
  l.emplace_back(kFontHeading);
  for (auto t : {kOptP, kOptF}) l.push_back(option(sw, 3, t));
  // A box titled "Команды" over columns 0..36.
  constexpr int inner = kRightColumn - 2;
  int title = static_cast<int>(kCommandsTitle.size());
  // Text is one byte per cell, so size() is the width. The right side takes the odd cell: a title
  // of 10 in the 35 inner cells gets 12 dashes before it and 13 after.
  int before = (inner - title) / 2;
  l.push_back(std::string("┌"_cp) + repeat("─"_cp, before) + std::string(kCommandsTitle) +
              repeat("─"_cp, inner - title - before) + std::string("┐"_cp));
  std::string edit = std::string(kCmdEdit) + "`" + std::string(kCmdEdit2);
  for (std::string t : {std::string(kCmdHelp), std::string(kCmdStore), edit}) {
    // Pads a short text and cuts a long one to the inner width, so the right border stays in its
    // column.
    t.resize(static_cast<std::size_t>(inner), ' ');
    l.push_back(std::string("│"_cp) + t + std::string("│"_cp));
  }
  l.push_back(std::string("└"_cp) + repeat("─"_cp, inner) + std::string("┘"_cp));
  return l;
}

std::vector<std::string> right_column(std::string_view sw) {
  std::vector<std::string> r;
  r.emplace_back(kStartHeading);
  for (auto t : {kOpt0, kOpt1, kOpt2}) r.push_back(option(sw, 0, t));
  r.emplace_back(kExitHeading);
  for (auto t : {kOpt3, kOpt4, kOpt5}) r.push_back(option(sw, 1, t));
  r.emplace_back(kPrintHeading);
  for (auto t : {kOpt6, kOpt7}) r.push_back(option(sw, 4, t));
  for (auto t : {kOpt8, kOpt9}) r.push_back(option(sw, 5, t));
  return r;
}

}  // namespace

// XPMAIN prints these same lines on the normal screen after the run, so they carry no colours or
// positions. The left column has 14 lines and the right 13; with 5 lines above and 3 below that
// makes 22, which fits 25 rows.
std::vector<std::string> credits_lines(std::string_view switches) {
  std::vector<std::string> lines;
  lines.emplace_back();
  lines.emplace_back(kCredit1);
  lines.emplace_back(kCreditsTitle);
  lines.push_back(repeat("─"_cp, kRuleWidth));
  lines.emplace_back(kSwitchesHeading);
  auto left = left_column(switches);
  auto right = right_column(switches);
  std::size_t n = std::max(left.size(), right.size());
  for (std::size_t i = 0; i < n; ++i) {
    std::string line = i < left.size() ? left[i] : std::string();
    if (i < right.size()) {
      // Brings the left part to exactly 37 cells, so the right column starts at the same place on
      // each row, even beside a shorter left line.
      line.resize(kRightColumn, ' ');
      line += right[i];
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(std::move(line));
  }
  lines.emplace_back();
  lines.emplace_back(kBracesNote);
  lines.emplace_back(kCredit2);
  return lines;
}

void Shell::CREDITS(std::string_view switch_string) {
  DisplayBatch batch(screen_);
  Attr attr = parse_color("+W/N");
  screen_.clear(attr);
  auto lines = credits_lines(switch_string);
  for (std::size_t i = 0; i < lines.size(); ++i) screen_.put(static_cast<int>(i), 0, lines[i], attr);
  // The cursor goes to the row below the last line, row 22 for the 22 lines.
  screen_.set_cursor(static_cast<int>(lines.size()), 0);
}

}  // namespace lorgis::screen
