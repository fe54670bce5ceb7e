// The unattended check of a month file (LOADDATA, mode "0": working copy,
// record checks, whole-file passes, sums, statement rows, protocols) as a
// user meets it, each run in a process of its own so that its CPU time and
// peak memory are its own, against what the user could do instead:
//
//   import_<n>_polyclinic_vs_cp      a generated polyclinic file against a
//                                    copy of the same file, written and
//                                    synced to the disk as the import's
//                                    working copy is
//   import_<n>_hospital_vs_sqlite    a generated hospital file against
//                                    loading its rows into SQLite (plain
//                                    C++ reading of the file, prepared
//                                    insert, one transaction, synchronous
//                                    FULL) and summing them by insurer and
//                                    kind of care with GROUP BY
//   check_pass_100k                  the record loop alone, its changes to
//                                    the working copy written back and
//                                    synced (timed from the loop's start,
//                                    the copy synced before), against a
//                                    plain read of the same file through
//                                    the storage engine
//
// The files hold 100k records by default, so that bench/run stays
// practical; LORGIS_BENCH_IMPORT_RECORDS=1000000 measures the month of a
// large МО (6.5 GB of polyclinic file: see that the disk has room for it
// three times over). Both sides read a warm file: every run is preceded by
// a run that is not counted.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/dictionary_tables.h"
#include "app/install.h"
#include "app/lookup_fields.h"
#include "app/startup.h"
#include "child_run.h"
#include "generator/installed_file.h"
#include "import/driver/driver.h"
#include "import/driver/driver_stages.h"
#include "import/error_list.h"
#include "import/intake/intake.h"
#include "import/loop/record_loop.h"
#include "import/kit/reference_data.h"
#include "platform/file.h"
#include "ratio.h"
#include "sqlite_ref.h"
#include "storage/dbf.h"
#include "text/cp866.h"
#include "xbase/dates.h"

namespace {

using namespace lorgis;
namespace fs = std::filesystem;

std::uint32_t records() {
  static const std::uint32_t n = [] {
    const char* e = std::getenv("LORGIS_BENCH_IMPORT_RECORDS");
    const long v = e ? std::atol(e) : 0;
    return v > 0 ? static_cast<std::uint32_t>(v) : 100000u;
  }();
  return n;
}

// "100k", "1m", or the number itself.
std::string count_name(std::uint32_t n) {
  if (n % 1000000 == 0) return std::to_string(n / 1000000) + "m";
  if (n % 1000 == 0) return std::to_string(n / 1000) + "k";
  return std::to_string(n);
}

// An installation with a generated file, start-up done, the МО current.
struct Installation {
  std::string root, home, pristine;
  app::AppSettings settings;
  screen::ScreenSettings screen;
  expr::MemvarTable memvars;
  storage::Workspace ws{&memvars};
  screen::RecordingDialog dialog;
  std::unique_ptr<app::Startup> startup;
  std::string file;

