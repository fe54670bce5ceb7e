// The billing-group grouper's search on a grouping table of realistic size
// (40000 rows) for beds with long code lists: the walk along the table's
// key prefixes against a plain enumeration of every combination of the
// lists, each looked up by its whole key.
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "import/stays/grouping_table.h"
#include "ratio.h"
#include "xbase/dates.h"

namespace {

using lorgis::import::GroupingLists;
using lorgis::import::GroupingRow;
using lorgis::import::GroupingTable;
using lorgis::import::kGroupingParts;
using lorgis::xbase::Date;

std::string code(char letter, int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%c%02d.%d", letter, n / 10, n % 10);
  return buf;
}
std::string service(int n) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "A%02d.%02d.%03d", n % 30, n / 30 % 30, n % 997);
  return buf;
}

struct Data {
  std::vector<GroupingRow> rows;
  GroupingTable table;
  GroupingLists lists;
  std::unordered_map<std::string, int> by_key;  // the plain lookup: whole key -> row
  Date date = Date::from_ymd(2024, 6, 1);

  static std::string key(const std::array<std::string, kGroupingParts>& p) {
    std::string k;
    for (const std::string& s : p) k += s + '|';
    return k;
  }

  Data() {
    std::mt19937 rng(7);
    // Rows by diagnosis, by service, by diagnosis and criterion, by
    // accompanying diagnosis: the shapes a grouping table has.
    for (int i = 0; i < 40000; ++i) {
      GroupingRow r;
      r.usl_ok = 1;
      switch (i % 4) {
        case 0: r.parts[0] = code('I', static_cast<int>(rng() % 1000)); break;
        case 1: r.parts[3] = service(static_cast<int>(rng() % 20000)); break;
        case 2:
          r.parts[0] = code('C', static_cast<int>(rng() % 1000));
          r.parts[4] = "sh" + std::to_string(rng() % 900);
          break;
        default:
          r.parts[0] = code('J', static_cast<int>(rng() % 1000));
          r.parts[1] = code('E', static_cast<int>(rng() % 1000));
          break;
      }
      if (rng() % 3 == 0) r.parts[6] = "6";
      r.id = i + 1;
      r.ksg = i % 400;
      r.date_beg = Date::from_ymd(2024, 1, 1);
      rows.push_back(r);
      by_key.emplace(key(r.parts), i);
    }
    table = GroupingTable(rows);
    // A bed with long lists: 3 diagnoses, 20 accompanying diagnoses, 2
    // complications, 60 services, 10 criteria.
    lists[0] = {code('I', 210), "I.", ""};
    for (int i = 0; i < 20; ++i) lists[1].push_back(code('E', 100 + i));
    lists[1].push_back("");
    lists[2] = {"T81.4", ""};
    for (int i = 0; i < 60; ++i) lists[3].push_back(service(i * 331));
    lists[3].push_back("");
    for (int i = 0; i < 10; ++i) lists[4].push_back("sh" + std::to_string(i * 7));
    lists[4].push_back("");
    lists[5] = {""};
    lists[6] = {"6", ""};
    lists[7] = {"M", ""};
    lists[8] = {"2", ""};
  }
};

Data& data() {
  static Data d;
  return d;
}

void BM_GrouperPrefixes(benchmark::State& state) {
  Data& d = data();
  std::size_t hits = 0;
  for (auto _ : state) hits += d.table.find(1, d.lists, d.date).size();
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_GrouperPrefixes)->Unit(benchmark::kMicrosecond);

// The same bed with one item in each list.
void BM_GrouperShortLists(benchmark::State& state) {
  Data& d = data();
  GroupingLists short_lists = d.lists;
  for (auto& list : short_lists)
    if (list.size() > 2) list.erase(list.begin() + 1, list.end() - 1);
  std::size_t hits = 0;
  for (auto _ : state) hits += d.table.find(1, short_lists, d.date).size();
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_GrouperShortLists)->Unit(benchmark::kMicrosecond);

// Every combination of the lists, each looked up by its whole key.
void BM_GrouperEveryCombination(benchmark::State& state) {
  Data& d = data();
  std::size_t hits = 0;
  for (auto _ : state) {
    std::array<std::string, kGroupingParts> p;
    std::function<void(std::size_t)> nest = [&](std::size_t level) {
      if (level == kGroupingParts) {
        hits += d.by_key.count(Data::key(p));
        return;
      }
      for (const std::string& item : d.lists[level]) {
        p[level] = item;
        nest(level + 1);
      }
    };
    nest(0);
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_GrouperEveryCombination)->Unit(benchmark::kMicrosecond)->Iterations(2);

}  // namespace

// The long lists cost their length, not the product of their lengths; the
// plain enumeration is the product. It is a straw man, not a reference a
// user would choose: the name says so.
LORGIS_BENCH_MAIN({{"grouper_long_vs_short_lists", "BM_GrouperPrefixes", "BM_GrouperShortLists"},
                   {"grouper_prefixes_vs_strawman_every_combination", "BM_GrouperPrefixes",
                    "BM_GrouperEveryCombination/iterations:2"}});
