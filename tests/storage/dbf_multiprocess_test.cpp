// Several processes append to and edit one table at the same time, under
// the table's locks: nothing may be lost or written twice.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "common/temp_dir.h"
#include "storage/dbf.h"

namespace lorgis::storage {
namespace {

using lorgis::testing::TempDir;
using xbase::Value;

constexpr int kWorkers = 4;
constexpr int kAppendsEach = 40;

// Retries an operation refused by a lock of another process.
template <typename F>
bool retry(F f) {
  for (;;) {
    Status s = f();
    if (s.ok()) return true;
    if (!s.error().can_retry) return false;
    // Tries have no limit, so a lock that is never released hangs the test instead of failing it.
    sched_yield();
  }
}

// Runs in a forked child, where a failed gtest check would not reach the parent; each failing step
// returns its own exit code instead.
int worker(const std::string& path, int who) {
  auto t = DbfTable::open(path, ShareMode::kShared);
  if (!t.ok()) return 10;
  DbfTable& table = **t;
  for (int i = 0; i < kAppendsEach; ++i) {
    // A record appended to a shared table comes locked, so the three puts need no lock of their
    // own.
    if (!retry([&] { return table.append(); })) return 11;
    if (!table.put("WHO", Value(who)).ok()) return 12;
    if (!table.put("SEQ", Value(i)).ok()) return 13;
    if (!table.put("NOTE", Value("worker " + std::to_string(who) + " row " + std::to_string(i))).ok())
      return 14;
    // Freed before record 1 is locked, so no worker waits for that lock while holding another
    // record.
    if (!table.unlock_all().ok()) return 15;
    // The shared counter in record 1: read, add one, write under the lock.
    if (!table.go_to(1).ok()) return 16;
    // Taking the lock reads the record anew, so the value must be fetched after it: two workers
    // that both read 7 would both write 8 and lose one count.
    if (!retry([&] { return table.lock_record(1); })) return 17;
    auto n = table.get("SEQ");
    if (!n.ok()) return 18;
    if (!table.put("SEQ", Value(n->num() + 1)).ok()) return 19;
    if (!table.unlock_record(1).ok()) return 20;
  }
  return table.close().ok() ? 0 : 21;
}

TEST(DbfProcesses, ConcurrentAppendsAndEditsLoseNothing) {
  TempDir dir;
  const std::string path = dir.file("shared.dbf");
  {
    auto t = DbfTable::create(path, {{"WHO", 'N', 3, 0}, {"SEQ", 'N', 6, 0}, {"NOTE", 'M', 10, 0}});
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE((*t)->append().ok());
    ASSERT_TRUE((*t)->put("WHO", Value(0)).ok());
    ASSERT_TRUE((*t)->put("SEQ", Value(0)).ok());
    ASSERT_TRUE((*t)->close().ok());
  }
  std::vector<pid_t> pids;
  for (int w = 1; w <= kWorkers; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // _exit runs no destructors, so the child's copy of TempDir does not act on the folder the
    // others still use.
    if (pid == 0) _exit(worker(path, w));
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  auto t = DbfTable::open(path, ShareMode::kExclusive);
  ASSERT_TRUE(t.ok());
  DbfTable& table = **t;
  ASSERT_EQ(*table.record_count(), 1u + kWorkers * kAppendsEach);
  // Opening leaves the table on record 1, whose counter must have grown by one per append: 4 * 40
  // = 160.
  EXPECT_EQ(table.get("SEQ")->num(), kWorkers * kAppendsEach);
  std::set<std::pair<int, int>> seen;
  for (std::uint32_t r = 2; r <= 1u + kWorkers * kAppendsEach; ++r) {
    ASSERT_TRUE(table.go_to(r).ok());
    int who = static_cast<int>(table.get("WHO")->num());
    int seq = static_cast<int>(table.get("SEQ")->num());
    EXPECT_TRUE(seen.insert({who, seq}).second) << "record " << r << " written twice";
    // The note repeats its row's WHO and SEQ, so a memo block written by two workers would show as
    // a mismatch.
    EXPECT_EQ(table.get("NOTE")->str(), "worker " + std::to_string(who) + " row " + std::to_string(seq))
        << "record " << r;
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kWorkers * kAppendsEach));
}

}  // namespace
}  // namespace lorgis::storage
