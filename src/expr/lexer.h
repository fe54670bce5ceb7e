// Tokens of xBase expressions. Internal to the expression compiler.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace lorgis::expr::detail {

enum class Tok {
  kEnd,
  kNumber,   // number literal; text holds its digits
  kString,   // text literal; text holds the bytes between the delimiters
  kTrue,     // .T. .Y.
  kFalse,    // .F. .N.
  kName,     // identifier, upper-cased in text
  kLParen, kRParen, kComma, kArrow,
  kPlus, kMinus, kStar, kSlash, kPercent, kPower,
  kEqual, kExactEqual, kNotEqual, kLess, kLessEqual, kGreater, kGreaterEqual, kDollar,
  kNot, kAnd, kOr,
};

struct Token {
  Tok kind = Tok::kEnd;
  std::string text;
  int column = 0;  // 1-based
};

// Splits text into tokens ending with kEnd, or the error of the first bad
// character.
Result<std::vector<Token>> tokenize(std::string_view text);

// What a token looks like in a message.
std::string describe(const Token& t);

}  // namespace lorgis::expr::detail
