// The МО a record names besides the one that gave the care: the referring
// МО and its referral date, the МО of a transfer, of an invited specialist,
// and the hospital department.
#pragma once

#include "import/check_kit.h"

namespace lorgis::import {

// FCHECKLPU: a local МО code against the МО tree and its attributes, by
// mode (0, 1, 2, 3, 4, 5, 7, 8) on a date:
//   0 valid, 1 a territory or district (it has children), 2 not in LPU,
//   3 (modes 2, 7) not financed on the date, 4 (mode 2) not a fund holder,
//   5 (other modes) outside the МО's inclusion window, 6 a children's МО
//   for a patient older than 18 (mode 2 at NPR_DATE, mode 4 at the date),
//   7 (mode 7) no 24-hour care, 8 and 9 (mode 4) no outpatient or no
//   24-hour care for the record's condition. Mode 2 stores the МО's fund
//   holder attribute in LMASTER_FROM.
int FCHECKLPU(CheckArgs& a, int code, int mode, xbase::Date date);

// PCHNPR_MO: the referring МО against the federal register, its
// local code LPU_FROM, and whether the record's kind takes a referral
// (1915, 1146, 1916, 1152, 1147, 1148, 1540, 672, 1562, 1595, 1150, 1153,
// 1470, 1151, 1127, 1126, 1583, 1582; without one 1124, 1125, 1472, 1473).
// Sets LDS_ONKO2 and, on some referrals, LMASTER_FROM.
Status PCHNPR_MO(CheckArgs& a);

// PCHNPR_DATE: the referral date against the referring МО, the
// birth date, the call or visit begin and the admission (1135, 1564, 1136,
// 1157, 1585, 1141).
Status PCHNPR_DATE(CheckArgs& a);

// PCHLPU_TO: the МО of a transfer or evacuation (870, 1694, 334,
// 335, 1309, 1310, 342, 1155, 746, 744, 745, 341, 1695).
Status PCHLPU_TO(CheckArgs& a);

// PCHLPU_REF: the МО of an invited specialist (correction of the
// own МО on dispensary components, 1115, 1116, 1156, 1555 to 1558, 1554).
Status PCHLPU_REF(CheckArgs& a);

// PCHPODR: the hospital department of a 24-hour bed against the
// МО's departments and their bed profiles (1159, 1160, 1450, 1451, 1453).
Status PCHPODR(CheckArgs& a);

}  // namespace lorgis::import
