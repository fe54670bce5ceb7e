// The billing-group fields a hospital record states (PCHKPG_KSG): the pair
// KPG/KSG against the group table, the dialysis service's group against
// the specialty's services, the group's cost, up- and salary
// coefficients, and no group on a record not paid by one.
//
// A bed paid by billing group must state the group its specialty needs
// (in-vitro fertilisation 1656, voice prosthesis 824, geriatrics 1072),
// else the grouper's group (629); the grouper writes MYKSG, and the
// group's coefficients are checked when the stated group is that one.
#pragma once

#include "import/check_kit.h"

namespace lorgis::import {

Status PCHKPG_KSG(CheckArgs& a);

// Whether the driver runs the billing-group checks on the record: a
// hospital-type record with a case end and a hospital kind that is not a
// service, or is a dialysis service of a hospital case.
bool billing_group_checked(const CheckArgs& a);

}  // namespace lorgis::import
