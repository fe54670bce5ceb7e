// The import driver on a default installation: refusals with their exact
// texts, the names it builds, the verdict and the flag file, the counting
// of the sums pass, the statements by class, acceptance and the clean-up.
// Stages of later parts of the import are stood in for where a case needs
// them (a record loop that rejects chosen records).
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/dictionary.h"
#include "app/install.h"
#include "app/lookup_fields.h"
#include "app/startup.h"
#include "import/driver/driver.h"
#include "import/driver/driver_names.h"
#include "import/driver/driver_steps.h"
#include "import/routines.h"
#include "platform/file.h"
#include "storage/dbf.h"
#include "text/cp866.h"
#include "xbase/dates.h"

namespace lorgis::import {
namespace {

namespace fs = std::filesystem;
using xbase::Value;

// Reads the file in binary, so the \r\n line ends of the error files reach the comparison
// unchanged. A file that cannot be opened gives an empty string, the same as an empty file; a test
// that cares about the difference asks fs::exists as well.
std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The program's messages and lists are in code page 866 while the literals here are UTF-8, so
// program text goes through this before it is compared or searched.
std::string u(std::string_view cp866) { return text::to_utf8(cp866); }

// One record of a test file.
struct Rec {
  // The defaults agree with the fixture's period and MO, so {} stands for a record that passes the
  // checks of owner, kind and month. Cases override single fields by designated initializers,
  // which must follow the declaration order here.
  int cod_lpu = 101;
  int place = 1;
  int deleted = 0;
  // Year, month and day as xbase::stod reads them. The default lies in February 2024, the period
  // the fixture sets; a date before that month makes the record one of an earlier period.
  const char* vipis = "20240215";
  int obr_vis = 0;
  int attach = 0;
  bool marked = false;  // the table's deletion mark
  const char* guid1 = nullptr;  // GUID1; "G" + the record number when null
};

// One installation on disk is made for the whole suite, while the settings, workspace, dialog and
// stages are new for each test. REPORT/ is emptied before a test, but IMPORT/, the classifiers and
// the tables keep what earlier tests did to them, so a test that changes those has to put them
// back or make its own file afresh.
class DriverTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp needs the six X at the end and writes the real name into this same buffer, which is
    // why the string is not const and is read again after the call.
    std::string tmpl = (fs::temp_directory_path() / "lorgis-driver-XXXXXX").string();
    root_ = mkdtemp(tmpl.data()) ? tmpl + "/" : std::string();
    app::InstallOptions o;
    o.folder = root_ + "inst/";
    o.dictionary_source = std::string(LORGIS_SOURCE_DIR) + "/data/dictionary.txt";
    o.year = 2025;
    o.month = 3;
    Status s = app::create_default_installation(o);
    ASSERT_TRUE(s.ok()) << u(s.error().describe());
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    // root_ is empty when the folder could not be made, and then there is nothing to remove. The
    // error code keeps a failed removal from throwing.
    if (!root_.empty()) fs::remove_all(root_, ec);
  }

  DriverTest() {
    std::error_code ec;
    // Lists, error files and the OK flag of an earlier test would otherwise satisfy or break the
    // existence checks of this one.
    fs::remove_all(home() + "REPORT", ec);
    fs::create_directories(home() + "REPORT");
    wss_.temp_root = root_ + "tmp/";
    wss_.workstation_folder = root_ + "ws/";
    startup_ = std::make_unique<app::Startup>(settings_, screen_, ws_, memvars_, dialog_, wss_, home());
    // A fixed today, the same March 2025 the installation was made for, keeps start-up independent
    // of the clock.
    startup_->today = [] { return std::pair<int, int>(2025, 3); };
    EXPECT_EQ(startup_->MAIN_({"A"}), app::Startup::Outcome::kReady);
    // The period is moved only after MAIN_ has run, so February 2024 holds whatever start-up put
    // into the settings. Tests of other periods change these fields again before they call load().
    settings_.CSETYEAR = settings_.CFILEYEAR = "2024";
    settings_.NSETMONTH = 2;
    settings_.MYPLACE = 1;
    at_mo(101);
    // Starts from the program's own stages, so whatever is not replaced below runs for real. A
    // test can bring a single real stage back by copying it from another built_stages() call.
    stages_ = built_stages();
    // The record checks have tests of their own; here no record is rejected
    // unless a case says so.
    stages_.record_loop = [](DriverRun&) { return LoopEnd::kDone; };
    // Notes the class of each statement asked for, in order, and copies the counters out of the
    // run, whose context a test cannot reach later. counts_ thus holds the numbers of the last
    // statement call and stays at its defaults when the run is refused before any statement.
    stages_.statement = [this](DriverRun& run, int cls) {
      classes_.push_back(cls);
      counts_ = run.ctx.counts;
      return run.ctx.counts.NOK > 0;
    };
    // Only counts the calls. Tests tell from accepted_ whether the driver reached acceptance,
    // without any data being taken in.
    stages_.accept = [this](DriverRun&) {
      ++accepted_;
      return true;
    };
  }
  ~DriverTest() override { (void)ws_.close_all(); }

  static std::string home() { return root_ + "inst/"; }
  static std::string report() { return home() + "REPORT/"; }

  // Puts LPU on the record of the given MO, with the number formatted as the index key of NPP. The
  // fatal assertions need a function returning void, which is why this is not written out in the
  // constructor. Later code, such as the DATE_END case, relies on the table still standing on this
  // record.
  void at_mo(int mo) {
    storage::WorkArea* lpu = ws_.find("LPU");
    ASSERT_TRUE(lpu->set_order(1).ok());
    ASSERT_TRUE(lpu->seek_key(app::str_f(*lpu, "NPP", mo)).ok());
    ASSERT_TRUE(lpu->found()) << mo;
  }

