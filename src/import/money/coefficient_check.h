// The coefficient check of a record (PCALKOEF2): the differentiation and
// level coefficients, the complexity total and the complexity items a
// billing-group record states, against those the coefficient rows give for
// its case (FCALKOEF mode 1); the record gets the ids of the applied rows
// (KOEF_IDS). A record the check does not cover must state neutral values.
#pragma once

#include <string>
#include <vector>

#include "import/money/case_coefficients.h"
#include "import/check_kit.h"

namespace lorgis::import {

Status PCALKOEF2(CheckArgs& a);

// The findings of comparing the stated values with the computed ones
// (codes 1225 to 1228 and 2150), in order.
struct StatedCoefficients {
  double koefd = 0, koef_u = 0, it_sl = 0;
  std::string sl_koef;  // trimmed
};
std::vector<Finding> compare_coefficients(const StatedCoefficients& stated, CoefficientResult& computed);

}  // namespace lorgis::import
