// Removal codes and resubmitted records: the kind of an earlier-period
// record and the test of act and history numbers.
#pragma once

#include <string_view>

namespace lorgis::import {

// FPR_NOV: for PR_NOV 1 and a treatment month before the report period,
// DEL_PREV 5 gives 1 (a corrected record), 0 gives 2 (resubmitted after a
// removal for exceeding the volume quota), 9 gives 3 (resubmitted after a
// removal at a repeated expert control); otherwise 0.
int FPR_NOV(int pr_nov, int del_prev, std::string_view treatment_month, std::string_view cyearmonth);

// CHSTRNUM: the text right-trimmed loses every "0" and every separator
// character; with drop_blanks, and the text not starting with a blank,
// every blank too. The rest must be non-empty and each character, upper
// cased, a digit 1-9, a Cyrillic capital or a Latin capital.
bool CHSTRNUM(std::string_view text, std::string_view separators, bool drop_blanks = false);

}  // namespace lorgis::import
