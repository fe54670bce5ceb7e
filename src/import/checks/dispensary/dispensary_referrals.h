// The referrals a dispensary or preventive examination gives a patient of
// health group 3 or worse (NAZ): where the field may stand, when it is
// required, and each item part by part against the federal classifiers.
#pragma once

#include "import/check_kit.h"

namespace lorgis::import {

// PCHNAZ: 1896, 1209, 1210, 1510, 1511, 1512 on a filled NAZ,
// 1897, 1898, 2131, 1708 on an empty one. Fills ANAZ_N_R with the number
// and kind of every item whose number and kind are sound.
Status PCHNAZ(CheckArgs& a);

// FSEEKNAZ: the components of the record's case (same GUID2, other than
// the record), leaving out specialties tagged {DETAIL=2} and refusals:
// 0 when there is none, 2 when one carries a filled NAZ, else 1. The
// record under check is current again afterwards.
Result<int> FSEEKNAZ(CheckArgs& a);

}  // namespace lorgis::import
