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
  for (const WrappedLine& l : lines) s += "[" + text::to_utf8(l.text) + (l.hyphen ? "]- " : "] ");
  return s;
}

TEST(Pwrap, BreaksAsTheSystemDoes) {
  const std::vector<WrapCase> cases = {
      {"Итого за период", 10, {{"Итого за ", false}, {"период", false}}},
      {"Посещений", 6, {{"Посе", true}, {"щений", false}}},
      {"А|Б", 10, {{"А", false}, {"Б", false}}},
      {"123456789012", 5, {{"12345", true}, {"67890", true}, {"12", false}}},
      {"", 5, {{"", false}}},
      {"Пролечен|в кругл.|стац-ре|всего",
       8,
       {{"Пролечен", false}, {"в кругл.", false}, {"стац-ре", false}, {"всего", false}}},
      {"Сумма", 5, {{"Сумма", false}}},
      {"Всего|посещ.", 6, {{"Всего", false}, {"посещ.", false}}},
      {"ab cd,ef", 4, {{"ab ", false}, {"cd,", false}, {"ef", false}}},
      {"Дни|лечен", 5, {{"Дни", false}, {"лечен", false}}},
      {"12345 678", 5, {{"12345", false}, {" 678", false}}},
  };
  for (const WrapCase& c : cases) {
    std::vector<WrappedLine> got = PWRAP(text::from_utf8(c.text), c.width);
    std::vector<WrappedLine> want;
    for (const auto& [t, h] : c.lines) want.push_back({text::from_utf8(t), h});
    EXPECT_EQ(show(got), show(want)) << "text \"" << c.text << "\" width " << c.width;
  }
}

TEST(Pwrap, NeverLoopsOnTinyWidths) {
  std::vector<WrappedLine> one = PWRAP("abc"_cp, 1);
  ASSERT_EQ(one.size(), 3u);
  EXPECT_EQ(one[0].text, "a");
  for (int width : {-3, 0}) {  // no room for a character: only "|" breaks
    std::vector<WrappedLine> got = PWRAP("abc|d"_cp, width);
    ASSERT_EQ(got.size(), 2u) << "width " << width;
    EXPECT_EQ(got[0].text, "abc");
  }
}

}  // namespace
}  // namespace lorgis::screen
