// The policy text of messages and record titles.
#pragma once

#include <string>
#include <string_view>

namespace lorgis::import {

// FSNPOLIC: when NUMBER is numeric, "'" + the number as text + "'";
// otherwise the kind by VPOLIC (0 "БП", 1 "СП", 2 "ВС", 3 "НП", 4 "б/ДПФС",
// nothing for other values), then " '" + SPOLIC trimmed + (a blank when
// SPOLIC is not empty) + NUMBER trimmed + "'".
std::string FSNPOLIC(std::string_view number, std::string_view spolic, int vpolic);

}  // namespace lorgis::import
