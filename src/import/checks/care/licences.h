// Permitted tariff codes of the МО: the periods in which its licence lets
// it bill a tariff code (a specialty, with a purpose where it matters).
//
// Before the record loop the driver copies the МО's rows of the licence
// table into memory (PCRTLIC), once per import: no file of a fixed name in
// the temporary folder, which overlapping runs would share. CHLICENZ tests
// every record against the copy and collects the codes that were not
// permitted; the driver lists them at the end of the statement header.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "import/check_kit.h"
#include "import/core/import_env.h"
#include "import/kit/table_copy.h"

namespace lorgis::import {

// The МО's licence rows keyed STR(NPPDOCTOR,4) + PURPOSE + DTOS(DTBEGIN),
// the order of the copy's month-keyed lookup.
using LicenceCopy = DatedCopy;
inline constexpr std::size_t kLicenceCodeLen = 6;

// PCRTLIC: the rows of LIC (order 1 on the МО code first) whose NPPLPU is
// the МО, under the notice of the dialog. LIC keeps its order and position.
Result<std::shared_ptr<LicenceCopy>> PCRTLIC(ImportEnv& env, storage::WorkArea& lic, int mo);

// A copy made of rows given directly {code, purpose, begin, end} (tests).
struct LicenceRow {
  int code = 0;
  std::string purpose;  // two characters
  xbase::Date begin, end;
};
std::shared_ptr<LicenceCopy> licence_copy(std::vector<LicenceRow> rows);

// CHLICENZ: the record's tariff code against the copy (1777,
// 1778, 1779); an unpermitted code adds one entry to the licence findings
// of the file (ImportFileStage::licence_findings), once per key.
Status CHLICENZ(CheckArgs& a);

// The texts of the licence findings as the header lists them: sorted by
// group, then by the upper-cased text.
std::vector<std::string> licence_finding_texts(const std::vector<LicenceFinding>& findings);

}  // namespace lorgis::import
