// Parser of xBase expressions into bound nodes. Internal to the compiler.
#pragma once

#include <string_view>

#include "expr/binding.h"
#include "expr/node.h"

namespace lorgis::expr::detail {

// *calls_volatile (when given) tells whether the text calls a function whose
// value differs between calls (DATE()).
Result<NodePtr> parse(std::string_view text, const Resolver& resolver, bool* calls_volatile = nullptr);

}  // namespace lorgis::expr::detail
