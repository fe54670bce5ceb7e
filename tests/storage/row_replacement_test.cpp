// Rows of a shared table replaced as one step: killed at any point, failed
// by a full disk or kept out by a lock, the table afterwards holds the old
// rows or the new ones, whole, its index complete, and the log record once
// exactly when the new rows are in.
#include "storage/row_replacement.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/temp_dir.h"
#include "platform/fault_file.h"
#include "platform/file.h"
#include "storage/dbf_locks.h"
#include "storage/ntx_verify.h"
#include "storage/workspace.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::storage {
namespace {

using lorgis::testing::TempDir;
using xbase::Value;

// Rows as (group, number); group 1 is what a replacement swaps.
using Rows = std::vector<std::pair<int, int>>;

const Rows kOld = {{1, 1}, {2, 6}, {1, 2}, {2, 7}, {1, 3}, {1, 4}, {2, 8}, {1, 5}};
const Rows kNewOnes = {{1, 101}, {1, 102}, {1, 103}, {1, 104}, {1, 105}, {1, 106}, {1, 107}};

Rows sorted(Rows r) {
  std::sort(r.begin(), r.end());
  return r;
}

Rows expected_new() {
  Rows r;
  for (auto g : kOld)
    if (g.first != 1) r.push_back(g);
  for (auto g : kNewOnes) r.push_back(g);
  return sorted(r);
}

class ReplaceFixture {
 public:
  ReplaceFixture() {
    auto t = DbfTable::create(table(), {{"GRP", 'N', 2, 0}, {"NPP", 'N', 5, 0}, {"NAME", 'C', 8, 0}});
    EXPECT_TRUE(t.ok());
    EXPECT_TRUE((*t)->close().ok());
    auto l = DbfTable::create(log(), {{"NPP", 'N', 5, 0}, {"STAMP", 'C', 8, 0}});
    EXPECT_TRUE(l.ok());
    EXPECT_TRUE((*l)->close().ok());
    Workspace ws;
    auto a = ws.use(table(), "T", ShareMode::kExclusive);
    EXPECT_TRUE(a.ok());
    EXPECT_TRUE((*a)->create_index(index(), "STR(GRP,2)+STR(NPP,5)").ok());
    for (auto [g, n] : kOld) {
      EXPECT_TRUE((*a)->append().ok());
      EXPECT_TRUE((*a)->put("GRP", Value(g)).ok());
      EXPECT_TRUE((*a)->put("NPP", Value(n)).ok());
      EXPECT_TRUE((*a)->put("NAME", Value("OLD" + std::to_string(n))).ok());
    }
    EXPECT_TRUE(ws.close_all().ok());
  }

  std::string table() const { return dir_.file("T2025.DBF"); }
  std::string index() const { return dir_.file("t20251.ntx"); }
  std::string log() const { return dir_.file("HDR.DBF"); }
  const TempDir& dir() const { return dir_; }

  // The replacement of group 1: its records, the new rows, one log record.
  RowReplacement request() const {
    RowReplacement r;
    r.indexes = {index()};
    for (std::size_t i = 0; i < kOld.size(); ++i)
      if (kOld[i].first == 1) r.remove.push_back(static_cast<std::uint32_t>(i + 1));
    for (auto [g, n] : kNewOnes)
      r.rows.push_back(" " + xbase::str(g, 2) + xbase::str(n, 5) + xbase::padr("NEW" + std::to_string(n), 8));
    r.log_table = log();
    r.log_record = " " + xbase::str(2025, 5) + "12:00:00";
    return r;
  }

