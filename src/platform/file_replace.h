// Small files read and replaced as a whole: a settings or state file that a
// program reads at start and writes back at its end.
//
// A replacement never leaves a half-written file under the name: the bytes
// go to a temporary file in the same folder, which is synced and renamed
// over the old one, and the folder is synced. When any step fails the old
// file stays as it was and the temporary file is removed.
#pragma once

#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/result.h"

namespace lorgis::platform {

// The whole content of a file (an Error with os_error ENOENT when missing).
Result<std::string> read_whole_file(const std::string& path, const FileOpener& opener = {});

// Creates a folder and the folders above it that are missing.
Status make_folders(const std::string& folder);

// Replaces the file by `bytes` (creates it when missing).
Status replace_whole_file(const std::string& path, std::string_view bytes, const FileOpener& opener = {});

}  // namespace lorgis::platform
