// The workstation's folders from the environment, with their defaults.
#include "platform/workstation.h"

#include <cstdlib>

#include "platform/file.h"

namespace lorgis::platform {

namespace {

// Folders from the environment are file names of the system.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string() : program_name(v);
}

std::string slash(std::string s) {
  // An empty name stays empty here, since a slash added to it would turn it into the root folder
  // "/".
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

}  // namespace

WorkstationSettings workstation_settings(const std::string& install_folder) {
  WorkstationSettings w;
  std::string home = env("HOME");
  w.temp_root = env("LORGIS_TMP");
  // Without HOME the root lies under the installation: "/opt/lorgis" gives "/opt/lorgis/TMP", and
  // the next line adds the final slash.
  if (w.temp_root.empty()) w.temp_root = home.empty() ? slash(install_folder) + "TMP" : home + "/.cache/lorgis";
  w.temp_root = slash(w.temp_root);
  // An unset variable leaves the default sub-folder of the struct in place.
  if (std::string sub = env("LORGIS_TMP_SUB"); !sub.empty()) w.temp_sub = sub;
  w.workstation_folder = env("LORGIS_WORKSTATION");
  if (w.workstation_folder.empty())
    w.workstation_folder = home.empty() ? slash(install_folder) + "QTX1998" : home + "/.config/lorgis/QTX1998";
  w.workstation_folder = slash(w.workstation_folder);
  // Only the exact text "1" turns this on; "yes" or "01" counts as off.
  w.network_install = env("LORGIS_NETWORK_INSTALL") == "1";
  w.user_state_folder = env("LORGIS_USER_STATE");
  if (w.user_state_folder.empty())
    w.user_state_folder = home.empty() ? slash(install_folder) + "USER" : home + "/.config/lorgis";
  w.user_state_folder = slash(w.user_state_folder);
  return w;
}

}  // namespace lorgis::platform
