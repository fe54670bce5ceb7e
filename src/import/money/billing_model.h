// Billing-group facts of a hospital record that do not need the grouper:
// the payment model of the year of the case end, the check of the stated
// MODEL_ID, and the multiple-trauma criterion (body regions T1..T7 of
// KSG_AR).
#pragma once

#include <string_view>

#include "import/check_kit.h"
#include "import/kit/table_copy.h"
#include "xbase/value.h"

namespace lorgis::import {

// The payment model of a case ending on the date (from 2025 13, 2024 12,
// ... 2017 5, from 01.10.2016 4, earlier 3).
int payment_model(xbase::Date date_end);

// Multiple trauma: the main diagnosis lies in a body region, and either
// region "T7 " is among the regions of the main, accompanying and
// complication diagnoses or they cover at least two regions. Diagnosis
// lists are "_"-joined codes.
bool FDEFPLT(const DatedCopy& ksg_ar, std::string_view cod_mkb, std::string_view cod_mkb1,
             std::string_view cod_mkb2, xbase::Date date_end);
// The same for the record under check.
bool FDEFPLT(CheckArgs& a);

// Stated model of a record paid by billing group or of a dialysis service
// of a hospital case: 1168 when it is not the model of the case end, 1921
// when it is one of the old models 1 to 9 (both when both hold).
Status PCHMODEL_ID(CheckArgs& a);

}  // namespace lorgis::import
