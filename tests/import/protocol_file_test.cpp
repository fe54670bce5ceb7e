/*
 * Runs FWRERRFILE on real files in a temporary folder and looks at both what reaches the disk and
 * what the user is told. One test covers good writes, the other a write that fails on the second
 * line through a fault plan given to the opener. Env gathers console lines, tones and dialog
 * texts, so they can be compared after the call.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "app/app_settings.h"
#include "common/temp_dir.h"
#include "import/core/protocol_file.h"
#include "platform/fault_file.h"

namespace lorgis::import {
namespace {

using S = std::string;

// Members are initialised in the order they are declared, so those env is built from must stay
// above it. Both callbacks capture this: an Env must not be copied, or the copy's callbacks would
// record into the first one.
struct Env {
  app::AppSettings settings = app::make_app_settings();
  storage::Workspace ws;
  screen::RecordingDialog dialog;
  ImportEnv env{settings, ws, dialog, "/"};
  std::vector<std::string> console;
  std::vector<int> tones;
  Env() {
    env.console = [this](std::string_view l) { console.emplace_back(l); };
    env.tone = [this](int f, double) { tones.push_back(f); };
  }
};

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ProtocolFile, LinesEndInCrLfAndOthersCannotRead) {
  testing::TempDir dir;
  Env e;
  ProtocolFile f;
  ASSERT_TRUE(f.create(dir.file("n0011.txt")).ok());
  EXPECT_FALSE(f.written);
  EXPECT_TRUE(FWRERRFILE(e.env, true, f, "first"));
  EXPECT_TRUE(FWRERRFILE(e.env, true, f, S("второй"_cp)));
  EXPECT_TRUE(f.written);
  EXPECT_EQ(read_all(f.name), "first\r\n" + S("второй"_cp) + "\r\n");
  struct stat st;
  ASSERT_EQ(::stat(f.name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0660u);
}

TEST(ProtocolFile, FailedWriteTellsAndCloses) {
  const struct {
    const char* name;
    int err;
    bool unattended;
    std::vector<std::string> console;
    std::string dialog;
  } cases[] = {
      {"full disk, unattended", ENOSPC, true,
       {S("  Нет места для записи в файл "_cp) + "@", S("  Отмена приема"_cp)}, ""},
      {"i/o error, unattended", EIO, true,
       {S("  Код ошибки29 при записи в файл "_cp) + "@", S("  Отмена приема"_cp)}, ""},
      {"full disk, interactive", ENOSPC, false, {},
       S("ask Сообщение|Нет места для записи в файл "_cp) + "@ [" + S("Отмена приема"_cp) + "] -> 1"},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    Env e;
    auto plan = std::make_shared<platform::FaultPlan>();
    // One write goes through and the next fails, so "one" is stored and "two" meets write_errno.
    plan->writes_before_failure = 1;
    plan->write_errno = c.err;
    ProtocolFile f;
    ASSERT_TRUE(f.create(dir.file("e.txt"), platform::faulty_opener(plan)).ok());
    EXPECT_TRUE(FWRERRFILE(e.env, c.unattended, f, "one"));
    EXPECT_FALSE(FWRERRFILE(e.env, c.unattended, f, "two")) << c.name;
    EXPECT_FALSE(f.is_open());
    EXPECT_EQ(e.tones, (std::vector<int>{400, 800, 400})) << c.name;
    auto expect = c.console;
    // '@' stands for the file's name, known only once the case's temporary folder exists.
    for (auto& l : expect)
      if (auto p = l.find('@'); p != std::string::npos) l.replace(p, 1, f.name);
    EXPECT_EQ(e.console, expect) << c.name;
    if (!c.dialog.empty()) {
      std::string d = c.dialog;
      d.replace(d.find('@'), 1, f.name);
      ASSERT_FALSE(e.dialog.transcript().empty());
      EXPECT_EQ(e.dialog.transcript().back(), d);
    }
    EXPECT_EQ(read_all(f.name), "one\r\n");
  }
}

}  // namespace
}  // namespace lorgis::import
