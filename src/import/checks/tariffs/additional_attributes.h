// The additional attributes of a record (NAT_ADD: COVID-19 group,
// rehabilitation scale, crime attribute, psychologist category, drug
// administration modes, dispensary consent, number of cases, special
// military category) and the oncology follow-up of dispensary
// examinations (STIMULZR, report periods before 202501).
#pragma once

#include <string>
#include <string_view>

#include "import/check_kit.h"

namespace lorgis::import {

// A single-valued tag of a packed field: absent, present once and sound,
// or present but broken, empty or repeated (`sound` false).
struct TagValue {
  bool present = false;
  bool sound = false;
  std::string text;  // the first element's text ("" when it has none)
};
TagValue single_tag(std::string_view text, std::string_view tag);

// PCHNAT_ADD. Fills AMEDUS_MODE and ACRIT_MODE with the drug
// modes it accepts.
Status PCHNAT_ADD(CheckArgs& a);

// The tag DRUG_MODE2 of NAT_ADD: 2108, 2081, 2082, 2083 ... 2097.
Status check_drug_modes(CheckArgs& a, const TagValue& tag);
// The tag CNT_SL of NAT_ADD: 2175, 2176, 2177. The records of the case
// are counted by a seek on GUID2.
Status check_case_count(CheckArgs& a, const TagValue& tag);

// PCHSTIMULZR (report periods before 202501), with its referral
// elements (PSTIMULZRNAZ). `period` is the treatment month.
Status PCHSTIMULZR(CheckArgs& a, std::string_view period);
// The referral elements of STIMULZR.
void PSTIMULZRNAZ(CheckArgs& a, std::string_view period);

}  // namespace lorgis::import
