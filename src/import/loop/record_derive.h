// The values the record loop derives for a record before and between the
// checks: specialty tags and flags, qualification, high-tech tags, the
// discharge and next-visit dates, the treatment period, the record kind,
// the dispensary role, the fund-holder flag, place and purpose and the
// representative. Each is one step of the fixed sequence (record_steps.h).
#pragma once

#include "import/check_kit.h"

namespace lorgis::import {

// The specialty's tags from DOC (CPARAM_EX) and the flags, DIAL, DETAIL and
// OVER_BASE they set on the record.
Status derive_specialty_tags(CheckArgs& a);
// The qualification (Ф, В or blank) the specialty's tags give.
Status derive_qualification(CheckArgs& a);
// The tags of the record's high-tech method (CPARAM_EXHMP) and its OVER_BASE.
Status derive_hmp_tags(CheckArgs& a);
// Clears what the loop keeps per record of the МО of the file.
Status derive_locals(CheckArgs& a);
// The case end from DATE_VIPIS, and whether a hospital bed is a transfer bed
// (no outcome, no result).
Status derive_discharge(CheckArgs& a);
// The planned next visit (FVISIT_NXT), the case end it moves and the
// treatment period of the record.
Status derive_next_visit(CheckArgs& a);
// CATEGORY of the treatment period and CYM2, after the accepted-period rules;
// the case end goes back to DATE_VIPIS for a next visit from May 2022.
Status derive_category(CheckArgs& a);
// PDEFLVL of the treatment period written to LVL.
Status derive_level(CheckArgs& a);
// The record kind (FSEEKKSG): billing group, high-tech care, dialysis by
// group, and the service-list branch and PCHVID_VME mode it takes.
Status derive_record_kind(CheckArgs& a);
// The dispensary role (component or final record), kind and class.
Status derive_dispensary(CheckArgs& a);
// The МО's fund-holder flag for the record (LMASTER2).
Status derive_master(CheckArgs& a);
// MUT_FD, the fund-holder settlement flag, where it is not withheld.
Status derive_mut_fd(CheckArgs& a);
// The hospital kind (FSTAC_ID) and a discharge bed's result and interruption
// reason for the tariff size.
Status derive_hospital_kind(CheckArgs& a);
// A transfer bed's result and interruption reason, from its stay.
Status derive_case_result(CheckArgs& a);
// Whether the record names a representative (LPREDST).
Status derive_representative(CheckArgs& a);
// The representative sign ("D" with one) the financing keys are looked up by.
Status derive_representative_sign(CheckArgs& a);

// The order of the working copy on GUID1 (its temporary index), used by
// every link between records.
inline constexpr int kGuid1Order = 1;

}  // namespace lorgis::import
