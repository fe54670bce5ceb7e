// A process killed inside the rebuild of a working copy leaves the working
// name whole or absent, never a half copy, and the next run succeeds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "import/intake/intake.h"
#include "intake_fixture.h"
#include "platform/file.h"
#include "xbase/strings.h"

namespace lorgis::import {
namespace {

using namespace testing_intake;
using xbase::Value;

constexpr int kRecords = 40;

std::vector<Row> rows() {
  std::vector<Row> r;
  for (int i = 1; i <= kRecords; ++i) r.push_back({{"GUID1", Value("G" + std::to_string(i))}, {"PLACE", Value(1)}});
  return r;
}

// The table at `path` opens and holds every record; returns its field count.
int whole_table(const std::string& path) {
  auto t = storage::DbfTable::open(path, storage::ShareMode::kReadOnly);
  if (!t.ok()) return -1;
  auto n = (*t)->record_count();
  if (!n.ok() || *n != kRecords) return -1;
  if (!(*t)->go_to(kRecords).ok()) return -1;
  if (std::string(xbase::rtrim((*t)->get("GUID1")->str())) != "G" + std::to_string(kRecords)) return -1;
  return (*t)->field_count();
}

// Runs the intake in a child process that kills itself at `point`. In the
// background the copy's sync and rename go on while the child writes into
// every record of the copy, as the checks do.
void run_and_die(const std::string& root, const std::string& incoming, const std::string& point, bool background) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    IntakeWorld w;
    w.settings.CPATHIMP = root + "/imp/";
    w.unattended();
    if (!w.open_src(incoming)) _exit(3);
    IntakeOptions o;
    o.copy_block = 16;  // the first points come with part of the records written
    o.on_point = [&](std::string_view p) {
      if (p == point) ::kill(::getpid(), SIGKILL);
    };
    ReplaceInBackground replace;
    if (background) o.replace = &replace;
    std::string path = FCRNATIVE(w.env, w.ctx, incoming, nullptr, o);
    if (path.empty()) _exit(2);
    if (background) {
      storage::WorkArea* src = w.ws.find("SRC");
      for (std::uint32_t r = 1; r <= kRecords; ++r)
        if (!src->go_to(r).ok() || !src->put("PLACE", Value(2)).ok() || !src->commit().ok()) _exit(4);
      if (!working_copy_in_place(w.env, w.ctx, replace)) _exit(5);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child did not reach " << point;
}

TEST(IntakeCrash, WorkingCopyIsWholeOrAbsent) {
  const int base = static_cast<int>(base_fields().size());
  for (bool background : {false, true})
  for (bool in_place : {false, true}) {
    std::vector<std::string> points = {"copied 1", "copied 20", "copied 40", "synced", "renamed"};
    // In place the received file keeps a second name while the copy replaces it.
    if (in_place) points.insert(points.end() - 1, "set aside");
    for (const std::string& point : points) {
      testing::TempDir dir;
      std::filesystem::create_directories(dir.path() + "/imp");
      std::filesystem::create_directories(dir.path() + "/in");
      const std::string working = dir.path() + "/imp/N0122405.DBF";
      const std::string incoming = in_place ? working : dir.path() + "/in/p.dbf";
      make_table(incoming, base_fields(), rows());
      run_and_die(dir.path(), incoming, point, background);

      const std::string what =
          std::string(background ? "in the background, " : "") + (in_place ? "in place, " : "copy, ") + point;
      if (std::filesystem::exists(working)) {
        const int fields = whole_table(working);
        EXPECT_GT(fields, 0) << what;
        // In place the name holds the received file or the whole new copy.
        if (!in_place) {
          EXPECT_GT(fields, base) << what;
        }
      } else {
        EXPECT_FALSE(in_place) << what << ": the received file vanished";
      }
      // The next run finds whatever was left and makes a whole copy.
      IntakeWorld w;
      w.settings.CPATHIMP = dir.path() + "/imp/";
      w.unattended();
      ASSERT_TRUE(w.open_src(incoming)) << what;
      EXPECT_EQ(FCRNATIVE(w.env, w.ctx, incoming, nullptr), working) << what;
      ASSERT_TRUE(w.ws.close("SRC").ok());
      EXPECT_GT(whole_table(working), base) << what;
      EXPECT_FALSE(std::filesystem::exists(rebuild_temp_path(working))) << what;
      platform::wait_for_background_removals();
      EXPECT_FALSE(std::filesystem::exists(replaced_copy_path(working))) << what;
    }
  }
}

}  // namespace
}  // namespace lorgis::import
