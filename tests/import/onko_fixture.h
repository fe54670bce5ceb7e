// Small oncology classifiers and a direct runner of the fragment checks:
// the checks run on one built record with the loop's derived values given
// by the case (malignancy, high-tech care, dispensary type ...), so that
// each family is tested apart from the steps that derive them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "import/check_kit.h"
#include "test_kit.h"

namespace lorgis::import::testkit {

// Opens N001 ... N019 (and N018) in the workspace from small rows: codes
// bound to C50 and C34 where a table binds them to a diagnosis.
void onko_classifiers(storage::Workspace& ws, const std::string& dir);

struct DirectCase {
  const char* name;
  int nvid;
  const char* period;  // report period; the treatment month unless `loop` changes it
  std::function<void(RecordBuilder&)> record;
  std::vector<int> codes;
  std::function<void(CheckArgs&)> before = {};  // derived values of the record
};

// Each case: a cancer case record (main diagnosis C50.1, LDS_ONKO set,
// DDATE_END the case end) through `check`, then its findings' codes in
// order; every code must be in the table of codes with its detail.
void run_direct(const std::vector<DirectCase>& cases, CheckFn check);

}  // namespace lorgis::import::testkit
