#include "text/cp866.h"

#include <gtest/gtest.h>

namespace lorgis::text {
namespace {

TEST(Cp866Literal, ConvertsAtCompileTime) {
  constexpr std::string_view s = "Запрос"_cp;
  static_assert(s.size() == 6);
  static_assert(static_cast<unsigned char>(s[0]) == 0x87);
  EXPECT_EQ(to_utf8(s), "Запрос");
  // Latin look-alikes stay Latin: "паpоль" with a Latin p is six bytes, one ASCII.
  constexpr std::string_view p = "паpоль"_cp;
  EXPECT_EQ(p[2], 'p');
  EXPECT_EQ(to_utf8("ЁёЯя═║№"_cp), "ЁёЯя═║№");
}

TEST(Cp866, RoundTripsEveryByte) {
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    EXPECT_EQ(from_utf8(to_utf8(one)), one) << "byte " << b;
  }
}

TEST(Cp866, UnknownCharactersBecomeQuestionMarks) {
  EXPECT_EQ(from_utf8("a€b"), "a?b");
  EXPECT_EQ(from_utf8(std::string("\xFF\xFE", 2)), "??");
  EXPECT_EQ(from_utf8(std::string("\xD0", 1)), "?");  // truncated sequence
}

TEST(Cp866, CaseFollowsRussianTable) {
  EXPECT_EQ(upper("абвгдеёжзийклмнопрстуфхцчшщъыьэюя abc"_cp),
            "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ ABC"_cp);
  EXPECT_EQ(lower("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ ABC"_cp),
            "абвгдеёжзийклмнопрстуфхцчшщъыьэюя abc"_cp);
  EXPECT_EQ(upper("═№"_cp), "═№"_cp);  // box drawing and signs have no case
}

}  // namespace
}  // namespace lorgis::text
