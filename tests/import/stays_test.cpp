// Stays assembled from the working copy: the stay order and its cuts, the
// stay history, the discharge-bed checks, the stay numbering and the case
// split, on small stays built record by record.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "import/stays/case_split.h"
#include "import/stays/stay_history.h"
#include "import/stays/stay_orders.h"
#include "import/money/tariff_size_tables.h"
#include "storage/dbf.h"
#include "test_kit.h"
#include "text/cp866.h"
#include "xbase/dates.h"

namespace lorgis::import {
namespace {

using testkit::LoopHarness;
using testkit::RecordBuilder;
using xbase::Date;
using xbase::Value;
using S = std::string;

constexpr const char* kMonth = "202405";

Date day(int d) { return Date::from_ymd(2024, 5, d); }

// A bed of the patient of the test kit, from day `beg` to day `end` of the
// month; the stay's discharge day is `vipis`.
RecordBuilder bed(int beg, int end, int vipis, int specialty_code, const char* mkb, bool discharge) {
  RecordBuilder b(2, 55, kMonth);
  b.set("DATE_BEG", Value(day(beg))).set("DATE_END", Value(day(end))).set("DATE_VIPIS", Value(day(vipis)));
  b.set("COD_SPEC", Value(specialty_code)).set("COD_MKB", Value(mkb)).set("BED_STAT", Value(end - beg));
  b.set("ISHOD", Value(discharge ? 1 : 0)).set("RSLT", Value(discharge ? 1 : 0));
  return b;
}

// A stay of three beds from the 2nd to the 12th, posted on its first day.
std::vector<RecordBuilder> three_beds() {
  std::vector<RecordBuilder> v = {bed(2, 5, 12, 27, "I21.0", false), bed(5, 9, 12, 49, "J18.9", false),
                                  bed(9, 12, 12, 27, "K35.8", true)};
  for (auto& b : v) b.set("DATE_POST", Value(day(2)));
  return v;
}

struct Fields {
  int id_gospit, id_sluch, ksg_oplat;
};

std::map<std::uint32_t, Fields> case_fields(LoopHarness& h) {
  std::map<std::uint32_t, Fields> out;
  auto last = h.src->last_rec();
  for (std::uint32_t r = 1; r <= *last; ++r) {
    EXPECT_TRUE(h.src->go_to(r).ok());
    out[r] = {static_cast<int>(h.src->get("ID_GOSPIT")->num()), static_cast<int>(h.src->get("ID_SLUCH")->num()),
              static_cast<int>(h.src->get("KSG_OPLAT")->num())};
  }
  return out;
}

bool has_code(LoopHarness& h, int code) {
  for (int c : h.mek_codes())
    if (c == code) return true;
  return false;
}

TEST(StayOrders, StaysAreCutAfterEachDischargeBedAndLeaveDeletedRecordsOut) {
  LoopHarness h(2, 55, kMonth);
  // The same patient twice in the month, records in no order, one deleted.
  std::vector<RecordBuilder> recs = {bed(20, 25, 25, 27, "I21.0", true), bed(2, 5, 9, 27, "I21.0", false),
                                     bed(5, 9, 9, 49, "J18.9", true), bed(15, 20, 25, 49, "J18.9", false),
                                     bed(1, 2, 9, 27, "K35.8", false)};
  h.before_loop = [](storage::WorkArea& src) -> Status {
    LORGIS_TRY(src.go_to(5));
    return src.remove();
  };
  auto wa = testkit::make_working_copy(h.ws, h.dir.path(), recs);
  ASSERT_TRUE(wa.ok());
  ASSERT_TRUE(h.before_loop(**wa).ok());
  auto o = build_stay_orders(**wa);
  ASSERT_TRUE(o.ok()) << o.error().describe();
  // One history number: transfer beds sort before discharge beds, so the
  // first stay runs up to the first discharge bed and takes the second
  // stay's transfer bed with it.
  EXPECT_EQ(o->by_stay, (std::vector<std::uint32_t>{2, 4, 3, 1}));
  ASSERT_EQ(o->stays.size(), 2u);
  EXPECT_EQ(o->stay(2), 0u);
  EXPECT_EQ(o->stay(4), 0u);
  EXPECT_EQ(o->stay(3), 0u);
  EXPECT_EQ(o->stay(1), 1u);
  EXPECT_EQ(o->stay(5), StayOrders::kNone);
}

TEST(StayOrders, TheHistoryNumberKeepsTwoStaysOfAPatientApart) {
  LoopHarness h(2, 55, kMonth);
  std::vector<RecordBuilder> recs = {bed(20, 25, 25, 27, "I21.0", true), bed(2, 5, 9, 27, "I21.0", false),
                                     bed(5, 9, 9, 49, "J18.9", true), bed(15, 20, 25, 49, "J18.9", false)};
  recs[0].set("NHISTORY", Value("2/24"));
  recs[3].set("NHISTORY", Value("2/24"));
  auto wa = testkit::make_working_copy(h.ws, h.dir.path(), recs);
  ASSERT_TRUE(wa.ok());
  auto o = build_stay_orders(**wa);
  ASSERT_TRUE(o.ok()) << o.error().describe();
  EXPECT_EQ(o->by_stay, (std::vector<std::uint32_t>{2, 3, 4, 1}));
  EXPECT_EQ(o->stay(3), 0u);
  EXPECT_EQ(o->stay(4), 1u);
}

// The orders hold only the first bytes of each key and read the rest again
// where neighbours tie: patients whose keys agree far into the names, the
// history number or the dates must come out as a plain stable sort of the
// whole keys puts them, cut where the identity changes or a discharge bed
// ends a stay, and every case found by its GUID2; alike whether the whole
// keys are held in memory, read again, or held until they outgrow their
// room part of the way through.
class TiedKeys : public ::testing::TestWithParam<std::size_t> {};

INSTANTIATE_TEST_SUITE_P(StayOrders, TiedKeys, ::testing::Values(kHeldStayKeyBytes, 0, 1000));

TEST_P(TiedKeys, KeysThatTieLongAfterTheirStartSortAsTheWholeKeys) {
  LoopHarness h(2, 55, kMonth);
  const char* families[] = {"ИВАНОВ", "ИВАНОВА", "ИВАНОВ", "ПЕТРОВ"};
  const char* histories[] = {"", "1/24", "1/24", "2/24"};
  std::vector<RecordBuilder> recs;
  for (int i = 0; i < 24; ++i) {
    RecordBuilder b = bed(1 + i % 5, 9 + i % 3, 12, 27, "I21.0", i % 4 == 3);
    b.set("FAMILY", Value(text::from_utf8(families[i % 4])));
    b.set("NHISTORY", Value(histories[(i / 4) % 4]));
    // Cases of three records: the head first in the file or last.
    const std::string guid2 = "G" + std::to_string(7 - i / 3);
    b.set("GUID2", Value(guid2));
    b.set("GUID1", Value(i % 3 == (i / 3) % 2 ? guid2 : "RRRRRRRRRRRR" + std::to_string(50 - i)));
    recs.push_back(b);
  }
  auto wa = testkit::make_working_copy(h.ws, h.dir.path(), recs);
  ASSERT_TRUE(wa.ok());
  auto o = build_stay_orders(**wa, {}, GetParam());
  ASSERT_TRUE(o.ok()) << o.error().describe();

  struct Row {
    std::string stay_key, identity, case_key, guid2;
    bool ends;
  };
  std::vector<Row> rows(recs.size() + 1);
  RecordView rec(**wa);
  for (std::uint32_t r = 1; r <= recs.size(); ++r) {
    ASSERT_TRUE((*wa)->go_to(r).ok());
    const std::string g1 = rec.stored("GUID1"), g2 = rec.stored("GUID2");
    rows[r] = {stay_key(rec), stay_identity(rec), g2 + (g1 == g2 ? "1" : "2") + g1, g2, discharge_record(rec)};
  }
  std::vector<std::uint32_t> by_stay(recs.size()), by_case(recs.size());
  for (std::uint32_t r = 1; r <= recs.size(); ++r) by_stay[r - 1] = by_case[r - 1] = r;
  std::stable_sort(by_stay.begin(), by_stay.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return rows[a].stay_key < rows[b].stay_key; });
  std::stable_sort(by_case.begin(), by_case.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return rows[a].case_key < rows[b].case_key; });
  EXPECT_EQ(o->by_stay, by_stay);
  EXPECT_EQ(o->by_case, by_case);
  std::uint32_t stay = 0;
  for (std::size_t p = 0; p < by_stay.size(); ++p) {
    if (p > 0 && (rows[by_stay[p]].identity != rows[by_stay[p - 1]].identity || rows[by_stay[p - 1]].ends)) ++stay;
    EXPECT_EQ(o->stay(by_stay[p]), stay) << "record " << by_stay[p];
  }
  EXPECT_EQ(o->stays.size(), stay + 1);
  for (std::uint32_t r = 1; r <= recs.size(); ++r) {
    const StayOrders::Span s = o->case_of(rows[r].guid2);
    ASSERT_EQ(s.end - s.begin, 3u) << rows[r].guid2;
    for (std::uint32_t p = s.begin; p < s.end; ++p) EXPECT_EQ(rows[o->by_case[p]].guid2, rows[r].guid2);
  }
  EXPECT_EQ(o->case_of("G9").begin, o->case_of("G9").end);
}