  // A file of the period's structure in IMPORT/ with the records.
  // The fields of a structure of the dictionary.
  std::vector<storage::FieldSpec> structure_of(std::string_view version) {
    // The dictionary is opened, put on the wanted structure, read and closed again. The field list
    // is built before CLOSEFOP, so nothing is asked of the dictionary once it is closed. The
    // checks are EXPECT because a fatal assertion cannot be used in a function that returns a
    // value.
    app::DataDictionary& dd = startup_->dictionary();
    EXPECT_TRUE(dd.OPENFOP(settings_.CPATHPRJ));
    EXPECT_TRUE(dd.FINDAIP(version));
    auto specs = app::field_specs(dd.GETSFP());
    dd.CLOSEFOP();
    return specs;
  }

  // Writes a new table over any earlier one of that name and returns its path. NATIV14 suits the
  // 2024 files used by most cases; files of 2025 have to ask for NATIV15.
  std::string make_file(const std::string& name, const std::vector<Rec>& recs, std::string_view version = "NATIV14") {
    auto specs = structure_of(version);
    const std::string path = home() + "IMPORT/" + name;
    (void)fs::remove(path);
    auto t = storage::DbfTable::create(path, specs);
    EXPECT_TRUE(t.ok());
    int n = 0;
    for (const Rec& r : recs) {
      EXPECT_TRUE((*t)->append().ok());
      EXPECT_TRUE((*t)->put("COD_LPU", Value(r.cod_lpu)).ok());
      EXPECT_TRUE((*t)->put("ATTACH", Value(r.attach)).ok());
      EXPECT_TRUE((*t)->put("PLACE", Value(r.place)).ok());
      EXPECT_TRUE((*t)->put("DELETED", Value(r.deleted)).ok());
      EXPECT_TRUE((*t)->put("OBR_VIS", Value(r.obr_vis)).ok());
      // A record with DELETED 5 also gets a SANK of 301, the others get 0.
      EXPECT_TRUE((*t)->put("SANK", Value(r.deleted == 5 ? 301 : 0)).ok());
      EXPECT_TRUE((*t)->put("DATE_VIPIS", Value(xbase::stod(r.vipis))).ok());
      ++n;
      // n is the number of the record just appended, so defaults run G1, G2, G3 and never collide
      // with each other. A duplicate exists only where a case names the same guid1 twice.
      EXPECT_TRUE((*t)->put("GUID1", Value(r.guid1 ? std::string(r.guid1) : "G" + std::to_string(n))).ok());
      // The mark is set after the fields are filled, so a marked record still carries full data
      // and differs from the others by its mark alone.
      if (r.marked) {
        EXPECT_TRUE((*t)->remove().ok());
      }
    }
    // The table has to be closed before load() opens it, and before a case damages its bytes
    // through a plain stream.
    EXPECT_TRUE((*t)->close().ok());
    return path;
  }

  // Runs the import once with the fixture's stages and returns the driver's verdict. Mode "0"
  // checks only, "1" also accepts, and no mode at all is the interactive run, which talks through
  // dialog_ instead of the error file. Console lines and viewer calls pile up in console_ and
  // viewed_ over several loads, so a test that loads twice clears them in between.
  bool load(const std::string& file, std::optional<std::string> mode = "0", int packet_kind = 1) {
    ImportEnv env(settings_, ws_, dialog_, home());
    env.console = [this](std::string_view l) { console_.push_back(u(l)); };
    DriverServices services;
    services.dictionary = &startup_->dictionary();
    // Joins title, path, format and help topic with bars, so one string comparison covers the
    // whole call of the viewer.
    services.view = [this](const std::string& title, const std::string& file, int format, const std::string& help) {
      viewed_.push_back(u(title) + "|" + file + "|" + std::to_string(format) + "|" + help);
    };
    app::ImportArgs args;
    args.file = file;
    args.mode = std::move(mode);
    args.packet_kind = packet_kind;
    return LOADDATA(env, services, args, stages_);
  }

  // A record loop that rejects the given records (one MEK row each) and
  // may report an error on DELETED.
  void reject(std::vector<std::uint32_t> recnos, bool error_on_deleted = false) {
    // The list is captured by value because the lambda runs after reject() has returned. It tells
    // the driver about rejections only through rows of MEK; the counts of accepted and rejected
    // records are then the driver's own work.
    stages_.record_loop = [recnos, error_on_deleted](DriverRun& run) {
      storage::WorkArea* mek = run.env.ws.find("MEK");
      for (std::uint32_t r : recnos) {
        MekRow row;
        row.n_rec = r;
        row.mek_id = 5;
        EXPECT_TRUE(write_mek_row(*mek, row).ok());
      }
      // Set in both cases, so a call without the error says so explicitly.
      run.ctx.counts.LERRDELETED = error_on_deleted;
      return LoopEnd::kDone;
    };
  }

  std::string error_file(const char* name) { return u(read_all(report() + name)); }

  // The companion X-file of a 2025 file, one record.
  std::string make_xfile(const std::string& name) {
    // The single record has GUID1 G1, the same value make_file gives to the first record by
    // default, so the pair belongs together.
    auto specs = structure_of("XNATIVE");
    const std::string path = home() + "IMPORT/" + name;
    (void)fs::remove(path);
    auto t = storage::DbfTable::create(path, specs);
    EXPECT_TRUE(t.ok());
    EXPECT_TRUE((*t)->append().ok());
    EXPECT_TRUE((*t)->put("GUID1", Value(std::string("G1"))).ok());
    EXPECT_TRUE((*t)->close().ok());
    return path;
  }

