// The oncology services of a cancer case: the service fragment assembled
// for all checks of the record (UNONK_USL), and the checks of referrals,
// services and the tumour board.
#pragma once

#include <string>

#include "import/check_kit.h"

namespace lorgis::import {

// UNONK_USL: the record's service fragment into CONK_USL. From report
// period 202501 it is the X-file row of the record's GUID1 (ONK_USL and
// Onk_Usl1..6 up to the first empty one; no row gives an empty text),
// before it the record's own ONK_USL, ONK_USL1 and ONK_USL2.
Result<std::string> UNONK_USL(CheckArgs& a);

// The loop step: UNONK_USL into the record's CONK_USL.
Status assemble_onko_services(CheckArgs& a);

// Referrals given because cancer is suspected or confirmed (NAPR).
Status PCHNAPR(CheckArgs& a);
// The oncology service elements of CONK_USL with their drug items, and
// the molecular test rules they complete; leaves in CONK_USL the inner
// text of the last element.
Status PCHONK_USL(CheckArgs& a);
// The tumour board (CONS).
Status PCHCONS(CheckArgs& a);

}  // namespace lorgis::import
