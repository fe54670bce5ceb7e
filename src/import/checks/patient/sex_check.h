// The sex code of a patient or representative and its text.
#pragma once

#include <string>

#include "import/core/import_context.h"

namespace lorgis::import {

// FCHECKSEX: "жен" for 0, "муж" for 1; any other code appends error 2 (the
// patient) or 241 (a representative) with the detail "(SEX='" + code + "')"
// and returns "пол " + that detail.
std::string FCHECKSEX(ImportContext& ctx, double sex, bool patient);
// The codes FCHECKSEX takes without an error.
inline bool known_sex(double sex) { return sex == 0 || sex == 1; }
// The text FCHECKSEX gives, without its error.
std::string sex_shown(double sex);

}  // namespace lorgis::import
