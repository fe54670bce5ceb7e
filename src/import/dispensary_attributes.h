// Attributes that belong to polyclinic dispensary and preventive
// examination records only: phone consultation (TEL), mobile team (VBR)
// and the organised form of a type-4 examination (DISP_ORG).
#pragma once

#include "import/check_kit.h"

namespace lorgis::import {

// A record of a dispensary or preventive examination in a polyclinic file.
bool polyclinic_dispensary(const CheckArgs& a);

// PCHTEL (step 59): a filled TEL outside them (1005).
Status PCHTEL(CheckArgs& a);
// PCHVBR (step 59): VBR 1 only, and only on them (1007, 1006).
Status PCHVBR(CheckArgs& a);
// PCHDISP_ORG (step 59): required and at most 4 on the final record of a
// polyclinic type 4 (1218, 1217), else not set (1216).
Status PCHDISP_ORG(CheckArgs& a);

}  // namespace lorgis::import
