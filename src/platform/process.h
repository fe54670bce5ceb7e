// Starting external programs.
//
// A program is started from its absolute path with a list of arguments and
// never through a shell: every argument reaches the program exactly as
// given, blanks, quotes and shell characters included.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"
#include "platform/terminal.h"

namespace lorgis::platform {

struct ProcessOptions {
  // File read as the program's standard input; empty: /dev/null.
  std::string stdin_path;
  // Folder the program starts in; empty: the caller's.
  std::string working_folder;
};

// Runs `program` (an absolute path) with `args` (argv[1] on), waits for it
// and returns its exit code. Its standard output and error are dropped. A
// relative path is refused (kArgument); a program that cannot be started
// gives kOpen; a program killed by a signal gives kInternal.
Result<int> run_program(const std::string& program, const std::vector<std::string>& args,
                        const ProcessOptions& options = {});

// A program started and not yet waited for, so that the caller can keep
// the screen alive while it runs and stop it on request. A child still
// running when the object goes is stopped.
class ChildProcess {
 public:
  // Starts `program` as run_program does, without waiting.
  static Result<std::unique_ptr<ChildProcess>> start(const std::string& program,
                                                     const std::vector<std::string>& args,
                                                     const ProcessOptions& options = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Waits at most `seconds` (kWaitForever: no limit): the exit code once
  // it has ended, nothing while it still runs.
  Result<std::optional<int>> wait_for(double seconds);
  // Ends it: SIGTERM, SIGKILL when it has not gone after a short grace.
  void stop();

 private:
  ChildProcess(int pid, std::string program) : pid_(pid), program_(std::move(program)) {}
  int pid_ = -1;  // -1 once reaped
  std::string program_;
};

}  // namespace lorgis::platform
