// The unattended run: checking the start words and the file name, locking the
// operator, the error file and the old flag, and handing the file to the import.

#include "app/unattended_run.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include "app/lookup_fields.h"
#include "app/reference_lookups.h"
#include "app/validators.h"
#include "app/year_menu.h"
#include "platform/file.h"
#include "screen/error_handler.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::app {

namespace {

using lorgis::text::str;

std::string two_digits(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n % 100);
  return b;
}

std::string clock_text(const std::tm& t) {
  return two_digits(t.tm_hour) + ":" + two_digits(t.tm_min) + ":" + two_digits(t.tm_sec);
}

std::string date_text(const std::tm& t) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d.%02d.%04d", t.tm_mday % 100, (t.tm_mon + 1) % 100, (t.tm_year + 1900) % 10000);
  return b;
}

// A number in two places, wider when it needs more ("-15" stays whole).
std::string code_text(int code) {
  std::string s = xbase::str(static_cast<double>(code), 2, 0);
  return s.find('*') == std::string::npos ? s : std::to_string(code);
}

std::tm local_now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// The run lock: an exclusive byte-range lock on REPORT/AUTORUN.LCK, held
// for the whole run; it ends with the process even when the run is killed.
class RunLock {
 public:
  // No error: the lock is held. An error of kind kLock: another run kept
  // it for the whole wait; any other: the lock file cannot be made (the
  // folder cannot be written), told at once.
  std::optional<Error> take(const std::string& path, double wait_seconds, double poll_seconds) {
    auto f = platform::open_file(path, platform::OpenMode::kReadWrite);
    if (!f.ok()) f = platform::create_private_file(path, platform::CreateMode::kNew);
    if (!f.ok() && f.error().os_error == EEXIST) f = platform::open_file(path, platform::OpenMode::kReadWrite);
    if (!f.ok()) return f.take_error();
    file_ = std::move(*f);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wait_seconds);
    for (;;) {
      Status s = file_->try_lock({0, 1}, platform::LockKind::kExclusive);
      if (s.ok()) return std::nullopt;
      if (s.error().kind != ErrorKind::kLock || std::chrono::steady_clock::now() >= until) return s.take_error();
      std::this_thread::sleep_for(std::chrono::duration<double>(poll_seconds));
    }
  }

 private:
  std::unique_ptr<platform::File> file_;
};

// The error file of the name, created empty; null after the console line
// when it cannot be created.
std::unique_ptr<platform::File> create_error_file(RunConsole& console, const std::string& path) {
  auto f = platform::create_private_file(path, platform::CreateMode::kTruncate);
  if (f.ok()) return std::move(*f);
  console.line(unattended_text::create_failed(screen::dos_error_code(f.error()), path));
  return nullptr;
}

// Removes the flag file of an earlier run; false after the console line
// when it stays.
bool remove_stale_flag(RunConsole& console, const std::string& folder) {
  auto found = platform::resolve_in_folder(folder, "OK");
  if (!found.ok()) return true;
  Status s = platform::remove_file(*found);
  if (s.ok()) return true;
  console.line(unattended_text::remove_failed(screen::dos_error_code(s.error()), *found));
  return false;
}

bool lpu_has_code(storage::WorkArea& lpu, int code) {
  if (!lpu.set_order(1).ok() || !lpu.seek_key(str_f(lpu, "NPP", code)).ok()) return false;
  return lpu.found();
}

}  // namespace

