// Drugs given in a case: the drug items of an oncology service element
// (PCHLEK_PR, with their administration dates or injection elements) and
// the record's own drug items of other drug therapy such as COVID-19
// (PCHHLEK_PR over LEK_PR and its continuation fields, with their doses).
#pragma once

#include <string>
#include <string_view>

#include "import/check_kit.h"

namespace lorgis::import {

// `element`: the inner text of an ONK_USL element; `kind`: "2" or "4".
Status PCHLEK_PR(CheckArgs& a, std::string_view element, std::string_view kind);
// The administration dates of a drug item: well formed, within the case, none
// twice.
void PCHDATE_INJ(CheckArgs& a, std::string_view item);
// The injection elements of a drug item, required for drug therapy schemes (sh,
// except sh9003).
void PCHINJ(CheckArgs& a, std::string_view item, std::string_view scheme);

// The record's own drug items of other drug therapy (LEK_PR and its
// continuation fields).
Status PCHHLEK_PR(CheckArgs& a);
// The doses of a drug item: unit of measure (UNITS) and amounts.
Status PCHLEK_DOSE(CheckArgs& a, std::string_view item);
// LEK_PR right-trimmed and its filled continuation fields Lek_Pr1 to
// Lek_Pr7 (Lek_Pr1 and Lek_Pr2 before report period 202203).
std::string UNLEK_PR(const CheckArgs& a);

// "(Lek_Pr=" + Q + item + Q + ")": the detail that names a drug item.
std::string drug_item_detail(std::string_view item);

// The age at DATE_POST the scheme rules use: 18 to 20 counts as 17 where
// the young-adult rows of the check rules say so.
int scheme_age(const CheckArgs& a);

}  // namespace lorgis::import
