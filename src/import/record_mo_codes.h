// The МО a record names besides the one that gave the care: the referring
// МО and its referral date, the МО of a transfer, of an invited specialist,
// and the hospital department.
#pragma once

#include "import/check_kit.h"

namespace lorgis::import {

// PCHNPR_DATE (step 33): the referral date against the referring МО, the
// birth date, the call or visit begin and the admission (1135, 1564, 1136,
// 1157, 1585, 1141).
Status PCHNPR_DATE(CheckArgs& a);

}  // namespace lorgis::import
