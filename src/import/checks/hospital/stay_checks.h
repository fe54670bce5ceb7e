// PCHECKSTAC: a hospital record checked against the whole stay it belongs
// to, read from the stay history (AHISTORY) the loop built just before:
// dialysis in a stay of several beds, the intensive-care beds a
// round-the-clock stay may have and how they pair with its department
// beds, over-base beds in a stay of several beds, and the voice-prosthesis
// stay.
#pragma once

#include "import/check_kit.h"

namespace lorgis::import {

Status PCHECKSTAC(CheckArgs& a);

}  // namespace lorgis::import
