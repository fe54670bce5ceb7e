// Importing a generated polyclinic file of 100k records end to end through
// LOADDATA (unattended check, mode "0") against copying the same file
// record by record to a new table with the storage engine. The whole
// import road, once every check is in, aims at 1M records in 60 s on one
// core; this measures where it stands.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/dictionary_tables.h"
#include "app/install.h"
#include "app/lookup_fields.h"
#include "app/startup.h"
#include "generator/installed_file.h"
#include "import/driver.h"
#include "import/error_list.h"
#include "import/record_loop.h"
#include "import/reference_data.h"
#include "xbase/dates.h"
#include "platform/file.h"
#include "ratio.h"
#include "storage/dbf.h"
#include "text/cp866.h"

namespace {

using namespace lorgis;
namespace fs = std::filesystem;

constexpr std::uint32_t kRecords = 100000;

// An installation with the generated file, start-up done, the МО current.
struct Installation {
  std::string root, home, pristine;
  app::AppSettings settings;
  screen::ScreenSettings screen;
  expr::MemvarTable memvars;
  storage::Workspace ws{&memvars};
  screen::RecordingDialog dialog;
  std::unique_ptr<app::Startup> startup;
  std::string file;

  Installation() {
    std::string tmpl = (fs::temp_directory_path() / "lorgis-bench-import-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    root = tmpl + "/";
    home = root + "inst/";
    app::InstallOptions o;
    o.folder = home;
    o.dictionary_source = LORGIS_SOURCE_DIR "/data/dictionary.txt";
    o.year = 2025;
    o.month = 1;
    if (!app::create_default_installation(o).ok()) std::abort();
    auto defs = app::load_dictionary_source(o.dictionary_source);
    if (!defs.ok()) std::abort();
    generator::FilePlan plan;
    plan.period = "202412";
    plan.mo = 101;
    plan.kind = generator::CareKind::kPolyclinic;
    plan.records = kRecords;
    auto g = generator::generate_into_installation(home, *defs, plan, root);
    if (!g.ok()) std::abort();
    pristine = g->native_path;
    platform::WorkstationSettings wss;
    wss.temp_root = root + "tmp/";
    wss.workstation_folder = root + "ws/";
    startup = std::make_unique<app::Startup>(settings, screen, ws, memvars, dialog, wss, home);
    if (startup->MAIN_({"A"}) != app::Startup::Outcome::kReady) std::abort();
    settings.CSETYEAR = settings.CFILEYEAR = "2024";
    settings.NSETMONTH = 12;
    settings.MYPLACE = 1;
    file = home + "IMPORT/" + fs::path(pristine).filename().string();
  }
  ~Installation() {
    (void)ws.close_all();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void at_mo() {
    storage::WorkArea* lpu = ws.find("LPU");
    if (!lpu->set_order(1).ok() || !lpu->seek_key(app::str_f(*lpu, "NPP", 101)).ok()) std::abort();
  }
};

Installation& installation() {
  static Installation i;
  return i;
}

void BM_Import100k(benchmark::State& state) {
  Installation& in = installation();
  std::string verdict;
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(in.pristine, in.file, fs::copy_options::overwrite_existing);
    in.at_mo();
    state.ResumeTiming();
    import::ImportEnv env(in.settings, in.ws, in.dialog, in.home);
    env.console = [&verdict](std::string_view line) { verdict = text::to_utf8(line); };
    import::DriverServices services;
    services.dictionary = &in.startup->dictionary();
    app::ImportArgs args;
    args.file = in.file;
    args.mode = "0";
    (void)import::LOADDATA(env, services, args);
  }
  // The last console line of the run: the verdict (or why it stopped).
  state.SetLabel(verdict);
  state.counters["records/s"] = benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Import100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CopyRecordByRecord100k(benchmark::State& state) {
  Installation& in = installation();
  const std::string target = in.root + "copy.dbf";
  for (auto _ : state) {
    auto src = storage::DbfTable::open(in.pristine, storage::ShareMode::kReadOnly);
    if (!src.ok()) std::abort();
    std::vector<storage::FieldSpec> plans;
    for (const auto& f : (*src)->fields()) plans.push_back({f.name, f.type, f.length, f.decimals});
    auto dst = storage::DbfTable::create(target, plans);
    if (!dst.ok()) std::abort();
    const std::uint32_t n = *(*src)->record_count();
    for (std::uint32_t r = 1; r <= n; ++r) {
      if (!(*src)->go_to(r).ok() || !(*dst)->append().ok()) std::abort();
      for (int slot = 0; slot < static_cast<int>(plans.size()); ++slot) {
        auto v = (*src)->get(plans[static_cast<std::size_t>(slot)].name);
        if (!v.ok() || !(*dst)->put(slot, *v).ok()) std::abort();
      }
    }
    if (!(*dst)->close().ok()) std::abort();
  }
  state.counters["records/s"] = benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CopyRecordByRecord100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// One record-check pass: the record loop with every check wired so far
// over the generated file as the working copy, the reference data built
// once as an import builds it. The reference is a plain read of the same
// file through the storage engine.
[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

// The reference tables of the record checks: those the program keeps open,
// and the federal classifiers the driver opens for a run (NAME.DBF with
// NAME1.NTX in the folder of classifiers).
import::TableSource reference_tables(Installation& in) {
  return [&in](std::string_view alias) -> Result<storage::WorkArea*> {
    if (storage::WorkArea* open = in.ws.find(alias)) return open;
    const std::string name(alias);
    auto a = in.ws.use(platform::path_in_folder(in.settings.CPATHECO, name + ".DBF"), alias, storage::ShareMode::kShared);
    if (!a.ok()) return a.take_error();
    LORGIS_TRY((*a)->add_index(platform::path_in_folder(in.settings.CPATHECO, name + "1.NTX")));
    LORGIS_TRY((*a)->set_order(1));
    return *a;
  };
}

void BM_CheckPass100k(benchmark::State& state) {
  Installation& in = installation();
  const std::string dir = in.root + "pass/";
  fs::create_directories(dir);
  std::string outcome;
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(in.pristine, dir + "SRC.DBF", fs::copy_options::overwrite_existing);
    auto src = in.ws.use(dir + "SRC.DBF", "SRC", storage::ShareMode::kExclusive);
    if (!src.ok()) die(text::to_utf8(src.error().describe()));
    if (!(*src)->create_index(dir + "SRC1.NTX", "GUID1").ok() || !(*src)->set_order(0).ok()) die("SRC1.NTX");
    auto mek = import::PCREATEMEK(in.ws, dir);
    if (!mek.ok()) die(text::to_utf8(mek.error().describe()));
    import::ProtocolFile lists[3];
    for (int i = 0; i < 3; ++i)
      if (!lists[i].create(dir + "LIST" + std::to_string(i + 1) + ".TXT").ok()) die("lists");
    import::ImportContext ctx;
    ctx.start("2024", 12);
    ctx.run.NVID = 1;
    ctx.run.mo = 101;
    ctx.run.import_mode = "0";
    app::AcceptedPeriod current;
    current.period = "202412";
    ctx.file.periods.push_back(current);
    import::ImportEnv env(in.settings, in.ws, in.dialog, in.home);
    env.today = [d = ctx.run.last_day] { return xbase::add_days(d, 5); };
    state.ResumeTiming();
    auto ref = import::load_reference_data(reference_tables(in), 101);
    if (!ref.ok()) die(text::to_utf8(ref.error().describe()));
    import::RecordLoopFiles files{**src, **mek, lists[0], lists[1], lists[2]};
    auto r = import::run_record_loop(ctx, env, files, *ref);
    state.PauseTiming();
    outcome = r.ok() ? std::to_string(r->records) + " records" : text::to_utf8(r.error().describe());
    for (auto& l : lists) l.close();
    (void)in.ws.close("SRC");
    (void)in.ws.close("MEK");
    state.ResumeTiming();
  }
  state.SetLabel(outcome);
  state.counters["records/s"] = benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CheckPass100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainRead100k(benchmark::State& state) {
  Installation& in = installation();
  for (auto _ : state) {
    auto src = storage::DbfTable::open(in.pristine, storage::ShareMode::kReadOnly);
    if (!src.ok()) std::abort();
    const std::uint32_t n = *(*src)->record_count();
    const int fields = static_cast<int>((*src)->fields().size());
    for (std::uint32_t r = 1; r <= n; ++r) {
      if (!(*src)->go_to(r).ok()) std::abort();
      for (int slot = 0; slot < fields; ++slot) benchmark::DoNotOptimize((*src)->get(slot));
    }
  }
  state.counters["records/s"] = benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlainRead100k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return lorgis::bench::run_with_ratios(
      argc, argv,
      {{"import_100k_vs_copy", "BM_Import100k/iterations:3", "BM_CopyRecordByRecord100k/iterations:3"},
       {"check_pass_100k", "BM_CheckPass100k/iterations:3", "BM_PlainRead100k/iterations:3"}},
      {{"import_100k_records_per_second", "BM_Import100k/iterations:3", kRecords}});
}
