// Acceptance across processes: killed at any point it leaves, after the next
// start of the program, the old or the new month, whole; two processes
// accepting the same МО month at once never double it, and each reports
// truthfully whether its file was accepted. The loops over many points are
// slow: run through ctest's "slow" entries (disabled in the plain run); a
// few single kills at the moments that once blocked the next run are not.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "acceptance_fixture.h"
#include "storage/ntx_verify.h"
#include "storage/row_replacement.h"

namespace lorgis::import {
namespace {

using namespace testing_accept;

bool hospital_of_101(storage::DbfTable& t) {
  return t.get("NPPLPU")->num() == 101 && t.get("PLACE")->num() == 5;
}

// Every index of the year table holds each record once.
void indexes_whole(AcceptWorld& w, const std::string& what) {
  storage::WorkArea* ved = w.ws.find("VED");
  auto count = ved->last_rec();
  for (int n = 1; n <= ved->index_count(); ++n) {
    storage::NtxVerifyOptions o;
    o.record_count = *count;
    auto rep = storage::verify_ntx_file(ved->index(n).path(), o);
    ASSERT_TRUE(rep.ok());
    EXPECT_TRUE(rep->ok()) << what << " index " << n << ": " << rep->describe();
  }
}

// An acceptance of the world's LDAT killed in another process at `point`.
void kill_at(AcceptWorld& w, const std::string& point) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    AcceptRequest r = w.request();
    r.on_point = [&](std::string_view p) {
      if (p == point) ::kill(::getpid(), SIGKILL);
    };
    _exit(FPRIEMDATA(*w.env, w.ctx, r).ok() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "not killed at " << point;
}

// The journal table's record count as its header states it, and the whole
// records its file holds.
std::pair<std::uint32_t, std::uint64_t> hdr_counts(AcceptWorld& w) {
  const std::string path = w.ws.find("HDR")->table().path();
  unsigned char h[12] = {};
  std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(h), sizeof h);
  const std::uint32_t stated = h[4] | (h[5] << 8) | (h[6] << 16) | (static_cast<std::uint32_t>(h[7]) << 24);
  const std::uint64_t header = h[8] | (h[9] << 8), record = h[10] | (h[11] << 8);
  return {stated, (fs::file_size(path) - header) / record};
}

double last_hdr_size(AcceptWorld& w) {
  auto t = storage::DbfTable::open(w.ws.find("HDR")->table().path(), storage::ShareMode::kShared);
  auto n = (*t)->record_count();
  EXPECT_TRUE((*t)->go_to(*n).ok());
  return (*t)->get("SIZENAT")->num();
}

// Killed after the journal record's bytes, before its count: HDR holds one
// whole record past its count. Neither the unattended nor the interactive
// start is blocked by it: each finishes the acceptance first.
TEST(AcceptanceProcessTest, AJournalRecordWithoutItsCountIsFinishedByTheNextStart) {
  for (const std::vector<std::string>& words : {std::vector<std::string>{"A"}, std::vector<std::string>{}}) {
    const std::string how = words.empty() ? "interactive" : "unattended";
    AcceptWorld w;
    w.ctx.run.NVID = 2;
    w.make_ldat({{.place = 5, .sum_k = 1000}, {.place = 5, .smo = 2, .sum_k = 20}});
    const auto new_rows = w.expected_after(w.month_rows(), hospital_of_101);
    const int hdr = w.hdr_records();
    kill_at(w, "log written");
    const auto torn = hdr_counts(w);
    ASSERT_EQ(torn.first, static_cast<std::uint32_t>(hdr)) << how;
    ASSERT_EQ(torn.second, static_cast<std::uint64_t>(hdr) + 1) << how;
    w.restart(words);
    ASSERT_NE(w.ws.find("HDR"), nullptr) << how;
    EXPECT_EQ(w.hdr_records(), hdr + 1) << how;
    const auto mended = hdr_counts(w);
    EXPECT_EQ(mended.first, mended.second) << how;
    EXPECT_EQ(w.month_rows(), new_rows) << how;
    EXPECT_FALSE(fs::exists(storage::replace_journal_path(w.year_table()))) << how;
  }
}

// Killed after the month is replaced and logged, before the working file
// reached the export folder, or with its copy there only half made: the
// next start moves it, so the export folder holds the file the journal
// record measured, readable by no one else, and no partial copy is left.
TEST(AcceptanceProcessTest, AMoveToTheExportFolderLeftUndoneIsFinishedByTheNextStart) {
  const mode_t old_mask = ::umask(022);
  for (const char* point : {"logged", "move copied"}) {
    AcceptWorld w;
    w.ctx.run.NVID = 2;
    w.make_ldat({{.place = 5, .sum_k = 1000}});
    const std::string working = w.request().working_file;
    std::ofstream(working) << std::string(3000, 'w');
    const std::string exported = w.settings.CPATHEXP + "N1012402.DBF";
    ASSERT_NE(w.settings.CPATHEXP, w.env->program_folder);
    kill_at(w, point);
    EXPECT_TRUE(fs::exists(working)) << point;
    w.restart();
    EXPECT_FALSE(fs::exists(working)) << point;
    ASSERT_TRUE(fs::exists(exported)) << point;
    EXPECT_EQ(fs::file_size(exported), 3000u) << point;
    EXPECT_EQ(last_hdr_size(w), 3000) << point;
    EXPECT_FALSE(fs::exists(exported + "~cp")) << point;
    EXPECT_EQ(fs::status(exported).permissions() & fs::perms::others_all, fs::perms::none) << point;
    EXPECT_FALSE(fs::exists(storage::replace_journal_path(w.year_table()))) << point;
  }
  ::umask(old_mask);
}

TEST(AcceptanceProcessTest, DISABLED_KilledAtAnyPointTheNextStartHasTheOldOrTheNewMonth) {
  const std::vector<std::string> points = {"chosen",     "journal",    "removed 1",  "appended 1",
                                           "appended 2", "appended 4", "replaced",   "logged"};
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::string& point = points[i];
    AcceptWorld w;
    w.ctx.run.NVID = 2;
    w.make_ldat({{.place = 5, .sum_k = 1000}, {.place = 5, .smo = 2, .sum_k = 20},
                 {.place = 5, .smo = 3, .sum_k = 30}, {.place = 5, .smo = 4, .sum_k = 40}});
    const auto old_rows = w.month_rows();
    const auto new_rows = w.expected_after(old_rows, hospital_of_101);
    const int hdr = w.hdr_records();
    kill_at(w, point);
    w.restart();
    const bool before_journal = i == 0;
    EXPECT_EQ(w.month_rows(), before_journal ? old_rows : new_rows) << point;
    EXPECT_EQ(w.hdr_records(), hdr + (before_journal ? 0 : 1)) << point;
    EXPECT_FALSE(fs::exists(storage::replace_journal_path(w.year_table()))) << point;
    indexes_whole(w, point);
  }
}

