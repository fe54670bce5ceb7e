// The demo months: the plans of the files of every МО and month, and the
// unattended runs that take them in and accept them into the statements.
#include "demo/demo_statements.h"

#include <ctime>
#include <filesystem>
#include <map>
#include <tuple>

#include "app/install.h"
#include "app/login.h"
#include "app/named_routines.h"
#include "app/run_console.h"
#include "app/startup.h"
#include "app/unattended_run.h"
#include "demo/demo_archive.h"
#include "demo/demo_error_texts.h"
#include "expr/memvars.h"
#include "generator/patient_file.h"
#include "generator/reference_rows.h"
#include "import/driver_texts.h"
#include "import/routines.h"
#include "platform/file.h"
#include "platform/terminal_headless.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "storage/workspace.h"
#include "text/cp866.h"

namespace lorgis::demo {

namespace {

using generator::CareKind;
using generator::FilePlan;

std::string with_slash(std::string s) {
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

std::string period_of(int year, int month) {
  return std::to_string(year) + (month < 10 ? "0" : "") + std::to_string(month);
}

// A few records a file, a different mix every month and МО.
constexpr std::uint32_t kRecords = 6;

// The unattended start of one demo run: every table open once for all the
// files, the year tables opened by each run for its file's year.
class DemoRun {
 public:
  DemoRun(const std::string& root, int year, int month)
      : root_(root),
        year_(year),
        month_(month),
        console_({}, [this](std::string_view utf8) { lines_ += std::string(utf8) + "\n"; }),
        dialog_(console_),
        terminal_(25, 80),
        screen_(terminal_, 25, 80),
        wm_(screen_, screen_settings_),
        road_(settings_, wm_, ws_, dialog_) {
    ws_.settings().deleted = true;
    platform::WorkstationSettings wss;
    wss.temp_root = run_folder() + "tmp/";
    wss.workstation_folder = run_folder() + "ws/";
    startup_ = std::make_unique<app::Startup>(settings_, screen_settings_, ws_, memvars_, dialog_, wss, root_);
    startup_->today = [year, month] { return std::pair<int, int>(year, month); };
    import::register_import_routines(routines_);
    road_.dictionary = &startup_->dictionary();
    road_.routines = &routines_;
    road_.current_year = [year] { return year; };
  }
  ~DemoRun() {
    (void)ws_.close_all();
    std::error_code ec;
    std::filesystem::remove_all(platform::os_name(run_folder()), ec);
  }

  Status start() {
    if (startup_->MAIN_({"A"}) != app::Startup::Outcome::kReady)
      return make_error(ErrorKind::kOpen, "the installation could not be started: " + text::from_utf8(lines_), root_,
                        "demo import");
    return ok_status();
  }

  const app::AppSettings& settings() const { return settings_; }

  // The archived year, written into the tables the run has open.
  Status write_archive() { return write_archived_year(road_); }

  // Imports the file of the import folder with the variant that accepts it.
  Status accept(const std::string& file) {
    lines_.clear();
    std::string name = file.substr(0, file.rfind('.'));
    app::UnattendedRun run(road_, console_, app::read_words({"A", name, "1", "0"}));
    run.startup = startup_.get();
    run.now = [this] {
      std::tm t{};
      t.tm_year = year_ - 1900;
      t.tm_mon = month_ - 1;
      t.tm_mday = 15;
      t.tm_hour = 12;
      return t;
    };
    run.lock_wait_seconds = 5;
    const bool called = app::run_unattended(run);
    if (called && lines_.find(text::to_utf8(import::driver_text::kAccepted)) != std::string::npos) return ok_status();
    return make_error(ErrorKind::kWrite,
                      "the demo file " + file + " was not accepted:\n" + text::from_utf8(lines_) + rejected_list(), root_,
                      "demo import");
  }

 private:
  std::string run_folder() const { return root_ + ".demo-run/"; }

  // The beginning of the run's list of rejected records, for the message.
  std::string rejected_list() const {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(platform::os_name(settings_.CPATHTMP), ec)) {
      const std::string name = e.path().filename().string();
      if (name.size() != 9 || (name.substr(4) != "1.txt" && name.substr(4) != "1.TXT") || e.file_size(ec) == 0)
        continue;
      std::string text(1500, '\0');
      auto f = platform::open_file(e.path().string(), platform::OpenMode::kReadOnly);
      if (!f.ok()) continue;
      auto n = (*f)->read_at(0, text.data(), text.size());
      text.resize(n.ok() ? *n : 0);
      return text;
    }
    return {};
  }

  std::string root_;
  int year_, month_;
  std::string lines_;
  app::AppSettings settings_;
  screen::ScreenSettings screen_settings_;
  expr::MemvarTable memvars_;
  storage::Workspace ws_{&memvars_};
  app::RunConsole console_;
  app::ConsoleDialog dialog_;
  platform::HeadlessTerminal terminal_;
  screen::Screen screen_;
  screen::WindowManager wm_;
  app::Road road_;
  app::NamedRoutines routines_;
  std::unique_ptr<app::Startup> startup_;
};

// Removes what the runs left in a folder: the named files, or every file.
void remove_files(const std::string& folder, const std::vector<std::string>& names, bool all) {
  std::error_code ec;
  if (all) {
    for (const auto& e : std::filesystem::directory_iterator(platform::os_name(folder), ec))
      std::filesystem::remove_all(e.path(), ec);
    return;
  }
  for (const std::string& n : names) std::filesystem::remove(platform::os_name(folder + n), ec);
}

}  // namespace

const std::vector<generator::Insurer>& demo_insurers() {
  static const std::vector<generator::Insurer> insurers = {
      {1, "1", "АО \"Страховая компания Медицина\""_cp}, {2, "2", "ООО \"СМК Здоровье-Полис\""_cp}};
  return insurers;
}

const std::vector<DemoFile>& demo_files() {
  // The central hospital sends polyclinic, hospital and paraclinic files,
  // the district hospital of the north its polyclinic and ambulance files,
  // the others one file each.
  static const std::vector<DemoFile> files = {
      {101, CareKind::kPolyclinic}, {101, CareKind::kHospital}, {101, CareKind::kParaclinic},
      {102, CareKind::kPolyclinic}, {103, CareKind::kDayStay},   {104, CareKind::kPolyclinic},
      {104, CareKind::kAmbulance},  {105, CareKind::kPolyclinic},
  };
  return files;
}

const std::vector<DemoFile>& recent_demo_files() {
  // The district hospital of the north treats in its wards and examines in
  // its laboratory too: hospital and paraclinic care of an МО that the
  // payment certificates report under its own number (they read the
  // central hospital's rows under an older number only).
  static const std::vector<DemoFile> files = {{104, CareKind::kHospital}, {104, CareKind::kParaclinic}};
  return files;
}

bool is_recent_month(int year, int month, int y, int m) {
  return y == year ? m < month : month == 1 && y == year - 1 && m == 12;
}

std::vector<FilePlan> demo_plans(int year, int month) {
  std::vector<FilePlan> plans;
  for (int y : {year - 1, year}) {
    const int months = y == year ? month - 1 : 12;
    for (int m = 1; m <= months; ++m) {
      std::vector<DemoFile> files = demo_files();
      if (is_recent_month(year, month, y, m)) files.insert(files.end(), recent_demo_files().begin(), recent_demo_files().end());
      for (const DemoFile& f : files) {
        FilePlan p;
        p.period = period_of(y, m);
        p.mo = f.mo;
        p.kind = f.kind;
        p.insurers = demo_insurers();
        p.records = kRecords + static_cast<std::uint32_t>((m + f.mo) % 4);
        // The central hospital's visits include patients treated for cancer.
        if (f.mo == 101 && f.kind == CareKind::kPolyclinic) p.oncology = 2;
        p.seed = static_cast<std::uint64_t>(y) * 10000 + static_cast<std::uint64_t>(m) * 1000 +
                 static_cast<std::uint64_t>(f.mo) * 10 + static_cast<std::uint64_t>(f.kind);
        plans.push_back(std::move(p));
      }
    }
  }
  return plans;
}

Status import_demo_statements(const std::string& installation, const std::vector<app::TableDef>& dictionary,
                              int year, int month) {
  const std::string root = with_slash(installation);
  // The installation is built aside and synced as a whole before it is
  // put in place: syncing each acceptance on the way adds nothing.
  platform::SyncDeferral deferral;
  const std::vector<FilePlan> plans = demo_plans(year, month);
  // The protocols of these imports, and of every later one, print the
  // texts of the installation's error dictionary.
  LORGIS_TRY(write_demo_error_texts(root));
  if (plans.empty()) return ok_status();
  // The reference rows of each МО, kind and year, once; whether the МО is
  // a fund holder decides how its polyclinic visits are paid.
  std::map<std::tuple<int, int, std::string>, bool> fund_holder;
  std::string region;
  for (const FilePlan& p : plans) {
    auto key = std::make_tuple(p.mo, static_cast<int>(p.kind), p.period.substr(0, 4));
    if (fund_holder.count(key) != 0) continue;
    bool holder = false;
    LORGIS_TRY(generator::install_reference_rows(root, p, &holder, &region));
    fund_holder[key] = holder;
  }
  // The archived year needs the tariffs and contracts of its own year.
  for (const FilePlan& p : archived_reference_plans())
    LORGIS_TRY(generator::install_reference_rows(root, p, nullptr, nullptr));
  DemoRun run(root, year, month);
  LORGIS_TRY(run.start());
  const std::string import_folder = run.settings().CPATHIMP;
  std::map<std::string, generator::Structures> structures;
  std::vector<std::string> companions;
  for (FilePlan p : plans) {
    const std::string version(generator::structure_version(p.period));
    if (structures.count(version) == 0) {
      auto s = generator::structures_from_dictionary(dictionary, p.period);
      if (!s.ok()) return s.take_error();
      structures.emplace(version, std::move(*s));
    }
    p.fund_holder = fund_holder[std::make_tuple(p.mo, static_cast<int>(p.kind), p.period.substr(0, 4))];
    p.home_region = region;
    // Patients are attached to fund holders only.
    if (!p.fund_holder) p.attach = 0;
    auto file = generator::write_patient_file(p, structures.at(version), import_folder);
    if (!file.ok()) return file.take_error();
    if (!file->companion_path.empty()) companions.push_back(generator::companion_file_name(p));
    LORGIS_TRY(run.accept(generator::native_file_name(p)));
  }
  remove_files(import_folder, companions, false);
  remove_files(run.settings().CPATHTMP, {}, true);
  return run.write_archive();
}

}  // namespace lorgis::demo
