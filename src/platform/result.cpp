#include "platform/result.h"

#include <cstring>

namespace lorgis {

std::string Error::describe() const {
  std::string s = message;
  if (!operation.empty()) s += " [" + operation + "]";
  if (!file.empty()) s += " " + file;
  if (os_error != 0) {
    s += ": ";
    s += std::strerror(os_error);
  }
  return s;
}

Error make_error(ErrorKind kind, std::string message, std::string file, std::string operation) {
  Error e;
  e.kind = kind;
  e.message = std::move(message);
  e.file = std::move(file);
  e.operation = std::move(operation);
  return e;
}

}  // namespace lorgis
