// Describing errors and making them from operating-system error numbers.
#include "platform/result.h"

#include "text/cp866.h"

#include <cerrno>
#include <cstring>

namespace lorgis {

std::string Error::describe() const {
  std::string s = message;
  if (!operation.empty()) s += " [" + operation + "]";
  if (!file.empty()) s += " " + file;
  if (os_error != 0) {
    const std::string why = platform::os_error_words(os_error);
    if (why != message) s += ": " + why;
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

namespace platform {
std::string os_error_text(const Error& e) {
  if (e.os_error == 0) return e.message;
  return os_error_words(e.os_error);
}

std::string os_error_words(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT: return std::string("Нет места на диске"_cp);
    case EACCES:
    case EPERM: return std::string("Нет доступа"_cp);
    case EROFS: return std::string("Диск защищен от записи"_cp);
    case ENOENT: return std::string("Файл не найден"_cp);
    case ENOTDIR: return std::string("Маршрут не найден"_cp);
    case EIO: return std::string("Ошибка ввода-вывода"_cp);
    case EMFILE:
    case ENFILE: return std::string("Открыто слишком много файлов"_cp);
    case ELOOP: return std::string("Символическая ссылка"_cp);
    default: return text::from_utf8(std::strerror(err));
  }
}
}  // namespace platform

}  // namespace lorgis
