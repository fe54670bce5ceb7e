// A field value saved from one record to be compared with another's
// (COMPAREFLD, compare_fields.h).
#pragma once

#include <string>
#include <vector>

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

// The same fields of a record kept side by side (compare_fields.h).
struct PackedFields {
  std::string bytes;               // the fields' bytes, in the order of their slots
  std::vector<std::string> memos;  // the texts of the memos among them, in that order
};

}  // namespace lorgis::import
