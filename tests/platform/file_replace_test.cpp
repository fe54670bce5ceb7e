// Files replaced whole: a failed write leaves the old file as it was and no
// temporary file behind.
#include "platform/file_replace.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <cerrno>
#include <memory>

#include "platform/fault_file.h"

namespace lorgis::platform {
namespace {

// The test framework builds a new fixture for each test, so every test begins with an empty
// folder. The process number in the folder's name keeps test processes that run at the same time
// apart.
class FileReplaceTest : public ::testing::Test {
 protected:
  FileReplaceTest() : folder(std::filesystem::temp_directory_path() / ("replace_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(folder);
  }
  ~FileReplaceTest() override { std::filesystem::remove_all(folder); }
  std::string path(const char* name) const { return (folder / name).string(); }
  // Counts whatever lies directly in the folder under any name, so a temporary file left behind
  // shows up without the test knowing its name.
  int entries() const {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
    return n;
  }
  std::filesystem::path folder;
};

TEST_F(FileReplaceTest, ReplacesAndReadsBack) {
  ASSERT_TRUE(replace_whole_file(path("a.set"), "first").ok());
  ASSERT_TRUE(replace_whole_file(path("a.set"), "second, longer").ok());
  auto back = read_whole_file(path("a.set"));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, "second, longer");
  EXPECT_EQ(entries(), 1);
  EXPECT_EQ(read_whole_file(path("missing")).error().os_error, ENOENT);
}

TEST_F(FileReplaceTest, AFailedWriteLeavesTheOldFileWhole) {
  ASSERT_TRUE(replace_whole_file(path("a.set"), "old content").ok());
  auto plan = std::make_shared<FaultPlan>();
  // No write is let through, so the very first one of the replacement fails.
  plan->writes_before_failure = 0;
  Status s = replace_whole_file(path("a.set"), "new content", faulty_opener(plan));
  EXPECT_FALSE(s.ok());
  // Shows that the failure came from the planned fault and not from an earlier step such as
  // opening the file.
  EXPECT_EQ(plan->failed_writes, 1);
  EXPECT_EQ(*read_whole_file(path("a.set")), "old content");
  EXPECT_EQ(entries(), 1);
}

TEST_F(FileReplaceTest, MakesMissingFolders) {
  // Neither level exists yet. The slash at the end also lets a file name be appended directly
  // below.
  const std::string deep = (folder / "x" / "y").string() + "/";
  ASSERT_TRUE(make_folders(deep).ok());
  EXPECT_TRUE(replace_whole_file(deep + "f", "z").ok());
}

}  // namespace
}  // namespace lorgis::platform