  // The visible rows; the index is checked against the table on the way.
  Rows rows() const {
    Workspace ws;
    auto a = ws.use(table(), "T", ShareMode::kShared);
    EXPECT_TRUE(a.ok()) << a.error().describe();
    if (!a.ok()) return {};
    auto count = (*a)->last_rec();
    Rows out;
    std::vector<std::string> keys(*count + 1);
    for (std::uint32_t r = 1; r <= *count; ++r) {
      EXPECT_TRUE((*a)->go_to(r).ok());
      const int g = static_cast<int>((*a)->get("GRP")->num()), n = static_cast<int>((*a)->get("NPP")->num());
      keys[r] = xbase::str(g, 2) + xbase::str(n, 5);
      if (!(*a)->deleted()) out.emplace_back(g, n);
    }
    NtxVerifyOptions opt;
    opt.record_count = *count;
    opt.expected_key = [&](std::uint32_t r) -> Result<std::string> { return keys[r]; };
    auto rep = verify_ntx_file(index(), opt);
    EXPECT_TRUE(rep.ok() && rep->ok()) << (rep.ok() ? rep->describe() : rep.error().describe());
    return sorted(out);
  }

  int log_records() const {
    auto l = DbfTable::open(log(), ShareMode::kReadOnly);
    EXPECT_TRUE(l.ok());
    return l.ok() ? static_cast<int>(*(*l)->record_count()) : -1;
  }

  bool journal_left() const { return std::filesystem::exists(replace_journal_path(table())); }

 private:
  TempDir dir_;
};

Status replace(const ReplaceFixture& f, const ReplaceOptions& o = {}) {
  auto lock = ReplaceLock::take(f.table(), o.opener);
  if (!lock.ok()) return lock.take_error();
  LORGIS_TRY(finish_replacement(**lock, o));
  return replace_rows(**lock, f.request(), o);
}

TEST(RowReplacement, ReplacesTheRowsAndLogsOnce) {
  ReplaceFixture f;
  ASSERT_TRUE(replace(f).ok());
  EXPECT_EQ(f.rows(), expected_new());
  EXPECT_EQ(f.log_records(), 1);
  EXPECT_FALSE(f.journal_left());
}

TEST(RowReplacement, OneHolderOfTheLockAtATime) {
  ReplaceFixture f;
  auto first = ReplaceLock::take(f.table());
  ASSERT_TRUE(first.ok());
  auto second = ReplaceLock::take(f.table());
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error().kind, ErrorKind::kLock);
  first->reset();
  EXPECT_TRUE(ReplaceLock::take(f.table()).ok());
}

TEST(RowReplacement, AHeldRecordKeepsTheTableAsItWas) {
  ReplaceFixture f;
  auto other = DbfTable::open(f.table(), ShareMode::kShared);
  ASSERT_TRUE(other.ok());
  ASSERT_TRUE((*other)->lock_record(3).ok());
  int asked = 0;
  ReplaceOptions o;
  o.wait_file_lock = [&](int attempt) {
    asked = attempt;
    return attempt < 3;
  };
  Status s = replace(f, o);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().kind, ErrorKind::kLock);
  EXPECT_EQ(asked, 3);
  EXPECT_FALSE(f.journal_left());
  other->reset();
  EXPECT_EQ(f.rows(), sorted(kOld));
  EXPECT_EQ(f.log_records(), 0);
}

TEST(RowReplacement, ATornJournalIsDroppedAndTheOldRowsStay) {
  ReplaceFixture f;
  const std::string torn = f.dir().file("T2025~rp.new");
  std::ofstream(torn) << "lorgis replace 1\nbase 8\nrecl";
  EXPECT_TRUE(finish_replacements(f.dir().path()).empty());
  auto lock = ReplaceLock::take(f.table());
  ASSERT_TRUE(lock.ok());
  ASSERT_TRUE(finish_replacement(**lock).ok());
  EXPECT_FALSE(std::filesystem::exists(torn));
  EXPECT_EQ(f.rows(), sorted(kOld));
}

// The replacement in a child process that kills itself at `point` (the
// child of a redo when `redo`).
void die_at(const ReplaceFixture& f, const std::string& point, bool redo) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ReplaceOptions o;
    o.on_point = [&](std::string_view p) {
      if (p == point) ::kill(::getpid(), SIGKILL);
    };
    auto lock = ReplaceLock::take(f.table());
    if (!lock.ok()) _exit(3);
    Status s = redo ? finish_replacement(**lock, o) : replace_rows(**lock, f.request(), o);
    _exit(s.ok() ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child did not reach " << point;
}

