// The whole-file duplicate passes on small working copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <tuple>

#include "import/passes/whole_file.h"
#include "import/passes/whole_file_rows.h"
#include "platform/fault_file.h"
#include "test_kit.h"
#include "text/cp866.h"
#include "xbase/dates.h"

namespace lorgis::import {
namespace {

using testkit::LoopHarness;
using testkit::RecordBuilder;
using xbase::Value;

using lorgis::text::str;
Value day(const char* yyyymmdd) { return Value(xbase::stod(yyyymmdd)); }

// A row of the register: record, sanction code, error number, kind.
using Mek = std::tuple<int, int, int, int>;

// Reads the register in record order, which is the order the pass wrote it in, so the expected
// lists also fix the sequence of rows. An unreadable register gives the rows read so far, possibly
// none.
std::vector<Mek> mek_of(LoopHarness& h) {
  std::vector<Mek> out;
  if (!h.mek->set_order(0).ok() || !h.mek->go_top().ok()) return out;
  while (!h.mek->eof()) {
    auto n = [&](const char* f) { return static_cast<int>(h.mek->get(f)->num()); };
    out.emplace_back(n("N_REC"), n("MEK_ID"), n("NPP_ERR"), n("PRIZN"));
    // A failed move ends the reading, since eof() might then never turn true.
    if (!h.mek->skip().ok()) break;
  }
  return out;
}

// The arguments are built over the harness's own context, copy, register and lists. That is why a
// test can run a pass and then look at the outcome through mek_of(h) and h.list(1).
PassArgs args(LoopHarness& h) { return PassArgs{h.ctx, h.env, *h.src, *h.mek, h.lists, h.ref.DOC}; }

// A hospital bed of the patient from `beg` to `end`.
RecordBuilder bed(const char* beg, const char* end, int ishod = 1) {
  RecordBuilder b(2, 55, "202405");
  // An outcome of 0 stands for a bed without one, such as a transfer bed; the stay tests use it to
  // show when equal or touching dates are allowed.
  b.set("DATE_BEG", day(beg)).set("DATE_END", day(end)).set("DATE_VIPIS", day(end)).set("ISHOD", Value(ishod));
  return b;
}

TEST(DuplicateGuid1, ThreeEqualIdentifiersGiveTwoPairs) {
  LoopHarness h(1, 55, "202405");
  std::vector<RecordBuilder> recs(4, RecordBuilder(1, 55, "202405"));
  // Records 1, 2 and 4 share the identifier. Record 3 differs in its first character alone, so it
  // must stay out although it lies between them.
  for (int i : {0, 1, 3}) recs[static_cast<std::size_t>(i)].set("GUID1", Value("-ABCDEF0123456789"));
  recs[2].set("GUID1", Value("(ABCDEF0123456789"));
  ASSERT_TRUE(h.prepare(recs).ok());
  PassArgs a = args(h);
  EXPECT_EQ(FDUBLGUID1(a), 2);
  // Each record is paired with its neighbour among the equal ones: 1 with 2, then 2 with 4. Three
  // equal identifiers therefore give two pairs and four rows, record 2 appears in both, and the
  // third number of a row is that of the pair.
  EXPECT_EQ(mek_of(h), (std::vector<Mek>{{1, 207, 1, 6}, {2, 207, 1, 6}, {2, 207, 2, 6}, {4, 207, 2, 6}}));
  const std::string list = h.list(1);
  // A find() result of 0 means the list starts with this text, so nothing may be printed before
  // the title.
  EXPECT_EQ(list.find(str("\r\nДубли по Guid1 (заполненным)\r\n\r\n     1\r\n#     1 -ABCDEF0123456789"_cp)), 0u) << list;
  EXPECT_NE(list.find(str(", период леч.случ. 10.05.2024-10.05.2024, "_cp)), std::string::npos) << list;
  EXPECT_NE(list.find("\r\n     2\r\n#     2 "), std::string::npos) << list;
}

TEST(DuplicateGuid1, BlankAndDistinctIdentifiersArePassedOver) {
  LoopHarness h(1, 55, "202405");
  std::vector<RecordBuilder> recs(3, RecordBuilder(1, 55, "202405"));
  // Two blank identifiers are equal to each other, yet an unfilled GUID1 must never make a pair.
  // With no pair the list stays empty too, without even a title.
  recs[0].set("GUID1", Value("                                "));
  recs[1].set("GUID1", Value("                                "));
  recs[2].set("GUID1", Value("0123456789ABCDEF"));
  ASSERT_TRUE(h.prepare(recs).ok());
  PassArgs a = args(h);
  EXPECT_EQ(FDUBLGUID1(a), 0);
  EXPECT_TRUE(mek_of(h).empty());
  EXPECT_EQ(h.list(1), "");
}

TEST(DuplicateGuid1, ModeOneLeavesRemovedPairsAlone) {
  // The same two removed records run under both modes: "1" passes them over, "0" reports them as
  // one pair.
  for (const auto& [mode, pairs] : {std::pair{"1", 0L}, std::pair{"0", 1L}}) {
    LoopHarness h(1, 55, "202405");
    h.ctx.run.import_mode = mode;
    std::vector<RecordBuilder> recs(2, RecordBuilder(1, 55, "202405"));
    for (auto& r : recs) r.set("GUID1", Value("0123456789ABCDEF")).set("DELETED", Value(5));
    ASSERT_TRUE(h.prepare(recs).ok());
    PassArgs a = args(h);
    EXPECT_EQ(FDUBLGUID1(a), pairs) << mode;
  }
}

TEST(DuplicateGuid1, FailedWriteEndsThePass) {
  LoopHarness h(1, 55, "202405");
  std::vector<RecordBuilder> recs(2, RecordBuilder(1, 55, "202405"));
  for (auto& r : recs) r.set("GUID1", Value("0123456789ABCDEF"));
  ASSERT_TRUE(h.prepare(recs).ok());
  // Closing the list makes the first line the pass prints fail. The pass must answer -1, which a
  // caller can tell from 0, the answer for no duplicates.
  h.lists[0].close();
  PassArgs a = args(h);
  EXPECT_EQ(FDUBLGUID1(a), -1);
}

// One probe of FDUBLSTAC. The last two members have defaults, so a case may stop after its
// expected rows.
struct StayCase {
  const char* name;
  std::vector<RecordBuilder> records;
  std::vector<Mek> mek;
  std::string text = {};  // a piece of list 1
  // Each pair begins with the record number of the extra bed: {3, 1} makes record 3 one.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> extra_beds = {};  // ABED_DOP
};

void run_stay_cases(const std::vector<StayCase>& cases, const char* mode = "0") {
  for (const StayCase& c : cases) {
    LoopHarness h(2, 55, "202405");
    h.ctx.run.import_mode = mode;
    h.ctx.file.ABED_DOP = c.extra_beds;
    // ASSERT leaves the whole function, so a copy that cannot be made also skips the cases after
    // it.
    ASSERT_TRUE(h.prepare(c.records).ok()) << c.name;
    PassArgs a = args(h);
    // Each pair of stays writes two register rows, so the number returned is half the rows.
    EXPECT_EQ(FDUBLSTAC(a), static_cast<long>(c.mek.size() / 2)) << c.name;
    EXPECT_EQ(mek_of(h), c.mek) << c.name << "\n" << h.list(1);
    if (!c.text.empty()) {
      EXPECT_NE(h.list(1).find(c.text), std::string::npos) << c.name << "\n" << h.list(1);
    }
  }
}

TEST(DuplicateStays, HospitalStaysOfOnePerson) {
  // A day stay differs from bed() in USL_OK and PURPOSE, and these decide which error an overlap
  // gets.
  auto day_stay = [](const char* b, const char* e) { return bed(b, e).set("USL_OK", Value(2)).set("PURPOSE", Value(str("Д"_cp))); };
  // Equal dates give 222. An overlap gives 226 for two round-the-clock stays, 225 for a mixed pair
  // and 207 for two day stays. In the case of the longest stay, 01.05-20.05 holds 03.05-04.05 and
  // 15.05-18.05. The third does not touch the second, so comparing neighbours alone would miss
  // that it lies inside the first; both are expected against record 1.
  run_stay_cases({
      {"equal dates of a longer stay", {bed("20240502", "20240510"), bed("20240502", "20240510")},
       {{1, 222, 1, 1}, {2, 222, 1, 1}},
       str("\r\nДубли и(или) пересечение по срокам лечения (по застрахованному населению)\r\n\r\n     1 Дубль лечения\r\n#     1 "_cp)},
      {"one-day stays without outcome", {bed("20240502", "20240502", 0), bed("20240502", "20240502", 0)}, {}},
      {"one-day stays with outcomes", {bed("20240502", "20240502"), bed("20240502", "20240502")},
       {{1, 222, 1, 1}, {2, 222, 1, 1}}},
      {"overlap of two round-the-clock stays", {bed("20240502", "20240510"), bed("20240508", "20240512")},
       {{1, 226, 1, 1}, {2, 226, 1, 1}}, str("     1 Пересечение сроков лечения\r\n"_cp)},
      {"overlap of a stay and a day stay", {bed("20240502", "20240510"), day_stay("20240508", "20240512")},
       {{1, 225, 1, 1}, {2, 225, 1, 1}}},
      {"overlap of two day stays", {day_stay("20240502", "20240510"), day_stay("20240508", "20240512")},
       {{1, 207, 1, 1}, {2, 207, 1, 1}}},
      {"transfer bed ending on the next start", {bed("20240502", "20240505", 0), bed("20240505", "20240512")}, {}},
      {"stay B inside stay A", {bed("20240501", "20240520"), bed("20240505", "20240510"), bed("20240521", "20240525")},
       {{2, 226, 1, 1}, {1, 226, 1, 1}}},
      {"a later stay inside the longest one", {bed("20240501", "20240520"), bed("20240503", "20240504"), bed("20240515", "20240518")},
       {{3, 226, 1, 1}, {1, 226, 1, 1}, {2, 226, 2, 1}, {1, 226, 2, 1}}},
      {"other person", {bed("20240502", "20240510"), bed("20240502", "20240510").set("NUMBER", Value("7654321"))}, {}},
      {"no policy kind", {bed("20240502", "20240510").set("VPOLIC", Value(0)), bed("20240502", "20240510").set("VPOLIC", Value(0))}, {}},
      {"additional-payment bed", {bed("20240502", "20240510"), bed("20240512", "20240520"), bed("20240502", "20240510")}, {},
       {}, {{3, 1}}},
  });
}

TEST(DuplicateStays, RemovedRecordsInModeOne) {
  // Mode "1" leaves the removed stay out, so its twin has nothing to pair with. Under the default
  // mode below the pair is reported, and an asterisk after the identifier marks the removed
  // record.
  run_stay_cases({{"removed", {bed("20240502", "20240510").set("DELETED", Value(5)), bed("20240502", "20240510")}, {}}}, "1");
  run_stay_cases({{"removed", {bed("20240502", "20240510").set("DELETED", Value(5)), bed("20240502", "20240510")},
                   {{1, 222, 1, 1}, {2, 222, 1, 1}}, "#     1 " + testkit::guid("G202405-1") + "* "}});
}

TEST(DuplicateStays, DialysisCasesAndServices) {
  auto dial = [](int kind, std::string_view purpose, const char* b, const char* e) {
    return bed(b, e).set("DIAL", Value(kind)).set("PURPOSE", Value(str(purpose)));
  };
  auto service = [](const char* guid3, const char* medus, const char* b, const char* e) {
    // A service record is marked by DETAIL 3 and names its service in MEDUS_ID; GUID3 is given so
    // that the cases can use equal and different ones.
    return bed(b, e).set("DETAIL", Value(3)).set("DIAL", Value(1)).set("GUID3", Value(guid3)).set("MEDUS_ID", Value(medus));
  };
  // Dialysis has rules of its own. Two haemodialysis cases sharing just 10.05 overlap, though a
  // transfer bed may share a day. Two peritoneal cases, 02.05-04.05 and 10.05-12.05, are reported
  // without touching at all. A18.05.002~1 and A18.05.002 count as one service, so the part from
  // the tilde on is not compared.
  run_stay_cases({
      {"dialysis beds on equal dates", {dial(1, "К"_cp, "20240502", "20240510"), dial(1, "К"_cp, "20240502", "20240510")},
       {{1, 222, 1, 1}, {2, 222, 1, 1}}, str("     1 Дубль коек по диализу\r\n"_cp)},
      {"haemodialysis cases overlapping", {dial(1, "Л"_cp, "20240502", "20240510"), dial(1, "Л"_cp, "20240510", "20240512")},
       {{1, 207, 1, 1}, {2, 207, 1, 1}}, str(" Пересечение случаев лечения с проведением гемодиализа\r\n"_cp)},
      {"bed and case overlapping", {dial(1, "К"_cp, "20240502", "20240510"), dial(1, "Л"_cp, "20240510", "20240512")},
       {{1, 207, 1, 1}, {2, 207, 1, 1}},
       str(" Пересечение лечения (на койке по диализу и случая лечения с проведением гемодиализа)"_cp)},
      {"peritoneal cases of the same purpose", {dial(2, "Л"_cp, "20240502", "20240504"), dial(2, "Л"_cp, "20240510", "20240512")},
       {{1, 207, 1, 1}, {2, 207, 1, 1}}, str(" Кратность случаев лечения с проведением перитонеального диализа"_cp)},
      {"kinds 1 and 2 apart", {dial(1, "Л"_cp, "20240502", "20240510"), dial(2, "Л"_cp, "20240502", "20240510")}, {}},
      {"one service twice", {service("G3", "A18.05.002~1", "20240502", "20240502"), service("G3", "A18.05.002", "20240502", "20240502")},
       {{1, 222, 1, 1}, {2, 222, 1, 1}}, str(" Дубль записей по услугам диализа одного вида (Medus_Id)"_cp)},
      {"two services overlapping", {service("G3", "A18.05.002", "20240502", "20240503"), service("G4", "A18.05.011", "20240503", "20240504")},
       {{1, 207, 1, 1}, {2, 207, 1, 1}}, str(" Пересечение записей по услугам диализа разного вида (Medus_Id)"_cp)},
  });
}

// A head record of a dispensary case of the patient.
RecordBuilder head(int typ, int level = 1, double age = 0) {
  RecordBuilder b(1, 55, "202405");
  // DISP_SPEC is what makes the record a head, by agreeing with its COD_SPEC: the case that
  // changes COD_SPEC to 49 is no longer one.
  b.set("DISP_TYP", Value(typ)).set("DISP_SPEC", Value(27)).set("DISP_LEVEL", Value(level)).set("AGE_DISP", Value(age));
  return b;
}

struct DispCase {
  const char* name;
  std::vector<RecordBuilder> records;
  std::vector<int> printed;  // records in the order printed
};

// Unlike the stays, each record of a dispensary duplicate is printed once, so the count returned
// is compared with the number of records and not with half of it.
void run_disp_cases(const std::vector<DispCase>& cases) {
  for (const DispCase& c : cases) {
    LoopHarness h(1, 55, "202405");
    ASSERT_TRUE(h.prepare(c.records).ok()) << c.name;
    PassArgs a = args(h);
    long n = FDUBLDISP(a);
    // The count so far goes in and the new total comes out, so the numbering in the list and
    // register runs on through all three calls.
    for (int typ : {9, 10}) n = FDUBLDISP9(a, n, typ);
    EXPECT_EQ(n, static_cast<long>(c.printed.size())) << c.name;
    std::vector<int> printed;
    for (auto [rec, mek_id, npp, prizn] : mek_of(h)) {
      EXPECT_EQ(mek_id, 222);
      EXPECT_EQ(prizn, 3);
      // Checks that running number: rows must be numbered 1, 2, 3 and so on with no restart
      // between the calls.
      EXPECT_EQ(npp, static_cast<int>(printed.size()) + 1);
      printed.push_back(rec);
    }
    EXPECT_EQ(printed, c.printed) << c.name << "\n" << h.list(1);
  }
}

TEST(DuplicateDispensary, TypesOfOnePerson) {
  // A child born 20.05.2022 is under 3 in May 2024 (1.11 by the age measure).
  auto child = [](RecordBuilder b) { return b.set("DATE", day("20220520")); };
  // The printed order follows the type and not the record: heads of type 3 and then 1 print as
  // records 2, 1. Types 2 and 4 clash for an adult but not for a child under 3. Type 9 clashes
  // within one stage only, so the head at stage 2 is left out. In the last case the numbers go on
  // from the type 1 and 3 heads to the two of type 10.
  run_disp_cases({
      {"type 3 and type 1", {head(3), head(1)}, {2, 1}},
      {"two type 1 cases of one stage", {head(1), head(1)}, {1, 2}},
      {"type 1 at stages 1 and 2", {head(1, 1), head(1, 2)}, {}},
      {"type 8 after type 3", {head(8), head(3)}, {2, 1}},
      {"types 2 and 4 of an adult", {head(2), head(4)}, {1, 2}},
      {"types 2 and 4 of a child under 3", {child(head(2)), child(head(4))}, {}},
      {"type 7 after type 2 of a child", {child(head(2)), child(head(7))}, {1, 2}},
      {"other person", {head(1), head(1).set("NUMBER", Value("7654321"))}, {}},
      {"a component is no head", {head(1), head(1).set("COD_SPEC", Value(49))}, {}},
      {"unpaid case", {head(1), head(1).set("DELETED", Value(7))}, {}},
      {"type 9 at one stage", {head(9), head(9), head(9, 2)}, {1, 2}},
      {"type 10 after types 1 and 3", {head(1), head(3), head(10), head(10)}, {1, 2, 3, 4}},
  });
}

TEST(DuplicateDispensary, LineAndTitle) {
  LoopHarness h(1, 55, "202405");
  ASSERT_TRUE(h.prepare({head(3), head(1).set("GUID2", Value("CASE2"))}).ok());
  PassArgs a = args(h);
  EXPECT_EQ(FDUBLDISP(a), 2);
  const std::string expected =
      str("\r\nДубли по случаям диспансеризации и мед.осмотров\r\n     1 #     2 "_cp) + testkit::guid("G202405-2") + "  " +
      str("  27 Терапевт СП '1234567', ИВАНОВ ИВАН ИВАНОВИЧ, д/р 07.03.1951, № амб.карты 123/45, д/пос. 10.05.2024, Guid2=CASE2"_cp);
  // Compares the beginning of the list only. Record 2 comes first as it is the type 1 head, and
  // the line of record 1 follows uncompared.
  EXPECT_EQ(h.list(1).substr(0, expected.size()), expected);
}

// The rows as text, one line a row, for comparing two sets of them.
std::vector<std::string> rows_text(const WorkingRows& w) {
  // A difference shows up as a readable line in the failure message. A field added to one of the
  // row types must be added here too, or the tests below will not compare it.
  std::vector<std::string> out;
  for (const Guid1Row& g : w.guid1)
    out.push_back("G " + std::to_string(g.recno) + " " + std::string(w.texts.get(g.guid1, 0)) + " " +
                  std::to_string(g.removed));
  for (const StayRow& s : w.stays) {
    // The three flags stand side by side without a gap, in the order removed, extra bed, therapy.
    // "010" is therefore an extra bed that is neither removed nor therapy.
    std::string line = "S " + std::to_string(s.recno) + " " + s.group + " " + std::to_string(s.removed) +
                       std::to_string(s.extra_bed) + std::to_string(s.therapy) + " " + std::to_string(s.vpolic) + " " +
                       xbase::dtos(s.beg) + xbase::dtos(s.end) + " " + std::to_string(s.ishod) + " " +
                       std::to_string(s.dial) + std::to_string(s.usl_ok) + " " + std::to_string(s.vipis_month);
    for (std::size_t k = 0; k < 6; ++k) line += "|" + std::string(w.texts.get(s.texts, k));
    out.push_back(line);
  }
  for (const DispRow& d : w.disp_heads)
    out.push_back("D " + std::to_string(d.recno) + " " + d.spolic + d.number + d.novor + " " + std::to_string(d.typ) +
                  std::to_string(d.level) + std::to_string(d.level_key) + " " + xbase::dtos(d.birth) +
                  xbase::dtos(d.vipis));
  return out;
}

// What a loop over the copy takes, record by record; `during` runs as the
// loop stands on record n, before it leaves it.
std::unique_ptr<WorkingRows> taken_by_loop(LoopHarness& h, const std::function<void(std::uint32_t)>& during = {}) {
  // The taker is made before the first record is read, so the writes made during the loop fall
  // within its watch. The result is null when the rows it took can no longer stand for the copy.
  RowsInLoop taker(h.src->table(), false);
  RecordView view(*h.src);
  const auto last = h.src->last_rec();
  for (std::uint32_t n = 1; n <= *last; ++n) {
    EXPECT_TRUE(h.src->go_to(n).ok());
    if (during) during(n);
    // `during` may have moved to another record, so the loop returns to n before the view is read.
    EXPECT_TRUE(h.src->go_to(n).ok());
    taker.take(view);
  }
  return taker.finish(*last);
}

TEST(RowsInLoop, StandForTheScanOfTheCopy) {
  // Every kind of row, a record of none, a removed and a deleted record,
  // beds that may be extra ones (the second is one).
  auto extra = [](const char* beg) { return bed(beg, beg).set("PURPOSE", Value(str("К"_cp))); };
  std::vector<RecordBuilder> recs = {
      bed("20240501", "20240510"),
      extra("20240503"),
      extra("20240504"),
      bed("20240511", "20240520").set("DIAL", Value(1)).set("DELETED", Value(5)),
      bed("20240511", "20240520").set("DETAIL", Value(3)).set("GUID3", Value("G3")).set("MEDUS_ID", Value(" A16~B")),
      bed("20240521", "20240522").set("USL_OK", Value(3)).set("GUID1", Value("              ")),
      head(1).set("NVID", Value(2)),
  };
  LoopHarness h(2, 55, "202405");
  h.ctx.file.ABED_DOP = {{3, 1}};
  ASSERT_TRUE(h.prepare(recs).ok());
  // Record 4 already has DELETED 5. This adds the table's own deletion mark, so both ways of
  // removing a record are present when loop and scan read it.
  ASSERT_TRUE(h.src->go_to(4).ok());
  ASSERT_TRUE(h.src->table().remove().ok());
  ASSERT_TRUE(h.src->commit().ok());

  // The loop writes record 5 while it stands on record 2. Record 5 is read later, so the rows
  // taken must hold the new outcome 3 and remain usable.
  PassArgs given = args(h);
  given.give_rows(taken_by_loop(h, [&](std::uint32_t n) {
    // A change of a record the loop has not reached is taken with it.
    if (n == 2) EXPECT_TRUE(h.src->go_to(5).ok() && h.src->put("ISHOD", Value(3)).ok() && h.src->commit().ok());
  }));
  const WorkingRows* taken = given.rows("given");
  ASSERT_NE(taken, nullptr);
  // No rows are given to this one, so it reads the copy itself. It does so after the loop's write,
  // which lets both sets see the same data.
  PassArgs scan = args(h);
  const WorkingRows* scanned = scan.rows("scan");
  ASSERT_NE(scanned, nullptr);
  const std::vector<std::string> want = rows_text(*scanned);
  EXPECT_EQ(rows_text(*taken), want);
  // The scan saw what the test meant: five stays, the changed outcome, the
  // one extra bed, a dispensary head.
  auto has = [&want](std::string_view start) {
    return std::any_of(want.begin(), want.end(), [&](const std::string& l) { return l.starts_with(start); });
  };
  EXPECT_EQ(std::count_if(want.begin(), want.end(), [](const std::string& l) { return l[0] == 'S'; }), 5);
  // Record 3 is the extra bed of the pair {3, 1}, flags 010. Record 2 is built the same way but is
  // not listed, so its flags are 000.
  EXPECT_TRUE(has("S 3 1 010 ") && has("S 2 1 000 ") && has("D 7 ")) << ::testing::PrintToString(want);
  EXPECT_NE(std::find_if(want.begin(), want.end(), [](const std::string& l) { return l.starts_with("S 5 3") && l.find(" 3 ") != std::string::npos; }), want.end());
}

// A value of the field other than the one the current record holds.
Value another_value(storage::WorkArea& area, const storage::DbfField& f) {
  // A field that cannot be read counts as an empty value, from which each branch still makes
  // something different.
  const Value now = area.get(f.name).ok() ? *area.get(f.name) : Value();
  switch (f.type) {
    case 'N': {
      // The largest whole number that leaves one digit of the field spare; a decimal part takes
      // its digits and the point. Length 5 without decimals gives 9999, length 7 with 2 decimals
      // gives 10^3 - 1 = 999.
      const double limit = std::pow(10.0, f.length - (f.decimals > 0 ? f.decimals + 1 : 0) - 1) - 1;
      // Steps down where it can, so 5 becomes 4 in a field of length 5, and up from 0 to 1, which
      // avoids a negative number.
      return Value(now.num() >= 1 && now.num() <= limit ? now.num() - 1 : now.num() + 1);
    }
    case 'D':
      return Value(now.date().empty() ? xbase::stod("20240101") : xbase::add_days(now.date(), 1));
    case 'L':
      return Value(!now.logical());
    default: {
      const std::string text = now.is_string() ? now.str() : std::string();
      // Replaces the first character and keeps the length: "J06.9" becomes "A06.9", "A16~B"
      // becomes "B16~B". An empty text becomes "A", and min() keeps substr within its bounds
      // there.
      return Value(std::string(text.empty() || text[0] != 'A' ? "A" : "B") + text.substr(std::min<std::size_t>(1, text.size())));
    }
  }
}

TEST(RowsInLoop, StandOrAreDroppedWhateverFieldTheLoopWritesBack) {
  // Whatever field of a passed record the loop writes, the rows it took
  // are either dropped or still what a scan reads: a field the rows read
  // that the watch forgets shows here.
  std::vector<RecordBuilder> recs = {
      bed("20240501", "20240510").set("PURPOSE", Value(str("К"_cp))),
      bed("20240511", "20240520").set("DIAL", Value(1)),
      bed("20240511", "20240520").set("DETAIL", Value(3)).set("GUID3", Value("G3")).set("MEDUS_ID", Value("A16~B")),
      head(1).set("NVID", Value(2)),
      bed("20240521", "20240530"),
  };
  LoopHarness h(2, 55, "202405");
  h.ctx.file.ABED_DOP = {{1, 2}};
  ASSERT_TRUE(h.prepare(recs).ok());
  std::size_t kept = 0, dropped = 0;
  const std::vector<storage::DbfField> fields = h.src->table().fields();
  // Each round starts from what the earlier rounds wrote, as nothing is put back. That is harmless
  // because another_value starts from the value now in the record.
  for (const storage::DbfField& f : fields) {
    if (f.type == 'M') continue;
    auto taken = taken_by_loop(h, [&](std::uint32_t n) {
      // The writes wait until the loop stands on the last record. Records 1 to 4 have been taken
      // by then, so a change of a field the rows use makes them stale.
      if (n != 5) return;
      for (std::uint32_t r = 1; r < 5; ++r) {
        ASSERT_TRUE(h.src->go_to(r).ok());
        ASSERT_TRUE(h.src->put(f.name, another_value(*h.src, f)).ok()) << f.name;
        ASSERT_TRUE(h.src->commit().ok());
      }
    });
    // Null means the watch noticed the write. Otherwise the rows must still equal a fresh scan, so
    // a field that matters but goes unwatched fails the comparison below, which names it.
    if (!taken) {
      ++dropped;
      continue;
    }
    ++kept;
    PassArgs given = args(h), scan = args(h);
    given.give_rows(std::move(taken));
    ASSERT_TRUE(given.rows("given") && scan.rows("scan"));
    EXPECT_EQ(rows_text(*given.rows("given")), rows_text(*scan.rows("scan"))) << f.name;
  }
  // Exact on purpose: when the rows start or stop using a field, this number has to change with
  // them.
  EXPECT_EQ(dropped, 22u);
  // Guards the other side: a watch that dropped the rows at any write would pass the comparison,
  // but would make taking them in the loop pointless.
  EXPECT_GT(kept, 100u);
}

TEST(RowsInLoop, AreDroppedWhenTheFileWouldHoldTooMuchThroughTheLoop) {
  // The first thousand records tell the whole file's rows: 1,100 stays take
  // some hundred bytes each.
  LoopHarness h(2, 55, "202405");
  ASSERT_TRUE(h.prepare(std::vector<RecordBuilder>(1100, bed("20240501", "20240510"))).ok());
  // At about a hundred bytes each, 1,100 stays need some 110,000 bytes: well under the first limit
  // of 1,048,576 and over the second of 100,000.
  for (const auto& [limit, kept] : {std::pair{std::size_t{1} << 20, true}, std::pair{std::size_t{100'000}, false}}) {
    RowsInLoop taker(h.src->table(), false, limit);
    RecordView view(*h.src);
    for (std::uint32_t n = 1; n <= 1100; ++n) {
      ASSERT_TRUE(h.src->go_to(n).ok());
      taker.take(view);
    }
    EXPECT_EQ(taker.finish(1100) != nullptr, kept) << limit;
  }
}

TEST(RowsInLoop, AreDroppedWhenTheLoopWritesARecordItPassed) {
  LoopHarness h(2, 55, "202405");
  ASSERT_TRUE(h.prepare({bed("20240501", "20240510"), bed("20240511", "20240520"), bed("20240521", "20240530")}).ok());
  // The second bed's checks write the first.
  EXPECT_EQ(taken_by_loop(h, [&](std::uint32_t n) {
              // Record 1 was taken with outcome 1 and now becomes 3, so the rows no longer match
              // the copy and the loop must return null.
              if (n == 2) EXPECT_TRUE(h.src->go_to(1).ok() && h.src->put("ISHOD", Value(3)).ok() && h.src->commit().ok());
            }),
            nullptr);
  // A write of the same bytes changes nothing.
  EXPECT_NE(taken_by_loop(h, [&](std::uint32_t n) {
              // This relies on the run before it, which left outcome 3 in record 1. The same write
              // now alters no byte, so the rows are kept; in the other order both runs would give
              // different results.
              if (n == 2) EXPECT_TRUE(h.src->go_to(1).ok() && h.src->put("ISHOD", Value(3)).ok() && h.src->commit().ok());
            }),
            nullptr);
  // A record left out, or a loop that ends early.
  {
    RowsInLoop taker(h.src->table(), false);
    RecordView view(*h.src);
    // Record 2 is never taken. The number given to finish() is right, but the rows have a hole, so
    // they are refused.
    for (std::uint32_t n : {1u, 3u}) {
      ASSERT_TRUE(h.src->go_to(n).ok());
      taker.take(view);
    }
    EXPECT_EQ(taker.finish(3), nullptr);
  }
  {
    RowsInLoop taker(h.src->table(), false);
    RecordView view(*h.src);
    ASSERT_TRUE(h.src->go_to(1).ok());
    taker.take(view);
    // One record was taken out of the three announced, as when a loop breaks off, so there is
    // nothing complete to hand on.
    EXPECT_EQ(taker.finish(3), nullptr);
  }
}

}  // namespace
}  // namespace lorgis::import
