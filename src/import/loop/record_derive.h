// The values the record loop derives for a record before and between the
// checks: specialty tags and flags, qualification, high-tech tags, the
// discharge and next-visit dates, the treatment period, the record kind,
// the dispensary role, the fund-holder flag, place and purpose and the
// representative. Each is one step of the fixed sequence (record_steps.h).
#pragma once

#include "import/check_kit.h"

namespace lorgis::import {

Status derive_specialty_tags(CheckArgs& a);      // step 2
Status derive_qualification(CheckArgs& a);       // step 5
Status derive_hmp_tags(CheckArgs& a);            // step 6
Status derive_locals(CheckArgs& a);              // step 10
Status derive_discharge(CheckArgs& a);           // step 11
Status derive_next_visit(CheckArgs& a);          // step 12
Status derive_category(CheckArgs& a);            // step 13, after the period rules
Status derive_level(CheckArgs& a);               // step 13, PDEFLVL of the treatment period
Status derive_record_kind(CheckArgs& a);         // step 15
Status derive_dispensary(CheckArgs& a);          // step 17
Status derive_master(CheckArgs& a);              // step 18
Status derive_mut_fd(CheckArgs& a);              // step 19
Status derive_hospital_kind(CheckArgs& a);      // step 21
Status derive_case_result(CheckArgs& a);        // step 21, a transfer bed's result from its stay
Status derive_representative(CheckArgs& a);      // step 26
Status derive_representative_sign(CheckArgs& a); // step 60

// The order of the working copy on GUID1 (its temporary index), used by
// every link between records.
inline constexpr int kGuid1Order = 1;

}  // namespace lorgis::import
