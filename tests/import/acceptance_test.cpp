// Acceptance of an import on a default installation: which rows of the
// month go and which come, the journal record and its sums, and the sound
// failures (a held lock, a full disk, a folder that refuses files) that
// change nothing and say so.
#include <fstream>

#include <sys/stat.h>

#include "acceptance_fixture.h"
#include "platform/fault_file.h"
#include "storage/row_replacement.h"

namespace lorgis::import {
namespace {

using namespace testing_accept;

// Drops any fraction, so it suits codes and counts; sums are compared through get()->num()
// directly.
int num(storage::DbfTable& t, const char* f) { return static_cast<int>(t.get(f)->num()); }

TEST(AcceptanceTest, AHospitalFileReplacesOnlyTheHospitalRowsOfTheMonth) {
  AcceptWorld w;
  // Set before make_ldat, which reads NVID to pick the table whose structure LDAT copies: PAR for
  // 3, VED otherwise.
  w.ctx.run.NVID = 2;
  w.make_ldat({{.place = 5, .sum_k = 1000},
               {.place = 5, .over_mz = 1, .sum_k = 200},   // over the volume plan: stored
               {.place = 5, .over_mz = 4, .sum_k = 300},   // removed by the control: not stored
               {.place = 5, .over_mz = 5, .sum_k = 400},   // unpaid examination: not stored
               {.place = 5, .p_otk = 1, .sum_k = 500}});  // a refusal: not stored
  const auto before = w.month_rows();
  // Has to be computed while the year table still holds the old month, because expected_after
  // reads the rows that stay from the table itself. The predicate names the rows that must go.
  // Both lists are sorted and lack the deletion flag, so the physical order of records does not
  // matter in the comparison.
  const auto expected = w.expected_after(before, [](storage::DbfTable& t) {
    return num(t, "NPPLPU") == 101 && num(t, "PLACE") == 5;
  });
  auto r = FPRIEMDATA(*w.env, w.ctx, w.request());
  ASSERT_TRUE(r.ok()) << text::to_utf8(r.error().describe());
  EXPECT_EQ(w.month_rows(), expected);
  // 1000 + 200: the row with OVER_MZ 1 counts, while the rows with OVER_MZ 4 and 5 and the one
  // with P_OTK 1 add nothing.
  EXPECT_EQ(r->sum_a, 1200);
  EXPECT_EQ(r->sum_single, 0);
  EXPECT_FALSE(fs::exists(storage::replace_journal_path(w.year_table())));
  // The polyclinic row of the МО stays.
  int poly = 0;
  // Reads fixed columns of the raw record, counted after the deletion flag that month_rows cuts
  // off: NPPLPU in bytes 0-3 and PLACE in bytes 6-7, both padded on the left with blanks. A change
  // in the order or width of these fields breaks the check.
  for (const auto& row : w.month_rows()) poly += row.substr(0, 4) == " 101" && row.substr(6, 2) == " 1";
  EXPECT_EQ(poly, 1);
}

TEST(AcceptanceTest, TheJournalRecordHoldsTheSumsAndTheAdditionalTariffsOnlyForOwnRecords) {
  struct Case {
    int packet;
    double sumv;
  };
  // The row carries 1000, 50 and 7. Packet kind 1 gives SUMV 1057, with TAR1_S included; kind 2
  // gives 1050, without it. SUM_K stays 1000 in both cases.
  for (const Case c : {Case{1, 1000 + 50 + 7}, Case{2, 1000 + 50}}) {
    AcceptWorld w;
    w.ctx.run.packet_kind = c.packet;
    w.ctx.run.insurer = 1;
    w.make_ldat({{.sum_k = 1000, .sum_dop = 50, .tar1_s = 7}});
    // The name must match working_file of request(), since SIZENAT is measured from that file. The
    // temporary stream closes at the end of the statement, so all 12 bytes are on disk before the
    // acceptance.
    std::ofstream(w.settings.CPATHTMP + "N1012402.DBF") << "twelve bytes";
    const int before = w.hdr_records();
    auto r = FPRIEMDATA(*w.env, w.ctx, w.request());
    ASSERT_TRUE(r.ok()) << c.packet;
    EXPECT_EQ(w.hdr_records(), before + 1);
    auto hdr = storage::DbfTable::open(w.ws.find("HDR")->table().path(), storage::ShareMode::kShared);
    ASSERT_TRUE((*hdr)->go_to(before + 1).ok());
    EXPECT_EQ(num(**hdr, "STAC"), 0);
    EXPECT_EQ(num(**hdr, "NPPLPU"), 101);
    EXPECT_EQ(num(**hdr, "YEAR"), 2024);
    EXPECT_EQ(num(**hdr, "MONTH"), 2);
    EXPECT_EQ(num(**hdr, "SIZENAT"), 12);
    // Comes from accepted in the request, not from the number of LDAT rows, which is one here.
    EXPECT_EQ(num(**hdr, "OKREC"), 5);
    EXPECT_EQ((*hdr)->get("SUM_K")->num(), 1000);
    EXPECT_EQ((*hdr)->get("SUMV")->num(), c.sumv) << c.packet;
  }
}

TEST(AcceptanceTest, APacketOfOtherMoRemovesOnlyRowsFinancedThroughItsInsurer) {
  AcceptWorld w;
  // Rows of other МО for patients attached to МО 101.
  {
    // Appending through the open work area, not through a separate DbfTable, lets the indexes
    // attached in start() take in the new rows.
    storage::WorkArea* ved = w.ws.find("VED");
    struct Old {
      int mo;
      const char* smofin;
      const char* smofin1;
      int place;
    };
    // Insurer 57 matches 102 by SMOFIN "57_1" and 103 by SMOFIN1 alone. The others must stay: 104
    // names insurer 2, 105 matches but is a hospital row (PLACE 5) while NVID is 1, and 106 holds
    // "157_1", where 57 is merely a part of a longer number.
    for (const Old& o : {Old{102, "57_1", "", 1}, Old{103, " 1", "57", 1}, Old{104, " 2", " 2", 1},
                         Old{105, "57", "", 5}, Old{106, "157_1", "", 1}}) {
      ASSERT_TRUE(ved->append().ok());
      ASSERT_TRUE(ved->put("NPPLPU", Value(o.mo)).ok());
      ASSERT_TRUE(ved->put("MONTH", Value(2)).ok());
      ASSERT_TRUE(ved->put("ATTACH", Value(101)).ok());
      ASSERT_TRUE(ved->put("PLACE", Value(o.place)).ok());
      ASSERT_TRUE(ved->put("SMOFIN", Value(std::string(o.smofin))).ok());
      ASSERT_TRUE(ved->put("SMOFIN1", Value(std::string(o.smofin1))).ok());
      ASSERT_TRUE(ved->commit().ok());
      // Locks left from this setup must not stand in the way of the acceptance that follows.
      ASSERT_TRUE(ved->unlock_all().ok());
    }
  }
  w.ctx.run.packet_kind = 2;
  w.ctx.run.insurer = 57;
  w.make_ldat({{.npplpu = 102, .sum_k = 10, .smofin = "57_1", .attach = 101}});
  const auto before = w.month_rows();
  // The ATTACH test matters: the seeded rows of МО 102 are given no ATTACH and so must survive,
  // although their МО equals that of a row that goes.
  const auto expected = w.expected_after(before, [](storage::DbfTable& t) {
    const int mo = num(t, "NPPLPU");
    return num(t, "ATTACH") == 101 && (mo == 102 || mo == 103);
  });
  ASSERT_TRUE(FPRIEMDATA(*w.env, w.ctx, w.request()).ok());
  EXPECT_EQ(w.month_rows(), expected);
}

TEST(AcceptanceTest, AHeldLockUnattendedChangesNothingAndSaysSo) {
  AcceptWorld w;
  w.make_ldat({{.sum_k = 10}});
  const auto before = w.month_rows();
  const int hdr = w.hdr_records();
  // The lock lives as long as this variable, so it is still held during the acceptance. With the
  // two tries and the empty pause of request(), the refusal comes without real waiting.
  auto other = storage::ReplaceLock::take(w.year_table());
  ASSERT_TRUE(other.ok());
  auto r = FPRIEMDATA(*w.env, w.ctx, w.request());
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(w.month_rows(), before);
  EXPECT_EQ(w.hdr_records(), hdr);
  // The world starts with import_mode "1", so the messages go to the console: first the reason,
  // then the verdict, and nothing else.
  ASSERT_EQ(w.console.size(), 2u);
  EXPECT_EQ(w.console[0], "  Не могу удалить старые данные в " + fs::path(w.year_table()).filename().string() +
                              ": держит другой пользователь");
  EXPECT_EQ(w.console[1], "  Файл не принят");
}

TEST(AcceptanceTest, AHeldLockInteractivelyAsksAndGivingUpChangesNothing) {
  AcceptWorld w;
  // Without import_mode the run is interactive and talks through the dialog instead of the
  // console.
  w.ctx.run.import_mode.reset();
  w.dialog = screen::RecordingDialog({1, 2});  // wait on once, then give up
  w.make_ldat({{.sum_k = 10}});
  const auto before = w.month_rows();
  auto other = storage::ReplaceLock::take(w.year_table());
  ASSERT_TRUE(other.ok());
  EXPECT_FALSE(FPRIEMDATA(*w.env, w.ctx, w.request()).ok());
  EXPECT_EQ(w.month_rows(), before);
  int asked = 0;
  bool waited = false;
  for (const auto& l : w.dialog.transcript()) {
    const std::string t = text::to_utf8(l);
    asked += t.find("Повторить попытку блокирования") != std::string::npos;
    waited |= t == "notice Сообщение|Не могу удалить старые данные|держит другой пользователь|жду...";
  }
  // Answer 1 starts another series of tries, which ends in the second question; answer 2 there
  // gives up.
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(waited);
  // The waiting notice has to be closed on the way out of a failure too.
  EXPECT_EQ(w.dialog.open_notices(), 0);
}

// Without a pause of its own the wait is the dialog's, which a key ends
// early interactively: each try pauses the given seconds through it.
TEST(AcceptanceTest, TheLockWaitPausesThroughTheDialog) {
  AcceptWorld w;
  w.ctx.run.import_mode.reset();
  w.dialog = screen::RecordingDialog({2});  // give up at the question
  w.make_ldat({{.sum_k = 10}});
  auto other = storage::ReplaceLock::take(w.year_table());
  ASSERT_TRUE(other.ok());
  AcceptRequest r = w.request();
  // request() supplies a pause that does nothing; it has to be cleared for the dialog's own pause
  // to be used.
  r.wait.pause = nullptr;
  r.wait.tries = 3;
  r.wait.pause_seconds = 5;
  EXPECT_FALSE(FPRIEMDATA(*w.env, w.ctx, r).ok());
  int pauses = 0;
  for (const auto& l : w.dialog.transcript()) pauses += l == "pause 5";
  // Three tries with one pause each, and a single series, because the first question is already
  // answered with 2.
  EXPECT_EQ(pauses, 3);
}

TEST(AcceptanceTest, AFullDiskAtAnyWriteLeavesTheOldOrTheNewMonthWhole) {
  int old_seen = 0, new_seen = 0;
  // Each round takes a fresh world and lets three more writes succeed than the last, from 0 to 39,
  // so the failure moves step by step through the acceptance.
  for (int writes = 0; writes < 40; writes += 3) {
    AcceptWorld w;
    w.ctx.run.NVID = 2;
    w.make_ldat({{.place = 5, .sum_k = 1000}, {.place = 5, .smo = 2, .sum_k = 20}, {.place = 5, .smo = 3, .sum_k = 30}});
    const auto old_rows = w.month_rows();
    const auto new_rows = w.expected_after(old_rows, [](storage::DbfTable& t) {
      return num(t, "NPPLPU") == 101 && num(t, "PLACE") == 5;
    });
    const int hdr = w.hdr_records();
    auto plan = std::make_shared<platform::FaultPlan>();
    plan->writes_before_failure = writes;
    // Installed after LDAT is built and the expected rows are read, so the allowance of writes is
    // spent on the acceptance and not on the setup.
    w.env->opener = platform::faulty_opener(plan);
    auto r = FPRIEMDATA(*w.env, w.ctx, w.request());
    if (!r.ok()) {
      EXPECT_EQ(w.console.back(), "  Файл не принят") << writes;
    }
    // The next start of the program, the disk freed.
    (void)storage::finish_replacements(w.settings.CPATHDAT);
    const auto now = w.month_rows();
    // The outcome is judged by the table, not by r: an acceptance that reported failure may still
    // be completed by finish_replacements. Whichever month is found, the journal must agree with
    // it, with one more record for the new month and none for the old.
    const bool is_new = now == new_rows;
    EXPECT_TRUE(is_new || now == old_rows) << writes;
    EXPECT_EQ(w.hdr_records(), hdr + (is_new ? 1 : 0)) << writes;
    ++(is_new ? new_seen : old_seen);
  }
  // Both outcomes must occur, otherwise the range of write counts no longer reaches across the
  // moment when the new month takes hold.
  EXPECT_GT(old_seen, 0);
  EXPECT_GT(new_seen, 0);
}

TEST(AcceptanceTest, AFolderThatRefusesFilesGivesAClearMessageAndChangesNothing) {
  AcceptWorld w;
  w.ctx.run.import_mode.reset();
  w.make_ldat({{.sum_k = 10}});
  const auto before = w.month_rows();
  // Replaces just the create operation, so existing tables can still be opened and read while
  // every new file is refused as on a read-only file system.
  w.env->opener.create = [](const std::string& path, platform::CreateMode) -> Result<std::unique_ptr<platform::File>> {
    return platform::os_error(ErrorKind::kOpen, EROFS, path, "create");
  };
  EXPECT_FALSE(FPRIEMDATA(*w.env, w.ctx, w.request()).ok());
  EXPECT_EQ(w.month_rows(), before);
  bool told = false;
  // Compares the beginning of the line, since the text after it depends on the error.
  for (const auto& l : w.dialog.transcript())
    told |= text::to_utf8(l).rfind("ask Сообщение|Ошибка при приеме файла|", 0) == 0;
  EXPECT_TRUE(told);
  EXPECT_EQ(w.dialog.open_notices(), 0);
}

// The accepted file moves with the month, as the replacement's last step,
// and is readable by no one else in the export folder from its first byte.
TEST(AcceptanceTest, AnAcceptedFileMovesToTheExportFolderPrivately) {
  // With mask 022 a plainly created file would be readable by others, so the permission check
  // below proves that the move itself restricts access.
  const mode_t old_mask = ::umask(022);
  AcceptWorld w;
  w.make_ldat({{.sum_k = 10}});
  const std::string working = w.request().working_file;
  std::ofstream(working) << "accepted";
  ASSERT_TRUE(FPRIEMDATA(*w.env, w.ctx, w.request()).ok());
  ::umask(old_mask);
  const std::string exported = w.settings.CPATHEXP + "N1012402.DBF";
  EXPECT_FALSE(fs::exists(working));
  ASSERT_TRUE(fs::exists(exported));
  EXPECT_EQ(fs::file_size(exported), 8u);
  EXPECT_EQ(fs::status(exported).permissions() & fs::perms::others_all, fs::perms::none);
  EXPECT_EQ(w.dialog.open_notices(), 0);
}

TEST(AcceptanceTest, TheWorkingFileMovesToTheExportFolderWhole) {
  AcceptWorld w;
  const std::string working = w.settings.CPATHTMP + "N1012402.DBF";
  std::ofstream(working) << "contents";
  // Called directly, without an acceptance, to test the move by itself.
  PWRHDR(*w.env, true, working);
  EXPECT_FALSE(fs::exists(working));
  EXPECT_EQ(fs::file_size(w.settings.CPATHEXP + "N1012402.DBF"), 8u);
  // With the export folder equal to the program folder the file stays.
  std::ofstream(working) << "contents";
  w.settings.CPATHEXP = w.env->program_folder;
  PWRHDR(*w.env, true, working);
  EXPECT_TRUE(fs::exists(working));
}

}  // namespace
}  // namespace lorgis::import
