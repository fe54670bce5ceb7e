// FPRIEMDATA: the file's rows into the year table with the HDR record, under
// the acceptance lock and journal; PWRHDR's move of the working file.
#include "import/acceptance/acceptance.h"


#include "import/intake/file_copy.h"
#include "platform/file.h"
#include "platform/folder_entries.h"
#include "storage/dbf_value.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using lorgis::text::str;

// Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so a bare name comes back
// whole.
std::string name_of(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

// The notices of the replacement, one at a time inside "Работа с диском".
class Notices {
 public:
  // This outer notice stays up for the object's whole life; show() and close() work only on a
  // second notice above it.
  explicit Notices(ImportEnv& env) : env_(env) { env_.dialog.notice_open("Работа с диском|  Минуточку..."_cp); }
  ~Notices() {
    // The inner notice goes first, because the outer one was opened before it.
    close();
    env_.dialog.notice_close();
  }
  Notices(const Notices&) = delete;
  Notices& operator=(const Notices&) = delete;
  void show(const std::string& text) {
    close();
    env_.dialog.notice_open(text);
    open_ = true;
  }
  void close() {
    // The flag lets close() be called when nothing is shown, as on a failure that comes after
    // "moved" has already closed the notice. Without it the outer notice would be closed instead.
    if (open_) env_.dialog.notice_close();
    open_ = false;
  }

 private:
  ImportEnv& env_;
  bool open_ = false;
};

// A lock held by another workstation: three tones and the notice once,
// then pauses; after the bounded number of tries the operator decides
// (unattended: give up).
class LockWait {
 public:
  LockWait(ImportEnv& env, bool unattended, const AcceptWait& wait) : env_(env), unattended_(unattended), wait_(wait) {}
  ~LockWait() {
    if (shown_) env_.dialog.notice_close();
  }
  LockWait(const LockWait&) = delete;
  LockWait& operator=(const LockWait&) = delete;

  // Returns true after a pause, when the caller should try again, and false to give up. With 6
  // tries of 5 seconds the first six calls pause, about 30 seconds in all, and the seventh asks
  // the operator or, unattended, returns false.
  bool again() {
    if (!shown_) {
      env_.three_tones();
      env_.dialog.notice_open("Сообщение|Не могу удалить старые данные|держит другой пользователь|жду..."_cp);
      shown_ = true;
    }
    if (++tried_ > wait_.tries) {
      if (unattended_) return false;
      if (env_.dialog.ask("Внимание!|Невозможно блокировать  файл.|Повторить попытку блокирования ?"_cp,
                          "~Да|~Нет"_cp, 1, 2) != 1)
        return false;
      // The pause below already belongs to the new round, so the count restarts at 1 and not 0: a
      // further six pauses pass before the next question.
      tried_ = 1;
    }
    if (wait_.pause) wait_.pause(wait_.pause_seconds);
    else env_.dialog.pause(wait_.pause_seconds);
    return true;
  }

 private:
  ImportEnv& env_;
  bool unattended_;
  AcceptWait wait_;
  int tried_ = 0;
  bool shown_ = false;
};

// Repeats only while the error is a held lock. Any other error is returned at once, without tones
// or a pause, because again() is evaluated last.
Result<std::unique_ptr<storage::ReplaceLock>> take_lock(ImportEnv& env, const std::string& table, LockWait& wait) {
  for (;;) {
    auto lock = storage::ReplaceLock::take(table, env.opener);
    if (lock.ok() || lock.error().kind != ErrorKind::kLock || !wait.again()) return lock;
  }
}

// The failure, told: a box interactively, console lines unattended.
void tell_failure(ImportEnv& env, bool unattended, const std::string& table, const Error& e) {
  const std::string file = name_of(table);
  std::string box, line;
  if (e.kind == ErrorKind::kLock) {
    box = str("Сообщение|Не могу удалить старые данные|держит другой пользователь|"_cp) + file;
    line = str("  Не могу удалить старые данные в "_cp) + file + str(": держит другой пользователь"_cp);
  } else if (e.os_error == ENOSPC || e.os_error == EDQUOT) {
    // The file comes from the error and not from `table`, since space can run out on another file
    // than the year table.
    box = str("Сообщение|Недостаточно места на диске|"_cp) + e.file;
    line = str("  Недостаточно места на диске: "_cp) + e.file;
  } else {
    box = str("Сообщение|Ошибка при приеме файла|"_cp) + e.describe();
    line = str("  Ошибка при приеме файла: "_cp) + e.describe();
  }
  if (unattended) {
    env.say(line);
    env.say("  Файл не принят"_cp);
  } else {
    env.dialog.tell(box);
  }
}

struct WorkingFile {
  xbase::Date date;
  std::uint64_t size = 0;
};

// Finds size and date by looking the name up in its folder's listing. If the folder can't be read
// or the name isn't in it, the result keeps its defaults, with size 0, and no error is raised.
WorkingFile measure(const std::string& path) {
  WorkingFile w;
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  auto entries = platform::folder_entries(folder);
  if (!entries.ok()) return w;
  for (const platform::FolderEntry& e : *entries)
    if (e.name == name_of(path)) {
      w.size = e.size;
      w.date = xbase::Date::from_ymd(e.year, e.month, e.day);
    }
  return w;
}

// Under the lock: what a stopped acceptance left is finished first, then
// the rows are chosen and replaced.
// Where PWRHDR puts the working file: the export folder, unless it is the
// program folder ("" then).
std::string export_target(const ImportEnv& env, const std::string& working_file) {
  const std::string& exp = env.settings.CPATHEXP;
  // The emptiness test must come first, as exp.back() below needs a character. Upper-casing makes
  // folders that differ only in letter case count as the same one.
  if (exp.empty() || xbase::upper(exp) == xbase::upper(env.program_folder)) return {};
  // "/exp" and "/exp/" both give "/exp/a.dbf" for the working file "/in/a.dbf".
  return exp + (exp.back() == '/' || exp.back() == '\\' ? "" : "/") + name_of(working_file);
}

// The replacement's journal carries the move of a working file that is
// there, named by full paths.
bool journaled_move(const std::string& from, const std::string& to) {
  // `to` must not be empty, because front() is read from it; replace() tests the target before
  // calling.
  return platform::is_regular_file(from) && from.front() == '/' && to.front() == '/';
}

// Runs the replacement from lock to finished move and returns the sums of the plan. *moved says
// that the journal was given the move, not that the move succeeded: a failed one is reported
// through move_failed, and FPRIEMDATA does not follow it with PWRHDR.
Result<AcceptResult> replace(ImportEnv& env, const ImportContext& ctx, const AcceptRequest& request,
                             storage::WorkArea& year, storage::WorkArea& ldat, Notices& notices, bool* moved) {
  const std::string kind = ctx.run.NVID == 3 ? "PAR" : "VED";
  const std::string file = kind + env.settings.CSETYEAR + ".DBF ...";
  bool loading = false;
  storage::ReplaceOptions o;
  o.opener = env.opener;
  LockWait wait(env, ctx.run.unattended(), request.wait);
  // The same LockWait serves the acceptance lock and the file lock, so tries and the notice carry
  // over from one to the other. It is captured by reference and has to outlive the calls that use
  // `o`.
  o.wait_file_lock = [&wait](int) { return wait.again(); };
  o.on_point = [&](std::string_view p) {
    // Compares only the first 8 characters, the length of "appended", so point names with a suffix
    // match too. `loading` keeps the notice from being redrawn at each of them.
    if (!loading && p.substr(0, 8) == "appended") {
      loading = true;
      notices.show(str("Сообщение|Загружаю новые данные в "_cp) + file);
    }
    if (p == "replaced") notices.show(str("Сообщение|Записывает данные из буферов на диск в "_cp) + file);
    if (p == "moving")
      notices.show(str("Сообщение|Ждите... Идет копирование файла|~"_cp) + request.working_file + str("~|в файл|~"_cp) +
                   export_target(env, request.working_file) + "~");
    if (p == "moved") notices.close();
    // The caller's hook runs last, after the notices for this point have changed.
    if (request.on_point) request.on_point(p);
  };
  auto lock = take_lock(env, year.table().path(), wait);
  if (!lock.ok()) return lock.take_error();
  // Must precede the plan: rows chosen from a half-replaced table would be the wrong ones once the
  // old replacement is completed.
  LORGIS_TRY(storage::finish_replacement(**lock, o));
  auto plan = plan_acceptance(env, ctx, year, ldat);
  if (!plan.ok()) return plan.take_error();
  // Without an open HDR the month is still replaced, just with no journal record. The record is
  // built before replace_rows, so a value that does not fit stops the acceptance while the month
  // is still untouched.
  if (storage::WorkArea* hdr = env.ws.find("HDR")) {
    auto rec = hdr_record(env, ctx, request, plan->sums, hdr->table());
    if (!rec.ok()) return rec.take_error();
    plan->change.log_table = hdr->table().path();
    plan->change.log_record = std::move(*rec);
  }
  // The working file goes to the export folder as the last step of the
  // replacement itself, so that a stopped acceptance finishes the move too.
  const std::string target = export_target(env, request.working_file);
  if (!target.empty() && journaled_move(request.working_file, target)) {
    plan->change.move_from = request.working_file;
    plan->change.move_to = target;
    plan->change.move_size = measure(request.working_file).size;
    *moved = true;
  }
  o.move_failed = [&](const Error&) {
    // Takes down the "moving" notice before the failure is told.
    notices.close();
    if (ctx.run.unattended())
      env.say(str("  Файл "_cp) + request.working_file + str("не скопирован!"_cp));
    else
      (void)env.dialog.ask(str("Сообщение|Файл не скопирован!|Обратитесь в тех поддержку"_cp));
  };
  if (!plan->change.remove.empty()) notices.show(str("Сообщение|Удаляю старые данные в "_cp) + file);
  // Raised by hand, since the choice is made here and not inside replace_rows.
  o.on_point("chosen");
  LORGIS_TRY(storage::replace_rows(**lock, plan->change, o));
  return plan->sums;
}

}  // namespace

