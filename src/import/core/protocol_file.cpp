// ProtocolFile: creating a protocol file of the import and FWRERRFILE, the
// writer of its lines; and the text of an error code.
#include "import/core/protocol_file.h"

#include <cerrno>

#include "reports/file_chooser.h"
#include "text/cp866.h"
#include "xbase/numbers.h"

namespace lorgis::import {

// The name is set before the file is opened, so after a failed create the handle is null but
// messages can still name the file.
Status ProtocolFile::create(const std::string& path, const platform::FileOpener& opener) {
  close();
  name = path;
  pos = 0;
  written = false;
  // An opener without a create function falls back to the platform's own.
  auto f = (opener.create ? opener.create : platform::create_file)(path, platform::CreateMode::kTruncate);
  if (!f.ok()) return f.take_error();
  handle = std::move(*f);
  return platform::restrict_to_group(path);
}

std::string error_code_text(const Error& e) {
  int code = reports::dos_error_code(e.os_error);
  if (code == 0) code = e.os_error;
  return xbase::str(static_cast<double>(code), 2);
}

bool FWRERRFILE(const ImportEnv& env, bool unattended, ProtocolFile& file, std::string_view line) {
  std::string bytes(line);
  bytes += "\r\n";
  Status s = file.is_open() ? file.handle->write_at(file.pos, bytes.data(), bytes.size())
                            : Status(make_error(ErrorKind::kWrite, "closed", file.name, "write"));
  // The position moves only after a full success, by the line and its CR LF: 10 bytes of text move
  // it by 12.
  if (s.ok()) {
    file.pos += bytes.size();
    file.written = true;
    return true;
  }
  env.three_tones();
  // Closing drops only the handle, so the name is still there for the message. A further call
  // would fail as closed and tell the user again, hence callers stop at the first false.
  file.close();
  const Error& e = s.error();
  std::string message;
  if (e.os_error != 0 && e.os_error != ENOSPC)
    message = std::string("Код ошибки"_cp) + error_code_text(e) + std::string(" при записи в файл "_cp) + file.name;
  else
    message = std::string("Нет места для записи в файл "_cp) + file.name;
  if (unattended) {
    env.say("  " + message);
    env.say("  Отмена приема"_cp);
  } else {
    (void)env.dialog.ask(std::string("Сообщение|"_cp) + message, "Отмена приема"_cp);
  }
  return false;
}

}  // namespace lorgis::import
