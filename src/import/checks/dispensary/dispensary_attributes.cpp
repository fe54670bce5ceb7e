// The phone, mobile team and organised-form fields of dispensary and preventive
// examination records (PCHTEL, PCHVBR, PCHDISP_ORG).
#include "import/checks/dispensary/dispensary_attributes.h"

#include <string>

#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::import {

// Three independent field checks, each passing at once when the file lacks its field. The
// predicate here decides which error applies: a filled value is refused outside polyclinic
// examination records (NVID 1 with a type set) and tested for range on them.
bool polyclinic_dispensary(const CheckArgs& a) { return a.ctx.run.NVID == 1 && a.loop.disp_typ != 0; }

Status PCHTEL(CheckArgs& a) {
  if (!a.rec.has("TEL"_f)) return ok_status();
  const std::string tel = a.rec.trim("TEL"_f);
  if (!tel.empty() && !polyclinic_dispensary(a)) report(a, Finding::error(1005, "(Tel=" + tel + ")"));
  return ok_status();
}

Status PCHVBR(CheckArgs& a) {
  if (!a.rec.has("VBR"_f)) return ok_status();
  const int vbr = a.rec.n("VBR"_f);
  // Zero counts as not filled, so such a record passes wherever it stands.
  if (vbr == 0) return ok_status();
  const std::string detail = "(Vbr=" + std::to_string(vbr) + ")";
  if (!polyclinic_dispensary(a))
    report(a, Finding::error(1006, detail));
  else if (vbr != 1)
    report(a, Finding::error(1007, detail));
  return ok_status();
}

Status PCHDISP_ORG(CheckArgs& a) {
  if (!a.rec.has("DISP_ORG"_f)) return ok_status();
  const int org = a.rec.n("DISP_ORG"_f);
  const std::string detail = "(Disp_Org=" + std::to_string(org) + ")";
  // Only a record with DETAIL 0 must be filled. There, 0 gives 1218, 5 gives 1217 and 1 to 4 pass;
  // on other records even 3 gives 1216.
  if (polyclinic_dispensary(a) && a.loop.disp_typ == 4 && a.rec.n("DETAIL"_f) == 0) {
    if (org == 0)
      report(a, Finding::error(1218, detail));
    else if (org > 4)
      report(a, Finding::error(1217, detail));
  } else if (org != 0) {
    report(a, Finding::error(1216, detail));
  }
  return ok_status();
}

}  // namespace lorgis::import
