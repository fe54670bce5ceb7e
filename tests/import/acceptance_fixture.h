// A default installation for acceptance tests: a fresh copy per test, the
// year tables of 2024 open as the year menu opens them, an aggregate LDAT
// built from rows the test gives, and the statement rows of a month read
// back row by row.
#pragma once

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/install.h"
#include "app/startup.h"
#include "import/acceptance/acceptance.h"
#include "storage/dbf.h"
#include "storage/workspace.h"
#include "text/cp866.h"

namespace lorgis::import::testing_accept {

namespace fs = std::filesystem;
using xbase::Value;

// One row of the aggregate.
struct LRow {
  int place = 1;
  int smo = 1;
  int npplpu = 101;
  int over_mz = 0;
  int p_otk = 0;
  int disp_pre = 0;
  double sum_k = 100;
  double sum_dop = 0;
  double tar1_s = 0;
  const char* smofin = " 1";
  int attach = 0;
  int visit = 1;
};

class AcceptWorld {
 public:
  // The installation every world copies (made once per test program).
  static const std::string& template_folder() {
    static const std::string folder = [] {
      std::string tmpl = (fs::temp_directory_path() / "lorgis-accept-XXXXXX").string();
      std::string root = mkdtemp(tmpl.data()) ? tmpl + "/" : std::string();
      app::InstallOptions o;
      o.folder = root + "inst/";
      o.dictionary_source = std::string(LORGIS_SOURCE_DIR) + "/data/dictionary.txt";
      o.year = 2025;
      o.month = 3;
      Status s = app::create_default_installation(o);
      EXPECT_TRUE(s.ok()) << text::to_utf8(s.error().describe());
      seed_rows(o.folder);
      // Kept apart from the static string, which is gone when exit handlers run.
      static const char* made = nullptr;
      made = strdup(root.c_str());
      std::atexit([] {
        std::error_code ec;
        if (made != nullptr && *made != '\0') fs::remove_all(made, ec);
      });
      return o.folder;
    }();
    return folder;
  }

  // Rows of 2024 the acceptances of a test must leave alone or replace:
  // polyclinic and hospital rows of МО 101 and 102 and a paraclinic row of
  // МО 101 in the first three months, through the year tables' indexes.
  static void seed_rows(const std::string& home) {
    struct Row {
      const char* table;
      int mo, place;
      const char* purpose;
      int smo;
      double sum;
    };
    const Row rows[] = {{"VED", 101, 1, "Л ", 1, 49500}, {"VED", 101, 5, "К ", 1, 347900},
                        {"VED", 102, 1, "Л ", 2, 36567}, {"VED", 102, 5, "К ", 2, 120000},
                        {"PAR", 101, 10, "1 ", 1, 4200}};
    storage::Workspace ws;
    for (const char* t : {"VED", "PAR"}) {
      const std::string base = home + "DAT/" + t + "2024";
      auto a = ws.use(base + ".dbf", t, storage::ShareMode::kExclusive);
      ASSERT_TRUE(a.ok());
      for (int i = 1; i <= 4; ++i)
        if (fs::exists(base + std::to_string(i) + ".ntx")) {
          ASSERT_TRUE((*a)->add_index(base + std::to_string(i) + ".ntx").ok());
        }
      for (int m = 1; m <= 3; ++m)
        for (const Row& r : rows) {
          if (std::string(r.table) != t) continue;
          ASSERT_TRUE((*a)->append().ok());
          auto put = [&](const char* f, const Value& v) {
            if ((*a)->table().field_slot(f) >= 0) {
              EXPECT_TRUE((*a)->put(f, v).ok()) << f;
            }
          };
          put("NPPLPU", Value(r.mo));
          put("MONTH", Value(m));
          put("PLACE", Value(r.place));
          put("PURPOSE", Value(text::from_utf8(r.purpose)));
          put("NPPSMO", Value(r.smo));
          put("NPPDOCTOR", Value(27));
          put("SMOFIN", Value(std::string(" 1")));
          put("VISIT", Value(10 + m));
          put("SUMMA", Value(r.sum + m));
          put("SUM_K", Value(r.sum + m));
          ASSERT_TRUE((*a)->commit().ok());
        }
    }
    ASSERT_TRUE(ws.close_all().ok());
  }

