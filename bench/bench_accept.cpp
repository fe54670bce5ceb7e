// Acceptance of a month against plainly appending its rows: a statement
// table of 100k rows with the four indexes of the year table; the
// acceptance replaces them with 100k new rows through its intent journal
// (journal written and synced, old rows deleted, new rows appended, indexes
// updated, everything synced, the journal record added); the reference
// appends the same 100k rows through a work area, as a plain append does.
// Every iteration starts from a fresh copy of the table (not timed).
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ratio.h"
#include "storage/row_replacement.h"
#include "storage/workspace.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace {

namespace fs = std::filesystem;
using namespace lorgis;

constexpr int kRows = 100000;

const std::vector<storage::FieldSpec> kFields = {
    {"NPPLPU", 'N', 4, 0},  {"MONTH", 'N', 2, 0},   {"PLACE", 'N', 2, 0},   {"PURPOSE", 'C', 2, 0},
    {"NPPSMO", 'N', 2, 0},  {"NPPDOCTOR", 'N', 4, 0}, {"ATTACH", 'N', 4, 0}, {"VISIT", 'N', 8, 0},
    {"SUMMA", 'N', 15, 2},  {"SUM_K", 'N', 15, 2},  {"SMOFIN", 'C', 10, 0}, {"SPEC1_FLD", 'C', 50, 0},
    {"DATE_TAR", 'D', 8, 0}, {"BED_DAY", 'N', 8, 0}, {"TAR1_S", 'N', 12, 2}, {"COMMENT", 'C', 60, 0}};
const char* const kKeys[] = {"STR(NPPLPU,4)+STR(MONTH,2)+STR(PLACE,2)+STR(NPPSMO,2)",
                             "STR(NPPLPU,4)+STR(MONTH,2)+STR(PLACE,2)+STR(NPPDOCTOR,4)",
                             "STR(NPPLPU,4)+STR(MONTH,2)+STR(PLACE,2)+PURPOSE",
                             "STR(ATTACH,4)+STR(MONTH,2)+STR(PLACE,2)+PURPOSE"};

// Row i of the month as record bytes (flag byte first).
std::string row(int i, int month, int length) {
  std::string r = " " + xbase::str(101, 4) + xbase::str(month, 2) + xbase::str(1 + i % 9, 2) + "Л " +
                  xbase::str(1 + i % 5, 2) + xbase::str(100 + i % 900, 4) + xbase::str(101, 4) + xbase::str(i % 50, 8) +
                  xbase::str(100.5 + i, 15, 2) + xbase::str(100.5 + i, 15, 2) + xbase::padr(" 1", 10) +
                  xbase::padr("{PLACE=1}", 50) + "20250101" + xbase::str(0, 8) + xbase::str(0, 12, 2) +
                  xbase::padr("row " + std::to_string(i), 60);
  r.resize(static_cast<std::size_t>(length), ' ');
  return r;
}

struct Base {
  Base() {
    std::string tmpl = (fs::temp_directory_path() / "lorgis-bench-accept-XXXXXX").string();
    dir = mkdtemp(tmpl.data()) ? tmpl + "/" : std::string("/tmp/");
    fs::create_directories(dir + "base");
    storage::Workspace ws;
    auto t = storage::DbfTable::create(dir + "base/VED2025.DBF", kFields);
    length = static_cast<int>((*t)->header().record_length);
    for (int i = 0; i < kRows; ++i) {
      (void)(*t)->append();
      const std::string r = row(i, 1, length);
      for (int s = 0; s < (*t)->field_count(); ++s) {
        const auto& f = (*t)->fields()[static_cast<std::size_t>(s)];
        (void)(*t)->put_raw(s, std::string_view(r).substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.length)));
      }
    }
    (void)(*t)->close();
    auto a = ws.use(dir + "base/VED2025.DBF", "VED", storage::ShareMode::kExclusive);
    for (int n = 0; n < 4; ++n) (void)(*a)->create_index(dir + "base/VED2025" + std::to_string(n + 1) + ".NTX", kKeys[n]);
    (void)ws.close_all();
    auto h = storage::DbfTable::create(dir + "base/HDR.DBF", {{"NPPLPU", 'N', 4, 0}, {"OKREC", 'N', 8, 0}});
    (void)(*h)->close();
    for (int i = 0; i < kRows; ++i) rows.push_back(row(i, 2, length));
  }
  ~Base() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // A fresh copy of the table in `work`.
  std::string fresh() const {
    std::error_code ec;
    fs::remove_all(dir + "work", ec);
    fs::copy(dir + "base", dir + "work", fs::copy_options::recursive);
    return dir + "work/";
  }
  std::string dir;
  int length = 0;
  std::vector<std::string> rows;
};

const Base& base() {
  static Base b;
  return b;
}

std::vector<std::string> indexes(const std::string& folder) {
  std::vector<std::string> out;
  for (int n = 1; n <= 4; ++n) out.push_back(folder + "VED2025" + std::to_string(n) + ".NTX");
  return out;
}

void BM_Accept100k(benchmark::State& state) {
  const Base& b = base();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder = b.fresh();
    storage::RowReplacement r;
    r.indexes = indexes(folder);
    for (int i = 1; i <= kRows; ++i) r.remove.push_back(static_cast<std::uint32_t>(i));
    r.rows = b.rows;
    r.log_table = folder + "HDR.DBF";
    r.log_record = " " + xbase::str(101, 4) + xbase::str(kRows, 8);
    state.ResumeTiming();
    auto lock = storage::ReplaceLock::take(folder + "VED2025.DBF");
    Status s = lock.ok() ? storage::replace_rows(**lock, r) : Status(lock.error());
    if (!s.ok()) state.SkipWithError(s.error().describe().c_str());
  }
}

void BM_Append100k(benchmark::State& state) {
  const Base& b = base();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder = b.fresh();
    state.ResumeTiming();
    storage::Workspace ws;
    auto a = ws.use(folder + "VED2025.DBF", "VED", storage::ShareMode::kShared);
    for (const std::string& i : indexes(folder)) (void)(*a)->add_index(i);
    storage::DbfTable& t = (*a)->table();
    for (const std::string& r : b.rows) {
      (void)(*a)->append();
      for (int s = 0; s < t.field_count(); ++s) {
        const auto& f = t.fields()[static_cast<std::size_t>(s)];
        (void)t.put_raw(s, std::string_view(r).substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.length)));
      }
      (void)(*a)->commit();
    }
    (void)ws.close_all();
  }
}

BENCHMARK(BM_Accept100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Append100k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

LORGIS_BENCH_MAIN({{"accept_100k_rows_vs_append", "BM_Accept100k/iterations:3", "BM_Append100k/iterations:3"}});
