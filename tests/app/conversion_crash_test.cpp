// A conversion killed at any point leaves the table whole: either the old
// structure with every live record or the new one with every live record.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/conversion.h"
#include "storage/dbf.h"
#include "xbase/strings.h"

namespace lorgis::app {
namespace {

using storage::DbfTable;
using storage::FieldSpec;
using storage::ShareMode;

constexpr int kRecords = 120;

const std::vector<FieldSpec> kOld = {{"CODE", 'N', 5, 0}, {"NAME", 'C', 12, 0}, {"SUMMA", 'C', 10, 0}};
const std::vector<FieldSpec> kNew = {{"CODE", 'N', 6, 0}, {"NAME", 'C', 12, 0}, {"SUMMA", 'N', 12, 2},
                                     {"ADDED", 'D', 8, 0}};

class ConversionCrash : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lorgis-conv-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl + "/";
    path_ = dir_ + "TARIFF.dbf";
    auto t = DbfTable::create(path_, kOld);
    ASSERT_TRUE(t.ok());
    for (int i = 1; i <= kRecords; ++i) {
      ASSERT_TRUE((*t)->append().ok());
      ASSERT_TRUE((*t)->put("CODE", i).ok());
      ASSERT_TRUE((*t)->put("NAME", "N" + std::to_string(i)).ok());
      ASSERT_TRUE((*t)->put("SUMMA", std::to_string(i) + ".25").ok());
    }
    ASSERT_TRUE((*t)->close().ok());
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // The table is whole: one of the two structures and every record intact.
  void expect_whole(bool* is_new) {
    auto t = DbfTable::open(path_, ShareMode::kReadOnly);
    ASSERT_TRUE(t.ok()) << t.error().describe();
    *is_new = (*t)->field_count() == static_cast<int>(kNew.size());
    ASSERT_EQ(*(*t)->record_count(), static_cast<std::uint32_t>(kRecords));
    for (int i = 1; i <= kRecords; ++i) {
      ASSERT_TRUE((*t)->go_to(static_cast<std::uint32_t>(i)).ok());
      EXPECT_DOUBLE_EQ((*(*t)->get("CODE")).num(), i);
      EXPECT_EQ(std::string(xbase::rtrim((*(*t)->get("NAME")).str())), "N" + std::to_string(i));
      auto s = *(*t)->get("SUMMA");
      if (*is_new) {
        EXPECT_DOUBLE_EQ(s.num(), i + 0.25) << i;
      } else {
        EXPECT_EQ(std::string(xbase::rtrim(s.str())), std::to_string(i) + ".25");
      }
    }
  }

  std::string dir_, path_;
};

TEST_P(ConversionCrash, KilledProcessLeavesOldOrNewTableWhole) {
  const std::string target = GetParam();
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ConversionOptions o;
    o.on_point = [&](std::string_view p) {
      if (p == target) {
        if (target == "copied 60") ::kill(::getpid(), SIGKILL);
        ::_exit(3);
      }
    };
    (void)convert_table(path_, kNew, o);
    ::_exit(4);  // the point was never reached
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE((WIFEXITED(status) && WEXITSTATUS(status) == 3) || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL))
      << "the child did not stop at " << target;

  bool is_new = false;
  expect_whole(&is_new);
  const bool switched = target == "renamed" || target == "done";
  EXPECT_EQ(is_new, switched) << target;

  // A later run finishes the work (a stale partial copy does not hinder it).
  ConversionResult again = convert_table(path_, kNew);
  EXPECT_EQ(again.outcome, ConversionOutcome::kConverted) << again.error.describe();
  expect_whole(&is_new);
  EXPECT_TRUE(is_new);
  EXPECT_FALSE(std::filesystem::exists(conversion_temp_path(path_)));
}

INSTANTIATE_TEST_SUITE_P(Points, ConversionCrash,
                         ::testing::Values("copied 1", "copied 60", "copied 120", "synced", "backup", "renamed",
                                           "done"));

}  // namespace
}  // namespace lorgis::app
