// Failed opens at start-up on a default installation, through the real
// run-time error handler over the headless screen: a missing or damaged
// index or table reaches the handler in the system's words, "Создать"
// rebuilds only what is broken, "Повтоpить" tries again, "Завершить" ends
// the run with code 1; only a sharing violation takes the quiet path.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/install.h"
#include "demo_installation.h"
#include "app/startup.h"
#include "app/year_menu.h"
#include "platform/file.h"
#include "screen/error_handler.h"
#include "screen/recreate_hook.h"
#include "screen/shell.h"
#include "screen/wm_fixture.h"
#include "storage/dbf.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::app {
namespace {

using screen::K_ENTER;
using screen::K_ESC;
using screen::K_LEFT;
using storage::DbfTable;
using storage::ShareMode;

// Streaming the buffer copies the file unchanged, line ends and zero bytes included. A file that
// cannot be opened gives an empty string, so a missing file shows up in a test as unequal text.
std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces the whole file. The temporary stream is destroyed at the end of the statement, so the
// bytes are written and the file is closed before the next line runs.
void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class StartupErrorsTest : public screen::testing::WmTest {
 protected:
  // mkdtemp fills in the XXXXXX in place, so `tmpl` then holds the real folder name. If it fails,
  // `root` stays empty, and the destructor takes that as nothing to delete.
  StartupErrorsTest() : env(wm) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lorgis-starterr-XXXXXX").string();
    root = mkdtemp(tmpl.data()) ? tmpl + "/" : std::string();
    home = root + "inst/";
    testing::make_demo_installation(home);
    ws_settings.temp_root = root + "tmp/";
    ws_settings.workstation_folder = root + "ws/";
    env.log_folder = root;
    env.err = &err;
    env.clock_line = [] { return std::string("14.12.2026 18:00:00"); };
    // Copies all 25 screen rows as text. A picture equal to the last one kept is dropped, so a box
    // seen by several waits in a row is stored once.
    wm.routines["look"] = [this] {
      std::string shown;
      for (int r = 0; r < 25; ++r) shown += text::to_utf8(term.row_bytes(r)) + "\n";
      if (boxes.empty() || boxes.back() != shown) boxes.push_back(shown);
    };
    // Ties the routine to waiting for input: the box is captured while it is on the screen, before
    // the queued key closes it.
    wm.trap_input = "look";
  }
  // The hook outlives the test, so it is cleared before `startup` goes; otherwise the next test
  // could reach a dictionary that no longer exists. The tables are closed before their folder is
  // removed.
  ~StartupErrorsTest() override {
    screen::recreate_hook() = screen::RecreateHook{};
    (void)ws.close_all();
    std::error_code ec;
    if (!root.empty()) std::filesystem::remove_all(root, ec);
  }

  // Builds a new Startup on the same workspace at each call, with the date fixed at March 2025.
  // The error callback must be in place before MAIN_, because MAIN_ already opens the tables.
  Startup::Outcome start() {
    startup = std::make_unique<Startup>(app, screen_settings, ws, memvars, dialog, ws_settings, home);
    startup->today = [] { return std::pair<int, int>(2025, 3); };
    // Joins the dictionary to the real handler: only the answer kRetry becomes true. An ending
    // does not return here at all; it leaves as a ProgramExit exception.
    startup->dictionary().open_error = [this](const Error& e) {
      return screen::TARVOERROR(env, screen::error_record(e)) == screen::ErrorAnswer::kRetry;
    };
    return startup->MAIN_({});
  }
  std::string dat(const std::string& name) const { return home + "DAT/" + name; }
  // Every box shown, one after the other, as UTF-8 text.
  std::string shown() const {
    std::string all;
    for (const auto& b : boxes) all += b;
    return all;
  }
  std::string transcript() const {
    std::string out;
    for (const auto& l : dialog.transcript()) out += text::to_utf8(l) + "\n";
    return out;
  }

