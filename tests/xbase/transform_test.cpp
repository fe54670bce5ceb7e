#include "xbase/transform.h"

#include <gtest/gtest.h>

#include "text/cp866.h"

namespace lorgis::xbase {
namespace {

struct Case {
  Value v;
  const char* picture;
  std::string expected;
};

template <std::size_t N>
void check_all(const Case (&cases)[N]) {
  for (const auto& c : cases)
    EXPECT_EQ(transform(c.v, c.picture), c.expected) << "TRANSFORM(" << type_letter(c.v.type())
                                                     << ", \"" << c.picture << "\")";
}

TEST(Transform, NumberTemplates) {
  const Case cases[] = {
      {Value(123.456), "999.99", "123.46"},
      {Value(5), "999", "  5"},
      {Value(-5), "999", " -5"},
      {Value(-5.5), "999.9", " -5.5"},
      {Value(0.5), "999.99", "  0.50"},
      {Value(0.5), ".99", ".50"},
      {Value(1234567.5), "9,999,999.99", "1,234,567.50"},
      {Value(1234.5), "9,999,999.99", "    1,234.50"},
      {Value(12), "99", "12"},
      {Value(99.995), "99.99", "**.**"},
      {Value(1000), "999.99", "***.**"},
      {Value(1000), "999", "***"},
      {Value(-100), "999", "***"},
      {Value(42), "***99", "***42"},
      {Value(7), "$$$9", "$$$7"},
      {Value(1234), "@R 99-99", "12-34"},
      {Value(2.345), "99.99", " 2.35"},
      {Value(12), "##", "12"},
      // A negative number with thousands separators: the sign right before
      // the first digit, never left behind a blank separator.
      {Value(-134.24), "999,999.99", "   -134.24"},
      {Value(-134.24), "9,999,999.99", "     -134.24"},
      {Value(-1234.5), "9,999,999.99", "   -1,234.50"},
      {Value(-5), "9,999", "   -5"},
      {Value(-134.24), "@E 999,999.99", "   -134,24"},
  };
  check_all(cases);
}

TEST(Transform, NumberFunctions) {
  const Case cases[] = {
      {Value(0), "@Z 999.99", "      "},
      {Value(0.001), "@Z 9.99", "0.00"},
      {Value(1234.5), "@E 9,999.99", "1.234,50"},
      {Value(1.5), "@E", "         1,50"},
      {Value(5), "@B 999", "5  "},
      {Value(-12), "@( 9999", " (12)"},
      {Value(12), "@C 999", " 12 CR"},
      {Value(-12), "@X 999", " 12 DB"},
      {Value(123), "", "       123"},
      {Value::number(12.5, 6, 2), "", " 12.50"},
      {Value(0), "@Z", "          "},
      {Value(41), "@B 9999", "41  "},
      {Value(7), "@B 99.9", "7.0 "},
      {Value(-1234), "@B 9999", "****"},
      {Value(0), "@BZ 9999", "    "},
      {Value(100), "@B", "100       "},
  };
  check_all(cases);
}

TEST(Transform, Texts) {
  const Case cases[] = {
      {Value("abc"), "@!", "ABC"},
      {Value("иванов"_cp), "@!", std::string("ИВАНОВ"_cp)},
      {Value("abcdef"), "@S3", "abc"},
      {Value("abc"), "!XX", "Abc"},
      {Value("12345678901"), "@R 999-999-999 99", "123-456-789 01"},
      {Value("abcd"), "X-XX", "a-cd"},
      {Value("ab"), "@R XX-XX", "ab-  "},
      {Value("abcdef"), "XXX", "abc"},
      {Value("abc"), "", "abc"},
      {Value("abc"), "@K", "abc"},
      {Value("abc"), "@K !XX", "Abc"},
      // Z blanks a text whatever it holds; B moves it left over its blanks
      // (blanks only).
      {Value("  abc"), "@B", "abc  "},
      {Value("  H "), "@B", "H   "},
      {Value("\t H"), "@B", "\t H"},
      {Value("ab"), "@B XXXX", "ab"},
      {Value("0"), "@Z", " "},
      {Value("Hallo   "), "@Z", "        "},
      {Value("  H"), "@ZB", "   "},
      {Value("   "), "@Z XX", "  "},
      {Value(" Hello "), "@Z z", " "},
      // The template's length rules: without R no longer than the text,
      // with R as long as the template; ! in the functions or the template.
      {Value("abcd"), "@R !-!", "A-B"},
      {Value("abc"), "@! XX", "AB"},
      {Value("ab"), "XXXX", "ab"},
      {Value("Hall"), "ZQA9!", "ZQll"},
      {Value("Hi"), "@R !!!", "HI "},
      {Value("12345"), "99.99", "12.45"},
  };
  check_all(cases);
}

// Results of the classic runtime's own regression tests for templates of
// texts: the place letters count in either case, other letters are
// literals shown as written (@! upper-cases the places only), Y shows Y
// for "Y" or "T" and N for anything else, and with R a template without a
// place is followed by the whole text.
TEST(Transform, TextTemplatesAsTheClassicRuntime) {
  const std::string abc = "abcdefghijklmnopqrstuvwxyz";
  const Case cases[] = {
      {Value("abcdef"), "@! !lkm!", "ABkmE"},
      {Value("abcdef"), "@! !LKM!", "ABKME"},
      {Value(abc), "@! !lkm!x", "ABkmEF"},
      {Value(abc), "@! 1234567890", "12345678I0"},
      {Value(abc), "@! abcdefghijklmnopqrstuvwxyz", "AbcdefghijkLmNopqrstuvwXYz"},
      {Value(abc), "@! ,./<>?", ",./<>?"},
      {Value("abcdef"), "@R! !lkm!", "ABkmC"},
      {Value(abc), "@R! ,./<>?", ",./<>?ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {Value(abc), "@R! 0", "0ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {Value("zbcdefghijklmnopqrstuvwxya"), "@R! A", "Z"},
      {Value("abcdefgh"), "@R! helloy", "heABoN"},
      {Value("abcdefgh"), "@R helloy", "heaboN"},
      {Value("Hallo   "), "!!A9!", "HAllO"},
      {Value("Hallo   "), "!QA9!", "HQllO"},
      {Value("a"), "@! Y", "N"},
      {Value("t"), "@! Y", "Y"},
      {Value("y"), "Y", "Y"},
      {Value("abc"), "@R\t!!!!", "ABC "},
      {Value("abc"), "@R!!!!!!!!!!!!", "ABC"},
      {Value("hello"), " @!", " @L"},
  };
  check_all(cases);
}

TEST(Transform, DatesLogicalsAndOthers) {
  Date d = Date::from_ymd(2024, 3, 5);
  const Case cases[] = {
      {Value(d), "", "05.03.2024"},
      {Value(d), "@D", "05.03.2024"},
      {Value(Date{}), "", "  .  .    "},
      {Value(d), "99/99/9999", "05.03.2024"},  // a date keeps its format
      {Value(true), "", "T"},
      {Value(false), "L", "F"},
      {Value(true), "Y", "Y"},
      {Value(false), "Y", "N"},
      {Value(), "", ""},
      {Value(Array{}), "999", ""},
  };
  check_all(cases);
}

}  // namespace
}  // namespace lorgis::xbase
