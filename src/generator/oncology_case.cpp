// The XML fragments of the generated cancer case.
#include "generator/oncology_case.h"

namespace lorgis::generator {

namespace {

std::string tag(std::string_view name, const std::string& value) {
  return "<" + std::string(name) + ">" + value + "</" + std::string(name) + ">";
}

}  // namespace

std::string oncology_case_fragment() {
  const OncologyCodes& c = kOncologyCodes;
  return tag("ONK_SL", tag("DS1_T", std::to_string(c.reason)) + tag("STAD", std::to_string(c.stage)) +
                           tag("ONK_T", std::to_string(c.tumour)) + tag("ONK_N", std::to_string(c.nodus)) +
                           tag("ONK_M", std::to_string(c.metastasis)));
}

std::string oncology_board_fragment() { return tag("CONS", tag("PR_CONS", std::to_string(kOncologyCodes.board))); }

}  // namespace lorgis::generator
