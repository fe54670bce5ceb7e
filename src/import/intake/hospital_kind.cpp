// FSTAC_ID: the hospital-kind code from the place and purpose of a record.
#include "import/intake/hospital_kind.h"

#include "text/cp866.h"

namespace lorgis::import {

int FSTAC_ID(int place, std::string_view purpose) {
  const char p = purpose.empty() ? ' ' : purpose[0];
  const char k = "К"_cp[0], d = "Д"_cp[0], n = "Н"_cp[0];
  if (place == 5 || place == 14) {
    if (p == k) return 1;
    if (p == d) return 2;
  } else if (place == 6) {
    if (p == d) return 3;
    if (p == n) return 4;
  }
  return 0;
}

}  // namespace lorgis::import
