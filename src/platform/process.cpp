// Starting a program without a shell, waiting for it and stopping it.
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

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

namespace {

Result<int> spawn(const std::string& program, const std::vector<std::string>& args, const ProcessOptions& options) {
  if (program.empty() || program.front() != '/')
    return make_error(ErrorKind::kArgument, "program path is not absolute", program, "spawn");
  std::string input = options.stdin_path.empty() ? "/dev/null" : os_name(options.stdin_path);
  FileActions fa;
  if (!fa.ok() ||
      posix_spawn_file_actions_addopen(fa.get(), 0, input.c_str(), O_RDONLY, 0) != 0 ||
      posix_spawn_file_actions_addopen(fa.get(), 1, "/dev/null", O_WRONLY, 0) != 0 ||
      posix_spawn_file_actions_adddup2(fa.get(), 1, 2) != 0)
    return os_error(ErrorKind::kInternal, ENOMEM, program, "spawn");
  const std::string folder = options.working_folder.empty() ? std::string() : os_name(options.working_folder);
  if (!folder.empty() && posix_spawn_file_actions_addchdir_np(fa.get(), folder.c_str()) != 0)
    return os_error(ErrorKind::kInternal, ENOMEM, program, "spawn");

  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  int err = posix_spawn(&pid, program.c_str(), fa.get(), nullptr, argv.data(), environ);
  if (err != 0) return os_error(ErrorKind::kOpen, err, program, "spawn");
  return static_cast<int>(pid);
}

Result<int> exit_code(int status, const std::string& program) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return make_error(ErrorKind::kInternal, "program ended by a signal", program, "wait");
}

}  // namespace

Result<int> run_program(const std::string& program, const std::vector<std::string>& args,
                        const ProcessOptions& options) {
  auto child = ChildProcess::start(program, args, options);
  if (!child.ok()) return child.take_error();
  auto code = (*child)->wait_for(kWaitForever);
  if (!code.ok()) return code.take_error();
  return **code;
}

Result<std::unique_ptr<ChildProcess>> ChildProcess::start(const std::string& program,
                                                          const std::vector<std::string>& args,
                                                          const ProcessOptions& options) {
  auto pid = spawn(program, args, options);
  if (!pid.ok()) return pid.take_error();
  return std::unique_ptr<ChildProcess>(new ChildProcess(*pid, program));
}

ChildProcess::~ChildProcess() { stop(); }

Result<std::optional<int>> ChildProcess::wait_for(double seconds) {
  if (pid_ < 0) return make_error(ErrorKind::kInternal, "program already waited for", program_, "wait");
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::max(0.0, seconds));
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, seconds == kWaitForever ? 0 : WNOHANG);
    if (r < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      pid_ = -1;
      return os_error(ErrorKind::kInternal, err, program_, "wait");
    }
    if (r == pid_) {
      pid_ = -1;
      auto code = exit_code(status, program_);
      if (!code.ok()) return code.take_error();
      return std::optional<int>(*code);
    }
    if (std::chrono::steady_clock::now() >= until) return std::optional<int>();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void ChildProcess::stop() {
  if (pid_ < 0) return;
  ::kill(pid_, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid_, SIGKILL);
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

}  // namespace lorgis::platform
