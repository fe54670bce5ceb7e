// Listing the files of a folder.
#pragma once

#include <string>
#include <vector>

#include "platform/result.h"

namespace lorgis::platform {

// Names of the entries of `folder` that are not folders themselves, in no
// particular order. A missing or unreadable folder is an Error.
Result<std::vector<std::string>> folder_entry_names(const std::string& folder);

}  // namespace lorgis::platform
