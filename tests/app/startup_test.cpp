// Start-up on a default installation: words, modes, folders, the version
// stamp, the setup table messages and two processes starting at once.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "app/install.h"
#include "demo_installation.h"
#include "app/startup.h"
#include "storage/dbf.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::app {
namespace {

using storage::DbfTable;
using storage::ShareMode;

// `words` is the command line without the program name: mode, file name, variant, operator. Words
// left out are expected to read as variant "0" and operator 0.
struct WordCase {
  std::vector<std::string> words;
  bool auto_run, rebuild;
  const char* variant;
  int op;
};

TEST(StartWordsTest, ModesAreChosenByContainmentOfTheWholeWord) {
  // A mode word counts when it is a piece of "Aa" or "Rr": "A", "a" and "Aa" pass, while "aA" and
  // "AR" do not. An empty word is a piece of any text, yet must choose no mode.
  const WordCase cases[] = {
      {{}, false, false, "0", 0},          {{"A"}, true, false, "0", 0},      {{"a"}, true, false, "0", 0},
      {{"Aa"}, true, false, "0", 0},       {{"aA"}, false, false, "0", 0},    {{"ar"}, false, false, "0", 0},
      {{"AR"}, false, false, "0", 0},      {{"R"}, false, true, "0", 0},      {{"Rr"}, false, true, "0", 0},
      {{"X"}, false, false, "0", 0},       {{"", ""}, false, false, "0", 0},
      {{"A", "N2401.DBF", "1", "3"}, true, false, "1", -3},
  };
  for (const WordCase& c : cases) {
    StartWords w = read_words(c.words);
    std::string label = c.words.empty() ? "(none)" : c.words[0];
    EXPECT_EQ(w.auto_run, c.auto_run) << label;
    EXPECT_EQ(w.rebuild, c.rebuild) << label;
    EXPECT_EQ(w.CAUTOPRIEM, c.variant) << label;
    // The operator is given as a positive number and comes back negative: the word "3" gives -3.
    EXPECT_EQ(w.operator_code(), c.op) << label;
  }
}

class StartupTest : public ::testing::Test {
 protected:
  // Each test gets an installation of its own, so it may change the setup table or delete files
  // freely. Temporary and workstation folders lie under the same root and go with it.
  StartupTest() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lorgis-start-XXXXXX").string();
    root_ = mkdtemp(tmpl.data()) ? tmpl + "/" : std::string();
    home_ = root_ + "inst/";
    testing::make_demo_installation(home_);
    ws_settings_.temp_root = root_ + "tmp/";
    ws_settings_.workstation_folder = root_ + "ws/";
  }
  ~StartupTest() override {
    // With an error code remove_all reports failure without throwing, which matters in a
    // destructor. The runs are local to the test bodies, so their tables are closed by now.
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }

  // Writes one field of record 1. The exclusive open needs the table free of other handles. A
  // failed ASSERT leaves only this helper, not the calling test, which goes on with the failure
  // recorded.
  void set_setup(const std::string& path, const char* field, const xbase::Value& v) {
    auto t = DbfTable::open(path, ShareMode::kExclusive);
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE((*t)->go_to(1).ok());
    ASSERT_TRUE((*t)->put(field, v).ok());
    ASSERT_TRUE((*t)->close().ok());
  }
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. Character fields
  // are padded with blanks, hence the trimming before the comparison.
  std::string setup_text(const std::string& path, const char* field) {
    auto t = DbfTable::open(path, ShareMode::kReadOnly);
    EXPECT_TRUE(t.ok());
    EXPECT_TRUE((*t)->go_to(1).ok());
    return std::string(xbase::alltrim((*(*t)->get(field)).str()));
  }
  std::string program_setup() const { return home_ + "DAT/SETUP.DBF"; }

