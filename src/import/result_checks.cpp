// The result of care.
#include "import/result_checks.h"

#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

RowRef v009_row(const ReferenceData& ref, int usl_ok, int rslt) {
  return ref.V009.find(xbase::str(usl_ok, 2, 0) + xbase::str(rslt, 3, 0));
}

std::string FDEFRSLT(const CheckArgs& a) {
  std::string out = "(Rslt=" + a.rec.shown("RSLT");
  if (RowRef r = v009_row(a.ref, a.rec.n("USL_OK"), a.rec.n("RSLT")))
    out += " - \"" + std::string(xbase::alltrim(r.raw("RMPNAME"))) + "\"";
  return out + ")";
}

}  // namespace lorgis::import
