// FPR_NOV, the kind of a resubmitted earlier-period record, and CHSTRNUM, the
// test of act and history numbers.
#include "import/checks/patient/removal_codes.h"

#include <string>

#include "app/validators.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::import {

// Sorts an earlier-period record by its removal code and tells whether an act or history number
// has real content; neither function keeps state. Months compare as text, so both need the same
// year-first width, as in "202312" before "202401".
int FPR_NOV(int pr_nov, int del_prev, std::string_view treatment_month, std::string_view cyearmonth) {
  if (pr_nov != 1 || treatment_month.empty() || treatment_month >= cyearmonth) return 0;
  switch (del_prev) {
    case 5: return 1;
    case 0: return 2;
    case 9: return 3;
    default: return 0;
  }
}

bool CHSTRNUM(std::string_view text, std::string_view separators, bool drop_blanks) {
  const std::string_view kCyrillic = app::cyrillic_capitals();
  std::string_view t = xbase::rtrim(text);
  // A leading blank keeps the blanks in the rest, where the character test refuses them.
  bool blanks = drop_blanks && !(t.size() > 0 && t.front() == ' ');
  std::string rest;
  for (char c : t) {
    // With "-" as separator "0-0" leaves nothing and fails, while "10-5" leaves "15" and passes.
    if (c == '0' || separators.find(c) != std::string_view::npos) continue;
    if (blanks && c == ' ') continue;
    rest += c;
  }
  if (rest.empty()) return false;
  std::string up = xbase::upper(rest);
  for (char c : up) {
    bool ok = (c >= '1' && c <= '9') || (c >= 'A' && c <= 'Z') || kCyrillic.find(c) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

}  // namespace lorgis::import