  // A clean file of January 2025 with its X-file; the X-file's path.
  std::string make_2025_pair() {
    // Moves the settings to January 2025 as well, since the month in the file name, the record
    // date and the structure must all fit the period. Call it before load(), and call it again
    // after damaging either file.
    settings_.CSETYEAR = "2025";
    settings_.NSETMONTH = 1;
    (void)make_file("N1012501.DBF", {{.vipis = "20250115"}}, "NATIV15");
    return make_xfile("XN1012501.DBF");
  }

  // Opening for input and output keeps the rest of the file; output alone would truncate it. The
  // bytes replace those at the offset and the length stays the same as long as they fit inside the
  // file.
  static void overwrite(const std::string& path, std::size_t at, const std::string& bytes) {
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(at));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Low byte first, the order in which a DBF header keeps its record count at offset 4. For 8 the
  // bytes are 08 00 00 00.
  static std::string le32(std::uint32_t n) {
    return {static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16), static_cast<char>(n >> 24)};
  }
  // The offset of a field's descriptor in a table's header.
  static std::size_t descriptor_of(const std::string& path, const std::string& field) {
    // Walks the DBF header: 32 bytes of preamble, then 32 bytes for each field until the 0x0D
    // terminator. A name is padded with zero bytes, so reading it as a C string yields just the
    // name. Callers add 16 for the length byte or 17 for the decimals byte.
    const std::string bytes = read_all(path);
    for (std::size_t at = 32; at + 32 <= bytes.size() && bytes[at] != '\x0D'; at += 32)
      if (std::string(bytes.c_str() + at) == field) return at;
    // An unknown field fails the test, but 0 is still returned because the function has to give
    // back some offset.
    ADD_FAILURE() << field;
    return 0;
  }
  // Looks for a whole line, including the two leading spaces of console lines; part of a line does
  // not match.
  bool said(const std::string& line) const {
    return std::find(console_.begin(), console_.end(), line) != console_.end();
  }

  static inline std::string root_;
  platform::WorkstationSettings wss_;
  app::AppSettings settings_;
  screen::ScreenSettings screen_;
  expr::MemvarTable memvars_;
  // Built with the address of memvars_, which is therefore declared before it and outlives it. In
  // the same way startup_ comes after all the members it is constructed from.
  storage::Workspace ws_{&memvars_};
  screen::RecordingDialog dialog_;
  std::unique_ptr<app::Startup> startup_;
  DriverStages stages_;
  std::vector<int> classes_;
  ImportCounters counts_;
  int accepted_ = 0;
  std::vector<std::string> console_;
  std::vector<std::string> viewed_;
};

TEST(DriverNamesTest, NamesCarryTheMoCodeInThreeDigitsOrAreRefused) {
  // The name is the letter of the file kind, the MO code padded to three digits and the list
  // number: kind 1, MO 7, list 1 give n, 007, 1.
  EXPECT_EQ(*protocol_list_name("/t/", file_kind(1), 7, 1), "/t/n0071.txt");
  EXPECT_EQ(*protocol_list_name("/t/", file_kind(4), 999, 3), "/t/f9993.txt");
  EXPECT_EQ(*statement_file_name("/t/", file_kind(2), 45, 2), "/t/s045.txt");
  // Class 2 takes the plain name, as in s045 above, while class 4 adds its number after an
  // underscore.
  EXPECT_EQ(*statement_file_name("/t/", file_kind(3), 45, 4), "/t/c045_4.txt");
  // A fourth digit or a minus sign would break the fixed width, so these codes are refused and not
  // cut to fit.
  for (int bad : {1000, -1, 12345}) {
    EXPECT_FALSE(protocol_list_name("/t/", file_kind(1), bad, 1).ok()) << bad;
    EXPECT_FALSE(statement_file_name("/t/", file_kind(1), bad, 2).ok()) << bad;
  }
  // The error file is named after the first four characters of the received file, N101 here. All
  // four must be letters or digits: a dot, a space or a name that is too short gives an error in
  // place of a name.
  EXPECT_EQ(*error_file_name("/t/", "/in/N1012402.DBF"), "/t/N101.TXT");
  for (const char* bad : {"/in/x.dbf", "/in/N.1.DBF", "/in/", "/in/N 12.DBF"}) EXPECT_FALSE(error_file_name("/t/", bad).ok()) << bad;
  // The folder is kept as it is; the name gets an X in front and is put into upper case.
  EXPECT_EQ(xfile_path("/nowhere/n1012501.dbf"), "/nowhere/XN1012501.DBF");
}

TEST(DriverVerdictTest, FilePassesOnlyWithAcceptedRecordsAndForgivableRejections) {
  struct Case {
    long nok, nbrak, brak_deleted5;
    bool err_deleted, mode_one, passed;
  };
  // NOK 5 with two rejections passes when both are of the DELETED 5 group and the mode is not "1".
  // With only one of the two in that group, a rejection is left that is not forgiven; an error on
  // DELETED fails the file even when both are.
  const Case cases[] = {
      {0, 0, 0, false, false, false},  // every record flagged deleted: nothing accepted
      {5, 0, 0, false, true, true},    {5, 2, 2, false, false, true},  {5, 2, 2, false, true, false},
      {5, 2, 1, false, false, false},  {5, 2, 2, true, false, false},
  };
  for (const Case& c : cases) {
    ImportCounters k;
    k.NOK = c.nok;
    k.NBRAK = c.nbrak;
    // Index 1 is the group of DELETED 5; index 0 is that of DELETED 3.
    k.ABRAKDELETED[1] = c.brak_deleted5;
    k.LERRDELETED = c.err_deleted;
    EXPECT_EQ(driver_steps::file_passed(k, c.mode_one), c.passed) << c.nok << " " << c.nbrak << " " << c.mode_one;
  }
}

