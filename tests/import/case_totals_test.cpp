// Case totals: appeals split to the kopeck, cases and hospitalisations.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <numeric>
#include <random>
#include <string_view>
#include <tuple>

#include "common/temp_dir.h"
#include "import/kit/record_view.h"
#include "import/money/case_totals.h"
#include "screen/user_dialog.h"
#include "storage/dbf.h"
#include "storage/workspace.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"

namespace lorgis::import {
namespace {

TotalsRow visit(std::uint32_t recno, const char* guid2, std::int64_t sumv, int obr_vis = 2) {
  TotalsRow r;
  r.recno = recno;
  r.guid2 = guid2;
  r.guid1 = "V" + std::to_string(recno);
  r.place = 1;
  r.obr_vis = obr_vis;
  r.sumv = sumv;
  r.has_tarif = true;
  return r;
}

TEST(AppealTotals, KopeckExactSplitsInKeyOrder) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> sumv;
    std::vector<std::int64_t> expected;
  } cases[] = {
      {"1000.00 over three visits", {100000, 0, 0}, {33334, 33333, 33333}},
      {"0.29 over three visits", {10, 10, 9}, {10, 10, 9}},
      {"4.35 over three visits", {435, 0, 0}, {145, 145, 145}},
      {"0.02 over three visits", {2, 0, 0}, {1, 1, 0}},
  };
  for (const Case& c : cases) {
    std::vector<TotalsRow> rows;
    // Record order differs from key order: the key (GUID1) puts V1 first.
    for (std::size_t i = 0; i < c.sumv.size(); ++i) rows.push_back(visit(static_cast<std::uint32_t>(3 - i), "A", c.sumv[i]));
    PSUMZAK2(rows, false);
    std::int64_t total = 0;
    for (auto s : c.sumv) total += s;
    std::vector<std::int64_t> got(rows.size());
    for (const TotalsRow& r : rows) {
      EXPECT_EQ(r.SUMZAK, total) << c.name;
      got[r.recno - 1] = r.SUMV2.value_or(-1);
      EXPECT_EQ(r.SUMP2, r.SUMV2) << c.name;
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(AppealTotals, ZeroTotalSummaryRecordsAndOtherKinds) {
  std::vector<TotalsRow> rows = {visit(1, "A", 0), visit(2, "A", 0), visit(3, "B", 500, 1), visit(4, "B", 301),
                                 visit(5, "B", 0), visit(6, "C", 100)};
  rows[5].disp_typ = 3;
  rows[4].deleted = 3;
  PSUMZAK2(rows, false);
  EXPECT_FALSE(rows[0].SUMZAK) << "an appeal with total 0 keeps its values";
  EXPECT_EQ(rows[2].SUMZAK, 801);
  EXPECT_FALSE(rows[2].SUMV2) << "the summary record gets no share";
  EXPECT_EQ(rows[3].SUMV2, 401);
  EXPECT_EQ(rows[4].SUMV2, 400);
  EXPECT_FALSE(rows[4].SUMP2) << "removed for the volume: nothing accepted";
  EXPECT_FALSE(rows[5].SUMZAK) << "dispensary records are not appeals";
}

TEST(AppealTotals, AdditionalTariffSplitWhenTheFieldExists) {
  std::vector<TotalsRow> rows = {visit(1, "A", 100), visit(2, "A", 100), visit(3, "A", 100)};
  rows[0].tar1_t = 1, rows[0].tar1_s = 50;
  rows[2].tar1_t = 2, rows[2].tar1_s = 51;
  std::vector<TotalsRow> without = rows;
  PSUMZAK2(rows, true);
  EXPECT_EQ(rows[0].TAR1_S2, 34);
  EXPECT_EQ(rows[1].TAR1_S2, 34);
  EXPECT_EQ(rows[2].TAR1_S2, 33);
  EXPECT_EQ(rows[1].TAR1_T2, 2) << "type of the last record that has one";
  PSUMZAK2(without, false);
  EXPECT_FALSE(without[0].TAR1_S2);
}

TEST(AppealTotals, RandomSplitsAddUpAndDifferByAKopeckAtMost) {
  std::mt19937_64 rng(20261215);
  for (int round = 0; round < 2000; ++round) {
    const int n = 1 + static_cast<int>(rng() % 40);
    std::vector<TotalsRow> rows;
    std::int64_t total = 0;
    for (int i = 0; i < n; ++i) {
      const std::int64_t sumv = static_cast<std::int64_t>(rng() % 100000000);
      total += sumv;
      rows.push_back(visit(static_cast<std::uint32_t>(i + 1), "A", sumv));
    }
    PSUMZAK2(rows, false);
    std::int64_t sum = 0, lo = INT64_MAX, hi = INT64_MIN;
    for (const TotalsRow& r : rows) {
      ASSERT_TRUE(r.SUMV2);
      sum += *r.SUMV2;
      lo = std::min(lo, *r.SUMV2);
      hi = std::max(hi, *r.SUMV2);
    }
    if (total == 0) continue;
    ASSERT_EQ(sum, total) << "round " << round;
    ASSERT_LE(hi - lo, 1) << "round " << round;
  }
}

// The case order is the order of the whole key, record order among equal
// keys, whatever the texts share: long common beginnings, a text that is
// the beginning of another, blanks, bytes above 127.
TEST(CaseOrder, IsTheOrderOfTheWholeKey) {
  std::mt19937_64 rng(20261217);
  const std::vector<std::string> pieces = {"", " ", "A", "AAAAAAAA", "AAAAAAAAB", "AAAAAAAA\xC0", "\x8F", "B",
                                           "                                "};
  auto text = [&] { return pieces[rng() % pieces.size()] + pieces[rng() % pieces.size()]; };
  for (int round = 0; round < 300; ++round) {
    std::vector<TotalsRow> rows(1 + rng() % 60);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      TotalsRow& r = rows[i];
      r.recno = static_cast<std::uint32_t>(rng() % 5);  // equal numbers too: record order decides then
      r.id_gospit = static_cast<long>(rng() % 3) - 1;
      r.id_sluch = static_cast<long>(rng() % 2);
      r.guid1 = text();
      r.guid2 = text();
      r.guid3 = text();
      r.hmp_dialysis = rng() % 2 == 0;
    }
    std::vector<std::size_t> expected(rows.size());
    std::iota(expected.begin(), expected.end(), std::size_t{0});
    auto key = [&](std::size_t i) {
      const TotalsRow& r = rows[i];
      return std::make_tuple(r.id_gospit, r.id_sluch, std::string_view(r.guid2),
                             std::string_view(r.hmp_dialysis ? r.guid3 : r.guid1), std::string_view(r.guid1), r.recno);
    };
    std::stable_sort(expected.begin(), expected.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
    ASSERT_EQ(case_order(rows), expected) << "round " << round;
  }
}

TotalsRow bed(std::uint32_t recno, long gospit, long sluch, std::int64_t sumv, const char* lvl) {
  TotalsRow r;
  r.recno = recno;
  r.id_gospit = gospit;
  r.id_sluch = sluch;
  r.guid1 = "B" + std::to_string(recno);
  r.guid2 = "S" + std::to_string(gospit);
  r.place = 5;
  r.sumv = sumv;
  r.has_tarif = sumv != 0;
  r.lvl = lvl;
  r.date_vipis = xbase::Date::from_ymd(2024, 3, 1);
  return r;
}

TEST(StayTotals, CasesHospitalisationsAndThePayingLevel) {
  std::vector<TotalsRow> rows = {
      bed(1, 1, 1, 1000, "1.1"), bed(2, 1, 1, 0, "   "), bed(3, 1, 2, 2501, "2.0"),
      bed(4, 2, 1, 700, "3.1"),  bed(5, 0, 0, 10, "   "), bed(6, 0, 0, 20, "   "),
  };
  rows[1].detail = 3;
  rows[1].has_tarif = true;
  PSUMZAK(rows, 2);
  EXPECT_EQ(rows[0].SUMZAK, 1000);
  EXPECT_EQ(rows[1].SUMZAK, 1000);
  EXPECT_EQ(rows[2].SUMZAK, 2501);
  EXPECT_EQ(rows[0].SUMGOSP, 3501);
  EXPECT_EQ(rows[2].SUMGOSP, 3501);
  EXPECT_EQ(rows[3].SUMGOSP, 700);
  EXPECT_EQ(rows[1].LVL, "1.1") << "a service takes the paying level of its case";
  EXPECT_FALSE(rows[0].LVL) << "the paying record keeps its own";
  EXPECT_EQ(rows[4].SUMZAK, 10) << "records of no case stand alone";
  EXPECT_EQ(rows[4].SUMGOSP, 10) << "and are no hospitalisation with each other";
  EXPECT_EQ(rows[5].SUMGOSP, 20);
}

TEST(StayTotals, DischargedIn2022H2KeepsTheOwnLevel) {
  std::vector<TotalsRow> rows = {bed(1, 1, 1, 1000, "1.1"), bed(2, 1, 1, 0, "2.2")};
  rows[1].has_tarif = false;
  for (TotalsRow& r : rows) r.date_vipis = xbase::Date::from_ymd(2022, 9, 15);
  PSUMZAK(rows, 2);
  EXPECT_FALSE(rows[1].LVL);
  rows[0].date_vipis = xbase::Date::from_ymd(2023, 1, 1);
  rows[1].date_vipis = xbase::Date::from_ymd(2023, 1, 1);
  PSUMZAK(rows, 2);
  EXPECT_EQ(rows[1].LVL, "1.1");
}

TEST(StayTotals, PolyclinicFilesTotalOnlyTheDayHospital) {
  std::vector<TotalsRow> rows = {bed(1, 1, 1, 1000, "1.1"), bed(2, 1, 1, 500, "1.1")};
  rows[1].place = 6;
  PSUMZAK(rows, 1);
  EXPECT_FALSE(rows[0].SUMZAK);
  EXPECT_EQ(rows[1].SUMZAK, 500);
}

using Values = std::vector<std::pair<const char*, xbase::Value>>;

// A working copy with the fields the totals read and write, of the given
// records (`marked`: those with the deletion mark), and the totals of a
// polyclinic file run on it in mode "1".
struct TotalsCopy {
  testing::TempDir dir;
  storage::Workspace ws;
  screen::RecordingDialog dialog;
  storage::WorkArea* wa = nullptr;

  // `walked`: the totals worked out first and written as a walk in record
  // order meets the records. `taken`: worked out from what a walk took of
  // the records, the SUMV of the records in `retaken` written after the
  // walk took them (and taken again).
  void run(const std::vector<Values>& records, const std::vector<bool>& marked = {}, bool walked = false,
           bool taken = false, const std::vector<std::uint32_t>& retaken = {}) {
    const std::string path = dir.file("SRC.DBF");
    {
      auto t = storage::DbfTable::create(
          path, {{"ID_GOSPIT", 'N', 6, 0}, {"ID_SLUCH", 'N', 3, 0}, {"GUID1", 'C', 32, 0}, {"GUID2", 'C', 32, 0},
                 {"GUID3", 'C', 32, 0}, {"PLACE", 'N', 2, 0}, {"OBR_VIS", 'N', 1, 0}, {"DELETED", 'N', 1, 0},
                 {"TARIF", 'N', 10, 2}, {"SUMV", 'N', 10, 2}, {"SUMZAK", 'N', 10, 2}, {"SUMGOSP", 'N', 11, 2},
                 {"SUMV2", 'N', 10, 2}, {"SUMP2", 'N', 10, 2}});
      ASSERT_TRUE(t.ok());
      for (std::size_t i = 0; i < records.size(); ++i) {
        ASSERT_TRUE((*t)->append().ok());
        for (const auto& [name, v] : records[i]) ASSERT_TRUE((*t)->put(name, v).ok()) << name;
        if (i < marked.size() && marked[i]) ASSERT_TRUE((*t)->remove().ok());
        ASSERT_TRUE((*t)->commit().ok());
      }
      ASSERT_TRUE((*t)->close().ok());
    }
    auto opened = ws.use(path, "SRC", storage::ShareMode::kExclusive);
    ASSERT_TRUE(opened.ok());
    wa = *opened;
    if (!walked) {
      ASSERT_TRUE(case_totals(*wa, 1, true, dialog).ok());
      return;
    }
    auto totals = taken ? take_in_a_walk(records, retaken) : CaseTotals::work_out(*wa, 1, true, dialog);
    ASSERT_TRUE(totals.ok());
    for (std::uint32_t n = 1; n <= records.size(); ++n) {
      ASSERT_TRUE(wa->go_to(n).ok());
      if (wa->deleted()) continue;
      ASSERT_TRUE(totals->write_to_current(*wa).ok());
      EXPECT_EQ(wa->recno(), n) << "the walk's record stays current";
    }
    ASSERT_TRUE(totals->write_rest(*wa).ok());
  }
  Result<CaseTotals> take_in_a_walk(const std::vector<Values>& records, const std::vector<std::uint32_t>& retaken) {
    // What the walk meets of the records written again: another sum.
    for (std::uint32_t n : retaken) {
      EXPECT_TRUE(wa->go_to(n).ok());
      EXPECT_TRUE(wa->put("SUMV", xbase::Value(0.5)).ok());
      EXPECT_TRUE(wa->commit().ok());
    }
    CaseTotalsWalk walk(*wa, 1, true);
    RecordView view(*wa);
    for (std::uint32_t n = 1; n <= records.size(); ++n) {
      EXPECT_TRUE(wa->go_to(n).ok());
      if (!wa->deleted()) walk.take(view);
    }
    for (std::uint32_t n : retaken) {
      EXPECT_TRUE(wa->go_to(n).ok());
      for (const auto& [name, v] : records[n - 1])
        if (std::string_view(name) == "SUMV") EXPECT_TRUE(wa->put("SUMV", v).ok());
      EXPECT_TRUE(wa->commit().ok());
    }
    if (Status st = walk.retake(retaken); !st.ok()) return st.take_error();
    return CaseTotals::work_out(std::move(walk), dialog);
  }
  std::string bytes() {
    EXPECT_TRUE(ws.close("SRC").ok());
    std::ifstream in(dir.file("SRC.DBF"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  double num(std::uint32_t recno, const char* field) {
    EXPECT_TRUE(wa->go_to(recno).ok());
    return wa->get(field)->num();
  }
};

TEST(CaseTotalsOnTheWorkingCopy, WritesSharesAndLeavesExpertRemovalsOut) {
  struct Row { const char* g1; int obr; int del; double sumv; } rows[] = {
      {"V1", 2, 0, 1000}, {"V2", 2, 0, 0}, {"V3", 2, 5, 0}, {"V4", 2, 0, 0}};
  std::vector<Values> records;
  for (const Row& r : rows)
    records.push_back({{"GUID1", xbase::Value(r.g1)}, {"GUID2", xbase::Value("A")}, {"PLACE", xbase::Value(1)},
                       {"OBR_VIS", xbase::Value(r.obr)}, {"DELETED", xbase::Value(r.del)},
                       {"TARIF", xbase::Value(r.sumv)}, {"SUMV", xbase::Value(r.sumv)}});
  TotalsCopy c;
  ASSERT_NO_FATAL_FAILURE(c.run(records));
  const double expected[] = {333.34, 333.33, 0, 333.33};
  for (std::uint32_t n = 1; n <= 4; ++n) {
    EXPECT_DOUBLE_EQ(c.num(n, "SUMV2"), expected[n - 1]) << n;
    EXPECT_DOUBLE_EQ(c.num(n, "SUMZAK"), n == 3 ? 0 : 1000) << n;
  }
  std::vector<std::string> progress;
  for (const std::string& line : c.dialog.transcript())
    if (line.rfind("progress ", 0) == 0 && line.rfind("progress end", 0) != 0) progress.push_back(line);
  EXPECT_EQ(progress.size(), 2u) << "appeals, then hospitalisations";
}

// Two appeals whose visits lie between each other, with a record the run
// leaves out (DELETED 5 in mode "1") and one carrying the deletion mark
// among them: each visit's share is that of its own appeal, so the GUIDs
// the totals order by are those of the row's own record. The shares are
// worked out by hand: 300.03 over two visits is 150.02 then 150.01 in
// GUID1 order, 300.01 is 150.01 then 150.00.
TEST(CaseTotalsOnTheWorkingCopy, InterleavedAppealsTakeTheirOwnRecordsTexts) {
  struct Row { const char* g1; const char* g2; int del; double sumv; bool marked; } rows[] = {
      {"V1", "B", 0, 100.03, false}, {"V2", "A", 5, 999, false}, {"V3", "A", 0, 300.01, false},
      {"V9", "A", 0, 1000, true},    {"V4", "B", 0, 200, false},  {"V5", "A", 0, 0, false}};
  std::vector<Values> records;
  std::vector<bool> marked;
  for (const Row& r : rows) {
    records.push_back({{"GUID1", xbase::Value(r.g1)}, {"GUID2", xbase::Value(r.g2)}, {"PLACE", xbase::Value(1)},
                       {"OBR_VIS", xbase::Value(2)}, {"DELETED", xbase::Value(r.del)}, {"SUMV", xbase::Value(r.sumv)}});
    marked.push_back(r.marked);
  }
  TotalsCopy c;
  ASSERT_NO_FATAL_FAILURE(c.run(records, marked));
  struct Expected { double sumzak, sumv2; } expected[] = {
      {300.03, 150.02}, {0, 0}, {300.01, 150.01}, {0, 0}, {300.03, 150.01}, {300.01, 150.00}};
  for (std::uint32_t n = 1; n <= 6; ++n) {
    EXPECT_DOUBLE_EQ(c.num(n, "SUMZAK"), expected[n - 1].sumzak) << n;
    EXPECT_DOUBLE_EQ(c.num(n, "SUMV2"), expected[n - 1].sumv2) << n;
    EXPECT_DOUBLE_EQ(c.num(n, "SUMP2"), expected[n - 1].sumv2) << n;
  }
}

// Three appeals dealt in turn over nine visits (GUID1 from `letter`); the
// fourth is left out (DELETED 5 in mode "1") and the seventh carries the
// deletion mark.
std::vector<Values> dealt_visits(const char* letter, std::vector<bool>& marked) {
  std::vector<Values> records;
  for (int i = 0; i < 9; ++i) {
    const std::string guid1 = letter + std::to_string(9 - i), guid2(1, static_cast<char>('A' + i % 3));
    records.push_back({{"GUID1", xbase::Value(guid1)}, {"GUID2", xbase::Value(guid2)}, {"PLACE", xbase::Value(1)},
                       {"OBR_VIS", xbase::Value(2)}, {"DELETED", xbase::Value(i == 3 ? 5 : 0)},
                       {"SUMV", xbase::Value(10.01 * (i + 1))}});
    marked.push_back(i == 6);
  }
  return records;
}

// Worked out first and written as a walk meets the records, the totals
// leave the copy as writing them at once does.
TEST(CaseTotalsOnTheWorkingCopy, WrittenAsAWalkMeetsTheRecordsTheyAreTheSame) {
  std::vector<bool> marked;
  const std::vector<Values> records = dealt_visits("W", marked);
  TotalsCopy at_once, walked;
  ASSERT_NO_FATAL_FAILURE(at_once.run(records, marked));
  ASSERT_NO_FATAL_FAILURE(walked.run(records, marked, true));
  EXPECT_GT(walked.num(1, "SUMZAK"), 0);
  EXPECT_EQ(walked.bytes(), at_once.bytes());
}

// Worked out from what a walk over the copy took of each record, the totals
// are those of reading the copy afterwards, also for records whose sums
// the walk wrote again after it took them.
TEST(CaseTotalsOnTheWorkingCopy, TakenInAWalkTheyAreTheSame) {
  std::vector<bool> marked;
  const std::vector<Values> records = dealt_visits("T", marked);
  TotalsCopy at_once, taken;
  ASSERT_NO_FATAL_FAILURE(at_once.run(records, marked));
  // The sums of the second and eighth records are written again after the
  // walk took them, and those of the fourth (left out of the totals) and
  // the seventh (with the deletion mark), which have no row.
  ASSERT_NO_FATAL_FAILURE(taken.run(records, marked, true, true, {2, 4, 7, 8}));
  EXPECT_DOUBLE_EQ(taken.num(2, "SUMV"), 20.02);
  EXPECT_GT(taken.num(2, "SUMZAK"), 0);
  EXPECT_EQ(taken.bytes(), at_once.bytes());
}

}  // namespace
}  // namespace lorgis::import