  std::string root, home;
  platform::WorkstationSettings ws_settings;
  AppSettings app;
  screen::ScreenSettings screen_settings;
  expr::MemvarTable memvars;
  // Takes the address of `memvars`, so it must stay declared after it: members are built in this
  // order and destroyed in reverse.
  storage::Workspace ws{&memvars};
  screen::RecordingDialog dialog;
  std::unique_ptr<Startup> startup;
  screen::ErrorHandlerEnv env;
  std::ostringstream err;
  // Screens in the order they appeared, with no two neighbours equal; empty means that no box ever
  // waited for a key.
  std::vector<std::string> boxes;
};

struct IndexCase {
  const char* what;
  bool missing;        // else overwritten with garbage
  const char* description;
  bool retry_offered;
};

// Both cases run on one installation: the garbage case overwrites the LPU2 index that the missing
// case has just had rebuilt. Tables and boxes are therefore reset at the top of each pass.
TEST_F(StartupErrorsTest, BrokenSecondIndexOfLpuIsRebuiltAloneAndLpuKeepsItsIndexes) {
  const IndexCase cases[] = {
      {"missing", true, "'Ошибка открытия ", true},
      {"garbage", false, "'Повреждение данных ", false},
  };
  for (const IndexCase& c : cases) {
    SCOPED_TRACE(c.what);
    (void)ws.close_all();
    boxes.clear();
    if (c.missing)
      std::filesystem::remove(dat("LPU2.ntx"));
    else
      write_bytes(dat("LPU2.ntx"), std::string(3000, 'x'));
    // Taken after the damage and before the start, so the later comparison shows that rebuilding
    // the second index left the first one untouched, byte for byte.
    const std::string first = bytes_of(dat("LPU1.ntx"));
    keys({K_ENTER});  // the default button: the last one, "Создать"
    ASSERT_EQ(start(), Startup::Outcome::kReady) << transcript();
    const std::string box = shown();
    EXPECT_NE(box.find("Ошибка Велмор:"), std::string::npos) << box;
    EXPECT_NE(box.find(c.description), std::string::npos) << box;
    EXPECT_NE(box.find("Завершить"), std::string::npos) << box;
    // Compares two truth values, so the button must be absent for garbage as well as present for a
    // missing file. The button text contains a Latin "p"; typed with a Cyrillic letter it would
    // not be found.
    EXPECT_EQ(box.find("Повтоpить") != std::string::npos, c.retry_offered) << box;
    EXPECT_NE(box.find("Создать"), std::string::npos) << box;
    EXPECT_EQ(box.find("Код ошибки DOS = 2") != std::string::npos, c.missing) << box;
    // Neither the English word for damage nor the start of the C library's "No such file or
    // directory" may reach the user; the box speaks Russian only.
    EXPECT_EQ(box.find("damaged"), std::string::npos) << box;
    EXPECT_EQ(box.find("No such"), std::string::npos) << box;
    storage::WorkArea* lpu = ws.find("LPU");
    ASSERT_NE(lpu, nullptr);
    EXPECT_EQ(lpu->index_count(), 2);
    EXPECT_EQ(lpu->order(), 1);
    EXPECT_EQ(bytes_of(dat("LPU1.ntx")), first);
    // Counting two indexes does not show that the second one works. Selecting it and finding a
    // first record does.
    EXPECT_TRUE(lpu->set_order(2).ok());
    EXPECT_TRUE(lpu->go_top().ok());
    EXPECT_FALSE(lpu->eof());
  }
}

TEST_F(StartupErrorsTest, RetryOpensTheIndexTheUserPutBack) {
  const std::string kept = bytes_of(dat("LPU2.ntx"));
  std::filesystem::remove(dat("LPU2.ntx"));
  // Replaces the capturing routine, so `boxes` stays empty here. The file comes back while the box
  // is waiting, which is after the failed open and before the retry. `kept` is captured by
  // reference and must outlive start().
  wm.routines["look"] = [&] { write_bytes(dat("LPU2.ntx"), kept); };
  keys({K_LEFT, K_ENTER});  // from "Создать" to "Повтоpить"
  ASSERT_EQ(start(), Startup::Outcome::kReady) << transcript();
  EXPECT_EQ(ws.find("LPU")->index_count(), 2);
  EXPECT_EQ(bytes_of(dat("LPU2.ntx")), kept);
}

