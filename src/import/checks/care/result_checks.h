// The result of care (RSLT): its place in the federal classifier V009, the
// results each kind of record allows, and the health group a dispensary
// result encodes.
#pragma once

#include <string>

#include "import/check_kit.h"

namespace lorgis::import {

// FDEFRSLT: the record's result for other checks' details,
// "(Rslt=" + value + (" - \"" + name of V009 + "\"" when known) + ")".
std::string FDEFRSLT(const CheckArgs& a);

// PCHRSLT: 296, 297, 813, 893, 670, 1362, 1917, 1539, 1590, 772,
// 773, 863, the allowed results of RSLTVLD (921, 1040), the dispensary
// results (421, 976, 2123, 586, 1179, 452, 574, 575, 477, 2121, 2122, 2132)
// with the health group GZ they give, and 474, 1762.
Status PCHRSLT(CheckArgs& a);

// The row of V009 for conditions of care and a result; null when absent.
RowRef v009_row(const ReferenceData& ref, int usl_ok, int rslt);

}  // namespace lorgis::import