struct StayCase {
  const char* name;
  std::function<void(std::vector<RecordBuilder>&)> change;
  std::function<Status(storage::WorkArea&)> before = {};
  // Expected per record: stay number, case number, payment kind.
  std::map<std::uint32_t, Fields> fields;
};

TEST(Stays, EveryStayIsNumberedAndSplitOnceWhateverItsFirstRecord) {
  const StayCase cases[] = {
      {"three beds, the last pays", [](auto&) {}, {}, {{1, {1, 1, 0}}, {2, {1, 1, 0}}, {3, {1, 1, 2}}}},
      {"the discharge bed first in the file",
       [](auto& v) { std::swap(v[0], v[2]); },
       {},
       {{1, {1, 1, 2}}, {2, {1, 1, 0}}, {3, {1, 1, 0}}}},
      {"first record deleted: the stay is still settled",
       [](auto& v) {
         for (auto& b : v) b.set("DATE_POST", Value(day(5)));
       },
       [](storage::WorkArea& src) -> Status {
         LORGIS_TRY(src.go_to(1));
         return src.remove();
       },
       {{1, {0, 0, 0}}, {2, {1, 1, 0}}, {3, {1, 1, 2}}}},
      {"first record another МО's: settled at the first own record",
       [](auto& v) { v[0].set("COD_LPU", Value(99)); },
       {},
       {{1, {1, 1, 0}}, {2, {1, 1, 0}}, {3, {1, 1, 2}}}},
  };
  for (const StayCase& c : cases) {
    LoopHarness h(2, 55, kMonth);
    auto recs = three_beds();
    c.change(recs);
    h.before_loop = c.before;
    auto r = h.run(recs);
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.error().describe();
    auto got = case_fields(h);
    for (auto [recno, f] : c.fields) {
      EXPECT_EQ(got[recno].id_gospit, f.id_gospit) << c.name << " #" << recno;
      EXPECT_EQ(got[recno].id_sluch, f.id_sluch) << c.name << " #" << recno;
      EXPECT_EQ(got[recno].ksg_oplat, f.ksg_oplat) << c.name << " #" << recno;
    }
    EXPECT_EQ(h.ctx.file.NID_GOSPIT, 1) << c.name;
    for (int code : {212, 612, 1175, 1178, 522}) EXPECT_FALSE(has_code(h, code)) << c.name << ": " << code << "\n" << h.list(1);
  }
}

