#include "screen/word_wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cp866.h"

namespace lorgis::screen {
namespace {

struct WrapCase {
  std::string_view text;  // UTF-8
  int width;
  std::vector<std::pair<std::string_view, bool>> lines;  // UTF-8 text, hyphen
};

std::string show(const std::vector<WrappedLine>& lines) {
  std::string s;
  for (const auto& l : lines) s += "[" + text::to_utf8(l.text) + (l.hyphen ? "-" : "") + "]";
  return s;
}

TEST(WordWrap, Table) {
  const std::vector<WrapCase> cases = {
      {"Итого за период", 10, {{"Итого за ", false}, {"период", false}}},
      {"Посещений", 6, {{"Посе", true}, {"щений", false}}},
      {"А|Б", 10, {{"А", false}, {"Б", false}}},
      {"123456789012", 5, {{"12345", true}, {"67890", true}, {"12", false}}},
      {"", 10, {{"", false}}},
      {"Пролечен|в кругл.|стац-ре|всего", 8,
       {{"Пролечен", false}, {"в кругл.", false}, {"стац-ре", false}, {"всего", false}}},
      // Fits as a whole: no break.
      {"Сумма", 5, {{"Сумма", false}}},
      // A punctuation mark ends the line after itself.
      {"Итого,всего", 8, {{"Итого,", false}, {"всего", false}}},
      // No break point and a blank right after the cut: no hyphen.
      {"12345 67", 5, {{"12345", false}, {" 67", false}}},
      // The soft sign ends a syllable.
      {"МЕДЬЮ", 4, {{"МЕДЬ", true}, {"Ю", false}}},
      // Separators at the ends and in a row make no empty lines.
      {"|Запрос||Да|", 20, {{"Запрос", false}, {"Да", false}}},
      // Latin words hyphenate too.
      {"Hospital", 5, {{"Hos", true}, {"pital", false}}},
  };
  for (const auto& c : cases) {
    std::vector<WrappedLine> want;
    for (const auto& [t, h] : c.lines) want.push_back({text::from_utf8(t), h});
    const auto got = PWRAP(text::from_utf8(c.text), c.width);
    EXPECT_EQ(got, want) << "text \"" << c.text << "\" width " << c.width << " gave " << show(got);
  }
}

TEST(WordWrap, WidthBelowOneDoesNotLoop) {
  for (int width : {0, -1, -100}) {
    const auto got = PWRAP("ab|cd"_cp, width);
    ASSERT_EQ(got.size(), 2u) << width;
    EXPECT_EQ(got[0].text, "ab");
    EXPECT_EQ(got[1].text, "cd");
    EXPECT_EQ(PWRAP("", width).size(), 1u);
  }
}

TEST(WordWrap, WidthOneTakesACharacterPerLine) {
  const auto got = PWRAP("abc", 1);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[2].text, "c");
}

TEST(WordWrap, EveryLineFitsAndNothingIsLost) {
  const std::string text(
      "Количество пролеченных больных в круглосуточном стационаре, всего: 12345 (тыс.)"_cp);
  for (int width = 1; width <= 30; ++width) {
    std::string joined;
    for (const auto& l : PWRAP(text, width)) {
      // A hyphenated line leaves room for its "-" unless it had to be cut.
      EXPECT_LE(static_cast<int>(l.text.size()), width) << width;
      joined += l.text;
    }
    EXPECT_EQ(joined, text) << width;
  }
}

}  // namespace
}  // namespace lorgis::screen

namespace lorgis::screen {
namespace {

// Random texts of letters, blanks, punctuation and bars: every line fits,
// no character but the bars is lost, and no line is empty.
TEST(WordWrap, RandomTextsKeepEveryCharacter) {
  const std::string alphabet = std::string("абвгдеёжзийклмнопрстуфхцчшщъыьэюя"_cp) + "AEIOUXYZ .,;!?|0123456789";
  unsigned seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const unsigned len = next() % 60;
    for (unsigned i = 0; i < len; ++i) text += alphabet[next() % alphabet.size()];
    const int width = static_cast<int>(next() % 24) - 2;
    const auto lines = PWRAP(text, width);
    std::string joined, want;
    for (char c : text)
      if (c != '|') want += c;
    for (const auto& l : lines) {
      if (width >= 1) {
        EXPECT_LE(static_cast<int>(l.text.size()), width) << "\"" << text << "\" " << width;
      }
      if (lines.size() > 1) {
        EXPECT_FALSE(l.text.empty()) << "\"" << text << "\" " << width;
      }
      joined += l.text;
    }
    EXPECT_EQ(joined, want) << "\"" << text << "\" " << width;
  }
}

}  // namespace
}  // namespace lorgis::screen
