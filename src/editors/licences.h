// Permitted tariff codes of an МО (licence intervals LIC, file
// "LICENZ.DBF") by kind of care: the month view's work copy TDOC (file
// "TSPEC"), the saving of switched ticks SVLICENZ and the registers of the
// month and of all intervals.
//
// LIC key: STR(NPPLPU,4) + STR(NPPDOCTOR,4) + PURPOSE + DTOS(DTBEGIN).
// Kinds: 0 polyclinic (DOC group "1", FUNICUM up to 3), 1 hospital ("4",
// up to 4), 2 paraclinic ("5", up to 5).
#pragma once

#include <string>
#include <vector>

#include "platform/result.h"
#include "storage/workspace.h"

namespace lorgis::editors {

inline constexpr std::string_view kLicenceView = "TDOC";

// The purpose of licence column 1 or 2 for a tariff of the kind and
// FUNICUM; empty when the kind has no such column.
std::string licence_purpose(int kind, int funicum, int column);

// The captions of the view's name column and tick columns.
std::string licence_name_caption(int kind);
std::string licence_tick_caption(int kind, int column);

// Makes TDOC in `tmp_folder` for the kind, МО and month of the year of work:
// DOC's rows of the kind with their ticks, "was" copies and interval dates.
// Indexes TSPEC1 (name order) and TSPEC2 (code order); left on TSPEC1.
Result<storage::WorkArea*> load_licence_view(storage::Workspace& ws, const std::string& tmp_folder, int kind, int mo,
                                             int year, int month);

// SVLICENZ: applies every tick that differs from its "was" copy to the
// intervals of its key, all or nothing per key: every LIC row a change
// touches is locked first. A key whose rows cannot all be locked stays as
// it was and its tick goes back; its text ("code purpose") is returned.
Result<std::vector<std::string>> SVLICENZ(storage::Workspace& ws, int kind, int mo, int year, int month);

// The registers: the month's ticked tariffs, or every interval of the
// МО's tariffs of the kind; written to `path` (false: nothing to show).
Result<bool> write_licence_register(storage::Workspace& ws, int kind, int mo, const std::string& mo_name, int year,
                                    int month, bool general, const std::string& path);

}  // namespace lorgis::editors
