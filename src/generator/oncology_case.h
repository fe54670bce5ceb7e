// The cancer case of a generated file: a visit for a malignant tumour of
// the breast in primary treatment, with its clinical fragment (ONK_SL:
// reason, stage and TNM) and the tumour board's fragment (CONS) saying a
// board was not needed, as a clean record carries them. The classifier rows it names are
// written by oncology_rows (reference_rows.h), so the values and the rows
// come from here alone.
#pragma once

#include <string>
#include <string_view>

#include "xbase/dates.h"

namespace lorgis::generator {

// The main diagnosis of a cancer case and its heading (the classifiers
// bind stages and TNM codes to the heading).
inline constexpr std::string_view kOncologyDiagnosis = "C50.1";
inline constexpr std::string_view kOncologyHeading = "C50";

// The codes the fragments carry.
struct OncologyCodes {
  int reason = 0;   // DS1_T, N018: primary treatment
  int stage = 2;    // STAD, N002
  int tumour = 2;   // ONK_T, N003
  int nodus = 1;    // ONK_N, N004
  int metastasis = 1;  // ONK_M, N005
  int board = 0;       // PR_CONS, N019: no board needed (a board held names its invited МО)
};
inline constexpr OncologyCodes kOncologyCodes{};

// ONK_SL of the case.
std::string oncology_case_fragment();
// CONS of the case.
std::string oncology_board_fragment();

}  // namespace lorgis::generator
