#include "screen/edit_field.h"

#include <gtest/gtest.h>

#include <string>

#include "text/cp866.h"
#include "xbase/dates.h"

namespace lorgis::screen {
namespace {

using xbase::Value;

TEST(EditField, NumberTypedThenDecimalPoint) {
  Value v = Value::number(0, 6, 2);
  EditField f(0, 0, bind_value(v), "999.99");
  f.set_focus();
  EXPECT_EQ(f.buffer(), "  0.00");
  f.overstrike('5');
  f.to_dec_pos();
  EXPECT_EQ(f.buffer(), "  5.00");
  EXPECT_EQ(f.pos(), 4);
  f.assign();
  EXPECT_DOUBLE_EQ(v.num(), 5.0);
}

TEST(EditField, LoneMinusBecomesMinusZero) {
  Value v = Value::number(0, 6, 2);
  EditField f(0, 0, bind_value(v), "999.99");
  f.set_focus();
  f.overstrike('-');
  f.to_dec_pos();
  EXPECT_EQ(f.buffer(), " -0.00");
  f.overstrike('5');
  f.assign();
  EXPECT_DOUBLE_EQ(v.num(), -0.5);
}

TEST(EditField, DateReadBackAsDate) {
  Value v = Value(xbase::Date());
  EditField f(0, 0, bind_value(v));
  f.set_focus();
  EXPECT_EQ(f.buffer(), "  .  .    ");
  for (char c : std::string("01022024")) f.overstrike(static_cast<unsigned char>(c));
  EXPECT_EQ(f.buffer(), "01.02.2024");
  EXPECT_FALSE(f.bad_date());
  f.assign();
  ASSERT_TRUE(v.is_date());
  EXPECT_EQ(xbase::dtoc(v.date()), "01.02.2024");
}

TEST(EditField, ImpossibleDateIsBad) {
  Value v = Value(xbase::Date());
  EditField f(0, 0, bind_value(v));
  f.set_focus();
  for (char c : std::string("31022024")) f.overstrike(static_cast<unsigned char>(c));
  EXPECT_TRUE(f.bad_date());
}

TEST(EditField, TextWithLiteralsKeepsThemOutOfTheValue) {
  Value v = Value("1234");
  EditField f(0, 0, bind_value(v), "@R 99-99");
  f.set_focus();
  EXPECT_EQ(f.buffer(), "12-34");
  f.end();
  f.overstrike('9');
  EXPECT_EQ(f.buffer(), "12-39");
  f.assign();
  EXPECT_EQ(v.str(), "1239");
}

}  // namespace
}  // namespace lorgis::screen
