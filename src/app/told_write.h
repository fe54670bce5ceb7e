// Writes the user is told about. A change of a table that did not reach
// the disk (a full disk, a lost lock, a failing network drive) is shown
// with the system's reason, and the record is read again from the file:
// the screen then shows what the table holds, never a change that was not
// written, and the editor does not go on as if it had been.
#pragma once

#include "platform/result.h"
#include "screen/user_dialog.h"
#include "storage/workarea.h"

namespace lorgis::app {

// Tells the error of a failed write (the runtime's text with the system's
// reason).
void tell_write_error(screen::UserDialog& dialog, const Error& error);

// When `written` failed: the current record of the area is read again from
// the file and the error is told. Returns whether it succeeded.
bool written_or_told(screen::UserDialog& dialog, storage::WorkArea& area, const Status& written);

// Commits the current record of the area; a failure is handled as above.
bool commit_or_tell(screen::UserDialog& dialog, storage::WorkArea& area);

}  // namespace lorgis::app
