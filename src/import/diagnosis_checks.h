// The diagnoses of a record: the preliminary, main, accompanying and
// complication codes, their relations, and the attributes that follow the
// main diagnosis (character of the disease, first established, suspicion
// of cancer).
#pragma once

#include <string_view>

#include "import/check_kit.h"

namespace lorgis::import {

// FDS_ONKO: the main diagnosis is malignant (C*, D0*, D45 to D47).
bool FDS_ONKO(std::string_view main_diagnosis);

// Step 1: LDS_ONKO of the record from its main diagnosis.
Status derive_ds_onko(CheckArgs& a);

Status CHCROSSMKB(CheckArgs& a);  // step 23: 739, 740, 1586
Status PCHDS1_PR(CheckArgs& a);   // step 59: 1071, 989
Status PCHDS_ONK(CheckArgs& a);   // step 59: 1507, 1508, 1237

}  // namespace lorgis::import
