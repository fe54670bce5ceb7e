// The unattended import run on a default installation: the words, the name
// rule with its exact texts, the error file, the log, the operator, the run
// lock, the stale flag, and the call of the import through the registry.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "app/install.h"
#include "app/named_routines.h"
#include "app/run_console.h"
#include "app/startup.h"
#include "app/unattended_run.h"
#include "platform/file.h"
#include "screen/wm_fixture.h"
#include "storage/dbf.h"
#include "text/cp866.h"

namespace lorgis::app {
namespace {

namespace fs = std::filesystem;

// Reads the file as raw bytes, CR and LF included. A missing file and an empty one both give an
// empty string.
std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string xbase_lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char may hold.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// tm counts years from 1900 and months from 0, so this is 15.03.2025 10:20:30. The log name
// 20250315.LOG and the times expected below depend on it.
std::tm fixed_now() {
  std::tm t{};
  t.tm_year = 2025 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 15;
  t.tm_hour = 10;
  t.tm_min = 20;
  t.tm_sec = 30;
  return t;
}

TEST(PlainMessageTest, AMessageBoxTextBecomesOneLineWithoutItsTitle) {
  // Empty parts are skipped, the first part left is dropped as the title, and the others are
  // joined by blanks: "|Запрос||Принять ?|" leaves "Принять ?". A text without bars has no title
  // and stays whole.
  const std::pair<const char*, const char*> cases[] = {
      {"Сообщение|Нет файла|/x/DAT/SETUP.DBF|Работа с программой невозможна!",
       "Нет файла /x/DAT/SETUP.DBF Работа с программой невозможна!"},
      {"|Запрос||Принять ?|", "Принять ?"},
      {"Одна строка", "Одна строка"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(text::to_utf8(plain_message(text::from_utf8(in))), want) << in;
}

// One installation for the whole suite; each test empties REPORT/ and IMPORT/.
class UnattendedRunTest : public screen::testing::WmTest {
 protected:
  // The installation is built once and kept for all tests of the suite, so whatever a test changes
  // outside REPORT/ and IMPORT/ is seen by those after it.
  static void SetUpTestSuite() {
    std::string tmpl = (fs::temp_directory_path() / "lorgis-auto-XXXXXX").string();
    root_ = mkdtemp(tmpl.data()) ? tmpl + "/" : std::string();
    InstallOptions o;
    o.folder = root_ + "inst/";
    o.dictionary_source = std::string(LORGIS_SOURCE_DIR) + "/data/dictionary.txt";
    o.year = 2025;
    o.month = 3;
    Status s = create_default_installation(o);
    ASSERT_TRUE(s.ok()) << text::to_utf8(s.error().describe());
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }
  UnattendedRunTest() {
    // Both folders start empty, so no log, error file, flag or lock file of an earlier test can
    // satisfy or upset this one.
    for (const char* sub : {"REPORT", "IMPORT"}) {
      std::error_code ec;
      fs::remove_all(home() + sub, ec);
      fs::create_directories(home() + sub);
    }
    ws_settings_.temp_root = root_ + "tmp/";
    ws_settings_.workstation_folder = root_ + "ws/";
    // Stands in for the real import under its registered name. It keeps the arguments and notes
    // where LPU stood at that moment, since the run may move or close the table later; -1 means
    // LPU was not open.
    routines_.add_import(std::string(kLoadData), [this](RoutineEnv& env, const ImportArgs& args) {
      calls_.push_back(args);
      storage::WorkArea* lpu = env.ws.find("LPU");
      lpu_at_call_ = lpu != nullptr ? static_cast<int>(lpu->get("NPP")->num()) : -1;
      lpu_order_at_call_ = lpu != nullptr ? lpu->order() : -1;
      // The console is an optional callback, so it is tested before use.
      if (env.console) env.console("  Файл прошел проверку"_cp);
      return true;
    });
  }
  // Closes the tables before the members they depend on are destroyed.
  ~UnattendedRunTest() override { (void)ws_.close_all(); }

  static std::string home() { return root_ + "inst/"; }
  static std::string report() { return home() + "REPORT/"; }
  static std::string log_path() { return report() + "20250315.LOG"; }

  // Start-up and the run with the words after "A".
  bool run(std::vector<std::string> words, double lock_wait = 5) {
    // Adds the mode word, so the tests give only the file name, variant and operator. False means
    // either that start-up was not ready or that the run itself was refused; the tests tell them
    // apart by the lines.
    words.insert(words.begin(), "A");
    // Every console line also lands in `lines_`, so a message can be checked even when the log
    // file cannot be written.
    console_ = std::make_unique<RunConsole>(log_path(), [this](std::string_view l) { lines_.emplace_back(l); });
    dialog_ = std::make_unique<ConsoleDialog>(*console_);
    startup_ = std::make_unique<Startup>(settings_, screen_settings_, ws_, memvars_, *dialog_, ws_settings_, home());
    startup_->today = [] { return std::pair<int, int>(2025, 3); };
    if (startup_->MAIN_(words) != Startup::Outcome::kReady) return false;
    // Made only after a successful start, since it hands on the dictionary that start-up has
    // prepared.
    road_ = std::make_unique<Road>(settings_, wm, ws_, *dialog_);
    road_->dictionary = &startup_->dictionary();
    road_->routines = &routines_;
    UnattendedRun r(*road_, *console_, startup_->words);
    r.startup = startup_.get();
    r.now = fixed_now;
    r.lock_wait_seconds = lock_wait;
    // Polling every 0.02 seconds keeps the tests short; even a wait of 0.1 seconds leaves room for
    // several attempts.
    r.lock_poll_seconds = 0.02;
    return run_unattended(r);
  }

  void put_file(const std::string& name) { std::ofstream(home() + "IMPORT/" + name) << "x"; }
  std::vector<std::string> report_files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(report())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  // Static because the installation belongs to the suite, while the members below are built anew
  // for each test.
  static inline std::string root_;
  platform::WorkstationSettings ws_settings_;
  AppSettings settings_;
  screen::ScreenSettings screen_settings_;
  expr::MemvarTable memvars_;
  storage::Workspace ws_{&memvars_};
  std::unique_ptr<RunConsole> console_;
  std::unique_ptr<ConsoleDialog> dialog_;
  std::unique_ptr<Startup> startup_;
  std::unique_ptr<Road> road_;
  NamedRoutines routines_;
  std::vector<ImportArgs> calls_;
  int lpu_at_call_ = 0, lpu_order_at_call_ = 0;
  std::vector<std::string> lines_;  // UTF-8
};

struct NameCase {
  const char* word;
  const char* reason;
  const char* error_file;
};

TEST_F(UnattendedRunTest, NameRuleRefusalsGoToTheConsoleTheLogAndTheErrorFile) {
  // A full name is a kind letter, three digits of the organisation, two of the year and two of the
  // month. The error file takes the first four characters, so N1012513, with month 13, reports in
  // N101.TXT.
  const NameCase cases[] = {
      {"N101251", "имя файла должно состоять из 8 символов", "N101.TXT"},
      {"N10125021", "имя файла должно состоять из 8 символов", "N101.TXT"},
      {"X1012502", "не определен тип файла (по 1-ому символу)", "X101.TXT"},
      {"N10125A2", "в имени файла со 2-го символа д.б. только цифры", "N101.TXT"},
      {"S9992502", "в справочнике LPU.DBF нет МО с кодом, указанным в имени файла, (2-4 символы) \" 999\"", "S999.TXT"},
      {"N1011109", "автоматический прием файлов перс.учета осуществляется с октября 2011 г.", "N101.TXT"},
      {"N1012612", "неверный год (5-6 символы)", "N101.TXT"},
      {"N1012513", "неверный месяц (7-8 символы)", "N101.TXT"},
      {"c1022500.dbf", "неверный месяц (7-8 символы)", "C102.TXT"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.word);
    lines_.clear();
    (void)fs::remove(log_path());
    EXPECT_FALSE(run({text::from_utf8(c.word)}));
    (void)ws_.close_all();
    const std::string text = std::string("Некорректное имя файла перс.учета оказанной МП: ") + c.reason;
    // Brings the word to the form used in the messages: "c1022500.dbf" becomes C1022500, in
    // capitals and without its extension.
    std::string name = text::to_utf8(unattended_name(text::from_utf8(c.word)));
    ASSERT_EQ(lines_.size(), 2u);
    EXPECT_EQ(lines_[0], "10:20:30 " + name + ".DBF");
    EXPECT_EQ(lines_[1], "  " + text);
    EXPECT_EQ(text::to_utf8(read_all(log_path())), "10:20:30 " + name + ".DBF\r\n  " + text + "\r\n");
    // The error file carries the date and the bare reason, while the log has only the time and
    // indents the reason. Both are in code page 866 with CR LF line ends.
    EXPECT_EQ(text::to_utf8(read_all(report() + c.error_file)),
              "15.03.2025 10:20:30 " + name + ".DBF\r\n" + text + "\r\n");
    EXPECT_TRUE(calls_.empty());
  }
}

TEST_F(UnattendedRunTest, NamesThatCouldLeaveTheTemporaryFolderAreRefusedInTheLogOnly) {
  // The error file is named after the word, so these must be stopped before that name is formed.
  // The last one starts with a Cyrillic letter that only looks like N.
  for (const char* word : {"../x", "../../N1012502", "N10/2502", "", "N101 2502", "Н1012502"}) {
    SCOPED_TRACE(word);
    lines_.clear();
    EXPECT_FALSE(run({text::from_utf8(word)}));
    (void)ws_.close_all();
    ASSERT_EQ(lines_.size(), 2u);
    EXPECT_EQ(lines_[1],
              "  Некорректное имя файла перс.учета оказанной МП: в имени файла допустимы только латинские буквы и цифры");
    std::vector<std::string> expected = {"20250315.LOG", "AUTORUN.LCK"};
    auto files = report_files();
    // No error file of any name may appear in the folder, so the refusal is found in the log
    // alone.
    for (const auto& f : files) EXPECT_TRUE(f.find(".TXT") == std::string::npos) << f;
    EXPECT_FALSE(fs::exists(home() + "X.TXT"));
    EXPECT_FALSE(fs::exists(root_ + "N101.TXT"));
  }
}

TEST_F(UnattendedRunTest, AWrongVariantIsRefusedBeforeTheErrorFileIsMade) {
  EXPECT_FALSE(run({"N1012502", "2"}));
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_EQ(lines_[1], "  Неверно задан параметр: cAutoPriem='2'");
  // The name is good and would lead to N101.TXT; its absence shows that the variant is checked
  // first.
  EXPECT_FALSE(fs::exists(report() + "N101.TXT"));
}

TEST_F(UnattendedRunTest, AGoodNameReachesTheImportThroughTheRegistry) {
  struct KindCase {
    const char* word;
    const char* variant;
    int place;
    const char* first_line;
  };
  // The kind letter sets the place: N gives 1, S 5, C 10 and F 20. Only variant "1" adds a word to
  // the first log line.
  const KindCase cases[] = {
      {"N1012502", "0", 1, "10:20:30 N1012502.DBF"},
      {"s1012411.DBF", "1", 5, "10:20:30 S1012411.DBF, прием"},
      {"C1021110", "5", 10, "10:20:30 C1021110.DBF"},
      {"F1042501", "6", 20, "10:20:30 F1042501.DBF"},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.word);
    lines_.clear();
    calls_.clear();
    const std::string name = text::to_utf8(unattended_name(c.word));
    // The file is created in small letters although the name is handled in capitals, so it must be
    // found whatever its case, and the import must get the name as it is on disk.
    put_file(xbase_lower(name) + ".dbf");
    ASSERT_TRUE(run({c.word, c.variant}));
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].file, home() + "IMPORT/" + xbase_lower(name) + ".dbf");
    EXPECT_EQ(calls_[0].mode, std::optional<std::string>(c.variant));
    EXPECT_EQ(calls_[0].packet_kind, 1);
    EXPECT_EQ(settings_.MYPLACE, c.place);
    // Cut by position: in N1012502, characters 4 and 5 counted from 0 give "25" and so 2025, 6 and
    // 7 give month 2, and 1 to 3 give organisation 101.
    EXPECT_EQ(settings_.CFILEYEAR, "20" + name.substr(4, 2));
    EXPECT_EQ(settings_.CSETYEAR, settings_.CFILEYEAR);
    EXPECT_EQ(settings_.NSETMONTH, std::stoi(name.substr(6, 2)));
    // The import relies on LPU standing on the organisation from the file name, with the second
    // index in control, so the run must have set both before the call.
    EXPECT_EQ(lpu_at_call_, std::stoi(name.substr(1, 3)));
    EXPECT_EQ(lpu_order_at_call_, 2);
    EXPECT_NE(ws_.find("VED"), nullptr);
    ASSERT_EQ(lines_.size(), 2u);
    EXPECT_EQ(lines_[0], c.first_line);
    EXPECT_EQ(lines_[1], "  Файл прошел проверку");
    EXPECT_FALSE(fs::exists(report() + "TABL3")) << "no folder that nothing uses";
    (void)ws_.close_all();
  }
}

TEST_F(UnattendedRunTest, MissingFileAndOperatorAreLoggedWithoutAnErrorText) {
  EXPECT_FALSE(run({"N1012502"}));
  (void)ws_.close_all();
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_EQ(lines_[1], "  Нет файла " + home() + "IMPORT/N1012502.DBF");
  EXPECT_EQ(read_all(report() + "N101.TXT"), "");
  // With the file now in place the run gets past that check and reaches the next one. The operator
  // word "5" stands for code -5, which the table does not have.
  put_file("N1012502.DBF");
  lines_.clear();
  EXPECT_FALSE(run({"N1012502", "0", "5"}));
  (void)ws_.close_all();
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_EQ(lines_[1], "  В справочнике OPER.DBF нет оператора с кодом -5");
  EXPECT_TRUE(calls_.empty());
}

TEST_F(UnattendedRunTest, AnOperatorAtWorkKeepsTheRunOut) {
  put_file("N1012502.DBF");
  auto opr = storage::DbfTable::open(platform::path_in_folder(home() + "DAT/", "OPER.DBF"), storage::ShareMode::kShared);
  ASSERT_TRUE(opr.ok());
  // Record numbers start at 1, so 0 can mean that no record was found.
  std::uint32_t automatic = 0;
  for (std::uint32_t r = 1; r <= *(*opr)->record_count(); ++r) {
    ASSERT_TRUE((*opr)->go_to(r).ok());
    // Looks for the operator with code 0, the one a run uses when no operator word is given.
    if ((*opr)->get("NPP")->num() == 0) automatic = r;
  }
  ASSERT_NE(automatic, 0u);
  // An operator at work is recognised by the lock on his record. This handle keeps it until the
  // test ends, so the run must refuse.
  ASSERT_TRUE((*opr)->lock_record(automatic).ok());
  EXPECT_FALSE(run({"N1012502"}));
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_EQ(lines_[1], "  Оператор с кодом 0 уже работает с программой");
  EXPECT_TRUE(calls_.empty());
}

TEST_F(UnattendedRunTest, AStaleFlagIsDeletedAtTheStartOfEveryRun) {
  // Opening and closing at once leaves an empty file; the test looks only at whether it exists.
  std::ofstream(report() + "OK").close();
  EXPECT_FALSE(run({"N101251"}));
  EXPECT_FALSE(fs::exists(report() + "OK"));
}

// Even a run refused for its first words leaves no verdict of the run
// before it.
TEST_F(UnattendedRunTest, AStaleFlagGoesBeforeTheWordsAreChecked) {
  std::ofstream(report() + "OK").close();
  // The variant is refused before the name is even looked at, and the flag must be gone all the
  // same.
  EXPECT_FALSE(run({"N1012502", "2"}));
  EXPECT_FALSE(fs::exists(report() + "OK"));
}

// A temporary folder the run cannot write in is told at once with the
// system's code, not taken for another run holding it.
TEST_F(UnattendedRunTest, ATemporaryFolderThatCannotBeWrittenIsToldAtOnce) {
  fs::remove_all(report());
  // A plain file takes the folder's place, so nothing can be created below it, not even the lock
  // file.
  std::ofstream(home() + "REPORT") << "not a folder";
  // The long limit makes a mistake plain: treating the failure as a lock held by another run would
  // cost 30 seconds here.
  EXPECT_FALSE(run({"N1012502"}, 30));
  // The folder is put back before the checks, because a failed ASSERT leaves the test at once and
  // the installation is shared with the other tests.
  fs::remove(home() + "REPORT");
  fs::create_directories(report());
  ASSERT_EQ(lines_.size(), 2u);
  // Code 3 is the DOS code for a path that was not found.
  EXPECT_EQ(lines_[1], "  Код ошибки 3 при создании файла " + report() + "AUTORUN.LCK. Отмена приема");
  EXPECT_TRUE(calls_.empty());
}

TEST_F(UnattendedRunTest, ARunThatCannotHaveTheLockInTimeGivesUpWithALogLine) {
  auto held = platform::open_file(report() + "AUTORUN.LCK", platform::OpenMode::kReadWrite);
  // The fixture has just emptied REPORT/, so the lock file normally has to be created here.
  if (!held.ok()) held = platform::create_file(report() + "AUTORUN.LCK", platform::CreateMode::kNew);
  ASSERT_TRUE(held.ok());
  // The lock, not the file's existence, is what keeps others out. It must cover the same range the
  // run asks for, or the two would not collide.
  ASSERT_TRUE((*held)->try_lock({0, 1}, platform::LockKind::kExclusive).ok());
  // This flag belongs to the run holding the lock. The late one may delete a flag only after it
  // has the lock itself, so it must leave this one alone.
  std::ofstream(report() + "OK").close();
  put_file("N1012502.DBF");
  EXPECT_FALSE(run({"N1012502"}, 0.1));
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_EQ(lines_[1], "  Папку " + report() +
                           " занимает другой автоматический прием, время ожидания истекло. Отмена приема");
  // The other run's flag and files stay as they were.
  EXPECT_TRUE(fs::exists(report() + "OK"));
  EXPECT_FALSE(fs::exists(report() + "N101.TXT"));
  EXPECT_TRUE(calls_.empty());
}

TEST_F(UnattendedRunTest, ErrorFileAndLockAreNotReadableByOthers) {
  EXPECT_FALSE(run({"N101251"}));
  // The two files must give other users no rights at all. The log is different: its group has to
  // be able to write to it.
  for (const char* f : {"N101.TXT", "AUTORUN.LCK"})
    EXPECT_EQ(fs::status(report() + f).permissions() & fs::perms::others_all, fs::perms::none) << f;
  EXPECT_NE(fs::status(log_path()).permissions() & fs::perms::group_write, fs::perms::none);
}

// Two runs of different files at once, in two processes: the second waits
// for the first one's lock, so their imports never overlap, and the log
// holds both. Slow: run by its own ctest entry with the label "slow".
TEST_F(UnattendedRunTest, DISABLED_TwoRunsAtOnceAreKeptApartByTheRunLock) {
  put_file("N1012502.DBF");
  put_file("N1022502.DBF");
  // Takes the place of the recorder under the same name. It must be registered before the fork so
  // that both children have it.
  routines_.add_import(std::string(kLoadData), [](RoutineEnv& env, const ImportArgs& args) {
    // The marker lies in REPORT/, which both runs share. An import that finds it on entry has
    // started while the other was still busy.
    const std::string mark = env.settings.CPATHTMP + "busy";
    const bool overlap = fs::exists(mark);
    std::ofstream(mark).close();
    // Holds the marker long enough for an unguarded second run to meet it, yet far below the 10
    // seconds each run may wait for the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    fs::remove(mark);
    // The last 12 characters are the file name: eight, the dot and the extension.
    env.console(std::string(overlap ? "overlap " : "alone ") + args.file.substr(args.file.size() - 12));
    return true;
  });
  pid_t kids[2];
  const char* names[2] = {"N1012502", "N1022502"};
  for (int i = 0; i < 2; ++i) {
    kids[i] = fork();
    if (kids[i] == 0) {
      bool ok = run({names[i]}, 10);
      (void)ws_.close_all();
      // Skips the normal exit, so a child does not run the suite's clean-up and delete the
      // installation under its brother.
      _exit(ok ? 0 : 1);
    }
  }
  for (pid_t k : kids) {
    int status = 0;
    // Both children must have ended before the log is read, otherwise the lines of the second
    // could still be missing.
    ASSERT_EQ(waitpid(k, &status, 0), k);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string log = text::to_utf8(read_all(log_path()));
  EXPECT_NE(log.find("alone N1012502.DBF"), std::string::npos) << log;
  EXPECT_NE(log.find("alone N1022502.DBF"), std::string::npos) << log;
  EXPECT_EQ(log.find("overlap"), std::string::npos) << log;
}

}  // namespace
}  // namespace lorgis::app