TEST_F(DriverTest, ACleanFilePassesCreatesTheFlagAndOneStatement) {
  const std::string file = make_file("N1012402.DBF", {{}, {}, {.obr_vis = 1}});
  EXPECT_TRUE(load(file));
  EXPECT_EQ(console_, (std::vector<std::string>{"  Файл прошел проверку: N1012402.DBF"}));
  EXPECT_TRUE(fs::exists(report() + "OK"));
  EXPECT_EQ(classes_, (std::vector<int>{2}));
  EXPECT_EQ(counts_.NOK, 3);
  EXPECT_EQ(counts_.NOBR, 1);
  EXPECT_EQ(accepted_, 0);  // mode "0" checks only
  EXPECT_EQ(read_all(report() + "N101.TXT"), "");
  // All three lists exist after a run in which nothing was rejected, so their presence says
  // nothing about the verdict.
  for (int n = 1; n <= 3; ++n) {
    const std::string list = report() + "n101" + std::to_string(n) + ".txt";
    ASSERT_TRUE(fs::exists(list)) << list;
    EXPECT_EQ(fs::status(list).permissions() & fs::perms::others_all, fs::perms::none) << list;
  }
  // The clean-up closed what the run opened and left the start-up tables.
  for (const char* alias : {"SRC", "MEK", "V008", "V001", "MKB_O", "TNM"}) EXPECT_EQ(ws_.find(alias), nullptr) << alias;
  // LPU was open before the run. Closing it in the clean-up would pull a start-up table away from
  // the rest of the program.
  EXPECT_NE(ws_.find("LPU"), nullptr);
}

TEST_F(DriverTest, TheProgramsRecordLoopRejectsARecordOfAnotherMo) {
  // Puts the real record checks back. The first record belongs to MO 101, so the file gets past
  // the owner check made on the first record, and the fault of the second is left for the loop to
  // find.
  stages_.record_loop = built_stages().record_loop;
  EXPECT_FALSE(load(make_file("N1012402.DBF", {{}, {.cod_lpu = 102}})));
  EXPECT_GE(counts_.NBRAK, 1);
  EXPECT_EQ(console_, (std::vector<std::string>{"  Файл не прошел проверку: N1012402.DBF"}));
  EXPECT_NE(u(read_all(report() + "n1011.txt")).find("Код ошибки  203 (Cod_Lpu=102)"), std::string::npos);
}

TEST_F(DriverTest, TheWholeFilePassesRejectRecordsSharingAGuid1) {
  // Records 1 and 3 share G-1 and record 2 has its default G2. Both sharers are rejected but count
  // as one duplicate, hence dubl_guid1 1, NBRAK 2 and NOK 1. The replaced record loop rejects
  // nothing, so this comes from the passes over the whole file.
  EXPECT_FALSE(load(make_file("N1012402.DBF", {{.guid1 = "G-1"}, {}, {.guid1 = "G-1"}})));
  EXPECT_EQ(counts_.dubl_guid1, 1);
  EXPECT_EQ(counts_.NBRAK, 2);
  EXPECT_EQ(counts_.NOK, 1);
  EXPECT_EQ(console_, (std::vector<std::string>{"  Файл не прошел проверку: N1012402.DBF"}));
  const std::string list = u(read_all(report() + "n1011.txt"));
  EXPECT_NE(list.find("Дубли по Guid1 (заполненным)"), std::string::npos) << list;
}

TEST_F(DriverTest, ModeOneAcceptsAPassedFile) {
  const std::string file = make_file("N1012402.DBF", {{}});
  EXPECT_TRUE(load(file, "1"));
  EXPECT_EQ(accepted_, 1);
  // The verdict line comes first and the line of acceptance after it, since only a passed file
  // goes on to be accepted.
  EXPECT_EQ(console_, (std::vector<std::string>{"  Файл прошел проверку: N1012402.DBF", "  Файл принят: N1012402.DBF"}));
}

TEST_F(DriverTest, VerdictsOfRejectedRecordsByMode) {
  struct Case {
    const char* mode;
    std::vector<Rec> recs;
    std::vector<std::uint32_t> rejected;
    bool error_on_deleted;
    bool passed;
  };
  // The first three rows have the same file and the same rejected record of DELETED 5; only mode
  // "1" refuses to forgive it. Then follow a rejected ordinary record, a reported error on
  // DELETED, and a file with nothing left to accept.
  const Case cases[] = {
      {"0", {{}, {.deleted = 5}}, {2}, false, true},
      {"5", {{}, {.deleted = 5}}, {2}, false, true},
      {"1", {{}, {.deleted = 5}}, {2}, false, false},
      {"0", {{}, {}}, {2}, false, false},
      {"0", {{}, {.deleted = 5}}, {2}, true, false},
      {"0", {{}, {}}, {1, 2}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.rejected.size() << " " << c.error_on_deleted);
    // The fixture is set up once for all rows, so the console and the flag of the row before have
    // to go here; a leftover OK would hide a missing refusal.
    console_.clear();
    (void)fs::remove(report() + "OK");
    reject(c.rejected, c.error_on_deleted);
    EXPECT_EQ(load(make_file("N1012402.DBF", c.recs), c.mode), c.passed);
    ASSERT_FALSE(console_.empty());
    EXPECT_EQ(console_[0], std::string(c.passed ? "  Файл прошел проверку" : "  Файл не прошел проверку") + ": N1012402.DBF");
    EXPECT_EQ(fs::exists(report() + "OK"), c.passed);
    // Holds for the row of mode "1" too, because that row fails and a failed file is not accepted.
    EXPECT_EQ(accepted_, 0);
  }
}

