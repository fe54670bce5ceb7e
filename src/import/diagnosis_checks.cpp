// The diagnoses of a record.
#include "import/diagnosis_checks.h"

namespace lorgis::import {

bool FDS_ONKO(std::string_view ds) {
  if (ds.starts_with("C") || ds.starts_with("D0")) return true;
  // Three letters compared as text take in the subcodes: D47.3 is cut to D47 and passes, D48 does
  // not.
  const std::string_view head = ds.substr(0, 3);
  return head >= "D45" && head <= "D47";
}

Status derive_ds_onko(CheckArgs& a) {
  a.ctx.record.LDS_ONKO = FDS_ONKO(a.rec.text("COD_MKB"));
  return ok_status();
}

}  // namespace lorgis::import