  // One start-up in this process.
  struct Run {
    // The objects handed to Startup are declared before it, so they exist when it is built and are
    // still there when it is destroyed.
    AppSettings settings;
    screen::ScreenSettings screen;
    expr::MemvarTable memvars;
    storage::Workspace ws{&memvars};
    screen::RecordingDialog dialog;
    std::unique_ptr<Startup> startup;
    Startup::Outcome outcome = Startup::Outcome::kQuit;
    std::string title;
    // Closes every table, so that dropping a Run frees the files for the next start or for an
    // exclusive open by the test.
    ~Run() { (void)ws.close_all(); }
    std::string transcript() const {
      std::string out;
      for (const auto& l : dialog.transcript()) out += text::to_utf8(l) + "\n";
      return out;
    }
  };
  // Runs one whole start and returns it with its tables still open. The Run lives on the heap, so
  // its address stays the same when the pointer is handed to the caller.
  std::unique_ptr<Run> start(std::vector<std::string> words = {}, int month = 3) {
    auto r = std::make_unique<Run>();
    r->startup = std::make_unique<Startup>(r->settings, r->screen, r->ws, r->memvars, r->dialog, ws_settings_, home_);
    r->startup->today = [month] { return std::pair<int, int>(2025, month); };
    // Captures the Run itself and not the local pointer, which is emptied by the return; a later
    // call would otherwise go through a dead variable.
    r->startup->show_title = [&r = *r](const std::string& v) { r.title = v; };
    r->outcome = r->startup->MAIN_(words);
    return r;
  }

  std::string root_, home_;
  platform::WorkstationSettings ws_settings_;
};

TEST_F(StartupTest, InteractiveStartOpensEveryTableShared) {
  auto r = start();
  ASSERT_EQ(r->outcome, Startup::Outcome::kReady) << r->transcript();
  EXPECT_FALSE(r->settings.LAUTO);
  EXPECT_EQ(r->settings.CPATHDAT, home_ + "DAT/");
  EXPECT_EQ(r->settings.CPATHPRJ, home_ + "PRJ/");
  EXPECT_EQ(r->settings.CPATHIMP, home_ + "IMPORT/");
  EXPECT_EQ(r->settings.CPATHDOC, home_ + "DOC/");
  EXPECT_EQ(r->settings.CPATHTMP, root_ + "tmp/QTX1998D/");
  EXPECT_TRUE(std::filesystem::is_directory(r->settings.CPATHTMP));
  EXPECT_EQ(r->settings.CBEGATTACH, "201301");
  // Interactive work is on the month before today's: March gives 2.
  EXPECT_EQ(r->settings.NSETMONTH, 2);
  EXPECT_EQ(r->settings.NLASTVIDSMP, 96);
  EXPECT_EQ(r->settings.AVIDSMP.size(), 5u);
  EXPECT_EQ(r->title, "25.01");
  EXPECT_EQ(r->startup->last_operator, 1);
  EXPECT_FALSE(r->startup->data_elsewhere);
  for (const char* alias : {"LPU", "SMO", "OPR", "FNS", "TAR", "PLAC", "DOC", "KOEF"}) {
    storage::WorkArea* a = r->ws.find(alias);
    ASSERT_NE(a, nullptr) << alias;
    EXPECT_EQ(a->table().mode(), ShareMode::kShared) << alias;
  }
  EXPECT_EQ(r->ws.find("TAR")->order(), 2);
  // The tables of a year are not part of start-up, and the setup table must not stay open, because
  // later tests and other stations need to write to it.
  EXPECT_EQ(r->ws.find("VED"), nullptr);
  EXPECT_EQ(r->ws.find("SETUP"), nullptr);
  // The number becomes a two-digit subfolder, 3 giving "03/", which is created at once and
  // replaces the former temporary folder in the settings.
  r->startup->finish_temp_folders(3);
  EXPECT_EQ(r->settings.CPATHTMP, root_ + "tmp/QTX1998D/03/");
  EXPECT_TRUE(std::filesystem::is_directory(r->settings.CPATHTMP));
  EXPECT_FALSE(std::filesystem::exists(r->settings.CPATHTMP + "TABL3")) << "no folder that nothing uses";
}

