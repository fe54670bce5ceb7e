// The inputs the payment coefficients of a billing-group case read
// (CaseInputs, case_coefficients.h): accompanying and complication
// diagnoses, service lists, bed days, intensive-care days and criteria.
//
//   FCOD_MKB12   over the records of the current record's case
//   FCODMKB12    from one record
//
// Diagnoses, services and bed days count in round-the-clock care only;
// criteria (report month from 2023-01) in every care. A record after the
// current one has its service list and criteria normalised first, as the
// loop will do when it gets there.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "import/money/case_coefficients.h"
#include "import/check_kit.h"
#include "xbase/dates.h"

namespace lorgis::import {

// The records of a case: the stay's records (not dialysis services) with
// the case number; a record outside any stay is its own case.
Result<std::vector<std::uint32_t>> case_records(CheckArgs& a, int id_sluch);

// The inputs over the records of the current record's case.
Result<CaseInputs> FCOD_MKB12(CheckArgs& a, int id_sluch, int usl_ok, xbase::Date date);
// The inputs of one record.
Result<CaseInputs> FCODMKB12(CheckArgs& a, int usl_ok, std::uint32_t recno);

// The coefficient question of the record the view stands on, from what
// it states: care condition, group, specialty, department, intensive care,
// up-coefficient, level, stated coefficients, birth and admission dates,
// and the МО's closed-territory flag and level exemption in the month
// (YYYYMM). Mode, group tags and inputs are the caller's.
CoefficientQuery record_coefficient_query(CheckArgs& a, xbase::Date date, std::string_view month);

// The service list and criteria of the record under the cursor, asked
// for by the flags; a record after `current` (the one the loop checks) is
// normalised first, as the loop will do when it gets there.
struct RecordLists {
  std::vector<app::ServItem> services;
  std::vector<std::string> criteria;
};
Result<RecordLists> record_lists(CheckArgs& a, std::uint32_t current, bool services, bool criteria);

// A service list with every item of quantity q > 1 followed by q - 1
// items of quantity "1".
std::vector<app::ServItem> expand_quantities(const std::vector<app::ServItem>& items);

}  // namespace lorgis::import
