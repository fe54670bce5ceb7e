// The clinical fragment of a cancer case (ONK_SL): where it may stand, the
// reason of the case, stage and T/N/M, metastases, radiation and drug
// therapy measures, and its repeated elements B_DIAG (diagnostic tests)
// and B_PROT (contraindications and refusals). The tag tests FCHTAG and
// FCHTAG1 serve the drug and service checks as well.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "import/check_kit.h"

namespace lorgis::import {

// One tag of a fragment tested against a federal N-classifier.
struct TagTest {
  std::string_view field;   // the name the detail gives the fragment ("Onk_Sl")
  std::string_view text;    // the fragment (or element) text
  std::string_view tag;
  std::size_t max_length = 0;
  std::string_view alias;   // classifier
  std::size_t pad = 0;      // width the code is right-aligned to
  std::string_view code_field;
  int error = 0;
  std::optional<int> missing;  // code for a missing tag
};

// FCHTAG: the code must be valid for the record's main diagnosis
// (diagnosis field `diagnosis_field`, on DDATE_END). Gives the tag's value.
Result<std::string> FCHTAG(CheckArgs& a, const TagTest& t, std::string_view diagnosis_field);
// FCHTAG1: a code without diagnosis; the maximum is capped at the pad
// width, an invalid value gives "", the missing-tag error only when
// required.
Result<std::string> FCHTAG1(CheckArgs& a, TagTest t, bool required = true);

// The treatment month is the loop's period.
Status PCHONK_SL(CheckArgs& a);
// The diagnostic test elements (B_DIAG) of a cancer case's ONK_SL.
Status PCHB_DIAG(CheckArgs& a, std::string_view onk_sl);
// The contraindication and refusal elements (B_PROT) of ONK_SL.
Status PCHB_PROT(CheckArgs& a, std::string_view onk_sl);

// Rehabilitation by the rule of the period: the {REABIL= specialty in
// report periods up to 202405 and in 202406 files other than correction
// files, the REAB field from 202407 and in 202406 correction files.
bool rehabilitation_by_field(const CheckArgs& a);
bool on_rehabilitation(const CheckArgs& a);

}  // namespace lorgis::import
