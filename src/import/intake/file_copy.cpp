// COPYF: a file copied under a temporary name, compared, synced and renamed
// over its target.
#include "import/intake/file_copy.h"

#include <vector>

#include "platform/file.h"
#include "text/cp866.h"

namespace lorgis::import {

namespace {

std::string folder_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// Copies the bytes, syncs the copy and checks its size; the copy is removed
// when anything fails.
Status copy_bytes(const ImportEnv& env, const std::string& source, const std::string& temp) {
  auto in = env.opener.open(source, platform::OpenMode::kReadOnly);
  if (!in.ok()) return in.take_error();
  // A partial copy an earlier run left goes; the copy is created new, so
  // that nothing standing at its name (a link) is written through.
  if (platform::entry_exists(temp)) LORGIS_TRY(platform::remove_file(temp));
  auto out = env.opener.create(temp, platform::CreateMode::kNew);
  if (!out.ok()) return out.take_error();
  std::vector<char> buf(1 << 20);
  std::uint64_t pos = 0;
  Status s;
  for (;;) {
    auto n = (*in)->read_at(pos, buf.data(), buf.size());
    if (!n.ok()) {
      s = n.take_error();
      break;
    }
    if (*n == 0) break;
    s = (*out)->write_at(pos, buf.data(), *n);
    if (!s.ok()) break;
    pos += *n;
  }
  if (s.ok()) s = (*out)->sync();
  if (s.ok()) {
    auto a = (*in)->size();
    auto b = (*out)->size();
    if (!a.ok() || !b.ok() || *a != *b || *b != pos)
      s = make_error(ErrorKind::kWrite, "size of the copy differs", temp, "copy");
  }
  out->reset();
  if (!s.ok()) (void)platform::remove_file(temp);
  return s;
}

}  // namespace

std::string copy_temp_path(const std::string& target) { return target + "~cp"; }

bool COPYF(const ImportEnv& env, bool unattended, const std::string& source, const std::string& target,
           std::string_view title_arg) {
  const std::string title = title_arg.empty() ? std::string("Сообщение"_cp) : std::string(title_arg);
  auto tell = [&](const std::string& console, const std::string& box) {
    if (unattended)
      env.say(console);
    else
      (void)env.dialog.ask(title + box);
  };
  if (!platform::file_exists(source)) {
    tell(std::string("Нет файла "_cp) + source,
         std::string("|Нет файла|"_cp) + source + std::string("|Обратитесь в тех поддержку"_cp));
    return false;
  }
  env.dialog.notice_open(title + std::string("|Ждите... Идет копирование файла|~"_cp) + source +
                         std::string("~|в файл|~"_cp) + target + "~");
  bool ok = false;
  const std::string temp = copy_temp_path(target);
  if (Status s = copy_bytes(env, source, temp); !s.ok()) {
    tell(std::string("  Файл "_cp) + source + std::string("не скопирован!"_cp),
         std::string("|Файл не скопирован!|Обратитесь в тех поддержку"_cp));
  } else if (Status r = platform::rename_file(temp, target); !r.ok()) {
    (void)platform::remove_file(temp);
    tell(std::string("  Не удается заменить файл "_cp) + target + " !",
         std::string("|Не удается заменить файл|"_cp) + target + std::string("|Обратитесь в тех поддержку"_cp));
  } else {
    (void)platform::sync_folder(folder_of(target));
    ok = true;
  }
  env.dialog.notice_close();
  return ok;
}

}  // namespace lorgis::import