TEST_F(DriverTest, AFileOfMarkedRecordsOnlyFailsWithNothingRejected) {
  // Marked records are counted neither as accepted nor as rejected. With NOK at 0 the file fails
  // although no fault was found in it. That class 2 was asked for shows that the zeros below were
  // copied from the run.
  EXPECT_FALSE(load(make_file("N1012402.DBF", {{.marked = true}, {.marked = true}})));
  EXPECT_EQ(console_, (std::vector<std::string>{"  Файл не прошел проверку: N1012402.DBF"}));
  EXPECT_EQ(classes_, (std::vector<int>{2}));
  EXPECT_EQ(counts_.NOK, 0);
  EXPECT_EQ(counts_.NBRAK, 0);
}

TEST_F(DriverTest, StatementsFollowTheDeletedCounts) {
  EXPECT_TRUE(load(make_file("N1012402.DBF", {{.deleted = 3}, {.deleted = 5}})));
  // Class 2 comes first, a record of DELETED 3 leads to classes 1 and 0, and one of DELETED 5 adds
  // class 4. The second file has no such record, and class 4 drops out.
  EXPECT_EQ(classes_, (std::vector<int>{2, 1, 0, 4}));
  EXPECT_EQ(counts_.ADELETED[0], 1);
  EXPECT_EQ(counts_.ADELETED[1], 1);
  classes_.clear();
  console_.clear();
  EXPECT_TRUE(load(make_file("N1012402.DBF", {{}, {.deleted = 3}})));
  EXPECT_EQ(classes_, (std::vector<int>{2, 1, 0}));
  // The over-volume record got its register row (PRIZN 4, code 212 before 202204 only).
  auto mek = storage::DbfTable::open(platform::path_in_folder(report(), "MEK.DBF"), storage::ShareMode::kReadOnly);
  ASSERT_TRUE(mek.ok());
  ASSERT_EQ(*(*mek)->record_count(), 1u);
  ASSERT_TRUE((*mek)->go_to(1).ok());
  // The second record is the one with DELETED 3. The replaced record loop writes no rows, so this
  // row was added by the driver itself, and the file passed with it in the register.
  EXPECT_EQ((*mek)->get("N_REC")->num(), 2);
  EXPECT_EQ((*mek)->get("PRIZN")->num(), 4);
  EXPECT_EQ((*mek)->get("S_TIP")->num(), 1);
  EXPECT_EQ((*mek)->get("MEK_ID")->num(), 0);
}

TEST_F(DriverTest, EarlierPeriodsAreCountedByTheirKind) {
  // Reports kind 2 for whatever it is asked about, so the index used by the counters can be
  // recognised.
  stages_.resubmission_kind = [](DriverRun&, std::string_view) { return 2; };
  EXPECT_TRUE(load(make_file("N1012402.DBF", {{.vipis = "20240110"}, {.deleted = 3, .vipis = "20231231"}, {}})));
  // Two records lie before February 2024, both land in AFIX_NAT[2], and the one with DELETED 3 is
  // also counted in ADELETED[2]. The third, dated within the month, is not among them.
  EXPECT_EQ(counts_.AFIX_NAT[2], 2);
  EXPECT_EQ(counts_.ADELETED[2], 1);
  EXPECT_EQ(counts_.AFIX_NAT[0], 0);
}

TEST_F(DriverTest, RefusalsGoToTheErrorFileWithTheirLastLine) {
  // The period of the settings decides here; the file name still says 2402.
  settings_.CSETYEAR = "2021";
  EXPECT_FALSE(load(make_file("N1012402.DBF", {{}})));
  EXPECT_EQ(error_file("N101.TXT"),
            "Прием файлов перс.учета ранее 2022 года закрыт!\r\nПрием данных по поликлинике невозможен...\r\n");
  EXPECT_TRUE(classes_.empty());
  EXPECT_EQ(ws_.find("SRC"), nullptr);
}

TEST_F(DriverTest, AFileEndedFinancingIsRefusedWithBothDates) {
  // LPU already stands on MO 101 from the constructor, so recno() names the right record. The end
  // date precedes the period of February 2024, which is what makes the MO refusable.
  storage::WorkArea* lpu = ws_.find("LPU");
  ASSERT_TRUE(lpu->lock_record(lpu->recno()).ok());
  ASSERT_TRUE(lpu->put("DATE_END", Value(xbase::stod("20240115"))).ok());
  ASSERT_TRUE(lpu->commit().ok());
  (void)lpu->unlock_all();
  const std::string file = make_file("N1012402.DBF", {{}});
  EXPECT_FALSE(load(file));
  // The message derives the second date from the first: exclusion on 15.01.2024 gives financing up
  // to 31.12.2023, the last day of the month before.
  EXPECT_EQ(error_file("N101.TXT"),
            "МО 'ГБУЗ \"Центральная городская больница\"', код которой указан в имени файла перс.учета оказанной МП "
            "(2-4 символы), больше не финансируется в системе ОМС. Дата исключения из справочника 15.01.2024, дата "
            "прекращения финансирования по ОМС 31.12.2023.\r\nПрием данных по поликлинике невозможен.\r\n");
  console_.clear();
  // Without a mode the same refusal goes to the dialog, with bars between its lines.
  EXPECT_FALSE(load(file, std::nullopt));
  ASSERT_FALSE(dialog_.transcript().empty());
  EXPECT_NE(u(dialog_.transcript().back()).find("Сообщение|МО 'ГБУЗ \"Центральная городская больница\"' (код 101)|больше "
                                                 "не финансируется в системе ОМС.|Дата исключения"),
            std::string::npos)
      << u(dialog_.transcript().back());
  // The table belongs to the installation shared by the suite; with the date left in, later tests
  // for MO 101 would be refused as well.
  ASSERT_TRUE(lpu->lock_record(lpu->recno()).ok());
  ASSERT_TRUE(lpu->put("DATE_END", Value(xbase::Date())).ok());
  ASSERT_TRUE(lpu->commit().ok());
  (void)lpu->unlock_all();
}

