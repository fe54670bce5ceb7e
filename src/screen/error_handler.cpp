// The run-time error handler: the silent defaults, the error window, the
// error log and the fatal end.
#include "screen/error_handler.h"

#include <cerrno>
#include <ctime>
#include <iostream>

#include "platform/error_codes.h"
#include "platform/file.h"
#include "screen/msgbox.h"
#include "screen/recreate_hook.h"
#include "screen/shell.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::screen {

namespace {

namespace pf = lorgis::platform;

// Generic code, not a DOS number: DOS code 5 in kOsTexts means access denied and has nothing to do
// with this one.
constexpr int kEgZeroDiv = 5;
// Caps the message lines in write_error_log, and the loop over the calls stops at the same count.
constexpr int kMaxLogLines = 20;

struct OsText {
  int code;
  std::string_view text;
};
// Keyed by the DOS numbers that dos_error_code returns. The quotes belong to the texts and show in
// the box. DOSERRORST searches the rows in order, so a code needs one row only.
constexpr OsText kOsTexts[] = {
    {2, "'Файл не найден'"_cp},
    {3, "'Маршрут не найден'"_cp},
    {4, "'Открыто слишком много файлов'"_cp},
    {5, "'Доступ невозможен'"_cp},
    {6, "'Ошибочное управление'"_cp},
    {8, "'Недостаточно памяти'"_cp},
    {15, "'Ошибочно задан дисковод'"_cp},
    {19, "'Попытка осуществить запись на диск, защищенный от записи'"_cp},
    {21, "'Дисковод не готов'"_cp},
    {23, "'Ошибка CRC в данных'"_cp},
    {29, "'Ошибка записи'"_cp},
    {30, "'Ошибка чтения'"_cp},
    {32, "'Нарушение совместного использования'"_cp},
    {33, "'Нарушение защиты'"_cp},
};

constexpr std::string_view kButtonQuit = "~Завершить"_cp;
// The "р" of this caption is a Latin "p", as the program always showed it.
constexpr std::string_view kButtonRetry = "~Повто" "p" "ить"_cp;
constexpr std::string_view kButtonCreate = "~Создать"_cp;

// Fallback for an empty clock_line. The format yields 19 characters and a terminator, well within
// the 32 bytes.
std::string local_clock_line() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%d.%m.%Y %H:%M:%S", &tm);
  return buf;
}

std::ostream& err_of(ErrorHandlerEnv& env) { return env.err ? *env.err : std::cerr; }

// The folder must not be empty, since back() on an empty string is undefined; both callers test
// for that first. "logs" and "logs/" lead to the same path.
std::string in_folder(std::string folder) {
  if (folder.back() != '/') folder += '/';
  return folder + std::string(kErrorLogName);
}

// Cuts at the last separator of either kind, so "src\forms/a.prg" gives "a.prg"; a path without
// one comes back whole.
std::string base_name(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// Appends bytes to the log; false when the file cannot be opened or written.
bool append_log(const std::string& path, std::string_view text, int* os_error) {
  // An existing file is extended and a missing one created. Nothing is truncated here, which is
  // why PINITERR removes an old log itself.
  auto f = pf::file_exists(path) ? pf::open_file(path, pf::OpenMode::kReadWrite)
                                 : pf::create_file(path, pf::CreateMode::kNew);
  // *os_error is written on the failure paths only, so callers start it at 0.
  if (!f.ok()) {
    *os_error = f.error().os_error;
    return false;
  }
  // The current size serves as the write offset; that is what makes this an append.
  auto size = (*f)->size();
  if (!size.ok()) {
    *os_error = size.error().os_error;
    return false;
  }
  Status s = (*f)->write_at(*size, text.data(), text.size());
  if (!s.ok()) {
    *os_error = s.error().os_error;
    return false;
  }
  return true;
}

// The number shown is the platform layer's own os_error, not translated by dos_error_code. The
// console callback gets the line without a line end; the stream gets "\r\n" after it.
void log_failed(ErrorHandlerEnv& env, int os_error) {
  std::string line = std::string("Ошибка открытия файла:"_cp) + " " + std::to_string(os_error);
  if (env.console) env.console(line);
  else err_of(env) << line << "\r\n";
}

}  // namespace

