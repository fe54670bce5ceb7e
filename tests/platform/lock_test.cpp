// Byte-range locks seen from a second process: the only view that proves
// anything, since the OS never refuses a process its own locks.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/file.h"
#include "common/temp_dir.h"

namespace lorgis::platform {
namespace {

using lorgis::testing::TempDir;

constexpr LockRange kRange{1'000'000'000, 10};

// A child process that answers lock probes over pipes: for each command byte
// 'X' (exclusive) or 'S' (shared) it tries the lock on its own open of the
// file, replies '1' or '0' and releases what it got; 'Q' ends it.
class Prober {
 public:
  explicit Prober(const std::string& path) {
    if (pipe(to_child_) != 0 || pipe(from_child_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(to_child_[1]);
      close(from_child_[0]);
      auto f = open_file(path, OpenMode::kReadWrite);
      char cmd;
      while (read(to_child_[0], &cmd, 1) == 1 && cmd != 'Q') {
        char reply = '0';
        if (f.ok()) {
          Status s = (*f)->try_lock(kRange, cmd == 'S' ? LockKind::kShared : LockKind::kExclusive);
          if (s.ok()) {
            reply = '1';
            (void)(*f)->unlock(kRange);
          } else if (s.error().kind == ErrorKind::kLock && s.error().can_retry) {
            reply = '0';
          } else {
            reply = 'E';
          }
        }
        if (write(from_child_[1], &reply, 1) != 1) break;
      }
      _exit(0);
    }
    close(to_child_[0]);
    close(from_child_[1]);
  }
  ~Prober() {
    char q = 'Q';
    if (write(to_child_[1], &q, 1) == 1) {}
    close(to_child_[1]);
    close(from_child_[0]);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  // '1' granted, '0' refused, 'E' some other failure.
  char ask(char kind) {
    char reply = '?';
    if (write(to_child_[1], &kind, 1) != 1 || read(from_child_[0], &reply, 1) != 1) return '?';
    return reply;
  }

 private:
  int to_child_[2] = {-1, -1};
  int from_child_[2] = {-1, -1};
  pid_t pid_ = -1;
};

TEST(Lock, SecondProcessIsRefusedWhileTheFirstHoldsTheLock) {
  TempDir dir;
  const std::string path = dir.file("t.dbf");
  auto f = create_file(path, CreateMode::kNew);
  ASSERT_TRUE(f.ok());
  Prober other(path);
  EXPECT_EQ(other.ask('X'), '1');
  ASSERT_TRUE((*f)->try_lock(kRange, LockKind::kExclusive).ok());
  EXPECT_EQ(other.ask('X'), '0');
  EXPECT_EQ(other.ask('S'), '0');
  EXPECT_EQ(*(*f)->probe_lock(kRange, LockKind::kExclusive), LockProbe::kFree);  // our own lock
  ASSERT_TRUE((*f)->unlock(kRange).ok());
  EXPECT_EQ(other.ask('X'), '1');
}

TEST(Lock, ClosingAnotherDescriptorOfTheFileKeepsTheLock) {
  TempDir dir;
  const std::string path = dir.file("t.dbf");
  auto f = create_file(path, CreateMode::kNew);
  ASSERT_TRUE(f.ok());
  ASSERT_TRUE((*f)->try_lock(kRange, LockKind::kExclusive).ok());
  {
    auto second = open_file(path, OpenMode::kReadOnly);
    ASSERT_TRUE(second.ok());
  }  // closed here; a classic per-process lock would be gone now
  Prober other(path);
  EXPECT_EQ(other.ask('X'), '0');
}

TEST(Lock, SharedLocksCoexistAndExcludeExclusiveOnes) {
  TempDir dir;
  const std::string path = dir.file("t.dbf");
  auto f = create_file(path, CreateMode::kNew);
  ASSERT_TRUE(f.ok());
  ASSERT_TRUE((*f)->try_lock(kRange, LockKind::kShared).ok());
  Prober other(path);
  EXPECT_EQ(other.ask('S'), '1');
  EXPECT_EQ(other.ask('X'), '0');
}

TEST(Lock, TwoOpensInOneProcessExcludeEachOther) {
  TempDir dir;
  const std::string path = dir.file("t.dbf");
  auto a = create_file(path, CreateMode::kNew);
  auto b = open_file(path, OpenMode::kReadWrite);
  ASSERT_TRUE(a.ok() && b.ok());
  ASSERT_TRUE((*a)->try_lock(kRange, LockKind::kExclusive).ok());
  Status s = (*b)->try_lock(kRange, LockKind::kExclusive);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().kind, ErrorKind::kLock);
  EXPECT_TRUE(s.error().can_retry);
  EXPECT_EQ(*(*b)->probe_lock(kRange, LockKind::kShared), LockProbe::kHeldByOther);
}

}  // namespace
}  // namespace lorgis::platform
