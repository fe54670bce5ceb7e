// A row held by another process: a forked child opens the table itself
// (a lock taken through the parent's own open file would not conflict with
// the parent), locks one record and holds it until the object goes.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "storage/workspace.h"

namespace lorgis::editors::testing {

class HeldRow {
 public:
  HeldRow(const std::string& path, std::uint32_t recno) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      storage::Workspace ws;
      auto a = ws.use(path, "HELD", storage::ShareMode::kShared);
      const char ok = a.ok() && (*a)->lock_record(recno).ok() ? '1' : '0';
      if (write(ready[1], &ok, 1) != 1) _exit(2);
      char c;
      if (read(release[0], &c, 1) < 0) _exit(2);
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char ok = '0';
    locked_ = read(ready[0], &ok, 1) == 1 && ok == '1';
    close(ready[0]);
  }
  ~HeldRow() {
    if (pid_ <= 0) return;
    const char c = 'x';
    if (write(release_, &c, 1) != 1) {}
    close(release_);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  bool locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

}  // namespace lorgis::editors::testing