TEST_F(DriverTest, AnAmbulanceFileOfAnMoWithoutAmbulanceCareIsRefused) {
  // An ambulance place of care (kind 6) for this case.
  storage::WorkArea* plac = ws_.find("PLAC");
  ASSERT_TRUE(plac->set_order(1).ok());
  // The row may already be there, so it is appended only when the seek finds none.
  if (!plac->seek_key("20").ok() || !plac->found()) {
    ASSERT_TRUE(plac->append().ok());
    ASSERT_TRUE(plac->put("PLACE", Value(20)).ok());
    ASSERT_TRUE(plac->put("FUNICUM", Value(6)).ok());
    ASSERT_TRUE(plac->commit().ok());
    (void)plac->unlock_all();
  }
  settings_.MYPLACE = 20;
  EXPECT_FALSE(load(make_file("F1012402.DBF", {{.place = 20}})));
  EXPECT_EQ(error_file("F101.TXT"),
            "ГБУЗ \"Центральная городская больница\"(код 101) не оказывает скорую мед.помощь в системе ОМС.\r\n"
            "Прием данных по скор.помощи невозможен...\r\n");
}

TEST_F(DriverTest, OwnerAndKindOfTheFirstRecordAreChecked) {
  // Owner and kind are both wrong, and both messages appear: the first refusal does not end the
  // checks. With packet kind 2 the owner is taken from ATTACH, so the same COD_LPU of 102 passes
  // below.
  EXPECT_FALSE(load(make_file("N1012402.DBF", {{.cod_lpu = 102, .place = 5}})));
  const std::string file = home() + "IMPORT/N1012402.DBF";
  EXPECT_EQ(error_file("N101.TXT"),
            "Данные файла перс.учета оказанной МП " + file +
                " не соответствуют указанной в названии файла МО (2-4 символы)\r\n'ГБУЗ \"Центральная городская "
                "больница\"' (код 101).\r\nПрием данных по поликлинике невозможен...\r\n"
                "Данные файла перс.учета оказанной МП " + file +
                " не соответствуют типу файла (1-ый символ в имени файла).\r\nПрием данных по поликлинике невозможен...\r\n");
  EXPECT_TRUE(classes_.empty());
  // Packet kind 2 looks at ATTACH.
  EXPECT_TRUE(load(make_file("N1012402.DBF", {{.cod_lpu = 102, .attach = 101}}), "0", 2));
}

TEST_F(DriverTest, AMissingXFileRefusesAFileOf2025) {
  settings_.CSETYEAR = "2025";
  settings_.NSETMONTH = 1;
  // Needs an IMPORT/ without XN1012501.DBF. The fixture does not empty that folder, and the tests
  // that write an X-file stand further down.
  EXPECT_FALSE(load(make_file("N1012501.DBF", {{.vipis = "20250115"}}, "NATIV15")));
  EXPECT_EQ(error_file("N101.TXT"), "Отсутствует файл " + home() +
                                        "IMPORT/XN1012501.DBF, содержащий сведения об услуге при лечении "
                                        "онкологического заболевания (ONK_USL).\r\nПрием данных по поликлинике невозможен...\r\n");
}

TEST_F(DriverTest, AMissingClassifierOfTheFragmentChecksStopsTheRunBeforeTheLoop) {
  const std::string eco = home() + "ECO/";
  fs::rename(eco + "V028.dbf", eco + "V028.bak");
  bool looped = false;
  // The comma expression sets the flag and then returns kDone, so any entry into the loop leaves a
  // trace.
  stages_.record_loop = [&](DriverRun&) { return looped = true, LoopEnd::kDone; };
  EXPECT_FALSE(load(make_file("N1012402.DBF", {{}})));
  // The classifier is put back before the assertions, so a fatal one cannot leave the shared
  // installation without it.
  fs::rename(eco + "V028.bak", eco + "V028.dbf");
  EXPECT_FALSE(looped);
  ASSERT_FALSE(console_.empty());
  EXPECT_NE(console_.back().find("Невозможно открыть справочник"), std::string::npos) << console_.back();
  EXPECT_NE(console_.back().find("V028.DBF"), std::string::npos) << console_.back();
  // The same for a table of the oncology set.
  console_.clear();
  fs::rename(eco + "N019.dbf", eco + "N019.bak");
  EXPECT_FALSE(load(make_file("N1012402.DBF", {{}})));
  fs::rename(eco + "N019.bak", eco + "N019.dbf");
  EXPECT_FALSE(looped);
  ASSERT_FALSE(console_.empty());
  EXPECT_NE(console_.back().find("N019"), std::string::npos) << console_.back();
}

TEST_F(DriverTest, InterTerritorialModesAreRefusedWithAMessage) {
  for (const char* mode : {"2", "4", "6"}) {
    console_.clear();
    EXPECT_FALSE(load(make_file("N1012402.DBF", {{}}), mode)) << mode;
    ASSERT_EQ(console_.size(), 1u) << mode;
    EXPECT_EQ(console_[0], std::string("  Прием файлов перс.учета других территорий (режим '") + mode +
                               "') в программе не предусмотрен. Отмена приема");
    EXPECT_TRUE(classes_.empty());
  }
}

