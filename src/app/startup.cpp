// MAIN_: reading the command words and the setup table, making the folders,
// checking the data version (CHECKVER) and opening the dictionary tables.

#include "app/startup.h"

#include <ctime>
#include <filesystem>

#include "platform/file.h"
#include "platform/platform_settings.h"
#include "storage/row_replacement.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::app {

using storage::ShareMode;

namespace {

using lorgis::text::str;

std::string with_slash(std::string s) {
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

void make_folder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(platform::os_name(folder), ec);
}

// The folder of a table path, with a trailing "/".
std::string folder_part(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

}  // namespace

int StartWords::operator_code() const {
  return -static_cast<int>(xbase::val(xbase::alltrim(NNPPOPR)).value);
}

bool word_in(std::string_view word, std::string_view letters) {
  return !word.empty() && letters.find(word) != std::string_view::npos;
}

StartWords read_words(const std::vector<std::string>& w) {
  StartWords s;
  auto word = [&](std::size_t i) { return i < w.size() ? w[i] : std::string(); };
  s.CREINDEX = word(0);
  s.CNAME_NAT = word(1);
  if (!word(2).empty()) s.CAUTOPRIEM = word(2);
  if (!word(3).empty()) s.NNPPOPR = word(3);
  s.auto_run = word_in(s.CREINDEX, "Aa");
  s.rebuild = word_in(s.CREINDEX, "Rr");
  return s;
}

std::string settings_problems_message(const std::string& path, const std::vector<platform::SettingsProblem>& problems) {
  // A message box holds about twenty lines; the rest are counted.
  constexpr std::size_t kShown = 15;
  std::string text = str("Сообщение|Файл настроек "_cp) + path +
                     str("|Эти строки не использованы (действуют значения по умолчанию):"_cp);
  for (std::size_t i = 0; i < problems.size() && i < kShown; ++i) text += "|" + problems[i].describe();
  if (problems.size() > kShown)
    text += str("|... и еще строк: "_cp) + std::to_string(problems.size() - kShown);
  return text;
}

std::string FFULLPATH(std::string_view folder, const std::string& program_folder) {
  std::string t(xbase::alltrim(folder));
  std::string program = with_slash(program_folder);
  if (t.empty()) return program;
  for (char& c : t)
    if (c == '\\') c = '/';
  std::string result;
  if (t.front() == '/' && folder.find('\\') == std::string_view::npos && t.size() > 1) {
    result = t;  // an absolute Linux folder
  } else {
    if (t.size() >= 2 && t[1] == ':') t = t.substr(2);  // a DOS drive letter has no meaning here
    if (!t.empty() && t.front() == '/') t.erase(0, 1);
    if (!t.empty() && t.back() == '/') t.pop_back();
    result = program + t;
  }
  result = with_slash(result);
  make_folder(result);
  return result;
}

Startup::Startup(AppSettings& settings, screen::ScreenSettings& screen_settings, storage::Workspace& workspace,
                 expr::MemvarTable& memvars, screen::UserDialog& dialog, platform::WorkstationSettings workstation,
                 std::string program_folder)
    : settings_(settings), screen_settings_(screen_settings), ws_(workspace), memvars_(memvars), dialog_(dialog),
      workstation_(std::move(workstation)), program_folder_(with_slash(std::move(program_folder))),
      dictionary_(settings, workspace, memvars, dialog, program_folder_) {}

// A sharing violation shows the shared-access message naming `shown`
// (unless quiet); any other failure is a run-time error.
bool Startup::open_setup(const std::string& path, ShareMode mode, const std::string& shown, bool quiet) {
  close_setup();
  return dictionary_.open_or_report(
      [&]() -> Status {
        auto a = ws_.use(path, "SETUP", mode);
        if (!a.ok()) return a.take_error();
        return ok_status();
      },
      shown, quiet);
}

void Startup::close_setup() {
  if (ws_.find("SETUP") != nullptr) (void)ws_.close("SETUP");
}

// VER below the data version is raised; with_lock: only under the file
// lock, and judged again after the lock re-read the record, so that of two
// processes starting at once only one writes.
bool Startup::raise_version(bool with_lock) {
  storage::WorkArea* s = ws_.find("SETUP");
  if (s == nullptr) return false;
  (void)s->go_to(1);
  if (s->eof()) return false;
  auto below = [&] {
    auto v = s->get("VER");
    return v.ok() && v->is_string() && std::string(xbase::alltrim(v->str())) < kDataVersion;
  };
  if (!below()) return false;
  if (with_lock) {
    if (!s->lock_file().ok()) return false;  // skipped silently
    if (!below()) {
      (void)s->unlock_all();
      return false;
    }
  }
  bool ok = s->put("VER", std::string(kDataVersion)).ok() && s->commit().ok();
  if (with_lock) (void)s->unlock_all();
  if (ok) ++version_stamps;
  return ok;
}

std::string Startup::CHECKVER(bool elsewhere, const std::string& flags) {
  if (elsewhere) {
    close_setup();
    std::string data_copy = platform::path_in_folder(settings_.CPATHDAT, "SETUP.DBF");
    if (!open_setup(data_copy, ShareMode::kShared, settings_.CPATHDAT + "SETUP.DBF")) {
      setup_refused_ = true;
      return flags;
    }
  }
  if (ws_.find("SETUP") == nullptr) return flags;
  (void)raise_version(true);
  if (elsewhere) {
    close_setup();
    // The program copy, raised without a lock; left as it is when another
    // workstation has it open.
    if (open_setup(program_setup, ShareMode::kExclusive, program_setup, true)) (void)raise_version(false);
    close_setup();
    (void)open_setup(program_setup, ShareMode::kShared, program_setup, true);
  }
  return flags;
}

Startup::Outcome Startup::MAIN_(const std::vector<std::string>& w) {
  // 1. Settings with their start values.
  settings_ = make_app_settings();
  // 2. Frame, arrow and scroll characters.
  screen_settings_.PCBOX = str("╔═╗║╝═╚║"_cp);
  screen_settings_.PCBOXKILLED = str("┌─┐│┘─└│"_cp);
  screen_settings_.PCARRL = "\x11";
  screen_settings_.PCARRR = "\x10";
  screen_settings_.PCARRT = "\x1E";
  screen_settings_.PCARRB = "\x1F";
  screen_settings_.PCVSCROLL = screen_settings_.PCHSCROLL = str("░"_cp);
  screen_settings_.PCVSCROLLBUTT = screen_settings_.PCHSCROLLBUTT = str("█"_cp);
  // 3. Dates are "dd.mm.yyyy" with epoch 1990 throughout the runtime.
  // 4. Words.
  words = read_words(w);
  settings_.LAUTO = words.auto_run;
  // Printer ports and drive letters of the installation; a line that
  // cannot be used keeps its default and is reported.
  {
    std::string cfg = platform::path_in_folder(program_folder_, std::string(platform::kPlatformSettingsFile));
    auto loaded = platform::load_platform_settings(cfg);
    if (loaded.ok()) {
      settings_.platform = loaded->settings;
      if (!loaded->problems.empty()) dialog_.tell(settings_problems_message(cfg, loaded->problems));
    } else {
      dialog_.tell(str("Сообщение|Файл настроек "_cp) + cfg + str(" не прочитан.|"_cp) +
                   platform::os_error_text(loaded.error()));
    }
  }
  // 5. The print-settings callback.
  settings_.BSETPRN = print_settings;
  // 6. The break key.
  if (enable_break_key) enable_break_key();
  // 7. Documents folder.
  settings_.program_folder = program_folder_;
  settings_.CPATHDOC = FFULLPATH("DOC", program_folder_);
  // 8. Temporary folder, first half.
  if (settings_.LAUTO) {
    settings_.CPATHTMP = FFULLPATH("REPORT", program_folder_);
    remove_stale_flag();
  } else {
    settings_.CPATHTMP = with_slash(workstation_.temp_root + workstation_.temp_sub);
    make_folder(settings_.CPATHTMP);
  }
  // 9. The program copy of the setup table.
  std::string dat_folder = with_slash(platform::path_in_folder(program_folder_, "DAT"));
  program_setup = platform::path_in_folder(dat_folder, "SETUP.DBF");
  if (!platform::file_exists(program_setup)) {
    dialog_.tell(str("Сообщение|Нет файла|"_cp) + program_setup + str("|Работа с программой невозможна!"_cp));
    return Outcome::kQuit;
  }
  if (!open_setup(program_setup, ShareMode::kShared, program_setup)) return Outcome::kQuit;
  auto text_of = [&](std::string_view field) {
    storage::WorkArea* s = ws_.find("SETUP");
    if (s == nullptr) return std::string();
    (void)s->go_to(1);
    auto v = s->get(field);
    return v.ok() && v->is_string() ? std::string(xbase::alltrim(v->str())) : std::string();
  };
  // 10. Folders.
  settings_.CPATHDAT = FFULLPATH(text_of("DAT"), program_folder_);
  settings_.CPATHPRJ = FFULLPATH(text_of("PRJ"), program_folder_);
  settings_.CPATHECO = FFULLPATH(text_of("ECO"), program_folder_);
  settings_.CPATHMED = FFULLPATH(text_of("MED"), program_folder_);
  settings_.CPATHEXP = FFULLPATH(text_of("EXPORT"), program_folder_);
  data_elsewhere = xbase::upper(settings_.CPATHDAT) != xbase::upper(dat_folder);
  workstation_setup = program_setup;
  if (!data_elsewhere && workstation_.network_install) {
    make_folder(workstation_.workstation_folder);
    workstation_setup = platform::path_in_folder(workstation_.workstation_folder, "SETUP.DBF");
    if (!platform::file_exists(workstation_setup)) {
      std::error_code ec;
      std::filesystem::copy_file(platform::os_name(program_setup), platform::os_name(workstation_setup), ec);
    }
  }
  // 11. Data version.
  (void)CHECKVER(data_elsewhere, words.CREINDEX);
  if (setup_refused_) return Outcome::kQuit;
  // 12. Period boundaries and texts of the program copy.
  if (ws_.find("SETUP") == nullptr && !open_setup(program_setup, ShareMode::kShared, program_setup))
    return Outcome::kQuit;
  settings_.CBEGSUMKOEF = text_of("BEGSUMKOEF");
  settings_.CBEG9K = text_of("BEG9K");
  settings_.CBEGATTACH = text_of("BEGATTACH");
  settings_.CENDATTACH = text_of("ENDATTACH");
  settings_.CNOVOROGD = text_of("NOVOROGD");
  settings_.CONKOLOG = text_of("ONKOLOG");
  settings_.home_region = text_of("REGION");
  // Below the installation folder like every other folder text, whatever
  // folder the program was started from; empty stays "not set".
  const std::string exchange = text_of("RECONCIL");
  settings_.reconcile_folder = exchange.empty() ? std::string() : FFULLPATH(exchange, program_folder_);
  settings_.pens_subsidy_smo = text_of("PENSSMO");
  {
    storage::WorkArea* s = ws_.find("SETUP");
    auto v = s->get("VIDKOEF");
    settings_.LSETVIDKOEF = v.ok() && v->is_logical() && v->logical();
  }
  version = text_of("VER");
  close_setup();
  // 13. The workstation copy: import folder and last operator.
  if (!open_setup(workstation_setup, ShareMode::kShared, folder_part(workstation_setup) + "SETUP.DBF"))
    return Outcome::kQuit;
  settings_.CPATHIMP = FFULLPATH(text_of("IMPORT"), program_folder_);
  {
    storage::WorkArea* s = ws_.find("SETUP");
    auto v = s->get("USER");
    last_operator = v.ok() && v->is_number() ? static_cast<int>(v->num()) : 0;
  }
  close_setup();
  // 14. The month of work: the previous calendar month.
  auto [year, month] = today ? today() : [] {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return std::pair<int, int>(tm.tm_year + 1900, tm.tm_mon + 1);
  }();
  (void)year;
  settings_.NSETMONTH = month == 1 ? 12 : month - 1;
  if (settings_.LAUTO) {
    // The unattended run's file name carries the year (characters 5-6)
    // and the month (characters 7-8).
    std::string name = words.CNAME_NAT.substr(words.CNAME_NAT.find_last_of("/\\") + 1);
    if (name.size() >= 8) {
      settings_.CFILEYEAR = "20" + name.substr(4, 2);
      int m = static_cast<int>(xbase::val(name.substr(6, 2)).value);
      if (m >= 1 && m <= 12) settings_.NSETMONTH = m;
    }
  }
  publish_folders(settings_, memvars_);
  // An acceptance that a stopped program left unfinished is completed
  // before any table is opened or rebuilt: the tables it changes (the
  // statement table, the journal HDR) may hold its torn tail until then.
  // The month is then whole: the new one, or the old one when the new
  // cannot be written.
  finish_acceptances();
  // 15. Rebuild on request.
  if (words.rebuild) (void)dictionary_.MAKEAFBP(settings_.CPATHPRJ);
  // 16. Title row.
  if (show_title) show_title(version);
  // 17. Every dictionary table.
  dictionary_.register_recreate_hook();
  if (!dictionary_.OPENFILES()) return Outcome::kQuit;
  // 18. Labels (set with the start values above); insurer groups start at 96.
  settings_.NLASTVIDSMP = 96;
  // 19. The tariff tables in their second order, at the top.
  for (const char* alias : {"TAR", "PTAR"}) {
    storage::WorkArea* a = ws_.find(alias);
    if (a != nullptr && a->index_count() >= 2 && a->set_order(2).ok()) (void)a->go_top();
  }
  return Outcome::kReady;
}

// The flag of the run before goes first of all, so that a run that ends
// early for any reason (its words, a table that cannot be opened) never
// leaves a verdict that is not its own. While another run holds the run
// lock the flag is that run's: the run lock is waited for first (the
// unattended run removes the flag once it has the lock).
void Startup::remove_stale_flag() {
  auto flag = platform::resolve_in_folder(settings_.CPATHTMP, "OK");
  if (!flag.ok()) return;
  if (auto lock = platform::open_file(settings_.CPATHTMP + "AUTORUN.LCK", platform::OpenMode::kReadOnly); lock.ok()) {
    auto probe = (*lock)->probe_lock({0, 1}, platform::LockKind::kExclusive);
    if (!probe.ok() || *probe == platform::LockProbe::kHeldByOther) return;
  }
  if (Status s = platform::remove_file(*flag); !s.ok()) stale_flag = s.error();
}

void Startup::finish_acceptances() {
  std::vector<Error> failed;
  storage::ReplaceOptions o;
  // What the finish copies (the accepted file) holds personal data.
  o.opener.create = platform::create_private_file;
  o.move_failed = [this](const Error& e) {
    dialog_.tell(str("Сообщение|Принятый файл не перенесен в папку выгрузки|"_cp) + e.file + "|" +
                 platform::os_error_text(e));
  };
  {
    platform::PrivateFiles private_files;
    (void)storage::finish_replacements(settings_.CPATHDAT, &failed, o);
  }
  for (const Error& e : failed)
    dialog_.tell(str("Сообщение|Не завершен прием файла в "_cp) + e.file + "|" + e.describe());
}

bool Startup::remember_operator(int operator_code) {
  if (!open_setup(workstation_setup, ShareMode::kShared, workstation_setup, true)) return false;
  storage::WorkArea* s = ws_.find("SETUP");
  bool ok = s->go_to(1).ok() && !s->eof() && s->lock_record(1).ok();
  if (ok) ok = s->put("USER", operator_code).ok() && s->commit().ok();
  (void)s->unlock_all();
  close_setup();
  return ok;
}

void Startup::finish_temp_folders(int operator_code) {
  if (!settings_.LAUTO) {
    settings_.CPATHTMP += xbase::strzero(static_cast<double>(operator_code), 2) + "/";
    make_folder(settings_.CPATHTMP);
  }
  // The report generator keeps its table bodies in memory: no folder of
  // body tables is made below the temporary folder.
  publish_folders(settings_, memvars_);
}

}  // namespace lorgis::app