namespace unattended_text {
std::string bad_variant(std::string_view variant) {
  return str("  Неверно задан параметр: cAutoPriem='"_cp) + std::string(variant) + "'";
}
std::string bad_name(std::string_view reason) {
  return str("Некорректное имя файла перс.учета оказанной МП: "_cp) + std::string(reason);
}
std::string unsafe_name() { return bad_name("в имени файла допустимы только латинские буквы и цифры"_cp); }
std::string create_failed(int code, std::string_view file) {
  return str("  Код ошибки"_cp) + code_text(code) + str(" при создании файла "_cp) + std::string(file) +
         str(". Отмена приема"_cp);
}
std::string remove_failed(int code, std::string_view file) {
  return str("  Код ошибки"_cp) + code_text(code) + str(" при удалении файла "_cp) + std::string(file) +
         str(". Отмена приема"_cp);
}
std::string run_locked(std::string_view folder) {
  return str("  Папку "_cp) + std::string(folder) +
         str(" занимает другой автоматический прием, время ожидания истекло. Отмена приема"_cp);
}
std::string no_file(std::string_view path) { return str("  Нет файла "_cp) + std::string(path); }
std::string no_operator(int code) {
  return str("  В справочнике OPER.DBF нет оператора с кодом "_cp) + code_text(code);
}
std::string operator_busy(int code) {
  return str("  Оператор с кодом "_cp) + std::to_string(code) + str(" уже работает с программой"_cp);
}
}  // namespace unattended_text

std::string unattended_name(std::string_view word) {
  std::string name = xbase::upper(word);
  if (name.find(".DBF") != std::string::npos) name.resize(name.size() - 4);
  return name;
}

