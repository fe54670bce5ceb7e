// The billing-group grouper: the group a bed falls into by its diagnoses,
// services, criteria, age, sex and length of stay (FKSG2020), and whether
// the bed's specialty may bill that group in its kind of hospital
// (FKSG_SPC2).
//
// Candidates come from the grouping table (grouping_table.h) for the lists
// of the bed (grouper_lists.h); preferences and exclusions flag them, and
// the dearest candidate of the top flag wins.
#pragma once

#include "import/check_kit.h"

namespace lorgis::import {

// The group of the record under check, or -1 when none can be chosen (the
// reason is then among its findings). Writes MYKSG and MYKPG, and may
// reorder MEDUS_ID and CRIT_EX with the winning service and criterion
// first.
Result<int> FKSG2020(CheckArgs& a, int stac_id);

// The group is admissible for the record's specialty and the hospital kind
// on the case end.
Result<bool> FKSG_SPC2(CheckArgs& a, int ksg, int stac_id);

}  // namespace lorgis::import
