// A numeric field of the current record of a table as a certificate
// number (thousandths), kopecks kept; 0 when the field is missing.
#pragma once

#include <string_view>

#include "app/lookup_fields.h"
#include "certificates/engine/amounts.h"

namespace lorgis::certificates {

inline Fixed field_fixed(storage::WorkArea& a, std::string_view field) {
  auto v = app::read_num(a, field);
  return v.ok() ? to_fixed(*v) : 0;
}

}  // namespace lorgis::certificates
