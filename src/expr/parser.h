// Parser of xBase expressions into bound nodes. Internal to the compiler.
#pragma once

#include <string_view>

#include "expr/binding.h"
#include "expr/node.h"

namespace lorgis::expr::detail {

Result<NodePtr> parse(std::string_view text, const Resolver& resolver);

}  // namespace lorgis::expr::detail
