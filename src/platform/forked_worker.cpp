#include "platform/forked_worker.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

#include <sched.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lorgis::platform {

namespace {

Error worker_error(std::string message, int os_error = 0) {
  Error e = make_error(ErrorKind::kInternal, std::move(message), {}, "worker");
  e.os_error = os_error;
  return e;
}

// Over a socket rather than a pipe: a peer gone makes a failed send, not a
// SIGPIPE that would end the sender.
bool write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// Reads exactly n bytes; false on an early end or an error.
bool read_all(int fd, char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t r = ::read(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

int available_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
}

Result<std::unique_ptr<ForkedWorker>> ForkedWorker::start(const std::function<std::string()>& work,
                                                          const std::function<void(Verdict)>& settle) {
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return worker_error("no socket for a worker", errno);
  const pid_t parent = ::getpid();
  // The worker is a copy of this thread alone, with every lock as it stood:
  // one another thread held stays held in the worker for good. The
  // program's other threads (BackgroundSync, the removals) therefore make
  // one system call each and take no lock; the C library's allocator and
  // streams are handed over whole by fork itself.
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int e = errno;
    ::close(sv[0]);
    ::close(sv[1]);
    return worker_error("no worker process", e);
  }
  if (pid == 0) {
    ::close(sv[0]);
    // Ends with its parent; the parent may have gone before this line.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);
    const std::string bytes = work();
    const std::uint64_t size = bytes.size();
    char verdict = static_cast<char>(Verdict::kUndo);
    if (write_all(sv[1], reinterpret_cast<const char*>(&size), sizeof size) &&
        write_all(sv[1], bytes.data(), bytes.size()))
      (void)read_all(sv[1], &verdict, 1);
    settle(verdict == static_cast<char>(Verdict::kKeep) ? Verdict::kKeep : Verdict::kUndo);
    ::_exit(0);
  }
  ::close(sv[1]);
  return std::unique_ptr<ForkedWorker>(new ForkedWorker(pid, sv[0]));
}

ForkedWorker::~ForkedWorker() {
  close_fd(fd_);
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    reap(&status);
  }
}

void ForkedWorker::reap(int* status) {
  while (::waitpid(pid_, status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

Result<std::string> ForkedWorker::report() {
  std::uint64_t size = 0;
  if (fd_ < 0 || !read_all(fd_, reinterpret_cast<char*>(&size), sizeof size))
    return worker_error("a worker ended without its report");
  std::string bytes(size, '\0');
  if (!read_all(fd_, bytes.data(), bytes.size())) return worker_error("a worker's report was cut short");
  return bytes;
}

Status ForkedWorker::settle(Verdict verdict) {
  const char v = static_cast<char>(verdict);
  const bool sent = fd_ >= 0 && write_all(fd_, &v, 1);
  close_fd(fd_);
  if (pid_ <= 0) return worker_error("the worker was already gone");
  int status = 0;
  reap(&status);
  if (!sent) return worker_error("the verdict did not reach a worker");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return worker_error("a worker did not end normally");
  return ok_status();
}

}  // namespace lorgis::platform
