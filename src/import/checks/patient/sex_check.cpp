// FCHECKSEX: the sex code of a patient or representative checked and turned
// into its text.
#include "import/checks/patient/sex_check.h"

#include "import/check_kit.h"
#include "text/cp866.h"

namespace lorgis::import {

namespace {

std::string sex_detail(double sex) { return "(SEX='" + num_trim(sex) + "')"; }

}  // namespace

std::string sex_shown(double sex) {
  if (sex == 0) return std::string("жен"_cp);
  if (sex == 1) return std::string("муж"_cp);
  return std::string("пол "_cp) + sex_detail(sex);
}

std::string FCHECKSEX(ImportContext& ctx, double sex, bool patient) {
  if (!known_sex(sex)) report(ctx, Finding::error(patient ? 2 : 241, sex_detail(sex)));
  return sex_shown(sex);
}

}  // namespace lorgis::import
