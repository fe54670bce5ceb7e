// The default installation: a folder on which the program runs out of the
// box, with the setup table, the dictionary, every table of the dictionary
// and demo reference data of a small region.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "platform/result.h"

namespace lorgis::app {

struct InstallOptions {
  std::string folder;             // installation folder (created)
  std::string dictionary_source;  // path of data/dictionary.txt
  std::string help_source;        // path of data/help.txt (empty: no help file)
  int year = 0;                   // current year (0: today's)
  int month = 0;                  // current month (0: today's)
  // Further content written into a new installation while it is built
  // (the folder given), before it is put in place (the import's sample
  // file); not run when an existing folder is completed.
  std::function<Status(const std::string& folder)> extra_content;
};

// The folders of an installation laid out as the default one is (DAT,
// PRJ, ECO, MED, EXPORT, IMPORT, DOC, REPORT under the folder).
AppSettings installation_settings(const std::string& folder);

// True when the folder already holds an installation (DAT/SETUP.DBF).
bool installation_exists(const std::string& folder);

// Writes every file of the installation into options.folder, in place and
// without syncing: the caller builds in a folder of its own and moves the
// result into place (install_place.h). A full disk gives an Error whose
// os_error is ENOSPC, naming the file that could not be written.
Status build_installation(const InstallOptions& options);

// Creates the installation (install_place.h: built aside, moved into place
// whole); refuses a folder that already holds one.
Status create_default_installation(const InstallOptions& options);

}  // namespace lorgis::app
