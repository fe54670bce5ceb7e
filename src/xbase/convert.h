// Conversions between values the expression evaluator needs.
#pragma once

#include <string>

#include "xbase/value.h"

namespace lorgis::xbase {

// VALTYPE(): 'C', 'N', 'D', 'L', 'A' or 'U'.
char valtype(const Value& v);

// The text of a value as ? and the string functions show it: texts as they
// are, numbers by STR(), dates by DTOC(), logicals ".T."/".F.", nil "NIL",
// arrays "{...}".
std::string to_text(const Value& v);

// Appends the text of v to out (the "+" of text with a value shown as text).
void append_text(std::string& out, const Value& v);

}  // namespace lorgis::xbase
