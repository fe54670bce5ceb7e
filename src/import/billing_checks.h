// The billing-group fields a hospital record states (PCHKPG_KSG): the pair
// KPG/KSG against the group table, the dialysis service's group against
// the specialty's services, the group's cost, up- and salary
// coefficients, and no group on a record not paid by one.
//
// The grouper's own choice (629) and the in-vitro, voice-prosthesis and
// geriatric groups come with the grouper; until then a bed's MYKSG stays
// as the record brought it.
#pragma once

#include "import/check_kit.h"

namespace lorgis::import {

Status PCHKPG_KSG(CheckArgs& a);

// Whether the driver runs the billing-group checks on the record: a
// hospital-type record with a case end and a hospital kind that is not a
// service, or is a dialysis service of a hospital case.
bool billing_group_checked(const CheckArgs& a);

}  // namespace lorgis::import
