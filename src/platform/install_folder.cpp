// Finding the installation folder: LORGIS_HOME, else the program's own
// folder.
#include "platform/install_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/file.h"

namespace lorgis::platform {

std::string installation_folder() {
  std::string folder;
  if (const char* home = std::getenv("LORGIS_HOME"); home != nullptr && *home != '\0') {
    folder = home;
  } else {
    std::vector<char> buf(4096);
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return {};
    folder.assign(buf.data(), static_cast<std::size_t>(n));
    auto slash = folder.rfind('/');
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
  }
  if (folder.empty() || folder.back() != '/') folder += '/';
  return program_name(folder);
}

}  // namespace lorgis::platform