  AcceptWorld() {
    std::string tmpl = (fs::temp_directory_path() / "lorgis-acc-XXXXXX").string();
    root_ = mkdtemp(tmpl.data()) ? tmpl + "/" : std::string();
    fs::copy(template_folder(), home(), fs::copy_options::recursive);
    wss_.temp_root = root_ + "tmp/";
    wss_.workstation_folder = root_ + "ws/";
    start();
    ctx.run.mo = 101;
    ctx.run.NVID = 1;
    ctx.run.import_mode = "1";
    env = std::make_unique<ImportEnv>(settings, ws, dialog, home());
    env->console = [this](std::string_view l) { console.push_back(text::to_utf8(l)); };
  }

  // The program started anew on the installation (LDAT closed): the
  // unattended run's start, or with no words the interactive one.
  void restart(const std::vector<std::string>& words = {"A"}) {
    EXPECT_TRUE(ws.close_all().ok());
    start(words);
  }

  void start(const std::vector<std::string>& words = {"A"}) {
    startup_ = std::make_unique<app::Startup>(settings, screen_, ws, memvars_, dialog, wss_, home());
    startup_->today = [] { return std::pair<int, int>(2025, 3); };
    ASSERT_EQ(startup_->MAIN_(words), app::Startup::Outcome::kReady);
    settings.CSETYEAR = settings.CFILEYEAR = "2024";
    settings.NSETMONTH = 2;
    for (const char* t : {"VED", "PAR"}) {
      const std::string base = std::string(t) + "2024";
      auto a = ws.use(platform::path_in_folder(settings.CPATHDAT, base + ".dbf"), t, storage::ShareMode::kShared);
      EXPECT_TRUE(a.ok());
      for (int i = 1; i <= 4; ++i) {
        const std::string index = platform::path_in_folder(settings.CPATHDAT, base + std::to_string(i) + ".ntx");
        if (fs::exists(index)) {
          EXPECT_TRUE((*a)->add_index(index).ok());
        }
      }
    }
  }
  ~AcceptWorld() {
    env.reset();
    (void)ws.close_all();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  std::string home() const { return root_ + "inst/"; }
  std::string year_table() const { return ws.find(ctx.run.NVID == 3 ? "PAR" : "VED")->table().path(); }

  // LDAT of the year table's fields + SMO_NAME + P_OTK, opened as LDAT.
  void make_ldat(const std::vector<LRow>& rows, const std::string& name = "LOADDAT.DBF") {
    if (ws.find("LDAT") != nullptr) {
      ASSERT_TRUE(ws.close("LDAT").ok());
    }
    storage::WorkArea* year = ws.find(ctx.run.NVID == 3 ? "PAR" : "VED");
    auto specs = year->table().structure();
    specs.push_back({"SMO_NAME", 'C', 30, 0});
    if (ctx.run.NVID != 3) specs.push_back({"P_OTK", 'N', 1, 0});
    const std::string path = settings.CPATHTMP + name;
    auto t = storage::DbfTable::create(path, specs);
    ASSERT_TRUE(t.ok());
    for (const LRow& r : rows) {
      storage::DbfTable& d = **t;
      ASSERT_TRUE(d.append().ok());
      auto put = [&](const char* f, const Value& v) {
        if (d.field_slot(f) >= 0) {
          EXPECT_TRUE(d.put(f, v).ok()) << f;
        }
      };
      put("NPPLPU", Value(r.npplpu));
      put("MONTH", Value(settings.NSETMONTH));
      put("PLACE", Value(r.place));
      put("PURPOSE", Value(std::string(r.place == 5 ? "К " : "Л ")));
      put("NPPSMO", Value(r.smo));
      put("NPPDOCTOR", Value(27));
      put("OVER_MZ", Value(r.over_mz));
      put("P_OTK", Value(r.p_otk));
      put("DISP_PRE", Value(r.disp_pre));
      put("SUM_K", Value(r.sum_k));
      put("SUMMA", Value(r.sum_k));
      put("SUM_DOP", Value(r.sum_dop));
      put("TAR1_S", Value(r.tar1_s));
      put("SMOFIN", Value(std::string(r.smofin)));
      put("ATTACH", Value(r.attach));
      put("VISIT", Value(r.visit));
    }
    ASSERT_TRUE((*t)->close().ok());
    auto a = ws.use(path, "LDAT", storage::ShareMode::kExclusive);
    ASSERT_TRUE(a.ok());
  }

  // Rows of the year table for the month (every МО), record bytes without
  // the deletion flag, sorted; the deleted ones left out.
  std::vector<std::string> month_rows() const {
    std::vector<std::string> out;
    auto t = storage::DbfTable::open(year_table(), storage::ShareMode::kShared);
    EXPECT_TRUE(t.ok()) << (t.ok() ? "" : text::to_utf8(t.error().describe()));
    if (!t.ok()) return out;
    auto n = (*t)->record_count();
    for (std::uint32_t r = 1; r <= *n; ++r) {
      EXPECT_TRUE((*t)->go_to(r).ok());
      if ((*t)->deleted() || (*t)->get("MONTH")->num() != settings.NSETMONTH) continue;
      out.emplace_back((*t)->record().substr(1));
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // The month after an acceptance of LDAT: the rows that stay, with the
  // stored LDAT rows (their first bytes are the year table's record).
  std::vector<std::string> expected_after(const std::vector<std::string>& before,
                                          const std::function<bool(storage::DbfTable&)>& goes) const {
    std::vector<std::string> out;
    auto t = storage::DbfTable::open(year_table(), storage::ShareMode::kShared);
    const std::size_t len = (*t)->header().record_length - 1;
    auto n = (*t)->record_count();
    for (std::uint32_t r = 1; r <= *n; ++r) {
      EXPECT_TRUE((*t)->go_to(r).ok());
      if ((*t)->deleted() || (*t)->get("MONTH")->num() != settings.NSETMONTH || goes(**t)) continue;
      out.emplace_back((*t)->record().substr(1));
    }
    storage::WorkArea* l = ws.find("LDAT");
    auto m = l->last_rec();
    for (std::uint32_t r = 1; r <= *m; ++r) {
      EXPECT_TRUE(l->go_to(r).ok());
      const bool par = ctx.run.NVID == 3;
      if (l->get("OVER_MZ")->num() >= 4) continue;
      if (!par && (l->get("P_OTK")->num() != 0 || l->get("DISP_PRE")->num() != 0)) continue;
      out.emplace_back(l->table().record().substr(1, len));
    }
    (void)before;
    std::sort(out.begin(), out.end());
    return out;
  }

  int hdr_records() const {
    auto t = storage::DbfTable::open(ws.find("HDR")->table().path(), storage::ShareMode::kShared);
    return t.ok() ? static_cast<int>(*(*t)->record_count()) : -1;
  }

  AcceptRequest request() const {
    AcceptRequest r;
    r.working_file = settings.CPATHTMP + "N1012402.DBF";
    r.accepted = 5;
    r.wait.tries = 2;
    r.wait.pause = [](double) {};
    return r;
  }

  app::AppSettings settings;
  expr::MemvarTable memvars_;
  storage::Workspace ws{&memvars_};
  screen::RecordingDialog dialog;
  ImportContext ctx;
  std::unique_ptr<ImportEnv> env;
  std::vector<std::string> console;

 private:
  std::string root_;
  platform::WorkstationSettings wss_;
  screen::ScreenSettings screen_;
  std::unique_ptr<app::Startup> startup_;
};

}  // namespace lorgis::import::testing_accept
