// Removal codes, sanctions and the acts that imposed them, and records of
// an earlier treatment period submitted again.
#pragma once

#include <string_view>

#include "import/check_kit.h"

namespace lorgis::import {

Status CHDELETED(CheckArgs& a);    // 229, 957 and the inter-territorial removal cleared
Status PCHSANK(CheckArgs& a);      // 956, 517
Status PCHS_TIP(CheckArgs& a);     // 1031
Status CHDATE_ACT(CheckArgs& a);   // 1350, 1358, 1351, 1352
Status CHNUM_ACT(CheckArgs& a);    // 1353, 1354, 1357, 1355, 1356
Status PCHPR_NOV(CheckArgs& a);    // 1683, 1684, 1884, 1696
Status PCHDEL_PREV(CheckArgs& a);  // 1698, 1699, 2178, 2179, 2180, 1697
// 1686; no step of the loop calls it.
Status PCHREV_ID(CheckArgs& a);
// The sanction code is valid in F014 on the date (month-keyed seek).
bool FSEEKF014(const CheckArgs& a, int code, xbase::Date date);

}  // namespace lorgis::import
