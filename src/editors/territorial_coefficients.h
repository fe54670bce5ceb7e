// Territorial coefficients KOEFF of a territory or МО by month, through a
// twelve-row work copy with KOEFF's structure: (year, month, code, 1.0,
// 1.0, 1.0, false) filled from the table, and saved back row by row under
// record locks.
//
// Key: STR(COD_TER,4) + STR(YEAR,4) + STR(MONTH,2). The values stand from
// the 4th field: KOEFF, KOEFFS, KOEFFR, KOEFLOWS.
#pragma once

#include <string>
#include <vector>

#include "platform/result.h"
#include "storage/workspace.h"

namespace lorgis::editors {

inline constexpr std::string_view kTerritorialCopy = "TKOEFTER";

Result<storage::WorkArea*> open_territorial_copy(storage::Workspace& ws, const std::string& tmp_folder, int code,
                                                 int year);

// Saves the work copy: zeros become 1.0; a row with every value 1.0 and no
// lowering is deleted; a missing row is appended when a value differs
// from 1.0 or the lowering is set. Returns the months whose rows could not
// be locked (left unchanged).
Result<std::vector<int>> save_territorial_copy(storage::Workspace& ws, int code, int year);

}  // namespace lorgis::editors
