// The molecular test rules of cancer drug therapy: a drug given for a
// diagnosis needs a diagnostic test with a given result. Two versions of
// the rules, each valid for its treatment months; a row applies to a record
// when its main diagnosis, right-trimmed, begins with one of the row's
// diagnosis prefixes.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "import/core/import_context.h"

namespace lorgis::import {

struct MolecularTestRule {
  std::string_view from, to;                // treatment months YYYYMM, inclusive
  std::string_view test;                    // test number
  std::vector<std::string_view> diagnoses;  // diagnosis prefixes
  int code = 0, type = 0, result = 0;       // DIAG_CODE, DIAG_TIP, DIAG_RSLT
  std::vector<std::string_view> drugs;      // registration numbers (one from 202406)
};

std::span<const MolecularTestRule> molecular_test_rules();

// The rows of ATESTREGNUM for a treatment month, in table order; the first
// form fills `out`, which keeps its storage from record to record.
void molecular_tests_of(std::string_view treatment_month, std::vector<MolecularTest>& out);
std::vector<MolecularTest> molecular_tests_of(std::string_view treatment_month);

// The row applies to the main diagnosis.
bool rule_applies(const MolecularTestRule& r, std::string_view main_diagnosis);

// "{002120,001705}": the drug list as the messages show it.
std::string drug_list_text(const MolecularTestRule& r);

}  // namespace lorgis::import
