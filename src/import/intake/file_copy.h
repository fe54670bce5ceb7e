// COPYF: copies a file for the import, the journal and the reconciliation.
//
// The copy is written under a temporary name beside the target, its size
// compared with the source's, synced and renamed over the target, so the
// target is never a partial copy, whenever the process dies. A notice
// stays up while it copies.
#pragma once

#include <string>
#include <string_view>

#include "import/core/import_env.h"

namespace lorgis::import {

// The name a copy is written under before it replaces `target`.
std::string copy_temp_path(const std::string& target);

// COPYF (source, target[, title]). Unattended the failures go to the
// console, interactively to a message box under the title.
bool COPYF(const ImportEnv& env, bool unattended, const std::string& source, const std::string& target,
           std::string_view title = {});

}  // namespace lorgis::import