TEST(Stays, TwoStaysOfOnePatientAreTwoStays) {
  LoopHarness h(2, 55, kMonth);
  auto recs = three_beds();
  RecordBuilder later = bed(20, 25, 25, 27, "I21.0", true);
  later.set("DATE_POST", Value(day(20))).set("NHISTORY", Value("2/24"));
  recs.push_back(later);
  auto r = h.run(recs);
  ASSERT_TRUE(r.ok()) << r.error().describe();
  auto got = case_fields(h);
  EXPECT_EQ(got[3].id_gospit, 1);
  EXPECT_EQ(got[4].id_gospit, 2);
  EXPECT_EQ(got[4].ksg_oplat, 2);
  EXPECT_EQ(h.ctx.file.NID_GOSPIT, 2);
}

// Stays whose beds interleave in the file are read once each and kept
// while the loop goes back and forth between them.
TEST(Stays, InterleavedStaysAreEachNumberedAndSplitOnce) {
  LoopHarness h(2, 55, kMonth);
  auto a = three_beds(), b = three_beds();
  for (auto& bed : b) bed.set("NHISTORY", Value("9/24"));
  std::vector<RecordBuilder> recs = {a[0], b[0], a[1], b[1], a[2], b[2]};
  auto r = h.run(recs);
  ASSERT_TRUE(r.ok()) << r.error().describe();
  auto got = case_fields(h);
  for (std::uint32_t recno : {1u, 3u, 5u}) EXPECT_EQ(got[recno].id_gospit, 1) << recno;
  for (std::uint32_t recno : {2u, 4u, 6u}) EXPECT_EQ(got[recno].id_gospit, 2) << recno;
  EXPECT_EQ(got[5].ksg_oplat, 2);
  EXPECT_EQ(got[6].ksg_oplat, 2);
  EXPECT_EQ(got[3].ksg_oplat, 0);
  EXPECT_EQ(h.ctx.file.NID_GOSPIT, 2);
  EXPECT_EQ(h.ctx.record.AHISTORY.beds, 3) << "the last record's history is its whole stay";
  EXPECT_TRUE(h.ctx.file.stay_cache.stays.empty()) << "the other stay, whose records are all checked, is let go";
}

