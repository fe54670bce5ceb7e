// Appending statement rows to a year table that already holds a million:
// the table with the four indexes of a year table, opened shared through a
// work area, 100k rows appended one by one (append, the fields put, the
// record written), every index following each row.
//
//   year_append_1m_rows_per_s         each row under its own append lock,
//                                     as any program appends to a shared
//                                     table
//   year_append_1m_file_locked_rows_per_s
//                                     under the table's file lock with the
//                                     indexes in one batch, each row
//                                     appended whole, as the acceptance
//                                     appends a month
//
// Every repetition starts from a fresh copy of the table (not timed); the
// copy lies in the page cache, as the table of a working day does.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ratio.h"
#include "year_table.h"
#include "storage/dbf.h"
#include "storage/workspace.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace {

namespace fs = std::filesystem;
using namespace lorgis;

constexpr std::uint32_t kBase = 1000000;
constexpr int kRows = 100000;

const std::vector<storage::FieldSpec>& kFields = bench::kYearFields;
const char* const* const kKeys = bench::kYearKeys;

// Row i as record bytes (flag byte first): some 300 МО, twelve months.
std::string row(std::uint32_t i, std::size_t length) {
  const int mo = 101 + static_cast<int>((i * 7919u) % 300u);
  const int month = 1 + static_cast<int>((i / 1000u) % 12u);
  std::string r = " " + xbase::str(mo, 4) + xbase::str(month, 2) + xbase::str(1 + i % 9, 2) + std::string("Л "_cp) +
                  xbase::str(1 + i % 5, 2) + xbase::str(100 + i % 900, 4) + xbase::str(mo, 4) +
                  xbase::str(i % 50, 8) + xbase::str(100.5 + i % 100000, 15, 2) +
                  xbase::str(100.5 + i % 100000, 15, 2) + xbase::padr(" 1", 10) + xbase::padr("{PLACE=1}", 50) +
                  "20250101" + xbase::str(0, 8) + xbase::str(0, 12, 2) + xbase::padr("row " + std::to_string(i), 60);
  r.resize(length, ' ');
  return r;
}

struct Base {
  Base() {
    std::string tmpl = (fs::temp_directory_path() / "lorgis-bench-year-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = tmpl + "/";
    fs::create_directories(dir + "base");
    const std::string table = dir + "base/VED2025.DBF";
    {
      auto t = storage::DbfTable::create(table, kFields);
      if (!t.ok()) std::abort();
      length = (*t)->header().record_length;
      header_length = (*t)->header().header_length;
      if (!(*t)->close().ok()) std::abort();
    }
    // The million records written in one go (the bytes appends would write).
    std::string body;
    body.reserve(static_cast<std::size_t>(kBase) * length + 1);
    for (std::uint32_t i = 0; i < kBase; ++i) body += row(i, length);
    body.push_back('\x1a');
    const int fd = ::open(table.c_str(), O_WRONLY);
    const unsigned char count[4] = {static_cast<unsigned char>(kBase), static_cast<unsigned char>(kBase >> 8),
                                    static_cast<unsigned char>(kBase >> 16), static_cast<unsigned char>(kBase >> 24)};
    if (fd < 0 || ::pwrite(fd, count, 4, 4) != 4 ||
        ::pwrite(fd, body.data(), body.size(), static_cast<off_t>(header_length)) != static_cast<ssize_t>(body.size()))
      std::abort();
    ::close(fd);
    storage::Workspace ws;
    auto a = ws.use(table, "VED", storage::ShareMode::kExclusive);
    if (!a.ok()) std::abort();
    for (int n = 0; n < 4; ++n)
      if (!(*a)->create_index(index(dir + "base/", n), kKeys[n]).ok()) std::abort();
    if (!ws.close_all().ok()) std::abort();
    for (int i = 0; i < kRows; ++i) rows.push_back(row(kBase + static_cast<std::uint32_t>(i), length));
  }
  ~Base() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  static std::string index(const std::string& folder, int n) { return folder + "VED2025" + std::to_string(n + 1) + ".NTX"; }
  // A fresh copy of the table in `work`.
  std::string fresh() const { return bench::fresh_copy(dir); }
  std::string dir;
  std::size_t length = 0, header_length = 0;
  std::vector<std::string> rows;
};

const Base& base() {
  static Base b;
  return b;
}

void append_rows(benchmark::State& state, bool file_locked) {
  const Base& b = base();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder = b.fresh();
    state.ResumeTiming();
    storage::Workspace ws;
    auto a = ws.use(folder + "VED2025.DBF", "VED", storage::ShareMode::kShared);
    if (!a.ok()) return state.SkipWithError(a.error().describe().c_str());
    storage::WorkArea& area = **a;
    for (int n = 0; n < 4; ++n)
      if (Status s = area.add_index(Base::index(folder, n)); !s.ok()) return state.SkipWithError(s.error().describe().c_str());
    storage::DbfTable& t = area.table();
    if (file_locked) {
      // As the acceptance appends a month: record-number order, the file
      // lock, the indexes in one batch, each row appended whole.
      Status s = area.set_order(0);
      if (s.ok()) s = area.lock_file();
      for (int n = 1; s.ok() && n <= 4; ++n) s = area.index(n).begin_update();
      for (std::size_t i = 0; s.ok() && i < b.rows.size(); ++i) s = area.append_record(b.rows[i]);
      for (int n = 4; s.ok() && n >= 1; --n) s = area.index(n).end_update();
      if (!s.ok()) return state.SkipWithError(s.error().describe().c_str());
    } else {
      for (const std::string& r : b.rows) {
        Status s = area.append();
        for (int f = 0; s.ok() && f < t.field_count(); ++f) {
          const auto& field = t.fields()[static_cast<std::size_t>(f)];
          s = t.put_raw(f, std::string_view(r).substr(static_cast<std::size_t>(field.offset),
                                                      static_cast<std::size_t>(field.length)));
        }
        if (s.ok()) s = area.commit();
        if (!s.ok()) return state.SkipWithError(s.error().describe().c_str());
      }
    }
    if (Status s = ws.close_all(); !s.ok()) return state.SkipWithError(s.error().describe().c_str());
  }
}

void BM_YearAppend(benchmark::State& state) { append_rows(state, false); }
void BM_YearAppendFileLocked(benchmark::State& state) { append_rows(state, true); }

BENCHMARK(BM_YearAppend)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_YearAppendFileLocked)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return lorgis::bench::run_with_ratios(
      argc, argv, {},
      {{"year_append_1m_rows_per_s", "BM_YearAppend/iterations:1/repeats:3/real_time", kRows},
       {"year_append_1m_file_locked_rows_per_s", "BM_YearAppendFileLocked/iterations:1/repeats:3/real_time", kRows}});
}
