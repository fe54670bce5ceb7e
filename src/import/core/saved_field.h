// A field value saved from one record to be compared with another's
// (COMPAREFLD, compare_fields.h).
#pragma once

#include <string>

namespace lorgis::import {

struct SavedField {
  std::string name;
  std::string raw;    // as stored: compared exactly
  // The field's type, width and decimals: what an entry shows follows from them
  // and the bytes, so it is made only when a difference is reported.
  char type = 0;
  int length = 0, decimals = 0;
  std::string memo;   // a memo's text (its bytes are only a block number)
};

}  // namespace lorgis::import