struct BedCheckCase {
  const char* name;
  std::function<void(std::vector<RecordBuilder>&)> change;
  int code;
  bool expected;
};

TEST(Stays, BedToBedChecks) {
  const BedCheckCase cases[] = {
      {"transfer on the same day: no gap", [](auto&) {}, 212, false},
      {"one day between the beds: gap", [](auto& v) { v[1].set("DATE_BEG", Value(day(6))); }, 212, true},
      {"same specialty and diagnosis: repeated bed", [](auto& v) { v[1].set("COD_SPEC", Value(27)).set("COD_MKB", Value("I21.0")); }, 612, true},
      {"two intensive-care beds alike: no repeat",
       [](auto& v) {
         v[0].set("PLACE", Value(14));
         v[1].set("PLACE", Value(14)).set("COD_SPEC", Value(27)).set("COD_MKB", Value("I21.0"));
       },
       612, false},
      {"no discharge bed", [](auto& v) { v.pop_back(); }, 1178, true},
      {"admission day not the stay's start", [](auto& v) { v[2].set("DATE_POST", Value(day(3))); }, 1175, true},
      {"patient fields differ from the discharge bed's", [](auto& v) { v[0].set("DATE_POST", Value(day(3))); }, 522, true},
  };
  for (const BedCheckCase& c : cases) {
    LoopHarness h(2, 55, kMonth);
    auto recs = three_beds();
    c.change(recs);
    auto r = h.run(recs);
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.error().describe();
    EXPECT_EQ(has_code(h, c.code), c.expected) << c.name << "\n" << h.list(1);
  }
}

TEST(Stays, HistoryDescribesTheStay) {
  LoopHarness h(2, 55, kMonth);
  auto recs = three_beds();
  recs[1].set("PLACE", Value(14)).set("BED_REAN", Value(2));
  StayHistory seen;
  h.before_loop = [](storage::WorkArea&) { return ok_status(); };
  auto r = h.run(recs);
  ASSERT_TRUE(r.ok()) << r.error().describe();
  const StayHistory& hist = h.ctx.record.AHISTORY;  // of the last record
  EXPECT_EQ(hist.beds, 3);
  EXPECT_EQ(hist.intensive, 1);
  EXPECT_EQ(hist.bed_stat, 3 + 4 + 3);
  EXPECT_EQ(hist.bed_rean, 2);
  EXPECT_EQ(hist.start, day(2));
  ASSERT_EQ(hist.bed_rows.size(), 3u);
  EXPECT_EQ(hist.bed_rows[1].bed_no, 2);
  ASSERT_EQ(hist.ksg_rows.size(), 3u);
  ASSERT_TRUE(hist.summary.has_value());
  EXPECT_EQ(hist.summary->recno, 3u);  // the last bed outside intensive care
  EXPECT_EQ(hist.summary->spec_name, S("Терапевт"_cp));
}


