// FSNPOLIC: the policy series, number and kind as one text for messages and
// record titles.
#include "import/checks/patient/policy_text.h"

#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::import {

std::string FSNPOLIC(std::string_view number, std::string_view spolic, int vpolic) {
  std::string_view num = xbase::alltrim(number);
  std::string_view ser = xbase::alltrim(spolic);
  static const std::string_view kKinds[] = {"БП"_cp, "СП"_cp, "ВС"_cp, "НП"_cp, "б/ДПФС"_cp};
  std::string s;
  if (vpolic >= 0 && vpolic <= 4) s = std::string(kKinds[vpolic]);
  s += " '";
  s += ser;
  if (!ser.empty()) s += " ";
  s += num;
  s += "'";
  return s;
}

}  // namespace lorgis::import