int dos_error_code(const Error& e) {
  switch (e.os_error) {
    case 0: return 0;
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EPERM: return 5;
    // The can_retry tested below is the engine's own flag, before error_record widens it. EACCES
    // on an open with can_retry set gives 32; the same errno on a read gives 5.
    case EACCES:
    case EAGAIN:
      // A lock conflict while opening is the classic sharing violation.
      return (e.kind == ErrorKind::kOpen || e.kind == ErrorKind::kLock) && e.can_retry ? 32 : 5;
    case EBADF: return 6;
    case ENOMEM: return 8;
    case ENODEV:
    case ENXIO: return 15;
    case EROFS: return 19;
    case EBUSY: return 32;
    // The direction comes from the kind: a write gives 29, and whatever else hit the I/O error
    // counts as a read, 30.
    case EIO: return e.kind == ErrorKind::kWrite ? 29 : 30;
    // An errno without a case above is passed on unchanged, so the number still reaches the
    // message.
    default: return e.os_error;
  }
}

std::string error_description(const Error& e) {
  struct Text {
    int gen_code;
    std::string_view text;
  };
  static constexpr Text kByCode[] = {
      {kEgZeroDiv, "Деление на ноль"_cp},
      {pf::kEgCreate, "Ошибка создания"_cp},
      {pf::kEgOpen, "Ошибка открытия"_cp},
      {pf::kEgClose, "Ошибка закрытия"_cp},
      {pf::kEgRead, "Ошибка чтения"_cp},
      {pf::kEgWrite, "Ошибка записи"_cp},
      {pf::kEgUnsupported, "Операция не поддерживается"_cp},
      {pf::kEgCorruption, "Повреждение данных"_cp},
      {pf::kEgDataType, "Несоответствие типа"_cp},
      {pf::kEgDataWidth, "Переполнение поля"_cp},
      {pf::kEgShared, "Требуется монопольный доступ"_cp},
      {pf::kEgUnlocked, "Запись не заблокирована"_cp},
      {pf::kEgReadOnly, "Запись запрещена"_cp},
      {pf::kEgAppendLock, "Ошибка блокировки при добавлении"_cp},
      {pf::kEgLock, "Ошибка блокировки"_cp},
  };
  // The generic code is more exact than the kind, so it is tried first; a code without a row falls
  // through to the switch.
  for (const Text& t : kByCode)
    if (t.gen_code == e.gen_code) return std::string(t.text);
  switch (e.kind) {
    case ErrorKind::kOpen: return std::string("Ошибка открытия"_cp);
    case ErrorKind::kRead: return std::string("Ошибка чтения"_cp);
    case ErrorKind::kWrite: return std::string("Ошибка записи"_cp);
    case ErrorKind::kCorrupt: return std::string("Повреждение данных"_cp);
    case ErrorKind::kLock: return std::string("Ошибка блокировки"_cp);
    case ErrorKind::kNotFound: return std::string("Объект не найден"_cp);
    case ErrorKind::kSyntax: return std::string("Синтаксическая ошибка"_cp);
    case ErrorKind::kType: return std::string("Несоответствие типа"_cp);
    case ErrorKind::kArgument: return std::string("Недопустимый аргумент"_cp);
    case ErrorKind::kUnsupported: return std::string("Операция не поддерживается"_cp);
    default: return std::string("Ошибка выполнения"_cp);
  }
}

// Both tests are needed: EBUSY maps to 32 for an operation of any kind, but only a failed open may
// be treated quietly.
bool is_sharing_violation(const Error& e) { return e.gen_code == pf::kEgOpen && dos_error_code(e) == 32; }