// The billing groups of the immunisation tests: 100 immunisation
// ("st36.025"), 7 an ordinary group.
Status install_groups(LoopHarness& h) {
  LORGIS_TRY(testkit::install_groups(h, {{1, 36, 100, "st36.025", 1, 1, 0, ""}, {1, 36, 7, "st07.001", 1, 1, 0, ""}}));
  // A high-tech method of the federal group 8.
  h.ref.HMP = KeyedCopy(TableCopy({"HMP_ID", "PARAM_EX", "HMP_P17_ID"}, {{Value(5), Value(""), Value(8)}}, {"   5"}));
  return ok_status();
}

// An immunisation bed of the 3rd to the 5th, in a stay from the 2nd to the
// 12th.
RecordBuilder immunisation_bed(bool alone) {
  RecordBuilder b = bed(3, 5, alone ? 5 : 12, 27, "P07.3", alone);
  b.set("KSG", Value(100)).set("MODEL_ID", Value(12)).set("COD_MKB1", Value("Z25.8")).set("DATE_POST", Value(day(alone ? 3 : 2)));
  return b;
}

// The immunisation stay "of one bed" pays with 1 only when it is not one
// bed: the additional-payment search needs a main bed after it (and runs
// only with more than one payable bed). Its real form is one
// billing-group bed beside a high-tech main bed, which has no billing-group
// row of its own; a stay of the immunisation bed alone pays with 2.
TEST(CaseSplit, OneBillingGroupBedPaysWithOneOnlyBesideItsHighTechMainBed) {
  struct Case {
    const char* name;
    bool alone;
    int ksg_oplat;
  } cases[] = {{"immunisation bed with its high-tech main bed", false, 1}, {"immunisation bed alone", true, 2}};
  for (const Case& c : cases) {
    LoopHarness h(2, 55, kMonth);
    ASSERT_TRUE(install_groups(h).ok()) << c.name;
    std::vector<RecordBuilder> recs = {immunisation_bed(c.alone)};
    if (!c.alone) {
      RecordBuilder main = bed(2, 12, 12, 27, "P07.3", true);
      main.set("HMP_ID", Value(5)).set("MODEL_ID", Value(12)).set("COD_MKB1", Value("Z25.8")).set("DATE_POST", Value(day(2)));
      recs.push_back(main);
    }
    auto r = h.run(recs);
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.error().describe();
    EXPECT_EQ(case_fields(h)[1].ksg_oplat, c.ksg_oplat) << c.name;
    EXPECT_EQ(h.ctx.file.ABED_DOP.size(), c.alone ? 0u : 1u) << c.name;
    EXPECT_FALSE(has_code(h, 612)) << c.name << "\n" << h.list(1);
  }
}


// The working copy's records, every field as stored.
std::vector<std::string> stored_records(LoopHarness& h) {
  std::vector<std::string> out;
  auto last = h.src->last_rec();
  RecordView rec(*h.src);
  for (std::uint32_t r = 1; r <= *last; ++r) {
    EXPECT_TRUE(h.src->go_to(r).ok());
    std::string all;
    for (const storage::DbfField& f : h.src->table().fields()) all += rec.stored(f.name) + "|";
    out.push_back(all);
  }
  return out;
}

