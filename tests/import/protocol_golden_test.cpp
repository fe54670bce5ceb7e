// The three protocol lists of an unattended import of small generated files
// (a polyclinic and a hospital one) that mix clean records with injected
// faults, compared byte for byte with the lists kept in tests/import/golden
// (code page 866). LORGIS_UPDATE_GOLDEN=1 writes them anew from the run.
// The day of the run is fixed and the run's folder is written as "<ROOT>/",
// so every run gives the same bytes.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/dictionary_tables.h"
#include "app/install.h"
#include "app/lookup_fields.h"
#include "app/startup.h"
#include "generator/installed_file.h"
#include "import/driver/driver.h"
#include "import/driver/driver_names.h"
#include "storage/dbf.h"
#include "reports/golden.h"
#include "text/cp866.h"
#include "xbase/dates.h"

#include "installed_file_fixture.h"

namespace lorgis::import {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

struct GoldenCase {
  const char* name;  // base name of the golden files
  generator::CareKind kind;
  int nvid;
  int place;  // the workstation's place that takes files of the kind
  std::vector<const char*> faults;
  std::uint64_t seed;
};

class ProtocolGoldenTest : public ::testing::TestWithParam<GoldenCase> {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "lorgis-golden-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl + "/";
    generator::FilePlan plan = fixtures::december_plan(GetParam().kind, 20, GetParam().seed);
    for (const char* w : GetParam().faults) plan.faults.push_back(*generator::parse_fault(w));
    auto g = fixtures::install_with_file(home(), plan);
    ASSERT_TRUE(g.ok()) << text::to_utf8(g.error().describe());
    file_ = g->native_path;
    expectations_ = g->expectations;
    wss_.temp_root = root_ + "tmp/";
    wss_.workstation_folder = root_ + "ws/";
    startup_ = std::make_unique<app::Startup>(settings_, screen_, ws_, memvars_, dialog_, wss_, home());
    startup_->today = [] { return std::pair<int, int>(2025, 1); };
    ASSERT_EQ(startup_->MAIN_({"A"}), app::Startup::Outcome::kReady);
    settings_.CSETYEAR = settings_.CFILEYEAR = "2024";
    settings_.NSETMONTH = 12;
    settings_.MYPLACE = GetParam().place;
    storage::WorkArea* lpu = ws_.find("LPU");
    ASSERT_TRUE(lpu->set_order(1).ok());
    ASSERT_TRUE(lpu->seek_key(app::str_f(*lpu, "NPP", 101)).ok());
    ASSERT_TRUE(lpu->found());
  }
  void TearDown() override {
    if (startup_) (void)ws_.close_all();
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }

  std::string home() const { return root_ + "inst/"; }

  void load() {
    ImportEnv env(settings_, ws_, dialog_, home());
    env.today = [] { return xbase::stod("20250115"); };
    env.console = [this](std::string_view l) { console_ += text::to_utf8(l) + "\n"; };
    DriverServices services;
    services.dictionary = &startup_->dictionary();
    app::ImportArgs args;
    args.file = file_;
    args.mode = "0";
    (void)LOADDATA(env, services, args);
  }

  // List n of the run with the run's folder written as "<ROOT>/".
  std::string list(int n) const {
    auto name = protocol_list_name(home() + "REPORT/", file_kind(GetParam().nvid), 101, n);
    EXPECT_TRUE(name.ok());
    if (!name.ok()) return {};
    EXPECT_TRUE(fs::exists(*name)) << *name << "\n" << console_;
    return replace_all(read_all(*name), root_, "<ROOT>/");
  }

  std::string root_, file_, console_;
  std::vector<generator::Expectation> expectations_;
  platform::WorkstationSettings wss_;
  app::AppSettings settings_;
  screen::ScreenSettings screen_;
  expr::MemvarTable memvars_;
  storage::Workspace ws_{&memvars_};
  screen::RecordingDialog dialog_;
  std::unique_ptr<app::Startup> startup_;
};

void expect_golden(const std::string& name, const std::string& actual) {
  reports::testing::expect_golden_file(std::string(LORGIS_SOURCE_DIR) + "/tests/import/golden/" + name, actual);
}

TEST_P(ProtocolGoldenTest, ListsOfAMixedFileAreExactlyTheKeptOnes) {
  load();
  // Every record a fault was injected into is rejected with the code of one
  // of its faults (the first rejection ends a record's checks), and every
  // fault shows its code on one of its records at least.
  const std::string rejected = text::to_utf8(list(1));
  auto entry = [&rejected](std::uint32_t r) {
    char head[16];
    std::snprintf(head, sizeof head, "#%6u ", r);
    const std::size_t at = rejected.find(head);
    return at == std::string::npos ? std::string() : rejected.substr(at, rejected.find('#', at + 1) - at);
  };
  auto shows = [](const std::string& e, int code) {
    return e.find("Код ошибки  " + std::to_string(code)) != std::string::npos;
  };
  std::map<std::uint32_t, std::vector<int>> codes_of;
  for (const generator::Expectation& e : expectations_)
    for (std::uint32_t r : e.records) codes_of[r].push_back(e.code);
  for (const auto& [r, codes] : codes_of) {
    const std::string e = entry(r);
    EXPECT_TRUE(std::any_of(codes.begin(), codes.end(), [&](int c) { return shows(e, c); }))
        << "record " << r << ": " << e;
  }
  for (const generator::Expectation& e : expectations_)
    EXPECT_TRUE(std::any_of(e.records.begin(), e.records.end(), [&](std::uint32_t r) { return shows(entry(r), e.code); }))
        << e.code;
  std::string all;
  for (int n = 1; n <= 3; ++n) all += list(n);
  EXPECT_EQ(all.find(root_), std::string::npos);
  for (int n = 1; n <= 3; ++n) expect_golden(std::string(GetParam().name) + "_list" + std::to_string(n) + ".txt", list(n));
}

