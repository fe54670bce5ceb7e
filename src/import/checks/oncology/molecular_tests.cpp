// The molecular test rules of cancer drug therapy as data, and which of them
// apply to a treatment month and a main diagnosis.
#include "import/checks/oncology/molecular_tests.h"

#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// Holds the molecular test rules as one table and tells which rows are valid in a treatment month.
// molecular_tests_of gives a record blank MolecularTest entries that carry only the index of their
// row; a user such as mark_tests turns the index back into the row through molecular_test_rules.
// The month selection does not look at the diagnosis, which rule_applies tests separately.
constexpr std::string_view kV1 = "202406", kV1End = "999999", kV2 = "202402", kV2End = "202405";

// The position of a row is its identity. Test numbers recur in both versions with other contents:
// 002F.00.0560 stands for C50 in the first and for C07 and others in the second. From 202406 a row
// must keep a single drug, because mark_tests reads only the first; a drug with two tests has two
// rows, as 002963 has.
const std::vector<MolecularTestRule> kRules = {
    {kV1, kV1End, "002F.00.0560", {"C50"}, 1, 2, 2, {"002474"}},
    {kV1, kV1End, "002F.00.0561", {"C34"}, 6, 2, 13, {"000074"}},
    {kV1, kV1End, "002F.00.0562", {"C43"}, 2, 2, 4, {"000527"}},
    {kV1, kV1End, "002F.00.0563", {"C34"}, 5, 2, 11, {"000609"}},
    {kV1, kV1End, "002F.00.0564", {"C34", "C43"}, 2, 2, 4, {"000700"}},
    {kV1, kV1End, "002F.00.0565", {"C43"}, 2, 2, 4, {"001161"}},
    {kV1, kV1End, "002F.00.0566", {"C34"}, 6, 2, 13, {"001203"}},
    {kV1, kV1End, "002F.00.0567", {"C50", "C18", "C19", "C20"}, 1, 2, 1, {"001235"}},
    {kV1, kV1End, "002F.00.0568", {"C25", "C50", "C48.0", "C48.1", "C48.2", "C56", "C57", "C61"}, 12, 2, 25, {"001614"}},
    {kV1, kV1End, "002F.00.0569", {"C34"}, 5, 2, 11, {"001637"}},
    {kV1, kV1End, "002F.00.0570", {"C50"}, 1, 2, 2, {"001646"}},
    {kV1, kV1End, "002F.00.0571", {"C18", "C19"}, 4, 2, 10, {"001653"}},
    {kV1, kV1End, "002F.00.0572", {"C18", "C19", "C50"}, 1, 2, 1, {"001705"}},
    {kV1, kV1End, "002F.00.0573", {"C50"}, 1, 2, 2, {"001881"}},
    {kV1, kV1End, "002F.00.0574", {"C50"}, 12, 2, 25, {"002963"}},
    {kV1, kV1End, "002F.00.0575", {"C50"}, 1, 2, 2, {"002963"}},
    {kV1, kV1End, "002F.00.0576", {"C34", "C43"}, 2, 2, 4, {"002117"}},
    {kV1, kV1End, "002F.00.0577", {"C07", "C08", "C15", "C16", "C18", "C19", "C50", "C54"}, 1, 2, 1, {"002120"}},
    {kV1, kV1End, "002F.00.0578", {"C50"}, 1, 2, 1, {"002121"}},
    {kV1, kV1End, "002F.00.0579", {"C34"}, 6, 2, 13, {"002297"}},
    {kV2, kV2End, "002F.00.0560", {"C07", "C08", "C15", "C16", "C54"}, 1, 2, 1, {"002120"}},
    {kV2, kV2End, "002F.00.0561", {"C18", "C19"}, 1, 2, 1, {"001235", "001705", "002120"}},
    {kV2, kV2End, "002F.00.0562", {"C18", "C19"}, 4, 2, 10, {"001653"}},
    {kV2, kV2End, "002F.00.0563", {"C25", "C48.0", "C48.1", "C48.2", "C56", "C57", "C61"}, 12, 2, 25, {"001614"}},
    {kV2, kV2End, "002F.00.0564", {"C34"}, 2, 2, 4, {"000700", "002117"}},
    {kV2, kV2End, "002F.00.0565", {"C34"}, 5, 2, 11, {"000609", "001637"}},
    {kV2, kV2End, "002F.00.0566", {"C34"}, 6, 2, 13, {"000074", "001203", "002297"}},
    {kV2, kV2End, "002F.00.0567", {"C43"}, 2, 2, 4, {"000527", "000700", "001161", "002117"}},
    {kV2, kV2End, "002F.00.0568", {"C20"}, 1, 2, 1, {"001235"}},
    {kV2, kV2End, "002F.00.0569", {"C50"}, 1, 2, 1, {"001235", "001705", "002120", "002121"}},
    {kV2, kV2End, "002F.00.0570", {"C50"}, 1, 2, 2, {"001646", "001881", "002474", "002963"}},
    {kV2, kV2End, "002F.00.0571", {"C50"}, 12, 2, 25, {"001614", "002963"}},
};

}  // namespace

// The span looks straight at the table, so an index stored in a MolecularTest can be used on it
// directly.
std::span<const MolecularTestRule> molecular_test_rules() { return kRules; }

void molecular_tests_of(std::string_view treatment_month, std::vector<MolecularTest>& out) {
  out.clear();
  // The rows come in runs of one version sharing its month texts: the
  // months are compared once a run.
  const auto same = [](std::string_view x, std::string_view y) { return x.data() == y.data() && x.size() == y.size(); };
  // Carries the answer of a run's first row over to its other rows.
  bool in = false;
  for (std::size_t i = 0; i < kRules.size(); ++i) {
    const MolecularTestRule& r = kRules[i];
    // Equal addresses prove equal texts, and unequal ones merely cause another comparison, so a
    // row with its own month text stays correct. For 202403 the first run is out and the second
    // in, giving 12 entries with rule 20 to 31; 202407 gives the 20 entries 0 to 19, and 202401
    // none.
    if (i == 0 || !same(r.from, kRules[i - 1].from) || !same(r.to, kRules[i - 1].to))
      in = r.from <= treatment_month && treatment_month <= r.to;
    // Made blank in place: the rows are many a record.
    if (in) out.emplace_back().rule = i;
  }
}

std::vector<MolecularTest> molecular_tests_of(std::string_view treatment_month) {
  std::vector<MolecularTest> out;
  molecular_tests_of(treatment_month, out);
  return out;
}

bool rule_applies(const MolecularTestRule& r, std::string_view main_diagnosis) {
  // The padding is cut so that trailing blanks play no part in the match.
  const std::string_view mkb = xbase::rtrim(main_diagnosis);
  // One matching prefix is enough. "C50" takes in "C50.9", while "C48.0" matches neither "C48" nor
  // "C48.8", since a diagnosis shorter than the prefix cannot equal it.
  for (std::string_view prefix : r.diagnoses)
    if (mkb.substr(0, prefix.size()) == prefix) return true;
  return false;
}

std::string drug_list_text(const MolecularTestRule& r) {
  std::string out = "{";
  // The comma goes before each drug but the first, so a single drug stands in the braces without
  // one.
  for (std::size_t i = 0; i < r.drugs.size(); ++i) out += (i ? "," : "") + std::string(r.drugs[i]);
  return out + "}";
}

}  // namespace lorgis::import
