// The LIC rows of one key (МО + tariff code + purpose), shared by the
// licence view, its saving and its registers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editors/licence_intervals.h"
#include "platform/result.h"
#include "storage/workarea.h"

namespace lorgis::editors {

struct KeyRow {
  std::uint32_t recno = 0;
  LicenceInterval interval;
};

// STR(МО,4) + STR(code,4) + purpose.
std::string lic_key(int mo, int code, const std::string& purpose);
// The rows of the key in key order (LIC order 1).
Result<std::vector<KeyRow>> key_rows(storage::WorkArea& lic, const std::string& key);

}  // namespace lorgis::editors
