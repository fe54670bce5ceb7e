// Names and folder of the working copy of a received file.
//
//   packet kind 1   working  <working prefix><МО, 3 digits><YYMM>.DBF
//                   kept     <kept prefix><МО, 3 digits><YYMM>.DBF
//   packet kind 2   working  I<МО, 3 digits><month, 2 digits><insurer, 2 digits>.DBF
//                   kept     J<same>.DBF
//   X-file          X<working name>
//
// Folder: the import folder in unattended runs, the received file's own
// folder for inter-territorial files, the program folder interactively.
// A code that does not fit its digits is refused: a name never holds "*".
#pragma once

#include <string>

#include "import/core/import_context.h"
#include "import/core/import_env.h"
#include "platform/result.h"

namespace lorgis::import {

struct WorkingNames {
  std::string folder;     // ending in "/"
  std::string working;    // file name, upper case
  std::string kept;       // file name, upper case
  std::string x_working;  // file name, upper case
};

Result<WorkingNames> working_names(const ImportEnv& env, const ImportContext& ctx, const std::string& incoming);

// Folder part of a path (ending in "/"), and the file name part.
std::string folder_part(const std::string& path);
std::string name_part(const std::string& path);
// Whether two folders are the same folder on disk.
bool same_folder(const std::string& a, const std::string& b);

}  // namespace lorgis::import
