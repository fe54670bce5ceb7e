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

// The loop step: LDS_ONKO of the record from its main diagnosis.
Status derive_ds_onko(CheckArgs& a);

// CHSPECMKB: 0 when the specialty may have the diagnosis on the date (a
// row of SPECMKB), or the diagnosis or the date is empty; 2 otherwise.
int CHSPECMKB(const ReferenceData& ref, int specialty, std::string_view diagnosis, xbase::Date date);

// CHECKMKB: one diagnosis field, mode 0 COD_MKB0, 1 COD_MKB (also sets
// CPARAM_EXMKB and tests the specialty pairing), 2 COD_MKB1, 3 COD_MKB2;
// `purpose` is the record's effective purpose.
Status CHECKMKB(CheckArgs& a, int mode, FieldRef field, std::string_view purpose);
// The loop step: CHECKMKB for the four fields in order.
Status check_diagnoses(CheckArgs& a);

// The main diagnosis repeated among the accompanying or the complication
// diagnoses, and a code listed in both of those.
Status CHCROSSMKB(CheckArgs& a);  // 739, 740, 1586
// DS1_PR, the diagnosis found first: only 1, and only with a main diagnosis.
Status PCHDS1_PR(CheckArgs& a);   // 1071, 989
// DS_ONK, cancer suspected: 0 or 1, and not on a dialysis service nor on a
// dispensary record with a refusal.
Status PCHDS_ONK(CheckArgs& a);   // 1507, 1508, 1237
// C_ZAB, the character of the disease: a code of V027 where the record's care
// needs one, empty elsewhere.
Status PCHC_ZAB(CheckArgs& a);    // 1345, 1374, 1787, 1786

}  // namespace lorgis::import
