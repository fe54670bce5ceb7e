// Type letters of values and the day numbers of dates.
#include "xbase/value.h"

namespace lorgis::xbase {

char type_letter(Type t) {
  switch (t) {
    case Type::kCharacter: return 'C';
    case Type::kNumeric: return 'N';
    case Type::kDate: return 'D';
    case Type::kLogical: return 'L';
    case Type::kArray: return 'A';
    case Type::kNil: break;
  }
  return 'U';
}

Date::Ymd Date::ymd_far(std::int32_t jdn) {
  int a = jdn + 32044;
  int b = (4 * a + 3) / 146097;
  int c = a - 146097 * b / 4;
  int d = (4 * c + 3) / 1461;
  int e = c - 1461 * d / 4;
  int m = (5 * e + 2) / 153;
  return {100 * b + d - 4800 + m / 10, m + 3 - 12 * (m / 10), e - (153 * m + 2) / 5 + 1};
}

}  // namespace lorgis::xbase
