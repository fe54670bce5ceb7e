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

// The row of V009 for conditions of care and a result; null when absent.
RowRef v009_row(const ReferenceData& ref, int usl_ok, int rslt);

}  // namespace lorgis::import
