// Single fields of hospital and day-hospital records that describe the
// stay (intensive-care days, discharge type, transfer within the МО,
// admission kind, incomplete volume, the high-tech ticket, rehabilitation,
// newborn weights) and two attributes of polyclinic visits (disability
// group, referral to medico-social examination). The stay checks read the
// stay history (AHISTORY) the loop built for the record (FHISTORY).
#pragma once

#include "import/check_kit.h"

namespace lorgis::import {

// VNOV_D, the weight of a newborn in 24-hour care: 520, 1623, 1682,
// 1624, 518.
Status PCHVNOV_D(CheckArgs& a);
// VNOV_M, the weights of the newborns of a delivery (531, 528, 1619).
Status PCHVNOV_M(CheckArgs& a);

// BED_REAN, the intensive-care days of a round-the-clock stay (598, 607,
// 646, 678, 840, 599).
Status CHBED_REAN(CheckArgs& a);
// TYP_VIPIS, the discharge type of a round-the-clock bed (597, 596, 702).
Status CHTYP_VIPIS(CheckArgs& a);

// The treatment month of these is the loop's period, the purpose its
// effective purpose.
// INV, the disability group of a treatment visit.
Status PCHINV(CheckArgs& a);      // 1009, 1008, 1535, 1534
// P_PER, the admission kind of a hospital bed.
Status PCHP_PER(CheckArgs& a);    // 2128, 1012, 1014, 1505, 1506, 2129, 1013
// NPL, the incomplete volume, against the interruption reason and result.
Status PCHNPL(CheckArgs& a);      // 1363, 1016
// TAL_D, the date of the high-tech ticket.
Status PCHTAL_D(CheckArgs& a);    // 1017, 1588, 1600, 1570, 1018
// TAL_P, the planned admission of the high-tech ticket.
Status PCHTAL_P(CheckArgs& a);    // 1020, 1022, 1021
// TAL_NUM, the number of the high-tech ticket.
Status PCHTAL_NUM(CheckArgs& a);  // 1214, 1571, 1215
// VB_P, a transfer within the МО, on the discharge bed of a stay.
Status PCHVB_P(CheckArgs& a);     // 1219, 1220, 1503, 1502
// MSE, a referral to medico-social examination.
Status PCHMSE(CheckArgs& a);      // 1053, 1054, 1055, 1056
// Rehabilitation (2143, 2144, 2141, 2142, 2145), for report periods from
// "202407" and "202406" correction files.
Status PCHREAB(CheckArgs& a);
// The step that runs PCHREAB in those periods.
Status check_rehabilitation(CheckArgs& a);

}  // namespace lorgis::import
