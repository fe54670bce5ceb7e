// FSTAC_ID: the hospital-kind code every hospital rule keys on.
//
//   PLACE     PURPOSE starts with   code
//   5 or 14   "К"                   1 round-the-clock hospital
//   5 or 14   "Д"                   2 day stay in the hospital
//   6         "Д"                   3 day hospital at the polyclinic
//   6         "Н"                   4 hospital at home
//   other                           0
#pragma once

#include <string_view>

namespace lorgis::import {

int FSTAC_ID(int place, std::string_view purpose);

}  // namespace lorgis::import
