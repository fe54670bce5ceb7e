// Form 6 rows: the row groups, the key a slot's row is found by, and the
// sort orders of the gathered rows (code page 866 upper case, stable).
#pragma once

#include <string>
#include <vector>

#include "forms/form6/form6.h"

namespace lorgis::forms {

// The row groups: "1" the fund-holder's own rows, "2" the performer's.
struct Form6Group {
  std::string code;
  std::string label;
};
// attachment_view 2 names the groups after the fund-holder and its performers.
Form6Group form6_group(bool fund_holder_row, int attachment_view);

// The key prefix of the sorts: nothing for the unfinanced key "-1", two
// blanks for the fund's own keys (" 3..."), one blank otherwise; then the
// financing name upper-cased and padded to 60.
std::string key_prefix(const Form6Row& row);

// The sort after an МО: insured runs by group, key prefix, a blank unless
// the insurer code is 0, insurer name; uninsured runs (financing 2) by
// group, blank unless the insurer is 0, insurer name.
void sort_mo_rows(std::vector<Form6Row>& rows, int vidfin);
// The identification list: key prefix, financing name, treatment date.
void sort_identification_rows(std::vector<Form6Row>& rows);
// By the insurer, the uninsured (code 0) last, then by name.
void sort_by_insurer(std::vector<Form6Row>& rows);
// By key prefix, group code and name (the views by contract).
void sort_by_contract(std::vector<Form6Row>& rows);
// By key prefix, group code, a blank unless the insurer is 0, insurer name.
void sort_by_contract_and_insurer(std::vector<Form6Row>& rows);

// The row of `rows` with the group code, insurer code and (unless
// `any_key`) financing key; nullptr when none.
Form6Row* find_row(std::vector<Form6Row>& rows, const std::string& group_code, int insurer_code,
                   const std::string& financing_key, bool any_key);

}  // namespace lorgis::forms
