// The installation folder: palette, help, calculator and switch files and
// the program's DAT, PRJ, DOC and REPORT folders live there.
#pragma once

#include <string>

namespace lorgis::platform {

// The folder named by the environment variable LORGIS_HOME, else the folder
// of the running executable; always with a trailing "/". Empty when neither
// can be found.
std::string installation_folder();

}  // namespace lorgis::platform