bool safe_file_word(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool latin = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!latin && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

std::string NATNAME(std::string_view name, const std::function<bool(int code)>& lpu_has, int current_year) {
  if (name.size() != 8) return str("имя файла должно состоять из 8 символов"_cp);
  if (std::string_view("CNSF").find(name[0]) == std::string_view::npos)
    return str("не определен тип файла (по 1-ому символу)"_cp);
  if (!DIGNAME(name.substr(1))) return str("в имени файла со 2-го символа д.б. только цифры"_cp);
  const int code = std::stoi(std::string(name.substr(1, 3)));
  if (!lpu_has(code))
    return str("в справочнике LPU.DBF нет МО с кодом, указанным в имени файла, (2-4 символы) \""_cp) +
           xbase::str(static_cast<double>(code), 4, 0) + "\"";
  if ("20" + std::string(name.substr(4, 4)) < "201110")
    return str("автоматический прием файлов перс.учета осуществляется с октября 2011 г."_cp);
  if (std::stoi("20" + std::string(name.substr(4, 2))) > current_year) return str("неверный год (5-6 символы)"_cp);
  const int month = std::stoi(std::string(name.substr(6, 2)));
  if (month < 1 || month > 12) return str("неверный месяц (7-8 символы)"_cp);
  return {};
}

namespace {

// Steps up to the operator; false when the run ends there.
bool check_words(UnattendedRun& run, const std::string& name, const std::tm& now, RunLock& lock) {
  AppSettings& s = run.road.settings;
  RunConsole& console = run.console;
  const std::string& variant = run.words.CAUTOPRIEM;
  console.line(clock_text(now) + " " + name + ".DBF" + (variant == "1" ? str(", прием"_cp) : std::string()));
  if (run.startup != nullptr && run.startup->stale_flag) {
    const Error& e = *run.startup->stale_flag;
    console.line(unattended_text::remove_failed(screen::dos_error_code(e), e.file));
    return false;
  }
  if (variant != "0" && variant != "1" && variant != "5" && variant != "6") {
    console.line(unattended_text::bad_variant(variant));
    return false;
  }
  if (auto failed = lock.take(s.CPATHTMP + "AUTORUN.LCK", run.lock_wait_seconds, run.lock_poll_seconds)) {
    if (failed->kind == ErrorKind::kLock)
      console.line(unattended_text::run_locked(s.CPATHTMP));
    else
      console.line(unattended_text::create_failed(screen::dos_error_code(*failed), s.CPATHTMP + "AUTORUN.LCK"));
    return false;
  }
  if (!remove_stale_flag(console, s.CPATHTMP)) return false;
  if (!safe_file_word(name)) {
    console.line("  " + unattended_text::unsafe_name());
    return false;
  }
  const std::string error_path = s.CPATHTMP + name.substr(0, 4) + ".TXT";
  auto error_file = create_error_file(console, error_path);
  if (!error_file) return false;
  storage::WorkArea* lpu = run.road.ws.find("LPU");
  const std::string reason = NATNAME(
      name, [lpu](int code) { return lpu != nullptr && lpu_has_code(*lpu, code); }, now.tm_year + 1900);
  if (!reason.empty()) {
    console.line("  " + unattended_text::bad_name(reason));
    const std::string lines =
        date_text(now) + " " + clock_text(now) + " " + name + ".DBF\r\n" + unattended_text::bad_name(reason) + "\r\n";
    (void)error_file->write_at(0, lines.data(), lines.size());
    return false;
  }
  s.CFILEYEAR = "20" + name.substr(4, 2);
  s.NSETMONTH = std::stoi(name.substr(6, 2));
  static const std::pair<char, int> kPlaces[] = {{'N', 1}, {'S', 5}, {'C', 10}, {'F', 20}};
  for (const auto& [letter, place] : kPlaces)
    if (name[0] == letter) s.MYPLACE = place;
  return true;
}

// The operator of the run, looked up and locked for the rest of the run.
bool lock_operator(UnattendedRun& run) {
  const int code = run.words.operator_code();
  storage::WorkArea* opr = run.road.ws.find("OPR");
  bool found = false;
  if (opr != nullptr && opr->set_order(1).ok() && opr->seek(xbase::Value(code)).ok()) found = opr->found();
  if (!found) {
    run.console.line(unattended_text::no_operator(code));
    return false;
  }
  if (!opr->lock_record(opr->recno()).ok()) {
    run.console.line(unattended_text::operator_busy(code));
    return false;
  }
  if (run.startup != nullptr) run.startup->finish_temp_folders(code);
  return true;
}

}  // namespace

bool run_unattended(UnattendedRun& run) {
  AppSettings& s = run.road.settings;
  const std::tm now = run.now ? run.now() : local_now();
  const std::string name = unattended_name(run.words.CNAME_NAT);
  RunLock lock;
  // Declared after the run lock, so it goes first: the operator's record
  // is free before the next run waiting for the run lock can look at it.
  struct OperatorRelease {
    UnattendedRun& run;
    bool held = false;
    ~OperatorRelease() {
      storage::WorkArea* opr = held ? run.road.ws.find("OPR") : nullptr;
      if (opr != nullptr) (void)opr->unlock_all();
    }
  } operator_release{run};
  s.LAUTO = check_words(run, name, now, lock);
  std::string path;
  if (s.LAUTO) {
    auto found = platform::resolve_in_folder(s.CPATHIMP, name + ".DBF");
    path = found.ok() ? *found : s.CPATHIMP + name + ".DBF";
    if (!found.ok()) {
      run.console.line(unattended_text::no_file(path));
      s.LAUTO = false;
    }
  }
  if (s.LAUTO) s.LAUTO = operator_release.held = lock_operator(run);
  if (s.LAUTO) {
    s.CSETYEAR = s.CFILEYEAR;
    run.road.par_purposes = year_places(s, run.road.ws, std::stoi(s.CFILEYEAR));
    s.LAUTO = open_year_tables(run.road, s.CFILEYEAR);
  }
  if (!s.LAUTO) return false;
  storage::WorkArea* lpu = run.road.ws.find("LPU");
  const int mo = std::stoi(name.substr(1, 3));
  s.LEXTMAIN = false;
  if (s.CFILEYEAR < "2021") {
    auto ter = SEEKTER(*lpu, mo);
    s.LEXTMAIN = ter.ok() && ter->second == 27;
  }
  (void)lpu_has_code(*lpu, mo);
  const std::uint32_t at = lpu->recno();
  (void)lpu->set_order(2);
  (void)lpu->go_to(at);
  run.road.ws.select("LPU");
  const ImportRoutine* load = run.road.routines != nullptr ? run.road.routines->import(kLoadData) : nullptr;
  if (load == nullptr) return false;
  RoutineEnv env(s, run.road.ws, run.road.dialog);
  env.dictionary = run.road.dictionary;
  env.console = [&run](std::string_view line) { run.console.line(line); };
  ImportArgs args;
  args.file = path;
  args.mode = run.words.CAUTOPRIEM;
  (void)(*load)(env, args);
  return true;
}

}  // namespace lorgis::app