TEST_F(DriverTest, AFileNameThatCouldLeaveTheFolderGetsNoErrorFile) {
  // The last part of the path is x.dbf, whose first four characters include a dot. No error file
  // name can be built from it, so the refusal is found on the console only.
  EXPECT_FALSE(load(home() + "IMPORT/../x.dbf"));
  ASSERT_EQ(console_.size(), 1u);
  EXPECT_NE(console_[0].find("должно начинаться с четырех латинских букв или цифр"), std::string::npos);
}

TEST_F(DriverTest, InteractiveRunOffersWrittenListsAndAsksBeforeAccepting) {
  // Writes one line to the first list, which makes it the only list with something to show; the
  // viewer is then called once. A failed write is passed on as kWriteFailed.
  stages_.record_loop = [](DriverRun& run) {
    return FWRERRFILE(run.env, false, run.lists[0], "line") ? LoopEnd::kDone : LoopEnd::kWriteFailed;
  };
  // Assigned into the existing object, so whatever refers to dialog_ stays valid. The two prepared
  // answers carry this run through to acceptance.
  dialog_ = screen::RecordingDialog({2, 2});
  EXPECT_TRUE(load(make_file("N1012402.DBF", {{}}), std::nullopt));
  ASSERT_EQ(viewed_.size(), 1u);
  EXPECT_EQ(viewed_[0], "Список отбракованных записей " + report() + "n1011.txt|" + report() + "n1011.txt|1|BrakError");
  EXPECT_EQ(accepted_, 1);
  // The flag and the error file belong to unattended runs; here the user has been told directly.
  EXPECT_FALSE(fs::exists(report() + "OK"));
  EXPECT_FALSE(fs::exists(report() + "N101.TXT"));
}

// The import of the statement views works in the program folder, whatever
// folder the program was started from: started in the import folder, it
// takes a file of the standard name there like any other and writes
// nothing beside it. (A record of another МО fails the file, so nothing is
// accepted and the working copy stays where it was made.)
TEST_F(DriverTest, TheInteractiveWorkingCopyIsMadeInTheProgramFolder) {
  std::error_code ec;
  fs::remove(home() + "IMPORT/N1012402.DBF", ec);  // an unattended run's working copy
  const std::string file = make_file("n1012402.dbf", {{}, {.cod_lpu = 999}});
  // Puts the current folder back on every way out of the test, a fatal assertion included. The old
  // folder is taken when the object is made, so it must be declared before the change of folder.
  struct StartedIn {
    fs::path before = fs::current_path();
    ~StartedIn() { fs::current_path(before); }
  } started_in;
  fs::current_path(home() + "IMPORT");
  app::NamedRoutines routines;
  register_import_routines(routines);
  app::RoutineEnv env(settings_, ws_, dialog_);
  env.dictionary = &startup_->dictionary();
  app::ImportArgs args;
  args.file = file;
  // Goes through the registered routine and not through load(), so the program's own stages run
  // and those of the fixture play no part.
  EXPECT_FALSE((*routines.import(app::kLoadData))(env, args));
  for (const std::string& line : dialog_.transcript())
    EXPECT_EQ(u(line).find("рабочей копией"), std::string::npos) << u(line);
  EXPECT_TRUE(fs::exists(home() + "N1012402.DBF"));
  EXPECT_FALSE(fs::exists(home() + "IMPORT/N1012402.DBF"));
  fs::remove(home() + "N1012402.DBF", ec);
}

TEST_F(DriverTest, ACancelledRecordLoopEndsTheRunWithoutVerdict) {
  // A cancelled run prints no verdict and accepts nothing even in mode "1", yet the clean-up still
  // closes the tables it had opened.
  stages_.record_loop = [](DriverRun&) { return LoopEnd::kCancelled; };
  EXPECT_FALSE(load(make_file("N1012402.DBF", {{}}), "1"));
  EXPECT_TRUE(console_.empty());
  EXPECT_EQ(accepted_, 0);
  EXPECT_EQ(ws_.find("MEK"), nullptr);
  EXPECT_EQ(ws_.find("SRC"), nullptr);
}

// --- received files as untrusted input ---

// A received file or X-file that is a symbolic link is refused: the import
// would otherwise change the file it points to, wherever that lies.
TEST_F(DriverTest, AReceivedFileOrXFileThatIsALinkIsRefusedAndNotFollowed) {
  const std::string outside = root_ + "outside/";
  fs::create_directories(outside);
  const std::string file = make_file("N1012402.DBF", {{}});
  // The real file is moved out and a link takes its place, so any write through the link would
  // show up as a change of the bytes read into before.
  fs::rename(file, outside + "N1012402.DBF");
  fs::create_symlink(outside + "N1012402.DBF", file);
  const std::string before = read_all(outside + "N1012402.DBF");
  EXPECT_FALSE(load(file));
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_EQ(read_all(outside + "N1012402.DBF"), before);
  const std::string line = "Файл " + file + " является символической ссылкой. Прием из ссылки невозможен";
  EXPECT_EQ(error_file("N101.TXT"), line + "\r\nПрием данных по поликлинике невозможен...\r\n");
  EXPECT_TRUE(said("  " + line));
  // Removes the link and not the file it points to.
  fs::remove(file);

  const std::string x = make_2025_pair();
  fs::rename(x, outside + "XN1012501.DBF");
  fs::create_symlink(outside + "XN1012501.DBF", x);
  console_.clear();
  // The main file is a regular one this time; the refusal is due to the X-file alone.
  EXPECT_FALSE(load(home() + "IMPORT/N1012501.DBF"));
  EXPECT_TRUE(fs::is_symlink(x));
  EXPECT_TRUE(said("  Файл " + x + " является символической ссылкой. Прием из ссылки невозможен"));
  EXPECT_TRUE(classes_.empty());
  fs::remove(x);
}