// Builds the raw bytes of one record and returns them; the table itself is not written here, so
// the caller can hand the record to the replacement.
Result<std::string> hdr_record(ImportEnv& env, const ImportContext& ctx, const AcceptRequest& request,
                               const AcceptResult& sums, const storage::DbfTable& hdr) {
  const WorkingFile w = measure(request.working_file);
  const app::StampTime now = app::stamp_now();
  // The operator number stays 0 when OPR is not open, stands at its end or has no readable NPP.
  int oper = 0;
  if (storage::WorkArea* opr = env.ws.find("OPR"); opr != nullptr && !opr->eof())
    if (auto v = opr->get("NPP"); v.ok()) oper = static_cast<int>(v->num());
  const std::pair<const char*, xbase::Value> values[] = {
      {"STAC", xbase::Value(ctx.run.NVID - 1)},
      {"NPPLPU", xbase::Value(ctx.run.mo)},
      {"YEAR", xbase::Value(std::stoi(env.settings.CSETYEAR))},
      {"MONTH", xbase::Value(env.settings.NSETMONTH)},
      {"DATENAT", xbase::Value(w.date)},
      {"SIZENAT", xbase::Value(static_cast<double>(w.size))},
      {"NPPOPER", xbase::Value(oper)},
      {"DATEZAP", xbase::Value(env.today())},
      {"TIMEZAP", xbase::Value(now.time)},
      {"OKREC", xbase::Value(static_cast<double>(request.accepted))},
      {"SUM_K", xbase::Value(sums.sum_a)},
      {"SUM_SNGL", xbase::Value(sums.sum_single)},
      {"SUMV", xbase::Value(sums.sum_b)},
  };
  // Blanks are what a DBF record holds in the flag of an undeleted row and in empty fields, so
  // fields not listed above come out empty.
  std::string rec(hdr.header().record_length, ' ');
  for (const auto& [name, value] : values) {
    const int slot = hdr.field_slot(name);
    // A field the HDR table does not have is skipped, while a value too large for an existing
    // field fails the whole record.
    if (slot < 0) continue;
    const storage::DbfField& f = hdr.fields()[static_cast<std::size_t>(slot)];
    if (storage::encode_field(f, value, rec.data() + f.offset) != storage::FieldFit::kOk)
      return make_error(ErrorKind::kArgument, std::string("value does not fit the journal field ") + name,
                        hdr.path(), "append");
  }
  return rec;
}