// The stack is left empty here; a caller who wants call lines in the log has to fill it in on the
// record.
ErrorRecord error_record(const Error& e) {
  ErrorRecord r;
  r.gen_code = e.gen_code;
  r.os_code = dos_error_code(e);
  // A failed open or create can be retried even when the engine says no, because the user may mend
  // the cause while the box is up.
  r.can_retry = e.can_retry || e.gen_code == pf::kEgOpen || e.gen_code == pf::kEgCreate;
  // TARVOERROR takes its quiet failure branch only when this is set.
  r.can_default = e.gen_code == pf::kEgOpen || e.gen_code == pf::kEgAppendLock;
  r.severity = 2;
  r.description = error_description(e);
  r.file_name = e.file;
  r.operation = e.operation;
  if (e.gen_code != 0 || e.sub_code != 0) r.subsystem = "DBFNTX";
  if (e.sub_code != 0) r.sub_code = e.sub_code;
  return r;
}

std::string DOSERRORST(int os_code) {
  for (const OsText& t : kOsTexts)
    if (t.code == os_code) return "|" + std::string(t.text);
  return "|";
}

// "|" separates the lines of the box. The part before the first one is the title, which
// write_error_log drops again. With subsystem DBFNTX and sub code 1003 the last line ends in
// "DBFNTX/1003 )".
std::string ERRORMESSA(const ErrorRecord& e) {
  std::string m = e.severity > 1 ? std::string("Ошибка|"_cp) : std::string("Предупреждение|"_cp);
  m += "Ошибка Велмор:|"_cp;
  m += "'";
  m += e.description;
  // Only one of the two is shown; the operation appears just when no file name is known.
  if (!e.file_name.empty()) m += " " + e.file_name;
  else if (!e.operation.empty()) m += " " + e.operation;
  m += "'";
  m += " ( Код "_cp;
  m += e.subsystem.empty() ? std::string("???") : e.subsystem;
  m += "/";
  m += e.sub_code ? std::to_string(*e.sub_code) : std::string("???");
  m += " )";
  return m;
}

std::string error_message(const ErrorRecord& e) {
  std::string msg = ERRORMESSA(e);
  if (e.os_code > 0) msg += std::string("|Код ошибки DOS = "_cp) + std::to_string(e.os_code) + DOSERRORST(e.os_code);
  return msg;
}

ErrorAnswer TARVOERROR(ErrorHandlerEnv& env, const ErrorRecord& e) {
  if (e.gen_code == kEgZeroDiv) return ErrorAnswer::kZero;
  if (((e.gen_code == pf::kEgOpen && e.os_code == 32) || e.gen_code == pf::kEgAppendLock) && e.can_default) {
    // The handler only raises this flag and does not lower it, so a caller that tests it must
    // clear it before its operation.
    env.net_error = true;
    return ErrorAnswer::kFail;
  }

  const std::string msg = error_message(e);

  const RecreateHook& hook = recreate_hook();
  // Creating again is offered only with a hook registered, while no re-creation is already
  // running, and for a missing file (DOS 2) or damaged data.
  const bool can_create = hook.recreate && !(hook.in_process && hook.in_process()) &&
                          (e.os_code == 2 || e.gen_code == pf::kEgCorruption);
  std::vector<std::string_view> buttons = {kButtonQuit};
  // 1-based button positions, 0 when not offered. With both buttons Retry is 2 and Create 3;
  // without Retry, Create moves up to 2.
  int retry = 0, create = 0;
  if (e.can_retry) {
    buttons.push_back(kButtonRetry);
    retry = static_cast<int>(buttons.size());
  }
  if (can_create) {
    buttons.push_back(kButtonCreate);
    create = static_cast<int>(buttons.size());
  }
  std::string list;
  for (std::string_view b : buttons) {
    if (!list.empty()) list += "|";
    list += b;
  }
  const int answer = env.unattended ? 0 : PMSG(env.wm, msg, list, static_cast<int>(buttons.size()), 1);
  // The test for 0 matters: an unattended run answers 0, which would otherwise equal the 0 of a
  // button not offered and retry forever.
  if (answer != 0 && answer == retry) return ErrorAnswer::kRetry;
  if (answer != 0 && answer == create) {
    // The dictionary tells a table from an index file by the name; the
    // failed operation is tried again whatever the outcome.
    hook.recreate(e.file_name);
    return ErrorAnswer::kRetry;
  }
  // Does not return, so no answer is needed after it.
  fatal_error(env, msg, e.stack);
}

std::string error_log_path(const ErrorHandlerEnv& env) {
  if (env.log_folder.empty()) return std::string(kErrorLogName);
  return in_folder(env.log_folder);
}