  // place: the workstation's place that takes files of the kind.
  Installation(generator::CareKind kind, std::uint32_t count, int place) {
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
    plan.kind = kind;
    plan.records = count;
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
    settings.MYPLACE = place;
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
  // The file where the import takes it (not timed), on the disk as a
  // received file is: its pages written back during the check would slow
  // the check's own writes with work that is not the import's.
  void put_file() {
    fs::copy_file(pristine, file, fs::copy_options::overwrite_existing);
    if (!platform::sync_file(file).ok()) std::abort();
    at_mo();
  }
  // The unattended check; the verdict is the last console line.
  int check(std::string* verdict = nullptr) {
    import::ImportEnv env(settings, ws, dialog, home);
    env.console = [verdict](std::string_view line) {
      if (verdict) *verdict = text::to_utf8(line);
    };
    import::DriverServices services;
    services.dictionary = &startup->dictionary();
    app::ImportArgs args;
    args.file = file;
    args.mode = "0";
    (void)import::LOADDATA(env, services, args);
    // The program waits at its end for the files it removes in the
    // background; so does the run here, which ends without that.
    platform::wait_for_background_removals();
    return 0;
  }
};

Installation& polyclinic() {
  static Installation i(generator::CareKind::kPolyclinic, records(), 1);
  return i;
}
Installation& hospital() {
  static Installation i(generator::CareKind::kHospital, records(), 5);
  return i;
}

using bench::run_in_child;

// One run of the check in a child process; the first run of the benchmark
// warms the cache and is not counted.
void check_runs(benchmark::State& state, Installation& in, const std::string& name) {
  in.put_file();
  run_in_child("warm-up", [&] { return in.check(); });
  for (auto _ : state) {
    in.put_file();
    state.SetIterationTime(run_in_child(name, [&] { return in.check(); }));
  }
  std::string verdict;
  in.put_file();
  (void)in.check(&verdict);
  state.SetLabel(verdict);
  state.counters["records/s"] = benchmark::Counter(records(), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CheckPolyclinic(benchmark::State& state) { check_runs(state, polyclinic(), "check polyclinic"); }
BENCHMARK(BM_CheckPolyclinic)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// cp of the file to a new one, synced: what the working copy costs at the
// least.
int copy_synced(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) return 1;
  std::vector<char> buf(1 << 20);
  for (;;) {
    const ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0) return 1;
    if (n == 0) break;
    if (::write(out, buf.data(), static_cast<std::size_t>(n)) != n) return 1;
  }
  const int synced = ::fsync(out);
  ::close(in);
  ::close(out);
  return synced == 0 ? 0 : 1;
}

void BM_CopyPolyclinic(benchmark::State& state) {
  Installation& in = polyclinic();
  const std::string target = in.root + "copy.dbf";
  run_in_child("warm-up", [&] { return copy_synced(in.pristine, target); });
  for (auto _ : state) {
    std::error_code ec;
    fs::remove(target, ec);
    state.SetIterationTime(run_in_child("cp polyclinic", [&] { return copy_synced(in.pristine, target); }));
  }
  std::error_code ec;
  fs::remove(target, ec);
}
BENCHMARK(BM_CopyPolyclinic)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_CheckHospital(benchmark::State& state) { check_runs(state, hospital(), "check hospital"); }
BENCHMARK(BM_CheckHospital)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// The rows of the file into SQLite, then the sums by insurer and kind of
// care.
int load_into_sqlite(const std::string& file, const std::string& db_path) {
  std::error_code ec;
  fs::remove(db_path, ec);
  fs::remove(db_path + "-journal", ec);
  bench::PlainDbfReader dbf(file);
  bench::SqliteDb db(db_path);
  db.exec("PRAGMA synchronous=FULL");
  db.exec("CREATE TABLE src(" + bench::sqlite_columns(dbf.fields()) + ")");
  std::string insert = "INSERT INTO src VALUES(";
  for (std::size_t i = 0; i < dbf.fields().size(); ++i) insert += i ? ",?" : "?";
  insert += ")";
  db.exec("BEGIN");
  sqlite3_stmt* st = db.prepare(insert);
  dbf.scan([&](std::string_view rec) {
    bench::bind_record(st, dbf.fields(), rec);
    if (sqlite3_step(st) != SQLITE_DONE) std::abort();
    sqlite3_reset(st);
  });
  sqlite3_finalize(st);
  db.exec("COMMIT");
  sqlite3_stmt* q = db.prepare(
      "SELECT COD_SMO, USL_OK, COUNT(*), SUM(TARIF), SUM(BED_DAY) FROM src GROUP BY COD_SMO, USL_OK");
  double total = 0;
  while (sqlite3_step(q) == SQLITE_ROW) total += sqlite3_column_double(q, 3);
  sqlite3_finalize(q);
  benchmark::DoNotOptimize(total);
  return 0;
}

void BM_SqliteHospital(benchmark::State& state) {
  Installation& in = hospital();
  const std::string db = in.root + "ref.sqlite";
  run_in_child("warm-up", [&] { return load_into_sqlite(in.pristine, db); });
  for (auto _ : state)
    state.SetIterationTime(run_in_child("sqlite hospital", [&] { return load_into_sqlite(in.pristine, db); }));
}
BENCHMARK(BM_SqliteHospital)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

double process_cpu_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The record loop alone: the import's own record-loop stage inside a real
// unattended run (the reference data built as the import builds it, then
// every record through every check), stopped after the loop. Timed from
// the loop's start until what the loop changed in the working copy is on
// the disk: the loop writes its held-back records when it ends, and the
// copy's file is synced before the clock stops, as the import's copy is a
// file that must survive. The working copy just written whole goes to the
// disk before the clock starts. The reference is a plain read of the same
// file through the storage engine. "span CPU ms" is the process's CPU time
// over the same span.
void BM_CheckPass(benchmark::State& state) {
  Installation& in = polyclinic();
  std::string outcome;
  double cpu_total = 0;
  for (auto _ : state) {
    in.put_file();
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
      storage::WorkArea* src = run.env.ws.find("SRC");
      storage::WorkArea* mek = run.env.ws.find("MEK");
      ::sync();
      const double cpu0 = process_cpu_seconds();
      const auto t0 = std::chrono::steady_clock::now();
      const import::LoopEnd end = loop(run);
      // The copy reaches its working name aside while the loop runs.
      if (run.replace && !import::working_copy_in_place(run.env, run.ctx, *run.replace)) std::abort();
      if (src && !platform::sync_file(src->table().path()).ok()) std::abort();
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      cpu_total += process_cpu_seconds() - cpu0;
      // How many register rows the records got tells whether they pass.
      outcome = std::to_string(src ? *src->table().record_count() : 0) + " records, " +
                std::to_string(mek ? *mek->table().record_count() : 0) + " MEK rows";
      return end == import::LoopEnd::kDone ? import::LoopEnd::kCancelled : end;
    };
    (void)import::LOADDATA(env, services, args, stages);
    state.SetIterationTime(seconds);
  }
  state.SetLabel(outcome);
  state.counters["records/s"] = benchmark::Counter(records(), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["span CPU ms"] = benchmark::Counter(cpu_total * 1000, benchmark::Counter::kAvgIterations);
}
// Each ratio by the median of three runs: a mean lets one run slowed by the
// machine move it.
BENCHMARK(BM_CheckPass)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime();

void read_every_field(const std::string& path) {
  auto src = storage::DbfTable::open(path, storage::ShareMode::kReadOnly);
  if (!src.ok()) std::abort();
  const std::uint32_t n = *(*src)->record_count();
  const int fields = static_cast<int>((*src)->fields().size());
  for (std::uint32_t r = 1; r <= n; ++r) {
    if (!(*src)->go_to(r).ok()) std::abort();
    for (int slot = 0; slot < fields; ++slot) benchmark::DoNotOptimize((*src)->get(slot));
  }
}

// A warm read first, not counted, as the loop reads a warm copy: what ran
// before it in this program (the loop writing a copy of its own) must not
// decide how warm the file is.
void BM_PlainRead(benchmark::State& state) {
  Installation& in = polyclinic();
  read_every_field(in.pristine);
  for (auto _ : state) read_every_field(in.pristine);
  state.counters["records/s"] = benchmark::Counter(records(), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  const std::string n = count_name(records());
  benchmark::Initialize(&argc, argv);
  lorgis::bench::CapturingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  lorgis::bench::print_child_ratio("import_" + n + "_polyclinic_vs_cp", "check polyclinic", "cp polyclinic");
  lorgis::bench::print_child_ratio("import_" + n + "_hospital_vs_sqlite", "check hospital", "sqlite hospital");
  const auto& t = reporter.times();
  auto a = t.find("BM_CheckPass/iterations:1/repeats:3/manual_time");
  auto b = t.find("BM_PlainRead/iterations:1/repeats:3");
  if (a != t.end() && b != t.end() && b->second > 0)
    std::printf("RATIO check_pass_%s %.3f\n", n.c_str(), a->second / b->second);
  const auto& f = lorgis::bench::run_figures();
  for (const char* kind : {"check polyclinic", "check hospital"}) {
    auto it = f.find(kind);
    if (it != f.end())
      std::printf("peak memory of %s (%s records): %.0f MB, %.0f MB of it the benchmark's own pages\n", kind,
                  n.c_str(), it->second.peak_mb, it->second.inherited_mb);
  }
  return 0;
}
