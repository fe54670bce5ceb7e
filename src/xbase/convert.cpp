// VALTYPE and the text of a value as ? and the text functions show it.
#include "xbase/convert.h"

#include "xbase/dates.h"
#include "xbase/numbers.h"

namespace lorgis::xbase {

char valtype(const Value& v) { return type_letter(v.type()); }

void append_text(std::string& out, const Value& v) {
  switch (v.type()) {
    case Type::kCharacter: out += v.str(); break;
    case Type::kNumeric: out += str(v.number()); break;
    case Type::kDate: out += dtoc(v.date()); break;
    case Type::kLogical: out += v.logical() ? ".T." : ".F."; break;
    case Type::kNil: out += "NIL"; break;
    case Type::kArray: out += "{...}"; break;
  }
}

std::string to_text(const Value& v) {
  if (v.is_string()) return v.str();
  std::string s;
  append_text(s, v);
  return s;
}

}  // namespace lorgis::xbase
