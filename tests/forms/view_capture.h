// Sink services for whole report runs in tests: every choice of a sheet
// menu taken in turn (then Esc), and what each view showed appended to a
// text: title, print format and the file's bytes.
#pragma once

#include <string>
#include <vector>

#include "common/golden_bytes.h"
#include "forms/road/report_sink.h"

namespace lorgis::forms::testing {

inline SinkServices showing_every_view(const std::string& folder, std::string& shown) {
  SinkServices services;
  services.folder = folder;
  services.menu = [picks = 0](const std::vector<std::string>& items) mutable {
    return ++picks <= static_cast<int>(items.size()) ? picks : 0;
  };
  services.view = [&shown](const std::string& title, const std::string& file, int format) {
    shown += "== " + title + " (" + std::to_string(format) + ")\r\n" + lorgis::testing::file_bytes(file);
  };
  return services;
}

}  // namespace lorgis::forms::testing
