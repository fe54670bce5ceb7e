// The default installation of March 2025 with its imported statements,
// its tables open as the report forms read them, and a run of one form
// whose documents and messages come back as text.
#pragma once

#include <filesystem>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "../demo/demo_with_statements.h"
#include "app/app_settings.h"
#include "app/year_menu.h"
#include "common/golden_bytes.h"
#include "expr/memvars.h"
#include "forms/road/report_run.h"
#include "forms/road/report_sink.h"
#include "screen/user_dialog.h"
#include "storage/workspace.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::demo {

// The statement rows read straight from a table of the installation, apart
// from any report: a few sums over the rows a test takes.
struct StatementRow {
  int mo, month, place, insurer, doctor, over_mz;
  std::string purpose;
  double visit, bed_day, bed_stat, visit_stat, sum_k, tar1_s, tar2_s, mes_id, uet;
};
struct Sums {
  double cases = 0, days = 0, stat_days = 0, stat_cases = 0, sum = 0, uet = 0;
};
inline Sums scan_rows(storage::Workspace& ws, const std::string& file,
                      const std::function<bool(const StatementRow&)>& take) {
  Sums out;
  auto a = ws.use(file, "SCAN", storage::ShareMode::kShared);
  EXPECT_TRUE(a.ok()) << file;
  if (!a.ok()) return out;
  storage::WorkArea& t = **a;
  auto n = t.last_rec();
  const bool paraclinic = t.table().field_slot("PLACE") < 0;
  auto num = [&t](const char* f) {
    auto v = t.get(f);
    return v.ok() && !v->is_string() ? v->num() : 0.0;
  };
  for (std::uint32_t r = 1; n.ok() && r <= *n; ++r) {
    EXPECT_TRUE(t.go_to(r).ok());
    if (t.deleted()) continue;
    auto purpose = t.get("PURPOSE");
    StatementRow row{static_cast<int>(num("NPPLPU")), static_cast<int>(num("MONTH")),
                     paraclinic ? 10 : static_cast<int>(num("PLACE")), static_cast<int>(num("NPPSMO")),
                     static_cast<int>(num("NPPDOCTOR")), static_cast<int>(num("OVER_MZ")),
                     std::string(xbase::rtrim(purpose.ok() ? purpose->str() : std::string())), num("VISIT"),
                     num("BED_DAY"), paraclinic ? 0 : num("BED_STAT"), paraclinic ? 0 : num("VISIT_STAT"), num("SUM_K"),
                     paraclinic ? 0 : num("TAR1_S"), paraclinic ? 0 : num("TAR2_S"), paraclinic ? 0 : num("MES_ID"),
                     num("UET_ALL")};
    if (!take(row)) continue;
    out.cases += row.visit;
    out.days += row.bed_day;
    out.stat_days += row.bed_stat;
    out.stat_cases += row.visit_stat;
    out.sum += row.sum_k + row.tar1_s + row.tar2_s;
    out.uet += row.uet;
  }
  EXPECT_TRUE(ws.close("SCAN").ok());
  // Sums and units are printed with two decimals: summed binary fractions
  // are brought to the nearest hundredth, as the printed figure reads back.
  for (double* v : {&out.sum, &out.uet}) *v = std::round(*v * 100) / 100;
  return out;
}

// One installation of March 2025 with its imported statements, worked in
// 2025 unless a suite chooses another year (its archived year).
class FormsOnDemo : public testing::DemoInstallationSuite<FormsOnDemo> {
 protected:
  static std::string dat() { return home() + "DAT/"; }

  explicit FormsOnDemo(int year = 2025) : year_(std::to_string(year)) {
    settings = app::make_app_settings();
    settings.CSETYEAR = settings.CFILEYEAR = year_;
    settings.CPATHTMP = root_ + "tmp/";
    std::filesystem::create_directories(settings.CPATHTMP);
    open("LPU", "LPU", 2);
    open("SMO", "SMO", 2);
    open("SMOHIST", "SMOHIST", 1);
    open("FNS", "FNS", 2);
    open("Place", "PLAC", 1);
    open("PURP", "PURP", 1);
    open("VED" + year_, "VED", 4);
    open("PAR" + year_, "PAR", 4);
    app::year_places(settings, ws, year);
    EXPECT_TRUE(ws.find("LPU")->set_order(2).ok());
  }
  ~FormsOnDemo() override { (void)ws.close_all(); }

  void open(const std::string& name, const std::string& alias, int indexes) {
    auto a = ws.use(dat() + name + ".dbf", alias, storage::ShareMode::kShared);
    ASSERT_TRUE(a.ok()) << name << ": " << a.error().describe();
    for (int i = 1; i <= indexes; ++i) ASSERT_TRUE((*a)->add_index(dat() + name + std::to_string(i) + ".ntx").ok());
    if (indexes > 0) {
      ASSERT_TRUE((*a)->set_order(1).ok());
    }
    ASSERT_TRUE((*a)->go_top().ok());
  }

  // The row of the code in LPU, on order 2.
  void on(int code) {
    storage::WorkArea* lpu = ws.find("LPU");
    ASSERT_TRUE(lpu->set_order(1).ok());
    ASSERT_TRUE(lpu->seek_key(xbase::str(code, 4, 0)).ok());
    ASSERT_TRUE(lpu->found()) << code;
    ASSERT_TRUE(lpu->set_order(2).ok());
  }

