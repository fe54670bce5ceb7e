// The row machinery of the МО month report's tables: the three row groups
// of a fund-holder МО with their header rows, grouped rows with subtotal
// rows, and the report's own empty numeric row and total row turned to
// text (not the statement forms' STREMPTYN and CHANGEN_C of the same
// names, hence their own namespace).
#pragma once

#include <string>
#include <vector>

#include "reports/report_generator.h"

namespace lorgis::forms::month_report {

// The row groups: 1 patients attached to the fund-holder МО, 2 performed
// for others, 3 uninsured.
inline constexpr int kAttachedGroup = 1, kPerformerGroup = 2, kUninsuredGroup = 3;

// The group of a row: all rows are in group 1 unless the МО is a fund
// holder in the month; then attached to it 1, else uninsured 3, else 2.
int row_group(bool fund_holder, int attach, int mo, int insurer);

// STREMPTYN: appends a row of zeros as long as the column list, with
// those of its first three cells blank whose column is not totalled.
void STREMPTYN(std::vector<reports::Row>& rows, const std::vector<reports::REPCOL>& cols);
// CHANGEN_C: every totalled column of the row from the second on becomes
// trimmed text: STR(value, 7) without decimals, STR(value, 14, 2) with.
void CHANGEN_C(std::vector<reports::Row>& rows, const std::vector<reports::REPCOL>& cols, std::size_t row);

// ADDPRN: appends one row group to a table's rows: separator rows after
// earlier rows; with the fund-holder flag a header row for groups 1 and 2
// (and 3 in plain tables) summing cells first_number.. of the group's rows,
// turned to text.
void ADDPRN(int group, std::vector<reports::Row>& out, const std::vector<reports::Row>& rows,
            const std::vector<reports::REPCOL>& cols, bool fund_holder, bool plain, int first_number = 4);

// FILLPRN2: sorted rows with a subtotal row per group name (slot
// name_slot, 1-based), optionally a second-level subtotal per value of
// second_slot and a reanimation line where the place (place_slot) turns 9.
// Details get "  " before their names; subtotals end as text.
std::vector<reports::Row> FILLPRN2(const std::vector<reports::Row>& rows, const std::vector<reports::REPCOL>& cols,
                                   int name_slot, int place_slot = 0, int second_slot = 0);

}  // namespace lorgis::forms::month_report
