// Sending bytes to a printer port: to a device file, or to a print command
// started without a shell, step by step so the screen stays live.
#include "platform/printer_sink.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstdlib>

#include "platform/file.h"
#include "platform/process.h"

namespace lorgis::platform {

namespace {

// A descriptor closed at the end of the scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now and reports a failed close (the last chance to see an error
  // of a device that buffers).
  int close_now() {
    int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

Status write_all(int fd, std::string_view bytes, const std::string& name) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error(ErrorKind::kWrite, errno, name, "write");
    }
    if (n == 0) return os_error(ErrorKind::kWrite, EIO, name, "write");
    done += static_cast<std::size_t>(n);
  }
  return {};
}

Result<int> open_device(const PrinterSink& sink) {
  if (sink.device.empty()) return make_error(ErrorKind::kArgument, "no printer device", "", "open");
  int fd = ::open(sink.device.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return os_error(ErrorKind::kOpen, errno, sink.device, "open");
  return fd;
}

Status run_command(const PrinterSink& sink, const std::string& input) {
  ProcessOptions options;
  options.stdin_path = input;
  auto code = run_program(sink.program, sink.args, options);
  if (!code.ok()) return code.take_error();
  if (*code != 0)
    return make_error(ErrorKind::kWrite, "print command exit code " + std::to_string(*code),
                      sink.program, "print");
  return {};
}

std::string temp_folder() {
  const char* t = std::getenv("TMPDIR");
  std::string folder = t != nullptr && *t != '\0' ? t : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

const PrinterSink* PrinterPorts::port(int number) const {
  if (number == 0) number = 1;
  if (number < 1 || number > kPrinterPorts) return nullptr;
  return &lpt[static_cast<std::size_t>(number - 1)];
}

Status send_to_sink(const PrinterSink& sink, std::string_view bytes) {
  if (sink.kind == PrinterSink::Kind::kDevice) {
    auto fd = open_device(sink);
    if (!fd.ok()) return fd.take_error();
    Fd guard(*fd);
    LORGIS_TRY(write_all(guard.get(), bytes, sink.device));
    if (guard.close_now() != 0) return os_error(ErrorKind::kWrite, errno, sink.device, "close");
    return {};
  }
  // The command reads the bytes from a temporary file on its standard input.
  std::string path = temp_folder() + "lorgis-prn-XXXXXX";
  int fd = ::mkstemp(path.data());
  if (fd < 0) return os_error(ErrorKind::kOpen, errno, path, "create");
  Status st;
  {
    Fd guard(fd);
    st = write_all(guard.get(), bytes, path);
    if (st.ok() && guard.close_now() != 0) st = os_error(ErrorKind::kWrite, errno, path, "close");
  }
  if (st.ok()) st = run_command(sink, path);
  ::unlink(path.c_str());
  return st;
}

Status send_file_to_sink(const PrinterSink& sink, const std::string& path) {
  auto job = PrintJob::start(sink, path);
  if (!job.ok()) return job.take_error();
  for (;;) {
    auto done = (*job)->step(0.1);
    if (!done.ok()) return done.take_error();
    if (*done) return {};
  }
}

// --- PrintJob ---------------------------------------------------------------

namespace {

constexpr std::size_t kJobBlock = 16 * 1024;

// Whether an open of the device may succeed later: a FIFO without a
// reader, a printer busy or not ready.
bool open_may_succeed_later(int err) { return err == ENXIO || err == EAGAIN || err == EBUSY || err == EINTR; }

int remaining_ms(std::chrono::steady_clock::time_point until) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::int64_t>(0, left.count()));
}

}  // namespace

Result<std::unique_ptr<PrintJob>> PrintJob::start(const PrinterSink& sink, const std::string& path) {
  std::unique_ptr<PrintJob> job(new PrintJob());
  job->sink_ = sink;
  if (sink.kind == PrinterSink::Kind::kCommand) {
    if (!file_exists(path)) return os_error(ErrorKind::kOpen, ENOENT, path, "open");
    ProcessOptions options;
    options.stdin_path = path;
    auto child = ChildProcess::start(sink.program, sink.args, options);
    if (!child.ok()) return child.take_error();
    job->child_ = std::move(*child);
    return job;
  }
  if (sink.device.empty()) return make_error(ErrorKind::kArgument, "no printer device", "", "open");
  auto in = open_file(path, OpenMode::kReadOnly);
  if (!in.ok()) return in.take_error();
  auto size = (*in)->size();
  if (!size.ok()) return size.take_error();
  job->in_ = std::move(*in);
  job->total_ = *size;
  return job;
}

PrintJob::~PrintJob() { stop(); }

void PrintJob::stop() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (child_) child_->stop();
  child_.reset();
}

Result<bool> PrintJob::step(double seconds) {
  Result<bool> r = sink_.kind == PrinterSink::Kind::kCommand ? step_command(seconds) : step_device(seconds);
  if (!r.ok()) stop();
  return r;
}

Result<bool> PrintJob::step_command(double seconds) {
  if (!child_) return true;
  auto code = child_->wait_for(seconds);
  if (!code.ok()) {
    child_.reset();
    return code.take_error();
  }
  if (!code->has_value()) return false;
  child_.reset();
  if (**code != 0)
    return make_error(ErrorKind::kWrite, "print command exit code " + std::to_string(**code), sink_.program,
                      "print");
  sent_ = total_;
  return true;
}

Result<bool> PrintJob::step_device(double seconds) {
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(std::max(0.0, seconds)));
  while (fd_ < 0) {
    fd_ = ::open(sink_.device.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ >= 0) break;
    const int err = errno;
    if (!open_may_succeed_later(err)) return os_error(ErrorKind::kOpen, err, sink_.device, "open");
    if (remaining_ms(until) == 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(20, remaining_ms(until))));
  }
  for (;;) {
    if (block_at_ == block_.size()) {
      if (read_ == total_) {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) return os_error(ErrorKind::kWrite, errno, sink_.device, "close");
        return true;
      }
      block_.resize(kJobBlock);
      auto got = in_->read_at(read_, block_.data(), block_.size());
      if (!got.ok()) return got.take_error();
      if (*got == 0) return make_error(ErrorKind::kRead, "the file became shorter", "", "read");
      block_.resize(*got);
      block_at_ = 0;
      read_ += *got;
    }
    const ssize_t n = ::write(fd_, block_.data() + block_at_, block_.size() - block_at_);
    if (n > 0) {
      block_at_ += static_cast<std::size_t>(n);
      sent_ += static_cast<std::uint64_t>(n);
      continue;
    }
    const int err = n < 0 ? errno : EIO;
    if (err == EINTR) continue;
    if (err != EAGAIN && err != EWOULDBLOCK) return os_error(ErrorKind::kWrite, err, sink_.device, "write");
    // The printer takes nothing now: wait for room, but not past the step.
    const int left = remaining_ms(until);
    if (left == 0) return false;
    pollfd p{fd_, POLLOUT, 0};
    (void)::poll(&p, 1, left);
  }
}

}  // namespace lorgis::platform