// A stay whose two records lie apart, other patients' stays between them:
// when the loop comes to its second record, the stay is seen as when its
// first record was checked, whether or not other stays were kept meanwhile.
// The stay has one billing-group bed beside a high-tech bed, so its case
// split leaves the bed's row paying with 1 while the record says 2: a stay
// read again from the working copy would tell the two apart.
TEST(Stays, AStayWhoseRecordsLieApartIsSeenAsWhenTheLoopFirstMetIt) {
  struct Run {
    std::vector<std::string> records;
    std::vector<std::pair<int, int>> register_rows;
    std::string list1;
    std::vector<int> ksg_oplat;  // of the last record's billing-group rows
    std::size_t kept = 0;        // stays kept when the loop ended
  };
  auto run = [](bool drop_passed) {
    Run out;
    LoopHarness h(2, 55, kMonth);
    EXPECT_TRUE(install_groups(h).ok());
    RecordBuilder first = bed(2, 5, 12, 27, "I21.0", false);
    first.set("KSG", Value(7)).set("DATE_POST", Value(day(2)));
    RecordBuilder last = bed(5, 12, 12, 49, "J18.9", true);
    last.set("HMP_ID", Value(5)).set("DATE_POST", Value(day(2)));
    std::vector<RecordBuilder> recs = {first};
    for (int i = 0; i < 4; ++i) {
      RecordBuilder other = bed(3 + i, 8 + i, 8 + i, 27, "I21.0", true);
      other.set("NHISTORY", Value(std::to_string(10 + i) + "/24")).set("DATE_POST", Value(day(3 + i)));
      recs.push_back(other);
    }
    recs.push_back(last);
    h.before_loop = [&h, drop_passed](storage::WorkArea&) {
      h.ctx.file.stay_cache.drop_passed = drop_passed;
      return ok_status();
    };
    auto r = h.run(recs);
    EXPECT_TRUE(r.ok()) << r.error().describe();
    out.records = stored_records(h);
    out.register_rows = h.mek_rows();
    out.list1 = h.list(1);
    for (const KsgBedRow& k : h.ctx.record.AHISTORY.ksg_rows) out.ksg_oplat.push_back(k.ksg_oplat);
    out.kept = h.ctx.file.stay_cache.stays.size();
    EXPECT_EQ(h.ctx.file.NID_GOSPIT, 5);
    return out;
  };
  const Run every = run(false), dropping = run(true);
  EXPECT_EQ(every.kept, 4u) << "the four stays between, each passed";
  EXPECT_EQ(dropping.kept, 0u);
  EXPECT_EQ(dropping.records, every.records);
  EXPECT_EQ(dropping.register_rows, every.register_rows);
  EXPECT_EQ(dropping.list1, every.list1);
  EXPECT_EQ(dropping.ksg_oplat, every.ksg_oplat);
  EXPECT_EQ(every.ksg_oplat, std::vector<int>{1}) << "the split's row, not the record read again";
}

// Billing-group rows of beds 1..n of a stay, on records 1..n.
KsgBedRow ksg_bed(int n, int ksg, int specialty_code, const char* mkb, int idc, double kz, const char* tags = "") {
  KsgBedRow r;
  r.bed_no = n;
  r.recno = static_cast<std::uint32_t>(n);
  r.ksg = ksg;
  r.kpg = ksg / 10;
  r.cod_spec = specialty_code;
  r.cod_mkb = mkb;
  r.idc = idc;
  r.kz = kz;
  r.tags = tags;
  r.guid1 = "G" + std::to_string(n);
  return r;
}

struct SplitCaseRow {
  const char* name;
  std::vector<KsgBedRow> rows;
  std::vector<std::vector<std::size_t>> cases;  // beds of each case
};

TEST(CaseSplit, OrdinaryBedsFormCasesByDiagnosisAndDecidingGroup) {
  const SplitCaseRow table[] = {
      {"one group: one case, the dearest bed last",
       {ksg_bed(1, 5, 27, "I21.0", 10, 2.0), ksg_bed(2, 5, 49, "J18.9", 20, 1.0), ksg_bed(3, 5, 27, "K35.8", 30, 1.5)},
       {{1, 2, 0}}},
      {"different groups, specialties and diagnoses: two cases",
       {ksg_bed(1, 5, 27, "I21.0", 10, 2.0), ksg_bed(2, 7, 49, "J18.9", 20, 1.0)},
       {{0}, {1}}},
      {"diagnosis groups with the same deciding group merge",
       {ksg_bed(1, 5, 27, "I21.0", 10, 2.0), ksg_bed(2, 7, 49, "I21.0", 10, 1.0), ksg_bed(3, 5, 27, "J18.9", 20, 1.0)},
       {{1, 0, 2}}},
      {"equal KZ: the higher bed number pays",
       {ksg_bed(1, 5, 27, "I21.0", 10, 1.25), ksg_bed(2, 7, 49, "I21.0", 10, 1.25), ksg_bed(3, 8, 27, "J18.9", 20, 1.0)},
       {{0, 1}, {2}}},
  };
  for (const SplitCaseRow& c : table) {
    LoopHarness h(2, 55, kMonth);
    auto wa = testkit::make_working_copy(h.ws, h.dir.path(), three_beds());
    ASSERT_TRUE(wa.ok());
    h.src = *wa;
    RecordView rec(**wa);
    LoopState loop;
    CheckArgs a{h.ctx, rec, h.ref, loop, Date()};
    std::vector<KsgBedRow> rows = c.rows;
    std::vector<std::size_t> beds;
    for (std::size_t i = 0; i < rows.size(); ++i) beds.push_back(i);
    std::vector<SplitCase> cases;
    ASSERT_TRUE(PSLUCH_BED(a, cases, rows, beds, 0, day(12), 1).ok()) << c.name;
    ASSERT_EQ(cases.size(), c.cases.size()) << c.name;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      // The members count here; the paying bed is chosen when the cases
      // are written.
      std::vector<std::size_t> got = cases[i].beds;
      std::vector<std::size_t> want = c.cases[i];
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
      EXPECT_EQ(got, want) << c.name << " case " << i;
    }
  }
}

