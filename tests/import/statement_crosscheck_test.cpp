// The money of an import recomputed apart from the import: small clean
// generated files of every kind (hospital stays with dialysis services and
// additional-payment beds among them) go through the unattended import, and
// a reader of this test sums the accepted records of the working copy by
// insurer and place and compares them with the statement rows of the run;
// the case totals and the paying bed of a dialysis stay are recomputed from
// the records of their case.
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "app/dictionary_tables.h"
#include "app/install.h"
#include "app/lookup_fields.h"
#include "app/startup.h"
#include "generator/installed_file.h"
#include "import/driver/driver.h"
#include "storage/dbf.h"
#include "text/cp866.h"
#include "xbase/dates.h"

#include "installed_file_fixture.h"

namespace lorgis::import {
namespace {

namespace fs = std::filesystem;

// One record of a table as numbers by field name (text fields are left out,
// but for the insurer code).
using Row = std::map<std::string, double>;

std::vector<Row> numbers_of(const std::string& path, bool* ok) {
  std::vector<Row> rows;
  auto t = storage::DbfTable::open(path, storage::ShareMode::kReadOnly);
  *ok = t.ok();
  if (!t.ok()) return rows;
  const auto fields = (*t)->structure();
  auto count = (*t)->record_count();
  *ok = count.ok();
  for (std::uint32_t r = 1; count.ok() && r <= *count; ++r) {
    if (!(*t)->go_to(r).ok()) break;
    Row row;
    row["#"] = r;
    row["#deleted"] = (*t)->deleted() ? 1 : 0;
    for (const auto& f : fields) {
      auto v = (*t)->get(f.name);
      if (f.type == 'N') row[f.name] = v.ok() ? v->num() : 0;
      // The insurer code of a record is two characters.
      if (f.name == "COD_SMO") row[f.name] = v.ok() ? std::atof(v->str().c_str()) : 0;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// A file of the folder by its name in any case.
std::string in_folder(const std::string& folder, const std::string& name) {
  for (const auto& e : fs::directory_iterator(folder))
    if (text::upper(e.path().filename().string()) == name) return e.path().string();
  return folder + name;
}

double at(const Row& r, const char* field) {
  auto it = r.find(field);
  return it == r.end() ? 0 : it->second;
}

bool same_money(double a, double b) { return std::fabs(a - b) < 0.005; }

struct FileCase {
  const char* name;
  generator::CareKind kind;
  int nvid;
  int place;  // the workstation's place that takes files of the kind
  std::uint32_t dialysis = 0, extra_beds = 0, appeals = 0;
};

class StatementCrossCheck : public ::testing::TestWithParam<FileCase> {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "lorgis-cross-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl + "/";
    generator::FilePlan plan = fixtures::december_plan(GetParam().kind, 16, 11);
    plan.dialysis = GetParam().dialysis;
    plan.extra_beds = GetParam().extra_beds;
    plan.appeals = GetParam().appeals;
    const std::string folder = root_ + "inst/";
    auto g = fixtures::install_with_file(folder, plan);
    ASSERT_TRUE(g.ok()) << g.error().describe();
    file_ = g->native_path;
    wss_.temp_root = root_ + "tmp/";
    wss_.workstation_folder = root_ + "ws/";
    startup_ = std::make_unique<app::Startup>(settings_, screen_, ws_, memvars_, dialog_, wss_, folder);
    startup_->today = [] { return std::pair<int, int>(2025, 1); };
    ASSERT_EQ(startup_->MAIN_({"A"}), app::Startup::Outcome::kReady);
    settings_.CSETYEAR = settings_.CFILEYEAR = "2024";
    settings_.NSETMONTH = 12;
    settings_.MYPLACE = GetParam().place;
    storage::WorkArea* lpu = ws_.find("LPU");
    ASSERT_TRUE(lpu->set_order(1).ok());
    ASSERT_TRUE(lpu->seek_key(app::str_f(*lpu, "NPP", 101)).ok());
    ASSERT_TRUE(lpu->found());
    ImportEnv env(settings_, ws_, dialog_, folder);
    env.today = [] { return xbase::stod("20250115"); };
    env.console = [this](std::string_view l) { console_ += text::to_utf8(l) + "\n"; };
    DriverServices services;
    services.dictionary = &startup_->dictionary();
    app::ImportArgs args;
    args.file = file_;
    args.mode = "0";
    (void)LOADDATA(env, services, args);
    ASSERT_TRUE(ws_.close_all().ok());
  }
  void TearDown() override {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }

  std::string root_, file_, console_;
  platform::WorkstationSettings wss_;
  app::AppSettings settings_;
  screen::ScreenSettings screen_;
  expr::MemvarTable memvars_;
  storage::Workspace ws_{&memvars_};
  screen::RecordingDialog dialog_;
  std::unique_ptr<app::Startup> startup_;
};

TEST_P(StatementCrossCheck, AcceptedMoneyReachesTheStatementAndTheCaseTotals) {
  bool ok = false;
  // Unattended, the received file in the import folder is the working copy.
  const std::vector<Row> records = numbers_of(file_, &ok);
  ASSERT_TRUE(ok) << file_;
  const std::vector<Row> rows = numbers_of(in_folder(settings_.CPATHTMP, "LOADDAT.DBF"), &ok);
  ASSERT_TRUE(ok) << settings_.CPATHTMP << "\n" << console_ << [this] {
    std::string names;
    for (const auto& e : fs::directory_iterator(settings_.CPATHTMP)) {
      names += e.path().filename().string() + " ";
      if (e.path().extension() == ".TXT") {
        std::ifstream in(e.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        names += "\n" + text::to_utf8(text) + "\n";
      }
    }
    return names;
  }();
  const std::vector<Row> register_rows = numbers_of(in_folder(settings_.CPATHTMP, "MEK.DBF"), &ok);
  ASSERT_TRUE(ok);
  // A record with a register row of kind 0, 1, 2, 3 or 6 is rejected.
  std::set<int> rejected;
  for (const Row& m : register_rows) {
    const int kind = static_cast<int>(at(m, "PRIZN"));
    if (kind <= 3 || kind == 6) rejected.insert(static_cast<int>(at(m, "N_REC")));
  }
  std::vector<const Row*> accepted;
  for (const Row& r : records)
    if (at(r, "#deleted") == 0 && !rejected.count(static_cast<int>(at(r, "#")))) accepted.push_back(&r);
  ASSERT_FALSE(accepted.empty());
  EXPECT_LE(rejected.size(), 1u) << "a clean file";

  // Insurer and place: the amount with coefficients of every accepted
  // record, and the first additional sum of the records that carry it (a
  // dialysis service books its own amount; its bed the services' total).
  using Key = std::pair<int, int>;
  std::map<Key, std::pair<double, double>> mine, statement;
  for (const Row* r : accepted) {
    auto& m = mine[{static_cast<int>(at(*r, "COD_SMO")), static_cast<int>(at(*r, "PLACE"))}];
    m.first += at(*r, "SUM_K");
    if (at(*r, "DETAIL") != 3) m.second += at(*r, "SUMD1_V");
  }
  for (const Row& s : rows) {
    // The paraclinic rows have no place: all are of place 10.
    const int place = s.count("PLACE") ? static_cast<int>(at(s, "PLACE")) : 10;
    auto& m = statement[{static_cast<int>(at(s, "NPPSMO")), place}];
    m.first += at(s, "SUM_K");
    m.second += at(s, "SUMD1_V");
  }
  for (auto& [key, sums] : mine) {
    SCOPED_TRACE("insurer " + std::to_string(key.first) + ", place " + std::to_string(key.second));
    const auto& s = statement[key];
    EXPECT_TRUE(same_money(sums.first, s.first)) << sums.first << " " << s.first;
    EXPECT_TRUE(same_money(sums.second, s.second)) << sums.second << " " << s.second;
  }
  for (auto& [key, sums] : statement)
    if (!mine.count(key)) {
      EXPECT_TRUE(same_money(sums.first, 0) && same_money(sums.second, 0)) << key.first;
    }

  // Cases (hospitalisation and case numbers) of hospital files and of the
  // day hospital of polyclinic files: every record carries the total
  // presented for its case and for its hospitalisation; a bed paying a
  // dialysis stay's services (its paying specialty set) carries their
  // tariff times their procedures as its first additional sum.
  const int nvid = GetParam().nvid;
  if (nvid != 1 && nvid != 2) return;
  std::map<std::pair<int, int>, double> case_total, services;
  std::map<int, double> stay_total;
  auto in_cases = [nvid](const Row& r) { return nvid == 2 || at(r, "PLACE") == 6; };
  for (const Row& r : records) {
    if (at(r, "#deleted") != 0 || !in_cases(r)) continue;
    const int stay = static_cast<int>(at(r, "ID_GOSPIT")), id = static_cast<int>(at(r, "ID_SLUCH"));
    case_total[{stay, id}] += at(r, "SUMV");
    stay_total[stay] += at(r, "SUMV");
    if (at(r, "DETAIL") == 3) services[{stay, id}] += at(r, "TARIF") * at(r, "BED_DAY");
  }
  int checked_cases = 0, paying_beds = 0;
  for (const Row& r : records) {
    const int stay = static_cast<int>(at(r, "ID_GOSPIT")), id = static_cast<int>(at(r, "ID_SLUCH"));
    if (at(r, "#deleted") != 0 || !in_cases(r) || stay == 0 || id == 0) continue;
    SCOPED_TRACE("record " + std::to_string(static_cast<int>(at(r, "#"))));
    ++checked_cases;
    EXPECT_TRUE(same_money(at(r, "SUMZAK"), case_total[{stay, id}])) << at(r, "SUMZAK") << " " << case_total[{stay, id}];
    EXPECT_TRUE(same_money(at(r, "SUMGOSP"), stay_total[stay])) << at(r, "SUMGOSP") << " " << stay_total[stay];
    if (at(r, "DETAIL") == 0 && at(r, "SPEC1_V") != 0 && !rejected.count(static_cast<int>(at(r, "#")))) {
      ++paying_beds;
      EXPECT_EQ(at(r, "SUMD1_T"), 1);
      EXPECT_TRUE(same_money(at(r, "SUMD1_V"), services[{stay, id}])) << at(r, "SUMD1_V") << " " << services[{stay, id}];
    }
  }
  if (nvid == 2) {
    EXPECT_GT(checked_cases, 0);
    if (GetParam().dialysis > 0) {
      EXPECT_GT(paying_beds, 0) << "the stays with dialysis services";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    KindsOfFiles, StatementCrossCheck,
    ::testing::Values(FileCase{"hospital", generator::CareKind::kHospital, 2, 5, 2, 1, 0},
                      FileCase{"daystay", generator::CareKind::kDayStay, 1, 1, 0, 0, 0},
                      FileCase{"polyclinic", generator::CareKind::kPolyclinic, 1, 1, 2, 0, 2},
                      FileCase{"paraclinic", generator::CareKind::kParaclinic, 3, 10, 0, 0, 0},
                      FileCase{"ambulance", generator::CareKind::kAmbulance, 4, 20, 0, 0, 0}),
    [](const ::testing::TestParamInfo<FileCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace lorgis::import
