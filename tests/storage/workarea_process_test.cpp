// Several processes append to and edit one table with two indexes through
// work areas, at the same time: afterwards no record is lost and both
// indexes hold every record once, in order, under the key of its record.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>

#include "common/temp_dir.h"
#include "storage/ntx_verify.h"
#include "storage/workspace.h"
#include "xbase/numbers.h"

namespace lorgis::storage {
namespace {

using lorgis::testing::TempDir;
using xbase::Value;

constexpr int kWorkers = 4;
constexpr int kAppendsEach = 60;

template <typename F>
bool retry(F f) {
  for (int i = 0; i < 100000; ++i) {
    Status s = f();
    if (s.ok()) return true;
    if (!s.error().can_retry) return false;
    sched_yield();
  }
  return false;
}

int worker(const TempDir& dir, int who) {
  Workspace ws;
  auto opened = ws.use(dir.file("T.dbf"), "T", ShareMode::kShared);
  if (!opened.ok()) return 10;
  WorkArea& a = **opened;
  if (!a.add_index(dir.file("T1.ntx")).ok() || !a.add_index(dir.file("T2.ntx")).ok()) return 11;
  std::mt19937 rng(static_cast<unsigned>(who));
  for (int i = 0; i < kAppendsEach; ++i) {
    if (!retry([&] { return a.append(); })) return 12;
    if (!a.put("NPP", Value(who * 1000 + i)).ok()) return 13;
    if (!a.put("NAME", Value("W" + std::to_string(who))).ok()) return 14;
    if (!a.commit().ok() || !a.unlock_all().ok()) return 15;
    if (i % 3 != 0) continue;
    // Rename some record of anyone's, under its lock.
    auto count = a.last_rec();
    if (!count.ok()) return 16;
    std::uint32_t r = 1 + rng() % *count;
    if (!a.go_to(r).ok()) return 17;
    if (!retry([&] { return a.lock_record(r); })) return 18;
    if (!a.put("NAME", Value("E" + std::to_string(who) + "_" + std::to_string(i))).ok()) return 19;
    if (!a.commit().ok() || !a.unlock_all().ok()) return 20;
  }
  return ws.close_all().ok() ? 0 : 21;
}

TEST(WorkAreaProcesses, ConcurrentChangesKeepEveryIndexComplete) {
  TempDir dir;
  {
    auto t = DbfTable::create(dir.file("T.dbf"), {{"NPP", 'N', 5, 0}, {"NAME", 'C', 8, 0}});
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE((*t)->close().ok());
    Workspace ws;
    auto a = ws.use(dir.file("T.dbf"), "T", ShareMode::kExclusive);
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE((*a)->create_index(dir.file("T1.ntx"), "STR(NPP,5)").ok());
    ASSERT_TRUE((*a)->create_index(dir.file("T2.ntx"), "NAME+STR(NPP,5)").ok());
  }
  std::vector<pid_t> kids;
  for (int w = 1; w <= kWorkers; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(worker(dir, w));
    kids.push_back(pid);
  }
  for (pid_t pid : kids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  Workspace ws;
  auto a = ws.use(dir.file("T.dbf"), "T", ShareMode::kExclusive);
  ASSERT_TRUE(a.ok());
  WorkArea& area = **a;
  auto count = area.last_rec();
  ASSERT_EQ(*count, static_cast<std::uint32_t>(kWorkers * kAppendsEach));
  std::vector<std::string> npp(*count + 1), name(*count + 1);
  std::set<int> numbers;
  for (std::uint32_t r = 1; r <= *count; ++r) {
    ASSERT_TRUE(area.go_to(r).ok());
    int n = static_cast<int>(area.get("NPP")->num());
    numbers.insert(n);
    npp[r] = xbase::str(n, 5);
    name[r] = area.get("NAME")->str();
  }
  EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kWorkers * kAppendsEach));  // nothing written twice
  for (int n = 1; n <= 2; ++n) {
    NtxVerifyOptions opt;
    opt.record_count = *count;
    opt.expected_key = [&, n](std::uint32_t r) -> Result<std::string> {
      return n == 1 ? npp[r] : name[r] + npp[r];
    };
    auto rep = verify_ntx_file(dir.file("T" + std::to_string(n) + ".ntx"), opt);
    ASSERT_TRUE(rep.ok());
    EXPECT_TRUE(rep->ok()) << "index " << n << ": " << rep->describe();
  }
}

}  // namespace
}  // namespace lorgis::storage