// A header counting more records than the file holds (cut in transfer, or
// a count that lies) is refused naming the file and both counts.
TEST_F(DriverTest, AReceivedFileWhoseHeaderCountsMoreRecordsThanItHoldsIsRefused) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> damage;
    std::uint32_t stated;
    std::uint64_t held;
  };
  // stated is the number the header gives, held the number of whole records present. Writing 8
  // over the count of three records gives 8 and 3; cutting 10 bytes off the end spoils the third
  // record, which leaves 3 and 2.
  const Case cases[] = {
      {"five more", [](const std::string& p) { overwrite(p, 4, le32(8)); }, 8, 3},
      {"all ones", [](const std::string& p) { overwrite(p, 4, le32(0xFFFFFFFFu)); }, 0xFFFFFFFFu, 3},
      {"cut inside the last record", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) - 10); }, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console_.clear();
    const std::string file = make_file("N1012402.DBF", {{}, {}, {}});
    c.damage(file);
    EXPECT_FALSE(load(file));
    const std::string line = "Файл " + file + " поврежден: в заголовке указано записей " + std::to_string(c.stated) +
                             ", в файле записей " + std::to_string(c.held);
    EXPECT_EQ(error_file("N101.TXT"), line + "\r\nПрием данных по поликлинике невозможен...\r\n");
    EXPECT_TRUE(said("  " + line));
    EXPECT_TRUE(classes_.empty());
  }
  // The same in the X-file.
  console_.clear();
  const std::string x = make_2025_pair();
  overwrite(x, 4, le32(2));
  EXPECT_FALSE(load(home() + "IMPORT/N1012501.DBF"));
  EXPECT_TRUE(said("  Файл " + x + " поврежден: в заголовке указано записей 2, в файле записей 1"));
  EXPECT_TRUE(classes_.empty());
}

// A damaged main file or X-file gets the open-error line and a line naming
// the file and what is wrong, in the log and in the error file.
TEST_F(DriverTest, ADamagedFileOrXFileIsReportedNamingTheDamage) {
  struct Case {
    const char* what;
    bool x;
    std::function<void(const std::string&)> damage;
    const char* words;
  };
  const char* header = "неверный заголовок (длина или тип файла)";
  // Offset 70 lies past the preamble and one descriptor (32 + 32 = 64) and inside the second, so
  // the terminator is never reached. The last row is the reverse of a count that is too high: the
  // header says 0 while one record is present.
  const Case cases[] = {
      {"empty X-file", true, [](const std::string& p) { fs::resize_file(p, 0); }, header},
      {"X-file of garbage", true, [](const std::string& p) { std::ofstream(p) << std::string(600, 'g'); }, header},
      {"X-file cut in its field descriptors", true, [](const std::string& p) { fs::resize_file(p, 70); }, header},
      {"field of length 0", false,
       [](const std::string& p) { overwrite(p, descriptor_of(p, "PLACE") + 16, std::string(1, '\0')); },
       "неверное описание полей"},
      {"a record the header does not count", false, [](const std::string& p) { overwrite(p, 4, le32(0)); },
       "число записей в заголовке не соответствует размеру файла"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console_.clear();
    // The damage stays on disk, so both files are written anew for every row.
    const std::string x = make_2025_pair();
    const std::string damaged = c.x ? x : home() + "IMPORT/N1012501.DBF";
    c.damage(damaged);
    EXPECT_FALSE(load(home() + "IMPORT/N1012501.DBF"));
    const std::string line = "Файл " + damaged + " поврежден: " + c.words;
    EXPECT_TRUE(said("  Непредвиденная ситуация !"));
    EXPECT_TRUE(said("  " + line));
    EXPECT_EQ(error_file("N101.TXT"), line + "\r\nПрием данных по поликлинике невозможен...\r\n");
    EXPECT_TRUE(classes_.empty());
  }
}

// The structure check sees the decimals a file declares, not the ones the
// reader makes of them.
TEST_F(DriverTest, ANumericFieldDeclaringMoreDecimalsThanItsLengthHasTheWrongSize) {
  const std::string file = make_file("N1012402.DBF", {{}});
  // Byte 17 of a descriptor holds the decimals. The value 200 goes in as a single raw byte, far
  // above the length of the field.
  overwrite(file, descriptor_of(file, "PLACE") + 17, std::string(1, static_cast<char>(200)));
  EXPECT_FALSE(load(file));
  EXPECT_EQ(error_file("N101.TXT"), "Неверный размер поля PLACE Прием файла перс.учета по поликлинике невозможен...\r\n");
}

// Everything an import writes holds personal data: under the usual
// creation mask none of it is readable by others.
TEST_F(DriverTest, TheFilesAnImportWritesAreNotReadableByOthers) {
  // Under this mask a file created with the usual rights would be readable by everyone, so the
  // result depends on the import restricting its files itself. The old mask is put back before the
  // assertions.
  const mode_t old_mask = ::umask(022);
  // The real statement stage is needed for n101.txt to be written. That name and N101.TXT differ
  // only in case and are two separate files.
  stages_.statement = built_stages().statement;
  const std::string file = make_file("N1012402.DBF", {{}, {}});
  EXPECT_TRUE(load(file));
  ::umask(old_mask);
  for (const std::string& f : {file, report() + "SRC1.NTX", report() + "n1011.txt", report() + "n101.txt",
                               report() + "N101.TXT", report() + "OK"}) {
    ASSERT_TRUE(fs::exists(f)) << f;
    EXPECT_EQ(fs::status(f).permissions() & fs::perms::others_all, fs::perms::none) << f;
  }
}

}  // namespace
}  // namespace lorgis::import
