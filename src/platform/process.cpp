#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <fcntl.h>

#include "platform/file.h"

extern char** environ;

namespace lorgis::platform {

namespace {

// Owns the file actions of one spawn.
class FileActions {
 public:
  FileActions() { ok_ = posix_spawn_file_actions_init(&fa_) == 0; }
  ~FileActions() {
    if (ok_) posix_spawn_file_actions_destroy(&fa_);
  }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  bool ok() const { return ok_; }
  posix_spawn_file_actions_t* get() { return &fa_; }

 private:
  posix_spawn_file_actions_t fa_{};
  bool ok_ = false;
};

}  // namespace

Result<int> run_program(const std::string& program, const std::vector<std::string>& args,
                        const ProcessOptions& options) {
  if (program.empty() || program.front() != '/')
    return make_error(ErrorKind::kArgument, "program path is not absolute", program, "spawn");
  std::string input = options.stdin_path.empty() ? "/dev/null" : options.stdin_path;
  FileActions fa;
  if (!fa.ok() ||
      posix_spawn_file_actions_addopen(fa.get(), 0, input.c_str(), O_RDONLY, 0) != 0 ||
      posix_spawn_file_actions_addopen(fa.get(), 1, "/dev/null", O_WRONLY, 0) != 0 ||
      posix_spawn_file_actions_adddup2(fa.get(), 1, 2) != 0)
    return os_error(ErrorKind::kInternal, ENOMEM, program, "spawn");

  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  int err = posix_spawn(&pid, program.c_str(), fa.get(), nullptr, argv.data(), environ);
  if (err != 0) return os_error(ErrorKind::kOpen, err, program, "spawn");

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return os_error(ErrorKind::kInternal, errno, program, "wait");
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return make_error(ErrorKind::kInternal, "program ended by a signal", program, "wait");
}

}  // namespace lorgis::platform
