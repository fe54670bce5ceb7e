// TRANSFORM(): a value shown through a picture: an optional function part
// ("@" and letters: B C D E K R S<n> X Z ( !) and a template
// (9 # . , * $ for numbers; ! A N X 9 # L Y for texts; other characters are
// literals).
#pragma once

#include <string>
#include <string_view>

#include "xbase/value.h"

namespace lorgis::xbase {

// Numbers that do not fit the template show "*" in every digit position.
// Nil and arrays give an empty text.
std::string transform(const Value& v, std::string_view picture);

}  // namespace lorgis::xbase
