#include "platform/process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/file.h"
#include "common/temp_dir.h"

namespace lorgis::platform {
namespace {

using lorgis::testing::TempDir;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(RunProgram, ArgumentsReachTheProgramLiterally) {
  TempDir dir;
  const std::vector<std::string> names = {"a b", "x;rm -rf y", "$(echo z)", "'q'\"w\"", "p|q&r>s", "*"};
  for (const std::string& name : names) {
    auto code = run_program("/usr/bin/touch", {"--", dir.file(name)});
    ASSERT_TRUE(code.ok()) << name;
    EXPECT_EQ(*code, 0) << name;
    EXPECT_TRUE(file_exists(dir.file(name))) << name;
  }
}

TEST(RunProgram, ArgumentListIsKeptInOrder) {
  TempDir dir;
  std::string out = dir.file("args");
  auto code = run_program("/bin/sh", {"-c", "for a; do printf '%s\\n' \"$a\" >> \"$0\"; done", out,
                                      "one two", "", "$HOME", "`id`"});
  ASSERT_TRUE(code.ok());
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(slurp(out), "one two\n\n$HOME\n`id`\n");
}

TEST(RunProgram, ExitCodeAndStandardInput) {
  TempDir dir;
  std::string in = dir.file("in");
  std::ofstream(in) << "hello";
  ProcessOptions options;
  options.stdin_path = in;
  auto code = run_program("/bin/sh", {"-c", "test \"$(cat)\" = hello && exit 7; exit 1"}, options);
  ASSERT_TRUE(code.ok());
  EXPECT_EQ(*code, 7);
}

TEST(RunProgram, StartsInTheWorkingFolderGiven) {
  TempDir dir;
  ProcessOptions options;
  options.working_folder = dir.path();
  auto code = run_program("/bin/sh", {"-c", "echo here > left.txt"}, options);
  ASSERT_TRUE(code.ok());
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(slurp(dir.file("left.txt")), "here\n");
}

TEST(RunProgram, RefusesRelativeAndMissingPrograms) {
  auto relative = run_program("touch", {"x"});
  ASSERT_FALSE(relative.ok());
  EXPECT_EQ(relative.error().kind, ErrorKind::kArgument);
  auto missing = run_program("/nonexistent/program", {});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, ErrorKind::kOpen);
}

}  // namespace
}  // namespace lorgis::platform
