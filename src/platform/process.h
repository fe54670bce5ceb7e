// Starting external programs.
//
// A program is started from its absolute path with a list of arguments and
// never through a shell: every argument reaches the program exactly as
// given, blanks, quotes and shell characters included.
#pragma once

#include <string>
#include <vector>

#include "platform/result.h"

namespace lorgis::platform {

struct ProcessOptions {
  // File read as the program's standard input; empty: /dev/null.
  std::string stdin_path;
};

// Runs `program` (an absolute path) with `args` (argv[1] on), waits for it
// and returns its exit code. Its standard output and error are dropped. A
// relative path is refused (kArgument); a program that cannot be started
// gives kOpen; a program killed by a signal gives kInternal.
Result<int> run_program(const std::string& program, const std::vector<std::string>& args,
                        const ProcessOptions& options = {});

}  // namespace lorgis::platform
