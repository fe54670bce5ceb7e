// Row functions of the form 4 in-patient tables: a group's total row with
// its detail rows under it, and the sums of one row added into another.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "reports/report_generator.h"

namespace lorgis::forms {

// One group of rows: its total row and its detail rows.
struct RowGroup {
  reports::Row total;
  std::vector<reports::Row> details;
};

// The groups flattened for the generator, in order: each group's total row
// (its first LEN(cols) cells as they are, numbers the generator totals),
// then its detail rows sorted by name (cell name_col, upper-cased, 50 wide),
// each with its first first_num - 1 cells as they are and the others as
// text ("" for an empty value, else the number in its column's decimals,
// left-trimmed), so that details are not totalled. The name of each group
// (first 31 characters) goes to `progress`.
std::vector<reports::Row> FSV4E_1(const std::vector<RowGroup>& groups, const std::vector<reports::REPCOL>& cols,
                                  int name_col = 1, int first_num = 4,
                                  const std::function<void(std::string_view)>& progress = {});

// Adds the sum cells of the in-patient row layout (4-9, 15-18, 23-26, 31-33,
// 36-41) of src into dst; the other cells are ratios computed later.
void PMASK2(reports::Row& dst, const reports::Row& src);

}  // namespace lorgis::forms
