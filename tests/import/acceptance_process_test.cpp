// Acceptance across processes: killed at any point it leaves, after the next
// start of the program, the old or the new month, whole; two processes
// accepting the same МО month at once never double it, and each reports
// truthfully whether its file was accepted. Slow: run through ctest's
// "slow" entries (the tests are disabled in the plain run).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
        // Half of the rounds wait long enough for the other, half give up soon.
        r.wait.tries = round % 2 == 0 ? 2000 : 1;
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
