// Stays cost per bed: the record loop's stay steps (discharge summary and
// stay history, with the numbering and the case split of each stay) over a
// working copy whose stays have 10 beds, against one whose stays have one
// bed, with the same number of records. The stays are sorted once per file
// and each stay is read once, so a bed of a long stay should cost about
// what a bed of a one-bed stay costs (goal: RATIO at most 2).
#include <cstdlib>
#include <filesystem>
#include <string>

#include "import/check_kit.h"
#include "import/stays/stay_history.h"
#include "ratio.h"
#include "storage/dbf.h"
#include "storage/workspace.h"
#include "text/cp866.h"
#include "xbase/dates.h"

namespace {

using namespace lorgis;
using xbase::Value;
namespace fs = std::filesystem;

constexpr std::uint32_t kRecords = 20000;

const std::vector<storage::FieldSpec> kFields = {
    {"PR_NOV", 'N', 1, 0},    {"PURPOSE", 'C', 2, 0},   {"NUMBER", 'C', 20, 0},   {"SPOLIC", 'C', 10, 0},
    {"VPOLIC", 'N', 1, 0},    {"FAMILY", 'C', 40, 0},   {"NAME", 'C', 40, 0},     {"FATHER", 'C', 40, 0},
    {"DATE", 'D', 8, 0},      {"NOVOR", 'C', 9, 0},     {"NHISTORY", 'C', 50, 0}, {"OKATO_OMS", 'C', 11, 0},
    {"ISHOD", 'N', 3, 0},     {"RSLT", 'N', 3, 0},      {"DATE_BEG", 'D', 8, 0},  {"DATE_END", 'D', 8, 0},
    {"DATE_VIPIS", 'D', 8, 0}, {"DATE_POST", 'D', 8, 0}, {"COD_SPEC", 'N', 4, 0}, {"COD_MKB", 'C', 7, 0},
    {"PLACE", 'N', 2, 0},     {"USL_OK", 'N', 1, 0},    {"KSG", 'N', 3, 0},       {"BED_STAT", 'N', 4, 0},
    {"GUID1", 'C', 32, 0},    {"ID_GOSPIT", 'N', 6, 0}, {"ID_SLUCH", 'N', 2, 0},  {"KSG_OPLAT", 'N', 1, 0},
    {"KSG_SLUCH", 'N', 3, 0}, {"KPG_SLUCH", 'N', 3, 0}, {"IDC", 'N', 6, 0},       {"DIAL", 'N', 1, 0},
};

// A working copy of kRecords beds in stays of `beds` beds. The beds of a
// stay follow one another, as the МО files and the generator send them;
// `spread` puts them all over the file instead (stay s has records s,
// s + n, s + 2n ...), the worst case for the stay cache.
std::string make_file(const std::string& dir, int beds, bool spread = false) {
  const std::string path = dir + "/SRC" + std::to_string(beds) + (spread ? "S" : "") + ".DBF";
  auto t = storage::DbfTable::create(path, kFields);
  if (!t.ok()) std::abort();
  const std::uint32_t stays = kRecords / static_cast<std::uint32_t>(beds);
  const xbase::Date start = xbase::Date::from_ymd(2024, 5, 1);
  for (std::uint32_t r = 0; r < kRecords; ++r) {
    const std::uint32_t per_stay = static_cast<std::uint32_t>(beds);
    const std::uint32_t stay = spread ? r % stays : r / per_stay, bed = spread ? r / stays : r % per_stay;
    const bool last = bed + 1 == static_cast<std::uint32_t>(beds);
    const auto put = [&](const char* f, const Value& v) {
      if (!(*t)->put(f, v).ok()) std::abort();
    };
    if (!(*t)->append().ok()) std::abort();
    put("PURPOSE", Value(std::string("К"_cp)));
    put("NUMBER", Value(std::to_string(1000000 + stay)));
    put("VPOLIC", Value(3));
    put("FAMILY", Value(std::string("ИВАНОВ"_cp)));
    put("DATE", Value(xbase::Date::from_ymd(1960, 1, 1)));
    put("NOVOR", Value("0"));
    put("NHISTORY", Value(std::to_string(stay)));
    put("ISHOD", Value(last ? 1 : 0));
    put("RSLT", Value(last ? 1 : 0));
    put("DATE_BEG", Value(xbase::add_days(start, static_cast<int>(bed))));
    put("DATE_END", Value(xbase::add_days(start, static_cast<int>(bed) + 1)));
    put("DATE_VIPIS", Value(xbase::add_days(start, beds)));
    put("DATE_POST", Value(start));
    put("COD_SPEC", Value(27 + static_cast<int>(bed)));
    put("COD_MKB", Value("I21.0"));
    put("PLACE", Value(5));
    put("USL_OK", Value(1));
    put("BED_STAT", Value(1));
    put("GUID1", Value("G" + std::to_string(r)));
  }
  if (!(*t)->close().ok()) std::abort();
  return path;
}

struct Files {
  std::string dir;
  std::string one, ten, ten_spread;
  Files() {
    std::string tmpl = (fs::temp_directory_path() / "lorgis-bench-stays-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    one = make_file(dir, 1);
    ten = make_file(dir, 10);
    ten_spread = make_file(dir, 10, true);
  }
  ~Files() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Files& files() {
  static Files f;
  return f;
}

// The stay steps over every record of the file, in record order.
void run_stays(const std::string& path) {
  storage::Workspace ws;
  auto src = ws.use(path, "SRC", storage::ShareMode::kExclusive);
  if (!src.ok()) std::abort();
  import::ImportContext ctx;
  ctx.start("2024", 5);
  ctx.run.NVID = 2;
  import::ReferenceData ref;
  import::RecordView rec(**src);
  for (std::uint32_t r = 1; r <= kRecords; ++r) {
    if (!(*src)->go_to(r).ok()) std::abort();
    import::LoopState loop;
    loop.recno = r;
    loop.usl_ok = 1;
    loop.transfer_bed = rec.n("ISHOD") == 0;
    import::CheckArgs a{ctx, rec, ref, loop, xbase::Date()};
    ctx.reset_record();
    ctx.record.DDATE_END = rec.date("DATE_VIPIS");
    if (!import::stay_discharge(a).ok() || !import::stay_history(a).ok()) std::abort();
  }
  if (ctx.file.NID_GOSPIT == 0) std::abort();
  (void)ws.close_all();
}

// The files are made before the timing starts: whichever benchmark ran
// first used to pay for making all three.
void BM_Stays10Bed(benchmark::State& state) {
  const std::string& path = files().ten;
  for (auto _ : state) run_stays(path);
}
BENCHMARK(BM_Stays10Bed)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same stays with their beds all over the file.
void BM_Stays10BedSpread(benchmark::State& state) {
  const std::string& path = files().ten_spread;
  for (auto _ : state) run_stays(path);
}
BENCHMARK(BM_Stays10BedSpread)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Stays1Bed(benchmark::State& state) {
  const std::string& path = files().one;
  for (auto _ : state) run_stays(path);
}
BENCHMARK(BM_Stays1Bed)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

LORGIS_BENCH_MAIN({{"stays_10bed_vs_1bed", "BM_Stays10Bed/iterations:3", "BM_Stays1Bed/iterations:3"},
                   {"stays_10bed_spread_vs_1bed", "BM_Stays10BedSpread/iterations:3", "BM_Stays1Bed/iterations:3"}});
