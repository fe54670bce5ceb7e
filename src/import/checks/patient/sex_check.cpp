// FCHECKSEX: the sex code of a patient or representative checked and turned
// into its text.
#include "import/checks/patient/sex_check.h"

#include "import/check_kit.h"
#include "text/cp866.h"

namespace lorgis::import {

std::string FCHECKSEX(ImportContext& ctx, double sex, bool patient) {
  if (sex == 0) return std::string("жен"_cp);
  if (sex == 1) return std::string("муж"_cp);
  std::string detail = "(SEX='" + num_trim(sex) + "')";
  report(ctx, Finding::error(patient ? 2 : 241, detail));
  return std::string("пол "_cp) + detail;
}

}  // namespace lorgis::import
