// FVISIT_NXT: the planned next visit of a polyclinic record.
#include "import/checks/care/visits.h"

#include "app/lookup_guard.h"
#include "xbase/strings.h"

namespace lorgis::import {

// Returns the record's own VISIT_NXT or, for OBR_VIS 2, moves the shared work area to the record
// keyed by GUID2 and reads it there.
Result<xbase::Date> FVISIT_NXT(RecordView& rec, int nvid, int guid_order) {
  if (nvid != 1 || rec.n("USL_OK"_f) != 3) return xbase::Date();
  int obr_vis = rec.n("OBR_VIS"_f);
  if (obr_vis == 0 || obr_vis == 1) return rec.date("VISIT_NXT"_f);
  if (obr_vis != 2) return xbase::Date();
  std::string guid2 = rec.raw("GUID2"_f);
  storage::WorkArea& src = rec.area();
  if (guid_order < 1 || guid_order > src.index_count() || xbase::rtrim(guid2).empty()) return xbase::Date();
  app::PositionGuard guard(src, guid_order);
  LORGIS_TRY(guard.status());
  LORGIS_TRY(src.seek_key(guid2));
  // Read before the restore: `rec` follows the area's position, so afterwards it would give the
  // visit's own field.
  xbase::Date d = src.found() && !src.eof() ? rec.date("VISIT_NXT"_f) : xbase::Date();
  LORGIS_TRY(guard.restore());
  return d;
}

}  // namespace lorgis::import
