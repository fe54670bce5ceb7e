// PGETFREENPP: the next free sequence number of a table.
//
// It walks the index itself, apart from the work area, so the caller's
// filter, order and record stay as they were; only the table's record
// buffer is moved to read the last number, and put back.
#include <cmath>

#include "screen/print_utils.h"
#include "text/cp866.h"
#include "xbase/numbers.h"

namespace lorgis::screen {

Result<long> PGETFREENPP(UserDialog& dialog, storage::WorkArea& area, std::string_view field,
                         int digits, int order) {
  if (digits < 1 || digits > 9) return make_error(ErrorKind::kArgument, "digits out of range");
  if (order < 1 || order > area.index_count())
    return make_error(ErrorKind::kArgument, "no index order " + std::to_string(order), area.table().path());
  const bool at_eof = area.eof();
  const std::uint32_t was = area.recno();
  storage::NtxCursor cursor(area.index(order));
  long limit = 1;
  for (int i = 0; i < digits; ++i) limit *= 10;

  long next = 1;
  LORGIS_TRY(cursor.go_bottom());
  if (!cursor.eof()) {
    LORGIS_TRY(area.table().go_to(cursor.recno()));
    auto v = area.table().get(field);
    if (!v.ok()) return v.take_error();
    if (v->is_number()) next = static_cast<long>(std::floor(v->num())) + 1;
  }
  if (next < 1) next = 1;
  if (next >= limit) {
    next = 0;
    for (long n = 1; n < limit; ++n) {
      LORGIS_TRY(cursor.seek(xbase::str(static_cast<double>(n), digits, 0)));
      if (!cursor.found()) {
        next = n;
        break;
      }
    }
  }
  // Back to the record the caller was on.
  if (at_eof) {
    auto last = area.last_rec();
    if (!last.ok()) return last.take_error();
    LORGIS_TRY(area.go_to(*last + 1));
  } else if (was > 0) {
    LORGIS_TRY(area.go_to(was));
  }
  if (next == 0) dialog.tell("Сообщение|Добавление невозможно - Нет свободного места!"_cp);
  return next;
}

}  // namespace lorgis::screen
