// Removal codes, sanctions and the acts that imposed them, and records of
// an earlier treatment period submitted again.
#pragma once

#include <string_view>

#include "import/check_kit.h"

namespace lorgis::import {

Status CHDELETED(CheckArgs& a);    // 229, 957 and the inter-territorial removal cleared
// The sanction code against the removal code (DELETED).
Status PCHSANK(CheckArgs& a);      // 956, 517
// The sanction kind against the removal code.
Status PCHS_TIP(CheckArgs& a);     // 1031
// The date of a sanction's act: after the month of work, not in the future, one
// date for the first act of an insurer.
Status CHDATE_ACT(CheckArgs& a);   // 1350, 1358, 1351, 1352
// The number of a sanction's act: its form, and one number for the first act of
// an insurer.
Status CHNUM_ACT(CheckArgs& a);    // 1353, 1354, 1357, 1355, 1356
// PR_NOV, a record submitted again: 0 or 1, and 1 only for an earlier period
// the file may bring.
Status PCHPR_NOV(CheckArgs& a);    // 1683, 1684, 1884, 1696
// DEL_PREV, the removal of an earlier record, against PR_NOV and the insurer.
Status PCHDEL_PREV(CheckArgs& a);  // 1698, 1699, 2178, 2179, 2180, 1697
// 1686; no step of the loop calls it.
Status PCHREV_ID(CheckArgs& a);
// The sanction code is valid in F014 on the date (month-keyed seek).
bool FSEEKF014(const CheckArgs& a, int code, xbase::Date date);

}  // namespace lorgis::import
