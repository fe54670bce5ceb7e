// Errors are returned, not thrown. Result<T> carries a value or an Error;
// Status is Result<void>. Exceptions are kept for what is truly fatal and is
// caught at the top by the run-time error handler.
#pragma once

#include <cassert>
#include <memory>
#include <string>
#include <utility>
#include <variant>

namespace lorgis {

// Broad kind of a failure; the run-time error handler acts on it.
enum class ErrorKind {
  kNone = 0,
  kOpen,       // a file could not be opened or created
  kRead,       // a read failed or returned less than the format needs
  kWrite,      // a write failed
  kCorrupt,    // the bytes of a file break its format
  kLock,       // a lock is held by someone else
  kNotFound,   // a named thing (file, field, alias, variable) is missing
  kArgument,   // a caller passed a value the operation cannot take
  kSyntax,     // an expression could not be compiled
  kType,       // an operation got a value of the wrong type
  kUnsupported,
  kInternal,
};

struct Error {
  ErrorKind kind = ErrorKind::kInternal;
  std::string message;    // what failed, in words (code page 866)
  std::string file;       // file the operation worked on, if any
  std::string operation;  // "open", "read", "seek", "lock", "compile", ...
  int os_error = 0;       // errno, when the operating system refused
  int gen_code = 0;       // the runtime's generic error number (EG_*), 0 if none
  int sub_code = 0;       // the runtime's subsystem error number (e.g. 1001 open)
  bool can_retry = false; // whether trying again may succeed (locks, shared opens)

  std::string describe() const;  // one line for logs and message boxes
};

Error make_error(ErrorKind kind, std::string message, std::string file = {},
                 std::string operation = {});

namespace platform {
// Why it failed, for the user: the system's error text (code page 866)
// when the operating system refused, else the error's message.
std::string os_error_text(const Error& e);
// The system's refusal `err` (an errno) in the user's words (code page
// 866): Russian for the refusals a user meets (no space, no access, a
// write-protected disk, a missing file), the system's text otherwise.
std::string os_error_words(int err);
}  // namespace platform

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  Result(Error error) : v_(std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { assert(ok()); return std::get<0>(v_); }
  const T& value() const& { assert(ok()); return std::get<0>(v_); }
  T&& value() && { assert(ok()); return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const { assert(!ok()); return std::get<1>(v_); }
  Error&& take_error() { assert(!ok()); return std::get<1>(std::move(v_)); }

 private:
  std::variant<T, Error> v_;
};

// A Status that went well holds no Error at all: every check and every
// field write returns one, and building and destroying an Error's strings
// each time cost more than the work of many of them.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : err_(std::make_unique<Error>(std::move(error))) {}
  Result(const Result& other) : err_(other.err_ ? std::make_unique<Error>(*other.err_) : nullptr) {}
  Result& operator=(const Result& other) {
    if (this != &other) err_ = other.err_ ? std::make_unique<Error>(*other.err_) : nullptr;
    return *this;
  }
  Result(Result&&) noexcept = default;
  Result& operator=(Result&&) noexcept = default;

  bool ok() const { return !err_; }
  explicit operator bool() const { return ok(); }
  const Error& error() const { assert(err_); return *err_; }
  Error&& take_error() { assert(err_); return std::move(*err_); }

 private:
  std::unique_ptr<Error> err_;
};

using Status = Result<void>;

inline Status ok_status() { return {}; }

}  // namespace lorgis

// Returns the error of a failed Status or Result from the enclosing function.
#define LORGIS_TRY(expr)                                  \
  do {                                                    \
    auto&& _lorgis_r = (expr);                            \
    if (!_lorgis_r.ok()) return _lorgis_r.take_error();   \
  } while (0)