// The test runs in another folder than the installation: the exchange
// folder of the discrepancy protocols lies below the installation folder
// all the same, like every relative folder text; an empty one stays unset.
TEST_F(StartupTest, TheExchangeFolderLiesBelowTheInstallationFolder) {
  // Guards the test itself: if the current folder were the installation folder, a path resolved
  // against the wrong one would look right.
  ASSERT_NE(std::filesystem::current_path().string() + "/", home_);
  auto r = start();
  ASSERT_EQ(r->outcome, Startup::Outcome::kReady) << r->transcript();
  EXPECT_EQ(r->settings.reconcile_folder, home_ + "EXCHANGE/");
  EXPECT_TRUE(std::filesystem::is_directory(r->settings.reconcile_folder));
  // Drops the first run with its open tables before the setup table is opened exclusively.
  r.reset();
  set_setup(program_setup(), "RECONCIL", xbase::Value(""));
  auto again = start();
  ASSERT_EQ(again->outcome, Startup::Outcome::kReady) << again->transcript();
  EXPECT_EQ(again->settings.reconcile_folder, "");
}

TEST_F(StartupTest, TheLastOperatorIsRememberedAtTheEnd) {
  auto r = start();
  ASSERT_EQ(r->outcome, Startup::Outcome::kReady);
  {
    // A second handle plays another station and locks record 1. While it does, remember_operator
    // must give up and say so; the lock goes with the handle at the end of this block.
    auto held = DbfTable::open(program_setup(), ShareMode::kShared);
    ASSERT_TRUE(held.ok());
    ASSERT_TRUE((*held)->lock_record(1).ok());
    EXPECT_FALSE(r->startup->remember_operator(7));
  }
  // The same call succeeds once the lock is gone, and the next start reads 7 back, so the number
  // really reached the table.
  EXPECT_TRUE(r->startup->remember_operator(7));
  auto again = start();
  EXPECT_EQ(again->startup->last_operator, 7);
}

TEST_F(StartupTest, JanuaryWorksOnDecember) {
  auto r = start({}, 1);
  ASSERT_EQ(r->outcome, Startup::Outcome::kReady);
  // The month before January is 12 and not 0.
  EXPECT_EQ(r->settings.NSETMONTH, 12);
}

TEST_F(StartupTest, UnattendedRunUsesTheReportFolderAndTheFileName) {
  // The name is read by position: N, then 110, year 25, month 03.
  auto r = start({"A", "N1102503.DBF", "1", "0"});
  ASSERT_EQ(r->outcome, Startup::Outcome::kReady) << r->transcript();
  EXPECT_TRUE(r->settings.LAUTO);
  EXPECT_EQ(r->settings.CPATHTMP, home_ + "REPORT/");
  EXPECT_EQ(r->settings.CFILEYEAR, "2025");
  // Here the month comes from the file name as it stands. The clock also says March, but the
  // interactive rule would have given 2.
  EXPECT_EQ(r->settings.NSETMONTH, 3);
  // In an unattended run this call adds no subfolder: REPORT/ stays the temporary folder, unlike
  // the "03/" of an interactive run.
  r->startup->finish_temp_folders(0);
  EXPECT_EQ(r->settings.CPATHTMP, home_ + "REPORT/");
  EXPECT_TRUE(std::filesystem::is_directory(home_ + "REPORT"));
  EXPECT_FALSE(std::filesystem::exists(home_ + "REPORT/TABL3")) << "no folder that nothing uses";
}

TEST_F(StartupTest, MissingSetupTableEndsTheRunWithItsMessage) {
  std::filesystem::remove(program_setup());
  auto r = start();
  EXPECT_EQ(r->outcome, Startup::Outcome::kQuit);
  // The whole transcript is compared, so this is the one message shown and nothing was asked after
  // it.
  EXPECT_EQ(r->transcript(), "ask Сообщение|Нет файла|" + program_setup() + "|Работа с программой невозможна! -> 1\n");
}

