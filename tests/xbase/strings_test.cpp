#include "xbase/strings.h"

#include <gtest/gtest.h>

#include "text/cp866.h"

namespace lorgis::xbase {
namespace {

TEST(Pad, PadsAndCuts) {
  EXPECT_EQ(padr("ab", 5), "ab   ");
  EXPECT_EQ(padl("ab", 5), "   ab");
  EXPECT_EQ(padc("ab", 5), " ab  ");
  EXPECT_EQ(padc("ab", 6, '*'), "**ab**");
  EXPECT_EQ(padr("abcdef", 3), "abc");
  EXPECT_EQ(padl("abcdef", 3), "def");
  EXPECT_EQ(padc("abcdef", 3), "abc");
  EXPECT_EQ(padr("ab", 0), "");
  EXPECT_EQ(padl("ab", -3), "");
  EXPECT_EQ(padr("ab", 4, '.'), "ab..");
  EXPECT_EQ(pad_source(Value(12)), "12");
  EXPECT_EQ(pad_source(Value(Date::from_ymd(2024, 1, 2))), "02.01.2024");
  EXPECT_EQ(pad_source(Value(true)), "T");
}

TEST(Trim, Blanks) {
  EXPECT_EQ(rtrim("  ab  "), "  ab");
  EXPECT_EQ(trim("  ab  "), "  ab");
  EXPECT_EQ(ltrim("  ab  "), "ab  ");
  EXPECT_EQ(alltrim("  ab  "), "ab");
  EXPECT_EQ(alltrim("    "), "");
  EXPECT_EQ(alltrim(""), "");
}

// Long blank tails go eight at a time: every length and tail around that.
TEST(Trim, LongBlankTails) {
  for (std::size_t body = 0; body <= 10; ++body)
    for (std::size_t tail = 0; tail <= 25; ++tail) {
      const std::string text = std::string(body, 'x') + std::string(tail, ' ');
      EXPECT_EQ(rtrim(text), std::string(body, 'x')) << body << "+" << tail;
      const std::string inner = "a" + std::string(body, ' ') + "b" + std::string(tail, ' ');
      EXPECT_EQ(rtrim(inner), inner.substr(0, body + 2)) << body << "+" << tail;
    }
  EXPECT_EQ(rtrim(std::string(16, ' ') + "\t" + std::string(9, ' ')), std::string(16, ' ') + "\t");
}

// Blanks are skipped by whole words: one or two other bytes (bytes that
// differ from a blank in one bit too) at every place of every length past
// a few words, against a byte-by-byte trim.
TEST(Trim, LastOtherByteAtEveryPlace) {
  const auto by_bytes = [](std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return s.substr(0, n);
  };
  const char others[] = {'x', '\0', '\x21', '\x30', '\xa0', '\xff', '\t'};
  for (std::size_t len = 0; len <= 80; ++len)
    for (std::size_t at = 0; at < len; ++at)
      for (const char c : others)
        for (std::size_t before = 0; before <= at; before += 7) {
          std::string text(len, ' ');
          text[at] = c;
          text[before] = 'y';
          ASSERT_EQ(rtrim(text), by_bytes(text)) << len << " " << at << " " << before << " " << int(c);
          ASSERT_EQ(rtrim(text).data(), text.data());
        }
  // Wider texts, as wide as the record's widest text fields and past them:
  // one other byte at every place.
  for (std::size_t len = 81; len <= 300; ++len)
    for (std::size_t at = 0; at < len; ++at)
      for (const char c : others) {
        std::string text(len, ' ');
        text[at] = c;
        ASSERT_EQ(rtrim(text), by_bytes(text)) << len << " " << at << " " << int(c);
      }
}

TEST(Search, AtRatContains) {
  EXPECT_EQ(at("b", "abcb"), 2u);
  EXPECT_EQ(rat("b", "abcb"), 4u);
  EXPECT_EQ(at("x", "abc"), 0u);
  EXPECT_EQ(at("", "abc"), 0u);
  EXPECT_EQ(rat("", "abc"), 0u);
  EXPECT_EQ(at("abcd", "abc"), 0u);
  EXPECT_TRUE(contains("bc", "abcd"));
  EXPECT_FALSE(contains("x", "abcd"));
  EXPECT_FALSE(contains("", "abcd"));  // an empty left text is in nothing
  EXPECT_FALSE(contains("", ""));
}

TEST(Substr, EdgeCases) {
  struct Case {
    std::int64_t start;
    std::optional<std::int64_t> count;
    const char* expected;
  };
  const Case cases[] = {
      {1, {}, "abcdef"}, {2, 3, "bcd"},   {0, 2, "ab"},     {-2, {}, "ef"},  {-2, 1, "e"},
      {-10, 2, "ab"},    {6, 5, "f"},     {7, {}, ""},      {100, 1, ""},    {2, 0, ""},
      {2, -1, ""},       {1, 100, "abcdef"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(substr("abcdef", c.start, c.count), c.expected)
        << "SUBSTR(\"abcdef\", " << c.start << ", " << (c.count ? std::to_string(*c.count) : "-") << ")";
  EXPECT_EQ(substr("", 1, 1), "");
}

TEST(LeftRightStuff, Cases) {
  EXPECT_EQ(left("abc", 2), "ab");
  EXPECT_EQ(left("abc", 5), "abc");
  EXPECT_EQ(left("abc", -1), "");
  EXPECT_EQ(right("abc", 2), "bc");
  EXPECT_EQ(right("abc", 5), "abc");
  EXPECT_EQ(right("abc", 0), "");
  EXPECT_EQ(stuff("abcdef", 2, 3, "XY"), "aXYef");
  EXPECT_EQ(stuff("abcdef", 2, 0, "XY"), "aXYbcdef");
  EXPECT_EQ(stuff("abcdef", 7, 2, "XY"), "abcdefXY");
  EXPECT_EQ(stuff("abcdef", 5, 10, ""), "abcd");
  EXPECT_EQ(stuff("abcdef", 0, 1, "X"), "Xbcdef");
}

TEST(Strtran, Cases) {
  EXPECT_EQ(strtran("a.b.c", "."), "abc");
  EXPECT_EQ(strtran("a.b.c", ".", ", "), "a, b, c");
  EXPECT_EQ(strtran("a.b.c.d", ".", "-", 2), "a.b-c-d");
  EXPECT_EQ(strtran("a.b.c.d", ".", "-", 1, 1), "a-b.c.d");
  EXPECT_EQ(strtran("a.b.c.d", ".", "-", 2, 1), "a.b-c.d");
  EXPECT_EQ(strtran("aaa", "aa", "b"), "ba");
  EXPECT_EQ(strtran("abc", "", "x"), "abc");
  EXPECT_EQ(strtran("abc", "b", "x", 1, 0), "abc");
}

TEST(Replicate, Cases) {
  EXPECT_EQ(replicate("ab", 3), "ababab");
  EXPECT_EQ(replicate("ab", 0), "");
  EXPECT_EQ(replicate("ab", -2), "");
  EXPECT_EQ(space(3), "   ");
  EXPECT_EQ(space(-1), "");
}

TEST(Case, Cp866) {
  EXPECT_EQ(upper("Иванов ёлка abc"_cp), "ИВАНОВ ЁЛКА ABC"_cp);
  EXPECT_EQ(lower("ПЕТРОВ Ё XYZ"_cp), "петров ё xyz"_cp);
  EXPECT_TRUE(isalpha_first("Ж"_cp));
  EXPECT_TRUE(isupper_first("Ж"_cp));
  EXPECT_TRUE(islower_first("ж"_cp));
  EXPECT_FALSE(isupper_first("ж"_cp));
  EXPECT_FALSE(isalpha_first("1"));
  EXPECT_FALSE(isalpha_first("═"_cp));
  EXPECT_TRUE(isdigit_first("7a"));
  EXPECT_FALSE(isdigit_first(""));
  EXPECT_FALSE(isalpha_first(""));
}

TEST(Empty, EveryType) {
  EXPECT_TRUE(empty(Value()));
  EXPECT_TRUE(empty(Value("")));
  EXPECT_TRUE(empty(Value(" \t\r\n ")));
  EXPECT_FALSE(empty(Value(" a")));
  EXPECT_TRUE(empty(Value(0)));
  EXPECT_FALSE(empty(Value(0.01)));
  EXPECT_TRUE(empty(Value(Date{})));
  EXPECT_FALSE(empty(Value(Date::from_ymd(2024, 1, 1))));
  EXPECT_TRUE(empty(Value(false)));
  EXPECT_FALSE(empty(Value(true)));
  EXPECT_TRUE(empty(Value(Array{})));
  EXPECT_FALSE(empty(Value(Array{Value(1)})));
}

TEST(Chars, LenAscChr) {
  EXPECT_EQ(len(Value("abc")), 3);
  EXPECT_EQ(len(Value(Array{Value(1), Value(2)})), 2);
  EXPECT_EQ(len(Value(5)), 0);
  EXPECT_EQ(asc("A"), 65);
  EXPECT_EQ(asc("Я"_cp), 0x9F);
  EXPECT_EQ(asc(""), 0);
  EXPECT_EQ(chr(65), "A");
  EXPECT_EQ(chr(256 + 66), "B");
  EXPECT_EQ(chr(0), std::string(1, '\0'));
}

TEST(Compare, InexactEqualsWithExactOff) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"ABCD", "AB", true},  {"AB", "ABCD", false}, {"AB", "", true},   {"", "", true},
      {"", "AB", false},     {"AB", "AB", true},    {"AB", "AB  ", false}, {"AB  ", "AB", true},
      {"AB", "AC", false},   {"ABC", "ABD", false}, {"123", "123 ", false}, {"", " ", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text_equal(c.a, c.b), c.equal) << '"' << c.a << "\" = \"" << c.b << '"';
  EXPECT_TRUE(text_exact_equal("AB", "AB"));
  EXPECT_FALSE(text_exact_equal("ABCD", "AB"));
  EXPECT_FALSE(text_exact_equal("AB ", "AB"));
}

TEST(Compare, ByteOrder) {
  EXPECT_LT(compare_text("A", "B"), 0);
  EXPECT_GT(compare_text("b", "B"), 0);
  EXPECT_LT(compare_text("Я"_cp, "а"_cp), 0);  // 0x9F < 0xA0
  EXPECT_LT(compare_text("AB", "ABC", true), 0);
  EXPECT_EQ(compare_text("ABC", "AB", false), 0);
  EXPECT_GT(compare_text("ABC", "AB", true), 0);
  // Inexact, the right text longer: the shorter left one is smaller, also
  // when the right one goes on with blanks or with bytes below the blank.
  EXPECT_LT(compare_text("AB", "AB ", false), 0);
  EXPECT_LT(compare_text("AB", "AB\x01", false), 0);
  EXPECT_EQ(compare_text("AB", "AB ", true), 0);
}

}  // namespace
}  // namespace lorgis::xbase
