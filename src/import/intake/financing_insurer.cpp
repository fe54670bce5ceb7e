// FSMOFIN: the financing insurer of a record from its insurer code and the
// report period.
#include "import/intake/financing_insurer.h"

#include <string>

namespace lorgis::import {

namespace {

// The code as the record holds it: two characters, blank-padded.
std::string two(std::string_view s) {
  std::string c(s.substr(0, 2));
  c.resize(2, ' ');
  return c;
}

constexpr std::string_view kMerged = "202204";

}  // namespace

int FSMOFIN(std::string_view cod_smo, std::string_view cyearmonth) {
  const std::string c = two(cod_smo);
  const bool merged = cyearmonth >= kMerged;
  if (c == "57") return 57;
  if (c == "30") return 30;
  if (c == "36" || c == "1 ") return 36;
  if (c == "3 " || c == "42" || c == "43" || c == "44" || c == "45") return merged ? 58 : 3;
  if (c == "58") return merged ? 58 : 0;
  if (c == "39" || c == "31" || c == "38") return 39;
  return 0;
}

}  // namespace lorgis::import