TEST_F(StartupTest, LockedSetupTableEndsTheRunWithTheSharedAccessMessage) {
  auto held = DbfTable::open(program_setup(), ShareMode::kExclusive);
  ASSERT_TRUE(held.ok());
  auto r = start();
  EXPECT_EQ(r->outcome, Startup::Outcome::kQuit);
  EXPECT_EQ(r->transcript(), "ask Сообщение|Невозможен коллективный доступ к файлу|" + program_setup() + " -> 1\n");
}

TEST_F(StartupTest, VersionIsRaisedButNeverLowered) {
  struct Case {
    const char* stored;
    const char* after;
    int stamps;
  };
  // The program's own version is 25.01. An older or empty stamp is raised, an equal one is not
  // written again, and a newer one such as 25.02 stays and is also what the title shows.
  const Case cases[] = {{"24.12", "25.01", 1}, {"", "25.01", 1}, {"25.01", "25.01", 0}, {"25.02", "25.02", 0}};
  for (const Case& c : cases) {
    set_setup(program_setup(), "VER", xbase::Value(c.stored));
    // Lives for one pass only, so its tables are closed before the next pass writes the setup
    // table.
    auto r = start();
    ASSERT_EQ(r->outcome, Startup::Outcome::kReady) << c.stored;
    EXPECT_EQ(setup_text(program_setup(), "VER"), c.after) << c.stored;
    EXPECT_EQ(r->startup->version_stamps, c.stamps) << c.stored;
    EXPECT_EQ(r->title, c.after) << c.stored;
  }
}

TEST_F(StartupTest, DataElsewhereStampsTheDataCopyAndTheProgramCopy) {
  // The data in the program folder itself: its own SETUP.DBF is the data copy.
  set_setup(program_setup(), "DAT", xbase::Value(""));
  set_setup(program_setup(), "VER", xbase::Value("24.12"));
  {
    // This run fails on purpose: the empty DAT text points the data at the installation folder,
    // which has no SETUP.DBF yet.
    auto r = start();
    EXPECT_EQ(r->outcome, Startup::Outcome::kQuit);
    // A missing data copy is a run-time error, not another station's hold.
    EXPECT_EQ(r->transcript(), "ask Ошибка|Ошибка Велмор:|'Ошибка открытия " + home_ +
                                   "SETUP.DBF' ( Код DBFNTX/1001 )|Код ошибки DOS = 2|'Файл не найден' -> 1\n");
  }
  // Supplies the data copy the first run lacked. From here there are two setup tables, and both
  // must end at 25.01.
  std::filesystem::copy_file(program_setup(), home_ + "SETUP.DBF");
  auto r = start();
  EXPECT_TRUE(r->startup->data_elsewhere);
  EXPECT_EQ(r->settings.CPATHDAT, home_);
  EXPECT_EQ(setup_text(home_ + "SETUP.DBF", "VER"), "25.01");
  EXPECT_EQ(setup_text(program_setup(), "VER"), "25.01");
}

TEST_F(StartupTest, NetworkInstallationKeepsAWorkstationCopy) {
  ws_settings_.network_install = true;
  // The first start makes the workstation copy. The changes below go into that copy alone, so the
  // second start can show the new folder and operator only by reading it.
  auto r = start();
  ASSERT_EQ(r->outcome, Startup::Outcome::kReady) << r->transcript();
  EXPECT_EQ(r->startup->workstation_setup, root_ + "ws/SETUP.DBF");
  ASSERT_TRUE(std::filesystem::exists(root_ + "ws/SETUP.DBF"));
  r.reset();
  set_setup(root_ + "ws/SETUP.DBF", "IMPORT", xbase::Value("MYIMPORT"));
  set_setup(root_ + "ws/SETUP.DBF", "USER", xbase::Value(4));
  auto again = start();
  EXPECT_EQ(again->settings.CPATHIMP, home_ + "MYIMPORT/");
  EXPECT_EQ(again->startup->last_operator, 4);
}

