// Reading every record of a table and one numeric field of each, through the
// table class versus a bare loop of pread calls and a hand-written parse:
// the price of the table's buffer, checks and value conversion.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ratio.h"
#include "storage/dbf.h"

namespace {

using lorgis::storage::DbfTable;
using lorgis::storage::ShareMode;
using lorgis::xbase::Value;

constexpr int kRecords = 20000;

// The sample table, made once in a folder that goes away at exit.
struct SampleTable {
  std::string dir, path;
  SampleTable() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lorgis-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    path = dir + "/bench.dbf";
    auto t = DbfTable::create(path, {{"NAME", 'C', 30, 0}, {"SUM", 'N', 12, 2}, {"DAY", 'D', 8, 0}});
    if (!t.ok()) std::abort();
    for (int i = 0; i < kRecords; ++i) {
      if (!(*t)->append().ok() || !(*t)->put(0, Value("name " + std::to_string(i))).ok() ||
          !(*t)->put(1, Value(i * 1.25)).ok())
        std::abort();
    }
    if (!(*t)->close().ok()) std::abort();
  }
  ~SampleTable() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

const std::string& table_path() {
  static const SampleTable sample;
  return sample.path;
}

void BM_DbfScanTable(benchmark::State& state) {
  auto t = DbfTable::open(table_path(), ShareMode::kShared);
  if (!t.ok()) std::abort();
  for (auto _ : state) {
    double sum = 0;
    for (std::uint32_t r = 1; r <= kRecords; ++r) {
      (void)(*t)->go_to(r);
      sum += (*t)->get(1)->num();
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_DbfScanTable);

void BM_DbfScanRawPread(benchmark::State& state) {
  int fd = ::open(table_path().c_str(), O_RDONLY);
  if (fd < 0) std::abort();
  const int header = 32 + 3 * 32 + 1, length = 1 + 30 + 12 + 8;
  char rec[64];
  for (auto _ : state) {
    double sum = 0;
    for (int r = 0; r < kRecords; ++r) {
      if (::pread(fd, rec, length, header + static_cast<off_t>(r) * length) != length) std::abort();
      rec[31 + 12] = '\0';
      sum += std::strtod(rec + 31, nullptr);
    }
    benchmark::DoNotOptimize(sum);
  }
  ::close(fd);
}
BENCHMARK(BM_DbfScanRawPread);

}  // namespace

LORGIS_BENCH_MAIN({{"dbf_scan_numeric_field", "BM_DbfScanTable", "BM_DbfScanRawPread"}});
