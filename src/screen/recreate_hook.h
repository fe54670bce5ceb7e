// The one call from the screen library into the main program: the
// run-time error handler offers to re-create a missing table or a damaged
// index file, and the data dictionary does the work. The library must not
// depend on the main program, so the program registers its routines here
// at start-up; until it does, the handler offers no such button.
#pragma once

#include <functional>
#include <string>

namespace lorgis::screen {

struct RecreateHook {
  // Re-creates the table or index file named by its path; true when done.
  std::function<bool(const std::string& file_path)> recreate;
  // True while a creation runs (the button is not offered then).
  std::function<bool()> in_process;
};

// The registered hook (empty functions until the program registers).
inline RecreateHook& recreate_hook() {
  static RecreateHook hook;
  return hook;
}

}  // namespace lorgis::screen