TEST_F(StartupTest, RebuildModeRebuildsTheIndexes) {
  std::string ix = home_ + "DAT/LPU2.ntx";
  ASSERT_TRUE(std::filesystem::exists(ix));
  std::filesystem::remove(ix);
  // The index is missing, yet the run must be ready: in this mode indexes are built anew, and LPU
  // ends with both of them.
  auto r = start({"r"});
  ASSERT_EQ(r->outcome, Startup::Outcome::kReady) << r->transcript();
  EXPECT_TRUE(std::filesystem::exists(ix));
  EXPECT_EQ(r->ws.find("LPU")->index_count(), 2);
}

struct PathCase {
  const char* text;
  const char* below;  // relative to the program folder; nullptr: absolute as given
};

TEST_F(StartupTest, FolderTextsBecomeAbsoluteFoldersAndAreCreated) {
  // Blank text means the installation folder itself. Outer blanks and backslashes are dropped,
  // inner backslashes become slashes, and a drive is cut off: X:\ARC becomes ARC/ below the
  // installation.
  const PathCase cases[] = {{"", ""},          {"  ", ""},         {"DAT", "DAT/"},    {"\\DAT\\", "DAT/"},
                            {"DAT\\", "DAT/"}, {" NEW ", "NEW/"},  {"X:\\ARC", "ARC/"}, {"A\\B", "A/B/"}};
  for (const PathCase& c : cases) {
    std::string got = FFULLPATH(c.text, home_);
    EXPECT_EQ(got, home_ + c.below) << "'" << c.text << "'";
    // Resolving a path also creates the folder, so callers may write there at once.
    EXPECT_TRUE(std::filesystem::is_directory(got)) << c.text;
  }
  std::string abs = root_ + "elsewhere";
  // A path that is already absolute is not moved below the installation; it only gains the closing
  // slash.
  EXPECT_EQ(FFULLPATH(abs, home_), abs + "/");
  EXPECT_TRUE(std::filesystem::is_directory(abs));
}

