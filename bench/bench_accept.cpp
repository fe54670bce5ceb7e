// Acceptance of a month: a year's statement table with the four indexes
// of the year table holds 100k rows of other months and the 100k rows of
// the month as accepted before; the acceptance replaces the month's rows
// with 100k new ones through its intent journal (journal written and
// synced, old rows deleted, new rows appended, indexes updated, everything
// synced, the journal record added).
//
//   accept_100k_vs_sqlite        against SQLite doing the same in one
//                                transaction (synchronous=FULL): the rows
//                                of the month deleted, the new rows
//                                inserted through a prepared statement,
//                                the same four indexes, the journal row
//   accept_100k_vs_locked_append (for the record, not a goal) against
//                                appending the same rows one by one through
//                                a shared work area, a lock per row
//
// Every iteration starts from a fresh copy of the table (not timed).
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ratio.h"
#include "year_table.h"
#include "sqlite_ref.h"
#include "storage/row_replacement.h"
#include "storage/workspace.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace {

namespace fs = std::filesystem;
using namespace lorgis;

constexpr int kRows = 100000;

const std::vector<storage::FieldSpec>& kFields = bench::kYearFields;
const char* const* const kKeys = bench::kYearKeys;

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
    // The other months, then the month as accepted before.
    for (int i = 0; i < 2 * kRows; ++i) {
      (void)(*t)->append();
      const std::string r = row(i % kRows, i < kRows ? 1 : 2, length);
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
    for (int i = 0; i < kRows; ++i) rows.push_back(row(kRows + i, 2, length));
    make_sqlite();
  }
  // The same rows in SQLite: one table with the same four indexes, and
  // the journal table.
  void make_sqlite() {
    bench::SqliteDb db(dir + "base/ved.sqlite");
    db.exec("CREATE TABLE ved(" + sqlite_columns() + ")");
    db.exec("CREATE TABLE hdr(NPPLPU REAL, OKREC REAL)");
    db.exec("BEGIN");
    sqlite3_stmt* st = db.prepare(sqlite_insert());
    for (int i = 0; i < 2 * kRows; ++i) {
      const std::string r = row(i % kRows, i < kRows ? 1 : 2, length);
      bench::bind_record(st, plain_fields(), r);
      if (sqlite3_step(st) != SQLITE_DONE) std::abort();
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    db.exec("COMMIT");
    db.exec("CREATE INDEX ved1 ON ved(NPPLPU, MONTH, PLACE, NPPSMO)");
    db.exec("CREATE INDEX ved2 ON ved(NPPLPU, MONTH, PLACE, NPPDOCTOR)");
    db.exec("CREATE INDEX ved3 ON ved(NPPLPU, MONTH, PLACE, PURPOSE)");
    db.exec("CREATE INDEX ved4 ON ved(ATTACH, MONTH, PLACE, PURPOSE)");
  }
  // The fields as the plain reader sees them.
  static const std::vector<bench::PlainDbfReader::Field>& plain_fields() {
    static const std::vector<bench::PlainDbfReader::Field> out = [] {
      std::vector<bench::PlainDbfReader::Field> f;
      int offset = 1;
      for (const auto& field : kFields) {
        f.push_back({field.name, field.type, offset, field.length, field.decimals});
        offset += field.length;
      }
      return f;
    }();
    return out;
  }
  static std::string sqlite_columns() { return bench::sqlite_columns(plain_fields()); }
  static std::string sqlite_insert() {
    std::string sql = "INSERT INTO ved VALUES(";
    for (std::size_t i = 0; i < kFields.size(); ++i) sql += i ? ",?" : "?";
    return sql + ")";
  }
  ~Base() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // A fresh copy of the table in `work`.
  std::string fresh() const { return bench::fresh_copy(dir); }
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
    for (int i = kRows + 1; i <= 2 * kRows; ++i) r.remove.push_back(static_cast<std::uint32_t>(i));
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

// The same in SQLite, as durable: one transaction, synchronous=FULL.
void BM_SqliteAccept100k(benchmark::State& state) {
  const Base& b = base();
  const auto& fields = Base::plain_fields();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder = b.fresh();
    state.ResumeTiming();
    bench::SqliteDb db(folder + "ved.sqlite");
    db.exec("PRAGMA synchronous=FULL");
    db.exec("BEGIN");
    db.exec("DELETE FROM ved WHERE NPPLPU = 101 AND MONTH = 2");
    sqlite3_stmt* st = db.prepare(Base::sqlite_insert());
    for (const std::string& r : b.rows) {
      bench::bind_record(st, fields, r);
      if (sqlite3_step(st) != SQLITE_DONE) std::abort();
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    db.exec("INSERT INTO hdr VALUES(101, " + std::to_string(kRows) + ")");
    db.exec("COMMIT");
  }
}

BENCHMARK(BM_Accept100k)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_SqliteAccept100k)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Append100k)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

LORGIS_BENCH_MAIN({{"accept_100k_vs_sqlite", "BM_Accept100k/iterations:1/repeats:3", "BM_SqliteAccept100k/iterations:1/repeats:3"},
                   {"accept_100k_vs_locked_append", "BM_Accept100k/iterations:1/repeats:3", "BM_Append100k/iterations:1/repeats:3"}});