  // Runs a form; the documents shown, each after a line naming its title
  // and print format, and the messages. The statement files are unchanged
  // and the temporary folder is empty afterwards.
  std::string run(const std::function<Status(forms::ReportRun&)>& form, std::vector<int> answers = {}) {
    std::map<std::string, std::string> before;
    for (const auto& e : std::filesystem::directory_iterator(dat())) {
      const std::string name = e.path().filename().string();
      if (name.rfind("VED" + year_, 0) == 0 || name.rfind("FNS", 0) == 0)
        before[e.path().string()] = lorgis::testing::file_bytes(e.path().string());
    }
    std::string shown;
    forms::SinkServices services;
    services.folder = settings.CPATHTMP;
    int picks = 0;
    services.menu = [&](const std::vector<std::string>&) { return ++picks <= menu_picks ? picks : 0; };
    services.view = [&](const std::string& title, const std::string& file, int format) {
      shown += "== " + title + " (" + std::to_string(format) + ")\r\n" + lorgis::testing::file_bytes(file);
    };
    screen::RecordingDialog dialog(std::move(answers));
    {
      forms::ReportSink sink(services);
      forms::ReportRun r(settings, ws, dialog, report, sink);
      Status st = form(r);
      EXPECT_TRUE(st.ok()) << st.error().describe();
    }
    for (const auto& l : dialog.transcript()) shown += "-- " + l + "\r\n";
    for (const auto& [path, bytes] : before) EXPECT_EQ(lorgis::testing::file_bytes(path), bytes) << path << " changed";
    EXPECT_TRUE(std::filesystem::is_empty(settings.CPATHTMP));
    return shown;
  }

  // How a browser leaves the tables when its report key is pressed: the LPU
  // row the user stands on, the list's scope (LPU in order 2 by parent),
  // and in a statement view the scopes of VED and PAR (order 1: МО, month,
  // place or purpose, insurer) with a filter on the insurer.
  struct BrowserState {
    const char* name;
    int row;
    std::string lpu_scope;
    std::string ved_scope, par_scope;
  };
  static const std::vector<BrowserState>& browser_states() {
    static const std::vector<BrowserState> states = {
        {"territory list", 1, "   0", {}, {}},
        {"district list", 11, "   1", {}, {}},
        {"МО list of a district", 101, "  11", {}, {}},
        {"МО list of a territory", 104, "   2", {}, {}},
        {"statement view, insurer 1", 101, "  11", " 101 2 5 1", " 101 222 1"},
        {"statement view, insurer 2", 101, "  11", " 101 1 5 2", " 101 122 2"},
    };
    return states;
  }
  void leave_as(const BrowserState& s) {
    ws.find("LPU")->set_scope(std::nullopt);
    on(s.row);
    ws.find("LPU")->set_scope(s.lpu_scope);
    if (s.ved_scope.empty()) return;
    const int insurer = std::stoi(s.ved_scope.substr(8));
    for (const char* alias : {"VED", "PAR"}) {
      storage::WorkArea* a = ws.find(alias);
      ASSERT_TRUE(a->set_order(1).ok());
      a->set_scope(alias[0] == 'V' ? s.ved_scope : s.par_scope);
      a->set_filter([insurer](storage::WorkArea& w) {
        auto v = w.get("NPPSMO");
        return v.ok() && static_cast<int>(v->num()) == insurer;
      });
      ASSERT_TRUE(a->go_top().ok());
    }
    ws.select("VED");
  }
  void leave_no_browser() {
    for (const char* alias : {"LPU", "VED", "PAR"}) {
      storage::WorkArea* a = ws.find(alias);
      a->set_scope(std::nullopt);
      a->set_filter({});
    }
    ASSERT_TRUE(ws.find("LPU")->set_order(2).ok());
    ws.select("LPU");
  }
  // What a browser expects back of every open area.
  struct AreaState {
    std::string alias;
    int order;
    std::optional<std::string> top, bottom;
    bool filtered;
    std::uint32_t recno;
    bool operator==(const AreaState&) const = default;
  };
  std::vector<AreaState> area_states() const {
    std::vector<AreaState> out;
    for (int n = 1; n <= 250; ++n)
      if (storage::WorkArea* a = ws.area(n))
        out.push_back({a->alias(), a->order(), a->scope_top(), a->scope_bottom(), bool(a->filter()), a->recno()});
    return out;
  }
  // The report from every browser state gives what it gives from the same
  // row without the browser's scopes and filters, and leaves every area and
  // the selected one as the browser had them. A report of "the rows of the
  // list" (`of_the_list`) is compared with the same list without the
  // statement view's scopes and filters.
  void expect_the_same_from_every_browser(const std::function<std::string()>& report, bool of_the_list = false) {
    for (const BrowserState& s : browser_states()) {
      on(s.row);
      if (of_the_list) ws.find("LPU")->set_scope(s.lpu_scope);
      const std::string plain = report();
      leave_as(s);
      const std::vector<AreaState> before = area_states();
      const int selected = ws.selected();
      EXPECT_EQ(text::to_utf8(report()), text::to_utf8(plain)) << s.name;
      EXPECT_TRUE(area_states() == before) << s.name;
      EXPECT_EQ(ws.selected(), selected) << s.name;
      leave_no_browser();
    }
  }

  std::string year_;
  app::AppSettings settings;
  int menu_picks = 2;  // the views chosen from a menu, in order
  expr::MemvarTable memvars;
  storage::Workspace ws{&memvars};
  forms::ReportContext report;
};

}  // namespace lorgis::demo
