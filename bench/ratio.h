// Runs the registered benchmarks and then prints, for each comparison, one
// line "RATIO <name> <ours / reference>" (time per iteration, lower is
// better). A benchmark file ends with
//   LORGIS_BENCH_MAIN({{"index_key_eval", "BM_KeyCompiled", "BM_KeyHandWritten"}});
// A program that also reports a throughput calls run_with_ratios from its
// own main with a list of rates: one line "<name> <items per second>" each.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace lorgis::bench {

struct Comparison {
  std::string name;
  std::string ours;       // benchmark name (as registered, with any /args)
  std::string reference;  // benchmark name of the reference
};

struct Rate {
  std::string name;
  std::string benchmark;  // benchmark name (as registered, with any /args)
  double items;           // items handled per iteration
};

// Plain text: colour escape codes at the start of a line would hide the
// RATIO line that follows the table from `grep '^RATIO'`.
class CapturingReporter : public benchmark::ConsoleReporter {
 public:
  CapturingReporter() : benchmark::ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    // A benchmark run with repetitions counts by the median of them (it
    // comes after the repetitions, under the same name).
    for (const auto& r : runs)
      if (r.iterations > 0 && (r.run_type == Run::RT_Iteration || r.aggregate_name == "median"))
        times_[r.run_name.str()] = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
    ConsoleReporter::ReportRuns(runs);
  }
  // Seconds per iteration by benchmark name.
  const std::map<std::string, double>& times() const { return times_; }

 private:
  std::map<std::string, double> times_;
};

inline int run_with_ratios(int argc, char** argv, const std::vector<Comparison>& comparisons,
                           const std::vector<Rate>& rates = {}) {
  benchmark::Initialize(&argc, argv);
  CapturingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto& t = reporter.times();
  for (const auto& c : comparisons) {
    auto a = t.find(c.ours);
    auto b = t.find(c.reference);
    if (a == t.end() || b == t.end() || b->second <= 0) {
      std::printf("RATIO %s n/a\n", c.name.c_str());
      continue;
    }
    std::printf("RATIO %s %.3f\n", c.name.c_str(), a->second / b->second);
  }
  for (const auto& r : rates) {
    auto a = t.find(r.benchmark);
    if (a == t.end() || a->second <= 0) {
      std::printf("%s n/a\n", r.name.c_str());
      continue;
    }
    std::printf("%s %.0f\n", r.name.c_str(), r.items / a->second);
  }
  return 0;
}

}  // namespace lorgis::bench

#define LORGIS_BENCH_MAIN(...)                                                \
  int main(int argc, char** argv) {                                           \
    return lorgis::bench::run_with_ratios(argc, argv, std::vector<lorgis::bench::Comparison> __VA_ARGS__); \
  }