TEST(RowReplacement, KilledAtAnyPointTheNextFinishCompletesIt) {
  for (const std::string point : {"journal", "removed 1", "removed 5", "appended 1", "appended 4", "appended 7",
                                  "replaced", "logged"}) {
    ReplaceFixture f;
    die_at(f, point, false);
    ASSERT_TRUE(f.journal_left()) << point;
    auto done = finish_replacements(f.dir().path());
    ASSERT_EQ(done.size(), 1u) << point;
    EXPECT_EQ(f.rows(), expected_new()) << point;
    EXPECT_EQ(f.log_records(), 1) << point;
    EXPECT_FALSE(f.journal_left()) << point;
  }
}

TEST(RowReplacement, ARedoKilledInTheMiddleIsRedoneAgain) {
  for (const std::string point : {"removed 2", "appended 3", "replaced"}) {
    ReplaceFixture f;
    die_at(f, "appended 5", false);
    die_at(f, point, true);
    EXPECT_EQ(finish_replacements(f.dir().path()).size(), 1u) << point;
    EXPECT_EQ(f.rows(), expected_new()) << point;
    EXPECT_EQ(f.log_records(), 1) << point;
  }
}

// The redo cuts what the crashed attempt appended only under the table's
// file lock: a program holding that lock keeps the table as it found it
// until it lets go.
TEST(RowReplacement, ARedoCutsTheTailOnlyUnderTheFileLock) {
  ReplaceFixture f;
  die_at(f, "appended 4", false);
  auto other = platform::open_file(f.table(), platform::OpenMode::kReadWrite);
  ASSERT_TRUE(other.ok());
  ASSERT_TRUE((*other)->try_lock(kFileLockRange, platform::LockKind::kExclusive).ok());
  const auto held_size = std::filesystem::file_size(f.table());
  int asked = 0;
  ReplaceOptions o;
  o.wait_file_lock = [&](int attempt) {
    asked = attempt;
    EXPECT_EQ(std::filesystem::file_size(f.table()), held_size) << "cut while the file lock was held";
    if (attempt == 2) EXPECT_TRUE((*other)->unlock(kFileLockRange).ok());
    return attempt < 5;
  };
  EXPECT_EQ(finish_replacements(f.dir().path(), nullptr, o).size(), 1u);
  EXPECT_EQ(asked, 2);
  other->reset();
  EXPECT_EQ(f.rows(), expected_new());
  EXPECT_EQ(f.log_records(), 1);
  EXPECT_FALSE(f.journal_left());
}

TEST(RowReplacement, AFullDiskAtAnyWriteLeavesOldOrNewRowsWhole) {
  int old_seen = 0, new_seen = 0;
  for (int writes = 0; writes < 80; ++writes) {
    ReplaceFixture f;
    auto plan = std::make_shared<platform::FaultPlan>();
    plan->writes_before_failure = writes;
    ReplaceOptions o;
    o.opener = platform::faulty_opener(plan);
    Status s = replace(f, o);
    if (s.ok()) {
      EXPECT_EQ(plan->failed_writes, 0) << writes;
    }
    // The next start, with the disk freed.
    (void)finish_replacements(f.dir().path());
    const Rows now = f.rows();
    const bool is_new = now == expected_new();
    EXPECT_TRUE(is_new || now == sorted(kOld)) << "after " << writes << " writes";
    EXPECT_EQ(f.log_records(), is_new ? 1 : 0) << writes;
    EXPECT_FALSE(f.journal_left()) << writes;
    ++(is_new ? new_seen : old_seen);
  }
  EXPECT_GT(old_seen, 0);
  EXPECT_GT(new_seen, 0);
}

}  // namespace
}  // namespace lorgis::storage
