// Single fields of hospital and day-hospital records that describe the
// stay (intensive-care days, discharge type, transfer within the МО,
// admission kind, incomplete volume, the high-tech ticket, rehabilitation,
// newborn weights) and two attributes of polyclinic visits (disability
// group, referral to medico-social examination). The stay checks read the
// stay history (AHISTORY) the loop built for the record (FHISTORY).
#pragma once

#include "import/check_kit.h"

namespace lorgis::import {

// Newborn weight (520, 1623, 1682, 1624, 518) and the weights of
// the newborns of a delivery (531, 528, 1619).
Status PCHVNOV_D(CheckArgs& a);
Status PCHVNOV_M(CheckArgs& a);

// Intensive-care days (598, 607, 646, 678, 840, 599) and the
// discharge type (597, 596, 702).
Status CHBED_REAN(CheckArgs& a);
Status CHTYP_VIPIS(CheckArgs& a);

// Disability group, admission kind, incomplete volume, the high-tech
// ticket, transfer within the МО and medico-social examination. The
// treatment month is the loop's period, the purpose its effective purpose.
Status PCHINV(CheckArgs& a);      // 1009, 1008, 1535, 1534
Status PCHP_PER(CheckArgs& a);    // 2128, 1012, 1014, 1505, 1506, 2129, 1013
Status PCHNPL(CheckArgs& a);      // 1363, 1016
Status PCHTAL_D(CheckArgs& a);    // 1017, 1588, 1600, 1570, 1018
Status PCHTAL_P(CheckArgs& a);    // 1020, 1022, 1021
Status PCHTAL_NUM(CheckArgs& a);  // 1214, 1571, 1215
Status PCHVB_P(CheckArgs& a);     // 1219, 1220, 1503, 1502
Status PCHMSE(CheckArgs& a);      // 1053, 1054, 1055, 1056
// Rehabilitation (2143, 2144, 2141, 2142, 2145), for report periods from
// "202407" and "202406" correction files.
Status PCHREAB(CheckArgs& a);
// The step that runs PCHREAB in those periods.
Status check_rehabilitation(CheckArgs& a);

}  // namespace lorgis::import