TEST_F(StartupErrorsTest, EndingWritesTheLogAndLeavesWithCodeOne) {
  std::filesystem::remove(dat("LPU2.ntx"));
  keys({K_ESC});
  try {
    (void)start();
    // Reached only if start() returns. An exception of another type is not caught here and fails
    // the test as well.
    FAIL() << "the run goes on";
  } catch (const screen::ProgramExit& x) {
    EXPECT_EQ(x.code, 1);
  }
  const std::string log = bytes_of(root + "hb_err.txt");
  // The log is in code page 866, so the search texts are converted with _cp; a plain UTF-8 literal
  // would never match. The conversion to UTF-8 serves only the failure message.
  EXPECT_NE(log.find("LPU2.NTX' ( "_cp), std::string::npos) << text::to_utf8(log);
  EXPECT_NE(log.find("'Файл не найден'"_cp), std::string::npos) << text::to_utf8(log);
  // The error output equals the log from its first line break on, so the log's first line appears
  // in the log alone. Without any line break, substr would throw.
  EXPECT_EQ(err.str(), log.substr(log.find("\r\n")));
}

// A table whose header counts fewer records than it holds: an append would
// have overwritten the last one (an operator's password). It is reported as
// damaged, and "Создать" repairs it keeping every record.
TEST_F(StartupErrorsTest, ShortHeaderCountIsDamageRepairedKeepingEveryRecord) {
  std::uint32_t held = 0;
  {
    auto t = DbfTable::open(dat("OPER.dbf"), ShareMode::kExclusive);
    ASSERT_TRUE(t.ok());
    // Read before the append: with 2 records here the file ends up with 3, and the header is then
    // set back to 2.
    held = *(*t)->record_count();
    ASSERT_TRUE((*t)->append().ok());
    ASSERT_TRUE((*t)->put("NAME", xbase::Value(std::string("Уволенный"_cp))).ok());
    ASSERT_TRUE((*t)->put("PASS", xbase::Value(std::string("hash-of-a-password"))).ok());
    // Closed before the raw edit below, so that the appended record is in the file when its bytes
    // are read.
    ASSERT_TRUE((*t)->close().ok());
  }
  {
    std::string bytes = bytes_of(dat("OPER.dbf"));
    // Byte 4 is the lowest of the four bytes of the record count in a DBF header. Changing it
    // alone is enough while the table, with the added record, holds fewer than 256.
    bytes[4] = static_cast<char>(held);  // the count as it was before the last record
    write_bytes(dat("OPER.dbf"), bytes);
  }
  keys({K_ENTER});
  ASSERT_EQ(start(), Startup::Outcome::kReady) << transcript();
  const std::string box = shown();
  EXPECT_NE(box.find("'Повреждение данных "), std::string::npos) << box;
  EXPECT_NE(box.find("OPER.dbf"), std::string::npos) << box;
  storage::WorkArea* oper = ws.find("OPR");
  ASSERT_NE(oper, nullptr);
  EXPECT_EQ(*oper->table().record_count(), held + 1);
  // The last record is the one the short count hid, so its password shows that the repair kept the
  // contents and not merely the number.
  ASSERT_TRUE(oper->table().go_to(held + 1).ok());
  EXPECT_EQ(std::string(xbase::alltrim(oper->table().get("PASS")->str())), "hash-of-a-password");
}

