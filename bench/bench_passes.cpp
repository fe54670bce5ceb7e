// The whole-file passes (duplicate GUID1, duplicate and overlapping stays,
// the dispensary duplicate passes) over a generated hospital file of 1M
// records against the same passes over 100k: each pass sorts once and
// scans once, so the time per record should barely grow with the file.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <filesystem>
#include <memory>
#include <string>

#include "app/dictionary_tables.h"
#include "generator/patient_file.h"
#include "import/checks/dispensary/dispensary_cases.h"
#include "import/error_list.h"
#include "import/core/import_context.h"
#include "import/passes/whole_file.h"
#include "ratio.h"
#include "screen/user_dialog.h"
#include "storage/workspace.h"

namespace {

using namespace lorgis;
namespace fs = std::filesystem;

// A generated hospital file of `records` records in its own folder.
struct GeneratedFile {
  std::string root, path;
  explicit GeneratedFile(std::uint32_t records) {
    std::string tmpl = (fs::temp_directory_path() / "lorgis-bench-passes-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    root = tmpl + "/";
    auto defs = app::load_dictionary_source(LORGIS_SOURCE_DIR "/data/dictionary.txt");
    if (!defs.ok()) std::abort();
    generator::FilePlan plan;
    plan.period = "202412";
    plan.mo = 101;
    plan.kind = generator::CareKind::kHospital;
    plan.records = records;
    auto st = generator::structures_from_dictionary(*defs, plan.period);
    if (!st.ok()) std::abort();
    auto g = generator::write_patient_file(plan, *st, root);
    if (!g.ok()) std::abort();
    path = g->native_path;
  }
  ~GeneratedFile() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

void run_passes(benchmark::State& state, std::uint32_t records) {
  static std::map<std::uint32_t, std::unique_ptr<GeneratedFile>> files;
  auto& file = files[records];
  if (!file) file = std::make_unique<GeneratedFile>(records);
  for (auto _ : state) {
    state.PauseTiming();
    app::AppSettings settings;
    expr::MemvarTable memvars;
    storage::Workspace ws{&memvars};
    screen::RecordingDialog dialog;
    import::ImportEnv env(settings, ws, dialog, file->root);
    import::ImportContext ctx;
    ctx.start("2024", 12);
    ctx.run.NVID = 2;
    ctx.run.import_mode = "0";
    auto src = ws.use(file->path, "SRC", storage::ShareMode::kExclusive);
    auto mek = import::PCREATEMEK(ws, file->root);
    if (!src.ok() || !mek.ok()) std::abort();
    std::array<import::ProtocolFile, 3> lists;
    for (int i = 0; i < 3; ++i)
      if (!lists[static_cast<std::size_t>(i)].create(file->root + "list" + std::to_string(i) + ".txt").ok()) std::abort();
    import::KeyedCopy doc;
    import::DispensaryTables disp;
    state.ResumeTiming();
    import::PassArgs a{ctx, env, **src, **mek, lists, doc};
    if (import::run_whole_file_passes(a, 1, disp) < 0) std::abort();
    state.PauseTiming();
    (void)ws.close_all();
    state.ResumeTiming();
  }
  state.counters["records/s"] = benchmark::Counter(records, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Passes100k(benchmark::State& state) { run_passes(state, 100000); }
void BM_Passes1M(benchmark::State& state) { run_passes(state, 1000000); }
BENCHMARK(BM_Passes100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Passes1M)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Time per record: the 1M run's time over ten times the 100k run's.
  benchmark::Initialize(&argc, argv);
  lorgis::bench::CapturingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto& t = reporter.times();
  auto small = t.find("BM_Passes100k/iterations:3");
  auto large = t.find("BM_Passes1M/iterations:1");
  if (small == t.end() || large == t.end() || small->second <= 0)
    std::printf("RATIO passes_1m_vs_100k n/a\n");
  else
    std::printf("RATIO passes_1m_vs_100k %.3f\n", large->second / (10.0 * small->second));
  return 0;
}
