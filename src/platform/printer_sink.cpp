#include "platform/printer_sink.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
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
  if (sink.kind == PrinterSink::Kind::kCommand) {
    if (!file_exists(path)) return os_error(ErrorKind::kOpen, ENOENT, path, "open");
    return run_command(sink, path);
  }
  auto in = open_file(path, OpenMode::kReadOnly);
  if (!in.ok()) return in.take_error();
  auto fd = open_device(sink);
  if (!fd.ok()) return fd.take_error();
  Fd guard(*fd);
  std::string block(64 * 1024, '\0');
  std::uint64_t offset = 0;
  for (;;) {
    auto n = (*in)->read_at(offset, block.data(), block.size());
    if (!n.ok()) return n.take_error();
    if (*n == 0) break;
    LORGIS_TRY(write_all(guard.get(), std::string_view(block.data(), *n), sink.device));
    offset += *n;
  }
  if (guard.close_now() != 0) return os_error(ErrorKind::kWrite, errno, sink.device, "close");
  return {};
}

}  // namespace lorgis::platform
