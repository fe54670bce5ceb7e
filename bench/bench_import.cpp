// Importing a generated polyclinic file of 100k records end to end through
// LOADDATA (unattended check, mode "0") against copying the same file
// record by record to a new table with the storage engine. The whole
// import road, once every check is in, aims at 1M records in 60 s on one
// core; this measures where it stands.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/dictionary_tables.h"
#include "app/install.h"
#include "app/lookup_fields.h"
#include "app/startup.h"
#include "generator/installed_file.h"
#include "import/driver.h"
#include "import/driver_stages.h"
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

// One record-check pass: the import's own record-loop stage (the reference
// data built once as the import builds it, then every record through every
// check wired so far) over the generated file, timed alone inside a real
// unattended run, so that the loop sees the file-level state and lookups the
// driver prepares. The run stops after the loop: the passes after it are
// another measure (BM_Import100k). The reference is a plain read of the same
// file through the storage engine.
void BM_CheckPass100k(benchmark::State& state) {
  Installation& in = installation();
  std::string outcome;
  for (auto _ : state) {
    fs::copy_file(in.pristine, in.file, fs::copy_options::overwrite_existing);
    in.at_mo();
    import::ImportEnv env(in.settings, in.ws, in.dialog, in.home);
    import::DriverServices services;
    services.dictionary = &in.startup->dictionary();
    app::ImportArgs args;
    args.file = in.file;
    args.mode = "0";
    import::DriverStages stages = import::built_stages();
    double seconds = 0;
    outcome = "the loop did not run";
    stages.record_loop = [&, loop = stages.record_loop](import::DriverRun& run) {
      // The working copy was just written whole: its pages go to the disk
      // before the clock starts, not while the loop runs.
      ::sync();
      const auto t0 = std::chrono::steady_clock::now();
      const import::LoopEnd end = loop(run);
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      storage::WorkArea* src = run.env.ws.find("SRC");
      storage::WorkArea* mek = run.env.ws.find("MEK");
      // How many register rows the records got tells whether they pass.
      outcome = std::to_string(src ? *src->table().record_count() : 0) + " records, " +
                std::to_string(mek ? *mek->table().record_count() : 0) + " MEK rows";
      return end == import::LoopEnd::kDone ? import::LoopEnd::kCancelled : end;
    };
    (void)import::LOADDATA(env, services, args, stages);
    state.SetIterationTime(seconds);
  }
  state.SetLabel(outcome);
  state.counters["records/s"] = benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CheckPass100k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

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
       {"check_pass_100k", "BM_CheckPass100k/iterations:3/manual_time", "BM_PlainRead100k/iterations:3"}},
      {{"import_100k_records_per_second", "BM_Import100k/iterations:3", kRecords}});
}
