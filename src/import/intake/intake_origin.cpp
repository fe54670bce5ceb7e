// Where a received file comes from: LFILE_MO and LFILE_KORR.
#include "import/intake/intake.h"
#include "reports/file_chooser.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::import {

Result<FileOrigin> file_origin(storage::WorkArea& src, std::string_view home_region) {
  FileOrigin o;
  storage::DbfTable& t = src.table();
  if (t.field_slot("XFILE") < 0) return o;
  LORGIS_TRY(src.go_top());
  if (src.eof()) return o;
  auto x = src.get("XFILE");
  if (!x.ok()) return x.take_error();
  const std::string region(home_region);
  const std::string mask = "*M" + region + "????T" + region + "*.XML";
  const std::string name = text::upper(xbase::alltrim(x->is_string() ? x->str() : std::string()));
  o.LFILE_MO = reports::mask_matches(mask, name);
  // A file without PR_NOV has no record of an earlier period either: it is
  // not a correction file (and must not stop the import).
  const int pr_nov = t.field_slot("PR_NOV");
  if (!o.LFILE_MO || pr_nov < 0) return o;
  auto count = t.record_count();
  if (!count.ok()) return count.take_error();
  o.LFILE_KORR = true;
  for (std::uint32_t r = 1; r <= *count && o.LFILE_KORR; ++r) {
    LORGIS_TRY(t.go_to(r));
    if (t.deleted()) continue;
    auto v = t.get(pr_nov);
    if (!v.ok()) return v.take_error();
    if (v->is_number() && v->num() == 0) o.LFILE_KORR = false;
  }
  LORGIS_TRY(src.go_top());
  return o;
}

}  // namespace lorgis::import
