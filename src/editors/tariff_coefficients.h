// Tariff coefficients KFT of an МО (0: all МО) as the screen edits them:
// the work copy TKOEFF (twelve rows, row number = month, one field per
// coefficient column), its saving PSAVEKFT and the copy of a month's rows
// of all МО onto another month.
//
// KFT key: STR(YEAR,4) + STR(MONTH,2) + STR(NPPLPU,4) + STR(PLACE,2) +
// PADR(PURPOSE,2) + PADR(PARAM_EX,15) + STR(TYP_CARE,1).
#pragma once

#include <string>
#include <vector>

#include "editors/tariff_coefficient_report.h"
#include "platform/result.h"
#include "storage/workspace.h"

namespace lorgis::editors {

// The work copy's fields: MONTH N 2 and Koeff<n> N 5.3 for each column.
std::vector<storage::FieldSpec> tariff_copy_fields();

// Makes TKOEFF in `tmp_folder` for the year of work and fills the columns
// of the year: 1.0, replaced by the МО's KOEFF or, failing that, by the
// all-МО row's.
Result<storage::WorkArea*> open_tariff_copy(storage::Workspace& ws, const std::string& tmp_folder, int year, int mo);

// PSAVEKFT: saves the work copy (0 counts as 1.0). An МО row is written
// only where it differs from the all-МО row. Returns "month/column" texts
// of rows that could not be locked (left unchanged).
Result<std::vector<std::string>> PSAVEKFT(storage::Workspace& ws, int year, int mo);

// A KFT row of some МО, as the copy moves it.
struct KftCopyRow {
  int mo = 0;
  KftRow row;
};

// The outcome of a copy: refused (a row of the target month is locked
// elsewhere; nothing changed) or the rows copied.
struct KftCopy {
  bool refused = false;
  std::vector<KftCopyRow> rows;
};

// Copies every KFT row of the source month onto the target month: all
// target rows are locked first, then stamped and deleted, then the copies
// appended and stamped.
Result<KftCopy> copy_tariff_month(storage::Workspace& ws, int from_year, int from_month, int to_year, int to_month);

// Puts the copied values of the МО into the work copy's row of the month.
Status take_copied_values(storage::WorkArea& copy, int month, int mo, const std::vector<KftCopyRow>& rows);

}  // namespace lorgis::editors
