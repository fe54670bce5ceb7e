// Whole runs measured as a user meets them: each run happens in a child
// process, so that its CPU time (user + system) and its peak memory are the
// operating system's own accounting of that run alone, beside the wall
// time the parent measures. A comparison is of medians over the runs.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace lorgis::bench {

struct RunFigures {
  std::vector<double> wall, cpu;  // seconds per run
  double peak_mb = 0;             // the largest resident size of any run
  // What of it the child had from the parent at its start (the pages of
  // the parent's setup, counted while the child keeps them mapped).
  double inherited_mb = 0;
};

// The resident size of this process now, in MB.
inline double resident_mb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

inline std::map<std::string, RunFigures>& run_figures() {
  static std::map<std::string, RunFigures> figures;
  return figures;
}

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Runs `body` in a child process and books its figures under `name`; the
// wall time is returned. A child that fails (a non-zero exit) ends the
// benchmark program: its figures would mean nothing.
template <class Body>
double run_in_child(const std::string& name, Body&& body) {
  std::fflush(nullptr);
  const double inherited = resident_mb();
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    const int code = body();
    std::fflush(nullptr);
    ::_exit(code);
  }
  int status = 0;
  rusage use{};
  if (::wait4(pid, &status, 0, &use) != pid) std::abort();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s: the run failed (status %d)\n", name.c_str(), status);
    std::exit(1);
  }
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  RunFigures& f = run_figures()[name];
  f.wall.push_back(wall);
  f.cpu.push_back(seconds(use.ru_utime) + seconds(use.ru_stime));
  f.peak_mb = std::max(f.peak_mb, static_cast<double>(use.ru_maxrss) / 1024.0);
  f.inherited_mb = std::max(f.inherited_mb, inherited);
  return wall;
}

// "RATIO <name> <median wall of ours / median wall of the reference>" and,
// below it, the figures it comes from.
inline void print_child_ratio(const std::string& ratio, const std::string& ours, const std::string& reference) {
  const auto& all = run_figures();
  auto a = all.find(ours), b = all.find(reference);
  if (a == all.end() || b == all.end() || median(b->second.wall) <= 0) {
    std::printf("RATIO %s n/a\n", ratio.c_str());
    return;
  }
  const double ours_cpu = median(a->second.cpu), ref_cpu = median(b->second.cpu);
  std::printf("RATIO %s %.3f\n", ratio.c_str(), median(a->second.wall) / median(b->second.wall));
  for (const auto* side : {&*a, &*b})
    std::printf("  %s: %zu runs, median wall %.2f s, cpu %.2f s, peak %.0f MB (%.0f MB of it the parent's)\n",
                side->first.c_str(), side->second.wall.size(), median(side->second.wall), median(side->second.cpu),
                side->second.peak_mb, side->second.inherited_mb);
  if (ref_cpu > 0) std::printf("  cpu ratio %.3f\n", ours_cpu / ref_cpu);
}

}  // namespace lorgis::bench
