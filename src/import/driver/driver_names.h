// The files an import run names: the protocol lists, the statement files, the error file, the flag
// file and the companion X-file.
//
// Names built from the МО code carry it in exactly three digits; a code that
// does not fit is refused (a formatted number that overflows would put
// "***" into a file name). Names built from the incoming file's name use its
// first four characters only when they are Latin letters and digits, so a
// name can never point outside the temporary folder.
#pragma once

#include <string>
#include <string_view>

#include "import/core/file_kinds.h"
#include "platform/result.h"

namespace lorgis::import {

// The МО code in three digits with leading zeros.
Result<std::string> mo_code3(int mo);

// Protocol list n (1..3): folder + working prefix + МО code + n + ".txt".
Result<std::string> protocol_list_name(const std::string& folder, const FileKind& kind, int mo, int n);
// Statement file of a class: folder + working prefix + МО code, then "_" +
// the class digit for classes other than 2, + ".txt".
Result<std::string> statement_file_name(const std::string& folder, const FileKind& kind, int mo, int statement_class);
// The error file of an unattended run: folder + the first four characters
// of the file's base name + ".TXT".
Result<std::string> error_file_name(const std::string& folder, std::string_view file_path);
// The flag file of a passed file.
std::string flag_file_name(const std::string& folder);
// The companion X-file: "X" before the upper-cased base name, in the folder
// of the file (found there without regard to case).
std::string xfile_path(std::string_view file_path);

}  // namespace lorgis::import
