// Two processes change one index at the same time, each under the index's
// lock; afterwards the file is sound and holds the entries of both.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ntx_test_util.h"
#include "storage/ntx_cursor.h"
#include "storage/ntx_index.h"
#include "storage/ntx_verify.h"

namespace lorgis::storage {
namespace {

constexpr std::uint32_t kPerProcess = 8000;

// Inserts records first, first + 2, ... and reads between the inserts.
bool insert_every_other(const std::string& path, std::uint32_t first, int start_fd) {
  char go;
  if (start_fd >= 0 && read(start_fd, &go, 1) != 1) return false;
  auto ix = NtxIndex::open(path);
  if (!ix) return false;
  NtxCursor c(*ix.value());
  for (std::uint32_t i = 0; i < kPerProcess; ++i) {
    const std::uint32_t r = first + 2 * i;
    auto added = ix.value()->insert(ntxtest::test_key(r * 7 % 1000), r);
    if (!added || !added.value()) return false;
    if (!c.seek(ntxtest::test_key(r * 7 % 1000)).ok() || !c.found()) return false;
    if (i % 50 == 0 && !c.key_no().ok()) return false;
  }
  return true;
}

TEST(NtxProcesses, TwoWritersLeaveASoundIndex) {
  ntxtest::TempFolder dir;
  const std::string path = dir.file("shared.ntx");
  {
    auto ix = NtxIndex::create(path, ntxtest::test_spec(), NtxEntries{});
    ASSERT_TRUE(ix.ok());
  }
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[1]);
    _exit(insert_every_other(path, 2, fds[0]) ? 0 : 1);
  }
  close(fds[0]);
  ASSERT_EQ(write(fds[1], "g", 1), 1);
  close(fds[1]);
  const bool mine = insert_every_other(path, 1, -1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(mine);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  NtxVerifyOptions opt;
  opt.record_count = 2 * kPerProcess;
  opt.expected_key = [](std::uint32_t r) -> Result<std::string> { return ntxtest::test_key(r * 7 % 1000); };
  auto rep = verify_ntx_file(path, opt);
  ASSERT_TRUE(rep.ok());
  EXPECT_TRUE(rep->ok()) << rep->describe();
  auto ix = NtxIndex::open(path);
  ASSERT_TRUE(ix.ok());
  EXPECT_EQ(ix.value()->key_count().value(), 2 * kPerProcess);
}

TEST(NtxProcesses, HeldLockIsReportedAsRetryable) {
  ntxtest::TempFolder dir;
  const std::string path = dir.file("busy.ntx");
  auto ix = NtxIndex::create(path, ntxtest::test_spec(), NtxEntries{});
  ASSERT_TRUE(ix.ok());
  ASSERT_TRUE(ix.value()->begin_update().ok());
  NtxOpenOptions quick;
  quick.lock_attempts = 2;
  auto other = NtxIndex::open(path, quick);  // another open file: its locks conflict
  ASSERT_FALSE(other.ok());
  EXPECT_EQ(other.error().kind, ErrorKind::kLock);
  EXPECT_TRUE(other.error().can_retry);
  ASSERT_TRUE(ix.value()->end_update().ok());
  auto later = NtxIndex::open(path, quick);
  ASSERT_TRUE(later.ok());
  auto added = later.value()->insert(ntxtest::test_key(1), 1);
  ASSERT_TRUE(added.ok());
  EXPECT_TRUE(added.value());
}

}  // namespace
}  // namespace lorgis::storage
