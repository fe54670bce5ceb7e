// A field value saved from one record to be compared with another's
// (COMPAREFLD, compare_fields.h).
#pragma once

#include <string>

namespace lorgis::import {

struct SavedField {
  std::string name;
  std::string raw;    // as stored: compared exactly
  std::string shown;  // as the entry shows it
};

}  // namespace lorgis::import
