// Reporting a failed write to the user and reading the record back.

#include "app/told_write.h"

#include "screen/error_handler.h"

namespace lorgis::app {

void tell_write_error(screen::UserDialog& dialog, const Error& error) {
  dialog.tell(screen::error_message(screen::error_record(error)));
}

bool written_or_told(screen::UserDialog& dialog, storage::WorkArea& area, const Status& written) {
  if (written.ok()) return true;
  // The change stays in the record's buffer after a failed write; it must
  // not reach the file later with some other write.
  (void)area.table().reread();
  tell_write_error(dialog, written.error());
  return false;
}

bool commit_or_tell(screen::UserDialog& dialog, storage::WorkArea& area) {
  return written_or_told(dialog, area, area.commit());
}

}  // namespace lorgis::app
