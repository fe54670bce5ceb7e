#include "xbase/convert.h"

#include <gtest/gtest.h>

namespace lorgis::xbase {
namespace {

TEST(Convert, ValtypeOfEveryType) {
  EXPECT_EQ(valtype(Value("a")), 'C');
  EXPECT_EQ(valtype(Value(1)), 'N');
  EXPECT_EQ(valtype(Value(Date{})), 'D');
  EXPECT_EQ(valtype(Value(true)), 'L');
  EXPECT_EQ(valtype(Value(Array{})), 'A');
  EXPECT_EQ(valtype(Value()), 'U');
}

TEST(Convert, TextOfValues) {
  EXPECT_EQ(to_text(Value("ab ")), "ab ");
  EXPECT_EQ(to_text(Value(12)), "        12");
  EXPECT_EQ(to_text(Value::number(1.5, 5, 2)), " 1.50");
  EXPECT_EQ(to_text(Value(Date::from_ymd(2024, 12, 31))), "31.12.2024");
  EXPECT_EQ(to_text(Value(false)), ".F.");
  EXPECT_EQ(to_text(Value()), "NIL");
  std::string s = "N=";
  append_text(s, Value(7));
  EXPECT_EQ(s, "N=         7");
}

}  // namespace
}  // namespace lorgis::xbase
