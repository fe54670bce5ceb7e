// The records of a case (same GUID2) in the working copy, found through
// a sorted {GUID2, record number} list built once per file, so that a
// check asking for its case seeks instead of walking the file.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "import/check_kit.h"

namespace lorgis::import {

// Record numbers of the case `guid2` (as stored, blanks included), in
// record order, the record under check among them when it belongs there.
// The record under check is current again afterwards.
Result<std::vector<std::uint32_t>> case_records(CheckArgs& a, std::string_view guid2);

}  // namespace lorgis::import
