// Classification criteria of a billing-group case (CRIT_EX): the lookup
// of a criterion in KSG_CRI and the check of the record's list.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "import/check_kit.h"

namespace lorgis::import {

// A row of KSG_CRI valid on the case end.
struct Criterion {
  int type = 0;      // TYP, 1 to 59
  std::string tags;  // PARAM_EX, trimmed
};

// The criterion or scheme `code` for the care condition, valid on the
// case end (DDATE_END); none when the code is not there or not valid.
Result<std::optional<Criterion>> find_criterion(CheckArgs& a, int usl_ok, std::string_view code);

// PCHCRIT_EX: 1664, 1665, 1065, 1066 and the rules of the
// criterion types (1068, 1607 ... 2214), then 2099, 2210, 2211.
Status PCHCRIT_EX(CheckArgs& a);

}  // namespace lorgis::import
