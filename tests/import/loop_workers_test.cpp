// The record loop shared out over worker processes leaves every file as the
// loop of one process does: the same installation, the same generated file,
// checked once by one process and once in slices, byte for byte.
#include <stdlib.h>

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "app/lookup_fields.h"
#include "app/startup.h"
#include "common/golden_bytes.h"
#include "import/driver/driver.h"
#include "storage/dbf.h"
#include "storage/workspace.h"
#include "text/cp866.h"
#include "xbase/dates.h"

#include "installed_file_fixture.h"

namespace lorgis::import {
namespace {

namespace fs = std::filesystem;

// Every file under the folder by its path inside it, but the run's logs,
// which carry the clock.
std::map<std::string, std::string> files_of(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    const std::string name = e.path().filename().string();
    if (name.size() > 4 && name.substr(name.size() - 4) == ".LOG") continue;
    out[fs::relative(e.path(), folder).string()] = lorgis::testing::file_bytes(e.path().string());
  }
  return out;
}

struct Checked {
  std::map<std::string, std::string> files;
  int workers = 0;  // the processes the loop ran in
  std::string console;
};

// Checks the installation's file in `root` (unattended, mode "0").
Checked check(const std::string& root, const std::string& file, int place, int workers) {
  platform::WorkstationSettings wss;
  wss.temp_root = root + "tmp/";
  wss.workstation_folder = root + "ws/";
  app::AppSettings settings;
  screen::ScreenSettings screen;
  expr::MemvarTable memvars;
  storage::Workspace ws{&memvars};
  screen::RecordingDialog dialog;
  app::Startup startup(settings, screen, ws, memvars, dialog, wss, root + "inst/");
  startup.today = [] { return std::pair<int, int>(2025, 1); };
  Checked out;
  EXPECT_EQ(startup.MAIN_({"A"}), app::Startup::Outcome::kReady);
  settings.CSETYEAR = settings.CFILEYEAR = "2024";
  settings.NSETMONTH = 12;
  settings.MYPLACE = place;
  storage::WorkArea* lpu = ws.find("LPU");
  EXPECT_TRUE(lpu->set_order(1).ok());
  EXPECT_TRUE(lpu->seek_key(app::str_f(*lpu, "NPP", 101)).ok());
  ImportEnv env(settings, ws, dialog, root + "inst/");
  env.today = [] { return xbase::stod("20250115"); };
  env.console = [&out](std::string_view l) { out.console += text::to_utf8(l) + "\n"; };
  env.loop_workers = workers;
  DriverServices services;
  services.dictionary = &startup.dictionary();
  app::ImportArgs args;
  args.file = root + "inst/" + file;
  args.mode = "0";
  (void)LOADDATA(env, services, args);
  EXPECT_TRUE(ws.close_all().ok());
  out.workers = env.loop_workers_used;
  out.files = files_of(root + "inst/");
  return out;
}

struct FileCase {
  const char* name;
  generator::CareKind kind;
  int place;  // the workstation's place that takes files of the kind
  std::vector<const char*> faults;
  std::uint32_t oncology = 0, appeals = 0, dialysis = 0;
  bool shared_out = true;  // checked in slices, not whole after all
  std::uint32_t extra_beds = 0;
};

class LoopWorkers : public ::testing::TestWithParam<FileCase> {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "lorgis-workers-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl + "/";
    generator::FilePlan plan = fixtures::december_plan(GetParam().kind, 240, 7);
    plan.oncology = GetParam().oncology;
    plan.appeals = GetParam().appeals;
    plan.dialysis = GetParam().dialysis;
    plan.extra_beds = GetParam().extra_beds;
    for (const char* f : GetParam().faults) plan.faults.push_back(*generator::parse_fault(f));
    const std::string folder = root_ + "one/inst/";
    auto g = fixtures::install_with_file(folder, plan);
    ASSERT_TRUE(g.ok()) << g.error().describe();
    file_ = fs::relative(g->native_path, folder).string();
    if (!GetParam().shared_out) cross_an_appeal(g->native_path);
    fs::copy(root_ + "one", root_ + "many", fs::copy_options::recursive);
  }
  // The last appeal visit names the first visit as its summary: the
  // visit's next-visit date is read from that record, in another slice.
  static void cross_an_appeal(const std::string& path) {
    auto t = storage::DbfTable::open(path, storage::ShareMode::kExclusive);
    ASSERT_TRUE(t.ok());
    storage::DbfTable& table = **t;
    std::vector<std::uint32_t> visits;
    for (std::uint32_t r = 1; r <= *table.record_count(); ++r) {
      ASSERT_TRUE(table.go_to(r).ok());
      if (table.get("OBR_VIS")->num() == 2 && table.get("USL_OK")->num() == 3) visits.push_back(r);
    }
    ASSERT_GE(visits.size(), 2u);
    ASSERT_TRUE(table.go_to(visits.front()).ok());
    const xbase::Value first_guid1 = *table.get("GUID1");
    ASSERT_TRUE(table.go_to(visits.back()).ok());
    ASSERT_TRUE(table.put("GUID2", first_guid1).ok());
    ASSERT_TRUE(table.close().ok());
  }
  void TearDown() override {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }
  std::string root_, file_;
};

TEST_P(LoopWorkers, LeaveEveryFileAsOneProcessDoes) {
  const Checked one = check(root_ + "one/", file_, GetParam().place, 1);
  const Checked many = check(root_ + "many/", file_, GetParam().place, 4);
  EXPECT_EQ(one.workers, 1);
  EXPECT_EQ(many.workers, GetParam().shared_out ? 4 : 1);
  EXPECT_EQ(one.console, many.console);
  ASSERT_EQ(one.files.size(), many.files.size());
  for (const auto& [name, bytes] : one.files) {
    auto it = many.files.find(name);
    ASSERT_NE(it, many.files.end()) << name;
    EXPECT_TRUE(it->second == bytes) << name << " differs";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LoopWorkers,
    ::testing::Values(
        FileCase{"polyclinic", generator::CareKind::kPolyclinic, 1,
                 {"policy_check_digit:9", "surname_latin:5", "diagnosis_unknown:7", "document_number:4",
                  "removal_code:3", "act_date_alone:2", "result_unknown:3"},
                 6, 8, 4},
        FileCase{"paraclinic", generator::CareKind::kParaclinic, 10, {"insurer_code:5", "document_series:4"}},
        FileCase{"ambulance", generator::CareKind::kAmbulance, 20, {"reliability_code:6", "policy_birth_day:3"}},
        FileCase{"other_mo", generator::CareKind::kPolyclinic, 1, {"other_mo:60"}},
        FileCase{"unlinked_appeals", generator::CareKind::kPolyclinic, 1, {"appeal_summary_unlinked:30"}, 0, 30},
        // A late visit names as its summary a visit near the start: its
        // slice meets a record of another slice and the file is checked whole.
        FileCase{"crossed_appeal", generator::CareKind::kPolyclinic, 1, {}, 0, 30, 0, false},
        // The stays are numbered across the slices, their additional-payment
        // beds and the bed groups of the last split handed on.
        FileCase{"hospital", generator::CareKind::kHospital, 5,
                 {"other_mo:4", "later_period:2", "policy_check_digit:3", "policy_birth_day:2"}, 0, 0, 4, true, 6},
        // Stays of a file that is not a hospital file: the slices learn
        // their first numbers from what the others numbered.
        FileCase{"day_stay", generator::CareKind::kDayStay, 1, {"policy_check_digit:2"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lorgis::import