TEST(CaseSplit, RehabilitationOfTheSameDiagnosisMakesTheOrdinaryCasePayWithOne) {
  LoopHarness h(2, 55, kMonth);
  auto wa = testkit::make_working_copy(h.ws, h.dir.path(), three_beds());
  ASSERT_TRUE(wa.ok());
  h.src = *wa;
  RecordView rec(**wa);
  LoopState loop;
  CheckArgs a{h.ctx, rec, h.ref, loop, Date()};
  std::vector<KsgBedRow> rows = {ksg_bed(1, 5, 27, "I63.5", 10, 2.0), ksg_bed(2, 6, 49, "I63.5", 10, 1.0, "{REABIL=1}")};
  ASSERT_TRUE(PKSG_SLUCH(a, rows, day(12), 1).ok());
  EXPECT_EQ(rows[0].id_sluch, 1);
  EXPECT_EQ(rows[1].id_sluch, 2);
  EXPECT_EQ(rows[0].ksg_oplat, 1);
  EXPECT_EQ(rows[1].ksg_oplat, 1);
  auto got = case_fields(h);
  EXPECT_EQ(got[1].ksg_oplat, 1);
  EXPECT_EQ(got[2].ksg_oplat, 1);
  EXPECT_EQ(got[2].id_sluch, 2);
  // Without the rehabilitation tag the two beds are two ordinary cases.
  rows = {ksg_bed(1, 5, 27, "I63.5", 10, 2.0), ksg_bed(2, 6, 49, "J18.9", 20, 1.0)};
  ASSERT_TRUE(PKSG_SLUCH(a, rows, day(12), 1).ok());
  EXPECT_EQ(rows[0].ksg_oplat, 2);
  EXPECT_EQ(rows[1].ksg_oplat, 2);
}

// The paying bed of a stay of three beds counts the bed days of its case
// for the tariff size (10 days: the full size, where its own 3 days would
// give half), and the beds of the case that state no tariff take its
// percent.
TEST(CaseSplit, TheTariffSizeOfACaseCountsItsBedDaysAndHoldsForItsOtherBeds) {
  LoopHarness h(2, 55, kMonth);
  const Date since = Date::from_ymd(2020, 1, 1);
  h.ref.sizes = TariffSizeTables({{0, 1, 0, 1, 0, 2, "", since, {}}, {0, 1, 0, 1, 0, 3, "", since, {}}},
                                 {{2, 50, 0, 5, since, {}}, {3, 100, 6, 0, since, {}}});
  auto recs = three_beds();
  recs[0].set("TARIF", Value(0.0));
  recs[1].set("TARIF", Value(0.0));
  auto r = h.run(recs);
  ASSERT_TRUE(r.ok()) << r.error().describe();
  for (std::uint32_t recno : {1u, 2u, 3u}) {
    ASSERT_TRUE(h.src->go_to(recno).ok());
    EXPECT_EQ(h.src->get("PR")->num(), 100) << "#" << recno;
  }
  EXPECT_EQ(h.src->get("SIZETAR_ID")->num(), 3);
  for (int code : {616, 1647, 1793, 635}) EXPECT_FALSE(has_code(h, code)) << code << "\n" << h.list(1);
  // A transfer bed that states the tariff does not pay: 1647.
  LoopHarness t(2, 55, kMonth);
  recs = three_beds();
  recs[1].set("TARIF", Value(0.0));
  ASSERT_TRUE(t.run(recs).ok());
  EXPECT_TRUE(has_code(t, 1647));
}