TEST(AcceptanceProcessTest, DISABLED_TwoProcessesAcceptingOneMonthNeverDoubleIt) {
  AcceptWorld w;
  w.ctx.run.NVID = 2;
  w.make_ldat({{.place = 5, .sum_k = 111}, {.place = 5, .smo = 2, .sum_k = 1}}, "LDATA.DBF");
  const auto rows_a = w.expected_after(w.month_rows(), hospital_of_101);
  w.make_ldat({{.place = 5, .sum_k = 222}, {.place = 5, .smo = 2, .sum_k = 2}, {.place = 5, .smo = 3, .sum_k = 3}},
              "LDATB.DBF");
  const auto rows_b = w.expected_after(w.month_rows(), hospital_of_101);
  ASSERT_TRUE(w.ws.close("LDAT").ok());
  int accepted_total = 0, refused_total = 0;
  for (int round = 0; round < 20; ++round) {
    const int hdr = w.hdr_records();
    std::vector<pid_t> kids;
    for (const char* ldat : {"LDATA.DBF", "LDATB.DBF"}) {
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        auto a = w.ws.use(w.settings.CPATHTMP + ldat, "LDAT", storage::ShareMode::kShared);
        if (!a.ok()) _exit(3);
        AcceptRequest r = w.request();
        // Half of the rounds wait long enough for the other, half give up
        // soon. "Long enough" is generous: an instrumented build on a busy
        // machine can take seconds over one acceptance.
        r.wait.tries = round % 2 == 0 ? 60000 : 1;
        r.wait.pause = [](double) { ::usleep(1000); };
        _exit(FPRIEMDATA(*w.env, w.ctx, r).ok() ? 0 : 1);
      }
      kids.push_back(pid);
    }
    int accepted = 0;
    for (pid_t pid : kids) {
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status));
      ASSERT_LE(WEXITSTATUS(status), 1);
      accepted += WEXITSTATUS(status) == 0;
    }
    accepted_total += accepted;
    refused_total += 2 - accepted;
    const auto now = w.month_rows();
    EXPECT_TRUE(now == rows_a || now == rows_b) << "round " << round;
    // Every run that said "accepted" left its journal record; no other did.
    EXPECT_EQ(w.hdr_records(), hdr + accepted) << "round " << round;
    if (round % 2 == 0) {
      EXPECT_EQ(accepted, 2) << "round " << round;
    }
  }
  EXPECT_GT(accepted_total, 0);
  indexes_whole(w, "after the rounds");
  std::printf("accepted %d, refused %d\n", accepted_total, refused_total);
}

}  // namespace
}  // namespace lorgis::import
