// The effective-dated lookup on a 100k-row dated table: the in-memory copy
// an import builds once (DatedMemo) against a plain sorted vector of the
// same rows, and the table-backed lookup through the index for scale.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/dated_lookup.h"
#include "ratio.h"
#include "storage/dbf.h"
#include "storage/workspace.h"
#include "xbase/dates.h"

namespace {

using lorgis::app::DatedMemo;
using lorgis::app::DatedSpec;
using lorgis::app::Window;
using lorgis::xbase::Date;

constexpr int kCodes = 10000;
constexpr int kWindowsPerCode = 10;  // 100k rows
constexpr int kQueries = 1 << 16;

std::string code_text(int c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%05d", c);
  return buf;
}

struct Query {
  int code;
  std::string code_key;
  Date date;
};

// The rows: every code has windows of about a year, with gaps between them.
struct Data {
  Date base = Date::from_ymd(2015, 1, 1);
  std::string dir;
  lorgis::storage::Workspace ws;
  lorgis::storage::WorkArea* wa = nullptr;
  DatedMemo memo;
  std::vector<Query> queries;

  struct PlainRow {
    int code;
    std::int32_t begin, end;
    std::uint32_t recno;
  };
  std::vector<PlainRow> plain;

  Data() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lorgis-bench-XXXXXX").string();
    dir = mkdtemp(tmpl.data()) ? tmpl : std::string(".");
    std::string path = dir + "/DATED.dbf";
    {
      auto t = lorgis::storage::DbfTable::create(path, {{"CODE", 'C', 5, 0}, {"DATEBEG", 'D', 8, 0}, {"DATEEND", 'D', 8, 0}});
      if (!t.ok()) std::abort();
      for (int c = 0; c < kCodes; ++c)
        for (int w = 0; w < kWindowsPerCode; ++w) {
          Date b = lorgis::xbase::add_days(base, w * 365);
          Date e = w == kWindowsPerCode - 1 ? Date() : lorgis::xbase::add_days(b, 350);
          if (!(*t)->append().ok() || !(*t)->put("CODE", code_text(c)).ok() || !(*t)->put("DATEBEG", b).ok() ||
              !(*t)->put("DATEEND", e).ok())
            std::abort();
        }
      if (!(*t)->close().ok()) std::abort();
    }
    auto a = ws.use(path, "DATED", lorgis::storage::ShareMode::kExclusive);
    if (!a.ok() || !(*a)->create_index(dir + "/DATED1.ntx", "CODE + DTOS(DATEBEG)").ok()) std::abort();
    wa = *a;
    auto m = DatedMemo::build(*wa, 5, {"DATEBEG", "DATEEND", Window::kDay});
    if (!m.ok()) std::abort();
    memo = std::move(*m);
    for (std::size_t i = 0; i < memo.size(); ++i) {
      // The plain copy: the same rows, code as a number.
      plain.push_back({static_cast<int>(i / kWindowsPerCode), memo.begin(i).julian(), memo.end(i).julian(), memo.recno(i)});
    }
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> code(0, kCodes - 1), day(-30, kWindowsPerCode * 365 + 30);
    for (int i = 0; i < kQueries; ++i) {
      int c = code(rng);
      queries.push_back({c, code_text(c), lorgis::xbase::add_days(base, day(rng))});
    }
  }
  ~Data() {
    (void)ws.close_all();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Data& data() {
  static Data d;
  return d;
}

// The plain reference: lower bound of (code, date), the exact hit or one
// row back, the same code and the window test.
const Data::PlainRow* plain_find(const std::vector<Data::PlainRow>& rows, int code, std::int32_t date) {
  auto it = std::lower_bound(rows.begin(), rows.end(), std::pair{code, date}, [](const Data::PlainRow& r, const std::pair<int, std::int32_t>& k) {
    return r.code < k.first || (r.code == k.first && r.begin < k.second);
  });
  if (it == rows.end() || it->code != code || it->begin != date) {
    if (it == rows.begin()) return nullptr;
    --it;
  }
  if (it->code != code || it->begin > date || (it->end != 0 && date > it->end)) return nullptr;
  return &*it;
}

void BM_DatedMemo(benchmark::State& state) {
  Data& d = data();
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    const Query& q = d.queries[i++ & (kQueries - 1)];
    auto row = d.memo.find(q.code_key, q.date);
    hits += row.has_value();
    benchmark::DoNotOptimize(row);
  }
  state.counters["lookups_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(std::max<std::size_t>(i, 1));
}
BENCHMARK(BM_DatedMemo);

void BM_SortedVector(benchmark::State& state) {
  Data& d = data();
  std::size_t i = 0;
  for (auto _ : state) {
    const Query& q = d.queries[i++ & (kQueries - 1)];
    auto row = plain_find(d.plain, q.code, q.date.julian());
    benchmark::DoNotOptimize(row);
  }
  state.counters["lookups_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SortedVector);

void BM_DatedTable(benchmark::State& state) {
  Data& d = data();
  DatedSpec desc{"DATEBEG", "DATEEND", Window::kDay};
  std::size_t i = 0;
  for (auto _ : state) {
    const Query& q = d.queries[i++ & (kQueries - 1)];
    auto r = lorgis::app::dated_lookup(*d.wa, q.code_key, q.date, desc);
    benchmark::DoNotOptimize(r);
  }
  state.counters["lookups_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DatedTable);

}  // namespace

LORGIS_BENCH_MAIN({{"dated_lookup", "BM_DatedMemo", "BM_SortedVector"}});