TEST_F(StartupTest, TwoProcessesStartingAtOnceStampTheVersionOnce) {
  set_setup(program_setup(), "VER", xbase::Value("24.12"));
  int gate[2];
  // The pipe serves as a starting gate. Nothing is ever written to it: a read returns when the
  // last copy of the writing end is closed.
  ASSERT_EQ(pipe(gate), 0);
  pid_t kids[2];
  for (pid_t& kid : kids) {
    kid = fork();
    ASSERT_GE(kid, 0);
    if (kid == 0) {
      // Each child inherits the writing end and must close its copy; otherwise its own read would
      // never see the end of the pipe and the child would wait for ever.
      close(gate[1]);
      char c;
      (void)read(gate[0], &c, 1);  // both wait here until the gate opens
      auto r = start();
      bool all_shared = r->outcome == Startup::Outcome::kReady;
      for (const char* alias : {"LPU", "SMO", "OPR", "FNS", "TAR"})
        all_shared = all_shared && r->ws.find(alias) != nullptr &&
                     r->ws.find(alias)->table().mode() == ShareMode::kShared;
      // Read before the reset, which destroys the Startup holding the counter. The reset itself is
      // needed because _exit runs no destructors, so the tables would not be closed in order.
      int stamps = r->startup->version_stamps;
      r.reset();
      // The exit code carries the result to the parent: 10 or more means success, the rest is the
      // number of stamps. _exit also skips the fixture's destructor, which would delete the folder
      // the other process is using.
      _exit(all_shared ? 10 + stamps : 1);
    }
  }
  close(gate[0]);
  close(gate[1]);  // opens the gate for both
  int total = 0;
  for (pid_t kid : kids) {
    int status = 0;
    ASSERT_EQ(waitpid(kid, &status, 0), kid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_GE(WEXITSTATUS(status), 10) << "a process failed to open every table shared";
    total += WEXITSTATUS(status) - 10;
  }
  // One child must end with 11 and the other with 10. A total of 2 would mean that both saw the
  // old version and stamped it, 0 that neither did.
  EXPECT_EQ(total, 1);
  EXPECT_EQ(setup_text(program_setup(), "VER"), "25.01");
}

// The installation's printer ports come from lorgis.cfg; a line that cannot
// be used is reported and the rest still counts.
TEST_F(StartupTest, PlatformSettingsFileIsReadAndItsBadLinesReported) {
  {
    std::FILE* f = std::fopen((home_ + "lorgis.cfg").c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The two argument lines are kept in file order, and "Office printer" stays one argument
    // despite its blank. The LPT9 line is the unusable one and must not spoil the three before it.
    std::fputs("LPT2.command=/usr/bin/lp\nLPT2.arg=-d\nLPT2.arg=Office printer\nLPT9.device=/dev/null\n", f);
    std::fclose(f);
  }
  auto r = start();
  ASSERT_EQ(r->outcome, Startup::Outcome::kReady) << r->transcript();
  const platform::PrinterSink* lpt2 = r->settings.platform.printers.port(2);
  ASSERT_NE(lpt2, nullptr);
  EXPECT_EQ(lpt2->kind, platform::PrinterSink::Kind::kCommand);
  EXPECT_EQ(lpt2->program, "/usr/bin/lp");
  EXPECT_EQ(lpt2->args, (std::vector<std::string>{"-d", "Office printer"}));
  EXPECT_NE(r->transcript().find("lorgis.cfg"), std::string::npos) << r->transcript();
}


// Several unusable lines: one message in Russian names each of them, in
// line order; an argument of a port without a print command is one of them.
TEST_F(StartupTest, SettingsFileWithSeveralBadLinesGivesOneMessage) {
  {
    std::FILE* f = std::fopen((home_ + "lorgis.cfg").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(
        "# ports\n"
        "LPT1.arg=-d\n"
        "LPT2.device=/dev/null\n"
        "no equals sign\n"
        "DRIVE.E=relative\n"
        "LPT1.colour=red\n"
        "LPT3.command=lp\n",
        f);
    std::fclose(f);
  }
  auto r = start();
  ASSERT_EQ(r->outcome, Startup::Outcome::kReady) << r->transcript();
  // Start-up is otherwise silent here, so one entry means that all five complaints share a single
  // message.
  ASSERT_EQ(r->dialog.transcript().size(), 1u) << r->transcript();
  const std::string t = r->transcript();
  EXPECT_NE(t.find("Сообщение|Файл настроек " + home_ + "lorgis.cfg|"), std::string::npos) << t;
  const char* expected[] = {"|строка 2: аргумент порта LPT1 без команды печати LPT1.command",
                            "|строка 4: нет знака \"=\"",
                            "|строка 5: папка диска должна быть полным путём",
                            "|строка 6: неизвестный параметр LPT1.COLOUR",
                            "|строка 7: программа печати должна быть указана полным путём"};
  // Each search begins where the last hit was, which makes the order part of the check. After a
  // miss the position stays, so one absent text does not hide the others.
  std::size_t at = 0;
  for (const char* e : expected) {
    std::size_t found = t.find(e, at);
    EXPECT_NE(found, std::string::npos) << e << "\n" << t;
    if (found != std::string::npos) at = found;
  }
  // The good third line must not be named, and no English wording may show through.
  EXPECT_EQ(t.find("строка 3"), std::string::npos) << t;
  EXPECT_EQ(t.find("line"), std::string::npos) << t;
  EXPECT_EQ(r->settings.platform.printers.port(2)->device, "/dev/null");
}


}  // namespace
}  // namespace lorgis::app
