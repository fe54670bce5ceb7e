// The audit stamp: the last three fields of every editable table,
// NPPOPER (operator code), DATEZAP (date of the change) and TIMEZAP (time
// of the change, "hh:mm:ss"). Editors address the data fields by position
// (first data field to the field count minus 3), so these stay last.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"
#include "storage/workspace.h"
#include "xbase/value.h"

namespace lorgis::app {

struct StampTime {
  xbase::Date date;
  std::string time;  // "hh:mm:ss"
};

// The local date and time now.
StampTime stamp_now();

// PEDITZAP: writes the stamp into the current record of the alias with the
// code of the current OPR record. The caller holds the record's lock.
Status PEDITZAP(storage::Workspace& ws, std::string_view alias);
// The same with a given date and time.
Status PEDITZAP(storage::Workspace& ws, std::string_view alias, const StampTime& when);

}  // namespace lorgis::app