Result<AcceptResult> FPRIEMDATA(ImportEnv& env, const ImportContext& ctx, const AcceptRequest& request) {
  const bool unattended = ctx.run.unattended();
  storage::WorkArea* year = env.ws.find(ctx.run.NVID == 3 ? "PAR" : "VED");
  storage::WorkArea* ldat = env.ws.find("LDAT");
  if (year == nullptr || ldat == nullptr) {
    Error e = make_error(ErrorKind::kNotFound, year == nullptr ? "year table not open" : "aggregate LDAT not open");
    // The table name may be empty here; tell_failure uses it only for a held lock, and this error
    // is kNotFound.
    tell_failure(env, unattended, year != nullptr ? year->table().path() : std::string(), e);
    return e;
  }
  // The copy in the export folder holds personal data.
  platform::PrivateFiles private_files;
  bool moved = false;
  Result<AcceptResult> done = make_error(ErrorKind::kInternal, "not run");
  {
    // The block ends the notices before PWRHDR runs, so its copying does not happen beneath them.
    Notices notices(env);
    done = replace(env, ctx, request, *year, *ldat, notices, &moved);
    if (!done.ok()) {
      notices.close();
      tell_failure(env, unattended, year->table().path(), done.error());
    }
  }
  // Reached for a successful replacement whose journal took no move. That includes the case of no
  // export target, where PWRHDR returns without doing anything.
  if (done.ok() && !moved && platform::file_exists(request.working_file))
    PWRHDR(env, unattended, request.working_file);
  return done;
}

void PWRHDR(ImportEnv& env, bool unattended, const std::string& working_file) {
  const std::string target = export_target(env, working_file);
  if (target.empty()) return;
  // A failed copy leaves the working file where it is. A failed removal is ignored, as the copy is
  // already in the export folder.
  if (COPYF(env, unattended, working_file, target)) (void)platform::remove_file(working_file);
}

}  // namespace lorgis::import
