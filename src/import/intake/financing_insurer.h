// FSMOFIN: the insurer that finances a record, from its insurer code.
//
//   COD_SMO                      financing insurer
//   "57", "30"                   its own number
//   "36", "1 "                   36
//   "3 ", "42".."45"             3 before report period 202204, then 58
//   "58"                         58 from report period 202204 (0 before)
//   "39", "31", "38"             39
//   anything else                0
#pragma once

#include <string_view>

namespace lorgis::import {

int FSMOFIN(std::string_view cod_smo, std::string_view cyearmonth);

}  // namespace lorgis::import