INSTANTIATE_TEST_SUITE_P(
    MixedFiles, ProtocolGoldenTest,
    ::testing::Values(GoldenCase{"polyclinic", generator::CareKind::kPolyclinic, 1, 1,
                                 {"other_mo:2", "later_period:1", "policy_check_digit:1", "policy_birth_day:1"}, 6},
                      GoldenCase{"hospital", generator::CareKind::kHospital, 2, 5,
                                 {"other_mo:1", "later_period:1", "policy_check_digit:1"}, 7}),
    [](const ::testing::TestParamInfo<GoldenCase>& i) { return std::string(i.param.name); });

// The settlement statements of the same kind of files, for every record
// class the file has: one record is marked over the volume plan (DELETED 3)
// and one removed by the control (DELETED 5) before the import, so that the
// class statements "_1" and "_0" are written besides the one of all
// records.
class StatementGoldenTest : public ProtocolGoldenTest {
 protected:
  void mark_removed() {
    auto t = storage::DbfTable::open(file_, storage::ShareMode::kExclusive);
    ASSERT_TRUE(t.ok());
    for (auto [recno, code] : {std::pair<std::uint32_t, int>{2, 3}, {3, 5}}) {
      ASSERT_TRUE((*t)->go_to(recno).ok());
      ASSERT_TRUE((*t)->put("DELETED", xbase::Value(code)).ok());
      ASSERT_TRUE((*t)->put("SANK", xbase::Value(code == 3 ? 274 : 301)).ok());
      ASSERT_TRUE((*t)->put("S_TIP", xbase::Value(1)).ok());
      ASSERT_TRUE((*t)->put("DATE_ACT", xbase::Value(xbase::stod("20250110"))).ok());
      ASSERT_TRUE((*t)->put("NUM_ACT", xbase::Value("12"s)).ok());
      ASSERT_TRUE((*t)->commit().ok());
    }
    ASSERT_TRUE((*t)->close().ok());
  }
  // The statement of a class with the run's folder written as "<ROOT>/".
  std::string statement(int cls) const {
    auto name = statement_file_name(settings_.CPATHTMP, file_kind(GetParam().nvid), 101, cls);
    EXPECT_TRUE(name.ok());
    if (!name.ok() || !fs::exists(*name)) return {};
    return replace_all(replace_all(read_all(*name), root_, "<ROOT>/"), text::upper(root_), "<ROOT>/");
  }
};

TEST_P(StatementGoldenTest, StatementsOfEveryClassAreExactlyTheKeptOnes) {
  mark_removed();
  load();
  const std::string all = statement(2);
  ASSERT_FALSE(all.empty()) << console_;
  // The statement of all records names the МО's month and shows its tables.
  EXPECT_NE(text::to_utf8(all).find("Расчетная ведомость"), std::string::npos);
  // The removed record is rejected here (its sanction code is not in the
  // installation's F014), so no record of class 4 was accepted.
  EXPECT_TRUE(statement(4).empty());
  // A class statement is written when a record of the class was accepted;
  // the kept files say which.
  for (int cls : {2, 1, 0}) {
    const std::string name =
        std::string(GetParam().name) + "_statement" + (cls == 2 ? "" : "_" + std::to_string(cls)) + ".txt";
    const std::string got = statement(cls);
    if (got.empty() && !getenv("LORGIS_UPDATE_GOLDEN")) {
      EXPECT_FALSE(fs::exists(std::string(LORGIS_SOURCE_DIR) + "/tests/import/golden/" + name)) << name;
      continue;
    }
    if (!got.empty()) expect_golden(name, got);
  }
}

INSTANTIATE_TEST_SUITE_P(
    KindsOfFiles, StatementGoldenTest,
    ::testing::Values(GoldenCase{"polyclinic", generator::CareKind::kPolyclinic, 1, 1, {"other_mo:2"}, 6},
                      GoldenCase{"hospital", generator::CareKind::kHospital, 2, 5, {"other_mo:1"}, 7},
                      GoldenCase{"daystay", generator::CareKind::kDayStay, 1, 1, {}, 8},
                      GoldenCase{"paraclinic", generator::CareKind::kParaclinic, 3, 10, {}, 9},
                      GoldenCase{"ambulance", generator::CareKind::kAmbulance, 4, 20, {}, 10}),
    [](const ::testing::TestParamInfo<GoldenCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace lorgis::import