// Consecutive oncological beds of one diagnosis id pair up: a staged
// treatment of the table (codes 5 and 5), surgery before a port (6 and
// 7), a port before drugs (7 and 8); each paired bed is a case of its own.
TEST(CaseSplit, ConsecutiveOncologicalBedsPairUp) {
  struct Case {
    const char* name;
    std::vector<const char*> group_tags;
    std::vector<int> idc;
    const char* mkb;
    bool staged;
    std::vector<int> codes;
  } cases[] = {
      {"staged treatment of the table", {"", "", ""}, {10, 10, 10}, "C50.1", true, {5, 5, 0}},
      {"surgery before a port", {"{HIR_PORT=1}", "{PORT=1}", ""}, {10, 10, 10}, "C50.1", false, {6, 7, 0}},
      {"a port before drugs", {"", "{PORT=1}", "{PORT_DRUG=1}"}, {10, 10, 10}, "C50.1", false, {0, 7, 8}},
      {"a pair moves the scan on by two", {"{HIR_PORT=1}", "{PORT=1}", "{PORT_DRUG=1}"}, {10, 10, 10}, "C50.1",
       false, {6, 7, 0}},
      {"another diagnosis id: no pair", {"{HIR_PORT=1}", "{PORT=1}", ""}, {10, 11, 11}, "C50.1", false, {0, 0, 0}},
      {"not oncological: no pair", {"{HIR_PORT=1}", "{PORT=1}", ""}, {10, 10, 10}, "I21.0", false, {0, 0, 0}},
  };
  const Date since = Date::from_ymd(2020, 1, 1);
  for (const Case& c : cases) {
    LoopHarness h(2, 55, kMonth);
    auto wa = testkit::make_working_copy(h.ws, h.dir.path(), three_beds());
    ASSERT_TRUE(wa.ok());
    h.src = *wa;
    h.ref.KSG_STP = DatedCopy(
        TableCopy({"USL_OK", "COD_MKB", "MEDUS_ID1", "MEDUS_ID2", "KSG_ID1", "KSG_ID2", "DATE_BEG", "DATE_END"},
                  {{Value(1), Value("C50"), Value("A16.20.032"), Value("A25.30.033"), Value("30_32"), Value("31"),
                    Value(since), Value(Date())}},
                  {S("1C50    A16.20.032      A25.30.033      ") + xbase::dtos(since)}),
        40, app::DatedSpec{"DATE_BEG", "DATE_END", app::Window::kDay});
    // The stay's beds as the walks read them: their services.
    StayBeds& stay = h.ctx.file.stay;
    const char* services[] = {c.staged ? "A16.20.032" : "B01.001", c.staged ? "A25.30.033~2" : "B01.001", "B01.001"};
    for (std::uint32_t n = 1; n <= 3; ++n) {
      StayBed b;
      b.recno = n;
      b.purpose = "К "_cp;
      b.medus_id = services[n - 1];
      stay.beds.push_back(b);
    }
    RecordView rec(**wa);
    LoopState loop;
    CheckArgs a{h.ctx, rec, h.ref, loop, Date()};
    std::vector<KsgBedRow> rows;
    for (int n = 1; n <= 3; ++n) {
      rows.push_back(ksg_bed(n, 29 + n, 27, c.mkb, c.idc[static_cast<std::size_t>(n - 1)], 1.0));
      rows.back().ksg_tags = c.group_tags[static_cast<std::size_t>(n - 1)];
    }
    ASSERT_TRUE(PKSG_SLUCH(a, rows, day(12), 1).ok()) << c.name;
    std::vector<int> codes;
    for (const auto& [recno, code] : h.ctx.file.AGRPBED) codes.push_back(code);
    EXPECT_EQ(codes, c.codes) << c.name;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (c.codes[i] != 0) {
        EXPECT_EQ(rows[i].ksg_oplat, 1) << c.name << ": a paired bed pays as a case of its own";
      }
    }
  }
}

}  // namespace
}  // namespace lorgis::import
