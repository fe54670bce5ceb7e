// Browser over an indexed table: open it and press PgDn 1000 times on the
// headless terminal, on a table of a million records and on one of a
// thousand. Moves and the "record n of N" footer come from the index, so
// the two must cost about the same.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/terminal_headless.h"
#include "ratio.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/settings.h"
#include "screen/table_browser.h"
#include "screen/window.h"
#include "storage/dbf.h"
#include "storage/workspace.h"

namespace {

using namespace lorgis;
using xbase::Value;

constexpr int kPresses = 1000;

// A code that scatters the records over the index (1000003 is prime).
std::string code_of(std::uint32_t r) {
  char buf[16];
  // The 64-bit product is needed because 1000000 * 104729 does not fit in 32 bits. Record 1 gets
  // 00104729 and record 10 gets 1047290 % 1000003, padded to 00047287. Since the modulus is prime
  // and larger than either table's record count, no two records share a code.
  std::snprintf(buf, sizeof buf, "%08u", static_cast<unsigned>((static_cast<std::uint64_t>(r) * 104729u) % 1000003u));
  return buf;
}

void build_table(const std::string& dir, const std::string& name, std::uint32_t count) {
  const std::string path = dir + "/" + name + ".dbf";
  // The field order matters: the put_raw calls below address CODE, NAME and SUMMA as 0, 1 and 2.
  auto t = storage::DbfTable::create(path, {{"CODE", 'C', 8, 0}, {"NAME", 'C', 24, 0}, {"SUMMA", 'N', 10, 2}});
  if (!t.ok()) std::abort();
  for (std::uint32_t r = 1; r <= count; ++r) {
    char sum[16];
    // The remainder keeps sums between 0.00 and 999.99, within the ten-character field; record
    // 100001 gives 0.01 again.
    std::snprintf(sum, sizeof sum, "%10.2f", (r % 100000) / 100.0);
    if (!(*t)->append().ok() || !(*t)->put_raw(0, code_of(r)).ok() ||
        !(*t)->put_raw(1, "Record " + std::to_string(r)).ok() || !(*t)->put_raw(2, sum).ok())
      std::abort();
  }
  // The table is closed before the workspace opens it exclusively, and the index is built once
  // over the finished rows.
  if (!(*t)->close().ok()) std::abort();
  storage::Workspace ws;
  auto area = ws.use(path, "T", storage::ShareMode::kExclusive);
  if (!area.ok() || !(*area)->create_index(dir + "/" + name + ".ntx", "CODE").ok()) std::abort();
}

struct Data {
  Data() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lorgis-browser-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer itself, so tmpl holds the real folder name only
    // after this call.
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    build_table(dir, "big", 1000000);
    build_table(dir, "small", 1000);
  }
  ~Data() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
};

// Both tables are built on the first call, which run_browser makes before its timed loop, and
// removed when the static is destroyed at exit.
Data& data() {
  static Data d;
  return d;
}

void run_browser(benchmark::State& state, const std::string& name) {
  const std::string base = data().dir + "/" + name;
  storage::Workspace ws;
  auto area = ws.use(base + ".dbf", "T", storage::ShareMode::kShared);
  if (!area.ok() || !(*area)->add_index(base + ".ntx").ok()) std::abort();
  storage::WorkArea& wa = **area;
  screen::WorkAreaCursor cursor(wa);

  for (auto _ : state) {
    platform::HeadlessTerminal term(25, 80);
    screen::ScreenSettings settings;
    screen::Screen scr(term, 25, 80);
    screen::WindowManager wm(scr, settings);
    screen::BrowserEnv env(wm);
    env.workspace = &ws;

    screen::BrowserSpec desc;
    auto column = [&](const char* field, int width, const char* header) {
      screen::TabCol c;
      // The field pointer is captured by value because the getter outlives this call of the
      // lambda.
      c.get = [&wa, field] { return wa.get(field).value(); };
      c.width = width;
      c.header = header;
      return c;
    };
    desc.columns = {column("CODE", 8, "Code"), column("NAME", 24, "Name"), column("SUMMA", 10, "Sum")};
    desc.window.position_mode = screen::WPOS_CENTER;
    // "record n of N" in the footer, as the application's browsers show it.
    desc.event = [&wa](int event, screen::TableBrowser& b) {
      if (event == screen::PTE_STABLE) {
        auto n = wa.key_no();
        auto total = wa.key_count();
        if (n.ok() && total.ok()) screen::PTFOOT(b, std::to_string(*n) + "/" + std::to_string(*total), 1, false);
      }
      // Each event is passed on, PTE_STABLE included, once its footer is set.
      screen::PTEVENT(event, b);
    };
    // The cursor is shared by the iterations, so each one must rewind it to page through the same
    // records.
    if (!cursor.go_top().ok()) std::abort();
    auto b = screen::XPTNEW(env, cursor, std::move(desc));
    std::vector<int> keys(kPresses, screen::K_PGDN);
    // Esc comes last in the queue, to end the browser's key loop after the thousand pages.
    keys.push_back(screen::K_ESC);
    term.push_keys(keys);
    screen::XPTRUN(*b, false, true);
    screen::XPTKILL(*b);
    benchmark::DoNotOptimize(wa.recno());
  }
}

void BM_BrowserPgDn1M(benchmark::State& state) { run_browser(state, "big"); }
void BM_BrowserPgDn1k(benchmark::State& state) { run_browser(state, "small"); }

BENCHMARK(BM_BrowserPgDn1M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BrowserPgDn1k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The /real_time suffix is what UseRealTime adds to the benchmark names, so these strings must
// change with the registrations above.
LORGIS_BENCH_MAIN({{"browser_pgdn_1m_vs_1k", "BM_BrowserPgDn1M/real_time", "BM_BrowserPgDn1k/real_time"}});