void PINITERR(ErrorHandlerEnv& env) {
  const std::string line = env.clock_line ? env.clock_line() : local_clock_line();
  // The installation folder is added only when no log folder was set; a folder chosen by the
  // caller has no substitute.
  std::vector<std::string> places = {error_log_path(env)};
  // A current folder the user may not write to (a read-only share, the
  // system's folder) must not cost the log: the installation folder takes it.
  if (env.log_folder.empty() && !env.wm.settings().PCEXEPATH.empty())
    places.push_back(in_folder(env.wm.settings().PCEXEPATH));
  int os_error = 0;
  for (const std::string& path : places) {
    // The result is ignored because append_log decides whether this place can be used.
    if (pf::file_exists(path)) (void)pf::remove_file(path);
    if (append_log(path, line, &os_error)) {
      env.log_path = path;
      return;
    }
  }
  // No place worked: the first one is kept for the POUTERR calls that follow, and the error
  // reported is that of the last attempt.
  env.log_path = places.front();
  log_failed(env, os_error);
}

void POUTERR(ErrorHandlerEnv& env, std::string_view text) {
  // The stream comes first and is flushed, so the text gets out even when the log cannot be
  // written.
  err_of(env) << text;
  err_of(env).flush();
  int os_error = 0;
  if (!append_log(env.log_path.empty() ? error_log_path(env) : env.log_path, text, &os_error))
    log_failed(env, os_error);
}

void TODEBUG(const std::string& file, std::string_view text) {
  int os_error = 0;
  (void)append_log(file, text, &os_error);
}

void write_error_log(ErrorHandlerEnv& env, std::string_view message, const std::vector<StackFrame>& stack) {
  PINITERR(env);
  // Both the box's line mark "|" and ";" start a new log line.
  std::vector<std::string> parts = split_parts(message, "|;");
  if (!parts.empty()) parts.erase(parts.begin());  // the title
  int level = 0;
  // PINITERR leaves the date line without a line end, so each piece brings its own "\r\n" in
  // front.
  for (; level < static_cast<int>(parts.size()) && level < kMaxLogLines; ++level)
    POUTERR(env, "\r\n" + parts[static_cast<std::size_t>(level)]);
  POUTERR(env, "\r\n" + xbase::replicate("─"_cp, 79));
  // A message of more than 20 lines is cut there, and this closing line takes the place of the
  // calls.
  if (static_cast<int>(parts.size()) > kMaxLogLines) {
    POUTERR(env, "\r\n" + std::string("И т.д. ..."_cp));
    return;
  }
  for (; level < kMaxLogLines; ++level) {
    // A level without a routine name ends the list, even if named levels follow it.
    if (level >= static_cast<int>(stack.size()) || stack[static_cast<std::size_t>(level)].routine.empty()) break;
    const StackFrame& f = stack[static_cast<std::size_t>(level)];
    POUTERR(env, "\r\n" + std::string("Вызов из "_cp) + xbase::padr(base_name(f.module), 12) + " -> " + f.routine +
                     "(" + std::to_string(f.line) + ")  ");
  }
}

void fatal_error(ErrorHandlerEnv& env, std::string_view message, const std::vector<StackFrame>& stack) {
  WindowManager& wm = env.wm;
  Screen& screen = wm.screen();
  wm.PWSELECT(0);
  // Open batches are closed so that the cleared screen is really drawn; the limit of 7 keeps this
  // from looping endlessly on the way out.
  for (int i = 0; i < 7 && screen.batch_depth() > 0; ++i) screen.end_batch();
  const Attr a = parse_color("+W/N");
  wm.set_color(a);
  screen.clear(a);
  screen.set_cursor(0, 0);
  screen.refresh();
  write_error_log(env, message, stack);
  if (env.shell) {
    // Set before PABORT, which is expected to end the run and not come back.
    env.shell->error_level = 1;
    env.shell->PABORT();
  }
  wm.close_all();
  // Reached without a shell, or should PABORT return; the function must never return to its
  // caller.
  throw ProgramExit{1};
}

}  // namespace lorgis::screen
