// Money- and place-related fields of a record: the place of care against
// PLAC (FCHECKPLAC), the qualification of a team (PCHKVAL), the base tariff
// against TAR (PTARIF), the additional tariffs against TAR_TYP and TAREX
// (PCHTAREX), the drug administration mode of billing-group beds
// (PDRUG_MODE), and for high-tech care the diagnosis and specialty against
// HMP_MKB and HMP_SPC (SEEKHMP_MKB, SEEKHMP_SPC) and the lines of the record
// header that describe it (FERRHMP).
//
// Every table is an in-memory copy of the import (ReferenceData), looked up
// by key: no table is read row by row for a record.
#pragma once

#include <string>
#include <string_view>

#include "import/check_kit.h"

namespace lorgis::import {

// FCHECKPLAC: the place of care of the record against its file
// kind and specialty (53, 54, 55, 57, 58, 273, 274, 1702); the first error
// makes the place unusable (LoopState::place_usable).
Status FCHECKPLAC(CheckArgs& a);

// PCHKVAL: the qualification of the specialty's tags is written
// to KVAL; an ambulance doctor team needs an odd team code, a feldsher team
// an even one (1626).
Status PCHKVAL(CheckArgs& a);

// PTARIF: the base tariff of a record not paid by billing group
// against TAR on the case end: filled, cleared or refused (247, 128, 1640
// to 1644).
Status PTARIF(CheckArgs& a);

// PCHTAREX (positions 1 and 2): the additional tariff n of the
// record in and outside the МО pilots of the check rules (TAREX_PL1,
// TAREX_DNT, TAREX_HSP, TAREX_RHB): cleared, filled or refused (723, 724,
// 726, 728, 729, 1650, 2185 to 2187).
Status PCHTAREX(CheckArgs& a, int n);

// PDRUG_MODE (report periods before 202501): the drug
// administration mode against the billing group's {DRUG_MODE} tags (1412).
Status PDRUG_MODE(CheckArgs& a);

// SEEKHMP_MKB and SEEKHMP_SPC (with the high-tech fields of the record,
// once its method is found): the main diagnosis of a
// high-tech record allowed for its patient model (548), the method,
// specialty and hospital kind allowed together (549, 2033).
void SEEKHMP_MKB(CheckArgs& a, std::string_view period);
void SEEKHMP_SPC(CheckArgs& a, std::string_view period, int stac_id);

// FERRHMP: the lines of the record header describing a high-tech record,
// each starting with CREDSTR.
std::string FERRHMP(CheckArgs& a);

}  // namespace lorgis::import