// The opposite damage: a header counting records the file no longer holds
// (a lost tail) goes to the error handler as well, whose re-creation keeps
// the records that are there.
TEST_F(StartupErrorsTest, HeaderCountBeyondTheDataIsDamageRepairedKeepingTheRecordsHeld) {
  std::uint32_t held = 0;
  {
    auto t = DbfTable::open(dat("OPER.dbf"), ShareMode::kReadOnly);
    ASSERT_TRUE(t.ok());
    held = *(*t)->record_count();
  }
  {
    std::string bytes = bytes_of(dat("OPER.dbf"));
    // Only the low byte is set, so held + 3 must stay below 256. With 2 records the header claims
    // 5 while the file still has data for 2.
    bytes[4] = static_cast<char>(held + 3);
    write_bytes(dat("OPER.dbf"), bytes);
  }
  keys({K_ENTER});
  ASSERT_EQ(start(), Startup::Outcome::kReady) << transcript();
  const std::string box = shown();
  EXPECT_NE(box.find("'Повреждение данных "), std::string::npos) << box;
  EXPECT_NE(box.find("OPER.dbf"), std::string::npos) << box;
  storage::WorkArea* oper = ws.find("OPR");
  ASSERT_NE(oper, nullptr);
  auto c = oper->table().stated_count();
  ASSERT_TRUE(c.ok());
  // Both numbers are checked: the header must come down to the real count, and no record may be
  // lost or invented while that happens.
  EXPECT_EQ(c->stated, held);
  EXPECT_EQ(c->held, held);
}

TEST_F(StartupErrorsTest, GarbageTableIsKeptAsideAndCreatedAgain) {
  write_bytes(dat("LPUHIST.dbf"), std::string(700, '#'));
  keys({K_ENTER});
  ASSERT_EQ(start(), Startup::Outcome::kReady) << transcript();
  EXPECT_NE(shown().find("'Повреждение данных "), std::string::npos) << shown();
  // The unreadable file is moved aside unchanged, so nothing is lost when the new table takes its
  // name; the user is told the new name of the old file.
  EXPECT_EQ(bytes_of(dat("LPUHIST.bad")), std::string(700, '#'));
  EXPECT_NE(ws.find("LPUHIST"), nullptr);
  EXPECT_NE(transcript().find("LPUHIST.bad"), std::string::npos) << transcript();
}

TEST_F(StartupErrorsTest, BrokenIndexOfAYearTableIsRebuiltWhenTheYearOpens) {
  ASSERT_EQ(start(), Startup::Outcome::kReady) << transcript();
  // The lookup returns the name as it is on disk, whose letter case differs from the text here.
  // Writing to the literal name could create a second file and leave the real index whole.
  const std::string first = platform::path_in_folder(home + "DAT", "ved20251.ntx");
  write_bytes(first, std::string(2048, '\0'));
  Road road(app, wm, ws, dialog);
  road.dictionary = &startup->dictionary();
  startup->dictionary().register_recreate_hook();
  // Queued only now because the first start is on a whole installation and shows no box; the key
  // is for the box that opening the year brings up.
  keys({K_ENTER});
  ASSERT_TRUE(open_year_tables(road, "2025")) << transcript();
  EXPECT_NE(shown().find("'Повреждение данных "), std::string::npos) << shown();
  EXPECT_NE(shown().find("VED20251.ntx"), std::string::npos) << shown();
  storage::WorkArea* ved = ws.find("VED");
  ASSERT_NE(ved, nullptr);
  EXPECT_GE(ved->index_count(), 1);
  EXPECT_EQ(ved->order(), 1);
}

TEST_F(StartupErrorsTest, OnlyATableHeldElsewhereTakesTheQuietPath) {
  // This handle lives until the test ends, so the table stays held during the whole start. The run
  // then quits with one plain message, and no handler box appears.
  auto held = DbfTable::open(dat("LPUHIST.dbf"), ShareMode::kExclusive);
  ASSERT_TRUE(held.ok());
  EXPECT_EQ(start(), Startup::Outcome::kQuit);
  EXPECT_TRUE(boxes.empty()) << shown();
  EXPECT_EQ(transcript(), "ask Сообщение|Невозможен коллективный доступ к файлу|" + dat("LPUHIST.dbf") + " -> 1\n");
}

}  // namespace
}  // namespace lorgis::app
