// Small pieces the statement reports share for their titles and rows: the
// programme a report's money was paid under (a prefix of the title), the
// title of a no-data message, and a total row turned to text so that the
// report generator leaves it out of the column totals.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "reports/report_generator.h"

namespace lorgis::forms {

// PTITLETAR: the programme of the title, by payment programme (VIDTAR 1-8)
// and, for the modernisation programme (2), its tariff (1 full, 2 the
// fund's, 3 both); "" for the territorial programme and unknown codes.
std::string PTITLETAR(int programme, int tariff = 3);

// FMASTITLE: a title for a message box: its "|" breaks become blanks, the
// text is wrapped to 70 columns and every line starts with "|" (followed
// by "-" when the wrap cut a word).
std::string FMASTITLE(std::string_view title);

// CHANGEN_C: every cell of row `row` (0-based) from column `first` (1-based)
// to the last column becomes trimmed text: STR(value, 14) for a column
// without decimals, STR(value, 14, 2) otherwise. Cells that are not numbers
// are left as they are. Such a row is no longer totalled.
void CHANGEN_C(std::vector<reports::Row>& rows, const std::vector<reports::REPCOL>& cols, std::size_t row,
               int first = 2);

}  // namespace lorgis::forms
