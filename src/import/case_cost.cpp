// FSUMKSG: the cost of a bed's billing group, used only to order the beds
// of a stay from 01.10.2024.
#include "import/case_split.h"

namespace lorgis::import {

// The cost needs the tariff size, the base rate and the payment
// coefficients of the sums; until they are built every bed costs 0, so
// the beds keep their bed-number order.
Result<double> FSUMKSG(CheckArgs&, const KsgBedRow&, xbase::Date, int, int, int, int, double, int) { return 0.0; }

}  // namespace lorgis::import
