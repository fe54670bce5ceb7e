// Work shared out over copies of this process.
//
// A worker is a fork: it runs a function on its own copy of the program's
// memory, sends its parent the bytes of a report, and then waits for the
// parent's verdict on what it did (kept, or undone) before it ends. Only
// the parent decides: a worker changes nothing the parent reads until the
// parent has read every report. A worker whose parent goes away is ended by
// the system.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/result.h"

namespace lorgis::platform {

// The processors this process may run on.
int available_processors();

class ForkedWorker {
 public:
  enum class Verdict : char { kKeep = 'K', kUndo = 'U' };
  // Starts the worker. `work` runs in it and returns its report; `settle`
  // runs in it with the parent's verdict (kUndo also when the parent is
  // gone or sent nothing). The worker then ends at once, without running
  // the program's exit handlers or destructors: its copy of the program's
  // state is thrown away.
  static Result<std::unique_ptr<ForkedWorker>> start(const std::function<std::string()>& work,
                                                     const std::function<void(Verdict)>& settle);
  ~ForkedWorker();  // a worker still running is killed and reaped
  ForkedWorker(const ForkedWorker&) = delete;
  ForkedWorker& operator=(const ForkedWorker&) = delete;

  // The whole report; an error when the worker ended without sending one.
  Result<std::string> report();
  // Sends the verdict and waits for the worker to end: an error when it
  // did not end normally after settling.
  Status settle(Verdict verdict);

 private:
  ForkedWorker(int pid, int fd) : pid_(pid), fd_(fd) {}
  void reap(int* status);
  int pid_ = -1;
  int fd_ = -1;  // the parent's end of the worker's socket
};

}  // namespace lorgis::platform
