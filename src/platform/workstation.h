// Where a workstation keeps its own files. The start-up of the system was
// written for DOS drives: a temporary folder "C:\TMP\QTX1998D", and, when
// the program ran from a network drive with its data beside it, a private
// copy of the setup table in "C:\QTX1998". On Linux these are settings
// with defaults, read from the environment:
//
//   LORGIS_TMP             temporary root (default $HOME/.cache/lorgis,
//                          else <installation>/TMP)
//   LORGIS_TMP_SUB         its sub-folder of interactive runs (QTX1998D)
//   LORGIS_WORKSTATION     folder of the workstation copy of the setup table
//                          (default $HOME/.config/lorgis/QTX1998)
//   LORGIS_NETWORK_INSTALL 1: the installation lies on a shared network
//                          folder, so each workstation keeps its own copy
//                          (default 0: the program copy serves)
//   LORGIS_USER_STATE      folder of the user's own state files, such as the
//                          calculator's (default $HOME/.config/lorgis, else
//                          <installation>/USER)
#pragma once

#include <string>

namespace lorgis::platform {

struct WorkstationSettings {
  std::string temp_root;            // absolute, trailing "/"
  std::string temp_sub = "QTX1998D";
  std::string workstation_folder;   // absolute, trailing "/"
  bool network_install = false;
  std::string user_state_folder;    // absolute, trailing "/"
};

// The settings from the environment; install_folder is the fallback root.
WorkstationSettings workstation_settings(const std::string& install_folder);

}  // namespace lorgis::platform
