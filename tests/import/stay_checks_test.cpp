// The whole-stay checks (PCHECKSTAC) on a record and a stay history made
// for the case.
#include <gtest/gtest.h>

#include <functional>

#include "import/checks/hospital/stay_checks.h"
#include "import/stays/stay_history.h"
#include "test_kit.h"
#include "text/cp866.h"
#include "xbase/dates.h"

namespace lorgis::import {
namespace {

using testkit::LoopHarness;
using testkit::RecordBuilder;
using xbase::Value;

using lorgis::text::str;

// `ksg_tags` are the tags of the billing group and `tags` those of the row itself; the checks read
// them apart, so a case must put REAN2 into the former.
KsgBedRow ksg_row(std::uint32_t recno, const char* mkb, const char* ksg_tags, const char* tags = "") {
  KsgBedRow k;
  k.recno = recno;
  k.cod_mkb = mkb;
  k.ksg_tags = ksg_tags;
  k.tags = tags;
  return k;
}

BedRow bed_row(std::uint32_t recno, int place, int hmp_id = 0) {
  BedRow b;
  b.recno = recno;
  b.place = place;
  b.hmp_id = hmp_id;
  return b;
}

// One stay and the codes it must raise. `record` may be left empty, but `history` is called
// unconditionally and has to be given. An empty `detail` means that the text is not compared.
struct StayCase {
  const char* name;
  const char* end;  // treatment end YYYYMMDD
  std::function<void(RecordBuilder&)> record;
  std::function<void(StayHistory&)> history;
  // Compared as a list, so the order in which the codes are raised counts as well.
  std::vector<int> codes;
  std::string detail = {};  // of the first code
  const char* period = "202408";
};

// Checks record 1 of a one-record working copy against a history that the case fills by hand, so a
// case can state a stay whose other beds have no record at all.
void run_stay_checks(const std::vector<StayCase>& cases) {
  for (const StayCase& c : cases) {
    LoopHarness h(2, 55, c.period);
    RecordBuilder b(2, 55, c.period);
    // By default the record lies in intensive care; `record` runs afterwards, so whatever it sets
    // replaces these values.
    b.set("PLACE", Value(14)).set("COD_MKB", Value("I21.0")).set("KSG", Value(12));
    if (c.record) c.record(b);
    // A failed ASSERT leaves this function, so the cases after the failing one are not run.
    ASSERT_TRUE(h.prepare({b}).ok()) << c.name;
    ASSERT_TRUE(h.src->go_to(1).ok());
    RecordView rec(*h.src);
    LoopState loop;
    loop.usl_ok = 1;
    CheckArgs a{h.ctx, rec, h.ref, loop, h.ctx.run.last_day};
    // The treatment end, not the billing period, picks the rule: with period 202408 the same two
    // beds give 2153 for 10 July 2024 and 1947 for 10 April 2024.
    h.ctx.record.DDATE_END = xbase::stod(c.end);
    c.history(h.ctx.record.AHISTORY);
    ASSERT_TRUE(PCHECKSTAC(a).ok()) << c.name;
    std::vector<int> codes;
    for (const AERRELEM& e : h.ctx.record.AERR) {
      codes.push_back(e.code);
      const ErrorCodeRow* row = find_error_code(e.code);
      ASSERT_NE(row, nullptr) << c.name << ": " << e.code;
      // The error's text has to begin with the text the code table holds for it; what the check
      // adds about the stay comes after.
      EXPECT_EQ(e.detail.substr(0, row->detail.size()), row->detail) << c.name;
    }
    EXPECT_EQ(codes, c.codes) << c.name;
    // The codes have already been compared, so an empty list is reported above and must not be
    // indexed here.
    if (!c.detail.empty() && !h.ctx.record.AERR.empty()) {
      EXPECT_EQ(h.ctx.record.AERR[0].detail, c.detail) << c.name;
    }
  }
}

// A stay of `n` beds all in intensive care.
std::function<void(StayHistory&)> intensive_only(std::vector<KsgBedRow> rows) {
  // The rows are captured by value because the returned function outlives the argument.
  return [rows](StayHistory& h) {
    h.beds = h.intensive = static_cast<int>(rows.size());
    h.ksg_rows = rows;
    for (const KsgBedRow& k : rows) h.bed_rows.push_back(bed_row(k.recno, 14));
  };
}

TEST(StayChecks, IntensiveCareBeds) {
  // Trailing blanks do not make diagnoses differ: "I21.0 " and "I21.0" give 2153, the code for
  // equal ones, not 2152. The stay is judged once, on the record of its first row: with record 2
  // first in the list, record 1 raises nothing.
  run_stay_checks({
      {"two intensive beds, equal diagnoses, both groups REAN2", "20240710", {},
       intensive_only({ksg_row(1, "I21.0", "{REAN2=1}"), ksg_row(2, "I21.0 ", "{REAN2=1}")}), {2153}},
      {"the same before 2024-05", "20240410", {},
       intensive_only({ksg_row(1, "I21.0", "{REAN2=1}"), ksg_row(2, "I21.0", "{REAN2=1}")}), {1947}},
      {"one group REAN2 passes", "20240710", {},
       intensive_only({ksg_row(1, "I21.0", "{REAN2=1}"), ksg_row(2, "I21.0", "")}), {}},
      {"checked on the first row's record only", "20240710", {},
       intensive_only({ksg_row(2, "I21.0", ""), ksg_row(1, "I21.0", "")}), {}},
      {"two intensive beds, other diagnoses", "20240710", {},
       intensive_only({ksg_row(1, "I21.0", ""), ksg_row(2, "J18.9", "")}), {2152}},
      {"three intensive beds", "20240710", {},
       intensive_only({ksg_row(1, "I21.0", ""), ksg_row(2, "I21.0", ""), ksg_row(3, "I21.0", "")}), {2151},
       str("(в движении  3 реанимационные койки (исключены койки доп.оплаты и койки по ВМП))"_cp)},
      {"a high-tech intensive bed from 2024-07 is exempt", "20240710", [](RecordBuilder& b) { b.set("HMP_ID", Value(501)); },
       intensive_only({ksg_row(1, "I21.0", ""), ksg_row(2, "J18.9", "")}), {}},
      {"two intensive beds among department beds", "20240710", {},
       [](StayHistory& h) {
         // The counts and the rows are set apart from each other here, because `intensive_only`
         // would count all three beds as intensive.
         h.beds = 3;
         h.intensive = 2;
         h.ksg_rows = {ksg_row(1, "I21.0", ""), ksg_row(2, "I21.0", ""), ksg_row(3, "I21.0", "")};
       },
       {2154}},
      {"one intensive bed, its group without REAN2", "20240710", {},
       [](StayHistory& h) {
         // The group of the intensive bed has tags, but not REAN2; the message quotes them as they
         // are.
         h.beds = 2;
         h.intensive = 1;
         h.ksg_rows = {ksg_row(1, "I21.0", "{X=1}"), ksg_row(2, "I21.0", "")};
       },
       {2155}, "(Param_Ex(KSG)=<{X=1}>)"},
      {"one intensive bed, REAN2, no department bed of its diagnosis", "20240710", {},
       [](StayHistory& h) {
         // REAN2 is present, so the check goes on to look for a department bed with the intensive
         // bed's diagnosis; J18.9 is not I21.0, hence 2156.
         h.beds = 2;
         h.intensive = 1;
         h.ksg_rows = {ksg_row(1, "I21.0", "{REAN2=1}", "{REANIM=1}"), ksg_row(2, "J18.9", "")};
       },
       {2156}},
      {"one intensive bed, REAN2, a department bed of its diagnosis", "20240710", {},
       [](StayHistory& h) {
         // Differs from the case before only in the second diagnosis, which now matches, so
         // nothing is raised.
         h.beds = 2;
         h.intensive = 1;
         h.ksg_rows = {ksg_row(1, "I21.0", "{REAN2=1}", "{REANIM=1}"), ksg_row(2, "I21.0", "")};
       },
       {}},
  });
}

// A bed with a billing group and dates. The diagnosis is J18.9 for each bed, so cases built from
// these rows differ only in group, dates and order.
KsgBedRow group_row(std::uint32_t recno, const char* num2, int model_id, const char* beg, const char* end) {
  KsgBedRow k = ksg_row(recno, "J18.9", "");
  k.ksg_num2 = num2;
  k.model_id = model_id;
  k.date_beg = xbase::stod(beg);
  k.date_end = xbase::stod(end);
  k.guid1 = "G" + std::to_string(recno);
  k.cod_spec = 27;
  k.spec_name = str("Терапевт"_cp);
  return k;
}

// The order of the vector is the order of the beds in the stay, whatever their record numbers; a
// case can thus make record 1 the last bed.
std::function<void(StayHistory&)> rows(std::vector<KsgBedRow> r) {
  return [r](StayHistory& h) {
    h.ksg_rows = r;
    h.beds = static_cast<int>(r.size());
  };
}

TEST(StayChecks, ImmunisationAndAntimicrobialBeds) {
  auto in_ward = [](RecordBuilder& b) { b.set("PLACE", Value(5)); };
  // The gap runs from the end of one bed to the start of the next: 2 to 26 June is 24 days and
  // raises 2079, 2 to 27 June is 25 and passes. A lone immunisation bed must end before the next
  // bed does: 5-6 November inside 1-10 November passes, 5-10 November raises 1936.
  run_stay_checks({
      {"immunisation beds 24 days apart", "20240710", in_ward,
       rows({group_row(1, "st36.025", 11, "20240601", "20240602"), group_row(2, "st36.025", 11, "20240626", "20240627")}),
       {2079}, str("(#     1 G1, период 01.06.2024-02.06.2024, #     2 G2, период 26.06.2024-27.06.2024)"_cp)},
      {"immunisation beds 25 days apart", "20240710", in_ward,
       rows({group_row(1, "st36.025", 11, "20240601", "20240602"), group_row(2, "st36.025", 11, "20240627", "20240628")}),
       {}},
      {"a lone immunisation bed last in the stay", "20231110", in_ward,
       rows({group_row(2, "st12.001", 11, "20231101", "20231110"), group_row(1, "st36.025", 11, "20231105", "20231106")}),
       {1936}, {}, "202311"},
      {"a lone immunisation bed inside the next bed of its diagnosis", "20231110", in_ward,
       rows({group_row(1, "st36.025", 11, "20231105", "20231106"), group_row(2, "st12.001", 11, "20231101", "20231110")}),
       {}, {}, "202311"},
      {"a lone immunisation bed outside the next bed", "20231110", in_ward,
       rows({group_row(1, "st36.025", 11, "20231105", "20231110"), group_row(2, "st12.001", 11, "20231101", "20231110")}),
       {1936}, str("(следущая койка в движении #2 G2,   27 Терапевт, J18.9, 01.11.2023-10.11.2023)"_cp), "202311"},
      {"an AMT bed ending on the day the bed after it ends", "20240710", in_ward,
       rows({group_row(1, "st36.013", 11, "20240601", "20240610"), group_row(2, "st12.001", 11, "20240601", "20240610")}),
       {1836, 1835}},
  });
}

TEST(StayChecks, AnAmtBedInsideItsMainBedPasses) {
  LoopHarness h(2, 55, "202408");
  // Links bed 1 to bed 2 as its main bed. The link lives in the context, which a case's callbacks
  // do not reach, so this test sets up its run by hand.
  add_bed_dop(h.ctx, 1, 2);
  RecordBuilder b(2, 55, "202408");
  ASSERT_TRUE(h.prepare({b}).ok());
  ASSERT_TRUE(h.src->go_to(1).ok());
  RecordView rec(*h.src);
  LoopState loop;
  loop.usl_ok = 1;
  CheckArgs a{h.ctx, rec, h.ref, loop, h.ctx.run.last_day};
  h.ctx.record.DDATE_END = xbase::stod("20240710");
  // The AMT bed of 2-9 June lies within the main bed of 1-10 June. In the table above it ends on
  // the same day as the other bed and has no link, which raises 1836 and 1835.
  rows({group_row(1, "st36.013", 11, "20240602", "20240609"), group_row(2, "st12.001", 11, "20240601", "20240610")})(
      h.ctx.record.AHISTORY);
  ASSERT_TRUE(PCHECKSTAC(a).ok());
  EXPECT_TRUE(h.ctx.record.AERR.empty());
}

TEST(StayChecks, HighTechBeds) {
  auto hmp = [](RecordBuilder& b) { b.set("PLACE", Value(5)).set("HMP_ID", Value(501)); };
  run_stay_checks({
      {"two high-tech beds before 2024-05", "20240410", hmp,
       [](StayHistory& h) {
         h.beds = 2;
         // The summary is optional and has to be created before its list of high-tech beds can be
         // filled.
         h.summary = BedSummary{};
         h.summary->hmp_beds = {1, 2};
         h.bed_rows = {bed_row(1, 5, 501), bed_row(2, 5, 501)};
         // `bed_row` leaves the GUID empty, and the expected message names both beds by theirs.
         h.bed_rows[0].guid1 = "G1";
         h.bed_rows[1].guid1 = "G2";
       },
       {798}, str("(кол-во коек, на которых оказывалась ВМП -  2: #1 G1, #2 G2)"_cp)},
      {"a high-tech stay in intensive care only, result not 5", "20240510", hmp,
       [](StayHistory& h) {
         // All beds of the stay are intensive ones, so the result code is looked at; the record's
         // result is 1, and the message quotes it.
         h.beds = h.intensive = 1;
         h.bed_rows = {bed_row(1, 14, 501)};
       },
       {2136}, "(RSLT= 1)"},
      {"a drug-therapy group beside high-tech care", "20240810", hmp,
       [](StayHistory& h) {
         h.beds = 2;
         h.summary = BedSummary{};
         h.ksg_rows = {group_row(2, "st19.095", 11, "20240801", "20240805")};
         // `group_row` sets only the textual group number; the message shows both, as
         // КСГ95(st19.095).
         h.ksg_rows[0].ksg = 95;
       },
       {1919}, str("(# 2, Guid1=G2, КСГ95(st19.095))"_cp)},
  });
}

TEST(StayChecks, IntensiveCareBedsOf2022) {
  // The same stays as in IntensiveCareBeds under the rules of 2022: three beds give 1603 instead
  // of 2151, and two beds with other diagnoses give 1914 in November but 1672 in September.
  run_stay_checks({
      {"three intensive beds", "20221110", {},
       intensive_only({ksg_row(1, "I21.0", ""), ksg_row(2, "I21.0", ""), ksg_row(3, "I21.0", "")}), {1603},
       str("(в движении  3 реанимационные койки)"_cp), "202211"},
      {"two intensive beds, other diagnoses, neither AMT", "20221110", {},
       intensive_only({ksg_row(1, "I21.0", ""), ksg_row(2, "J18.9", "")}), {1914}, {}, "202211"},
      {"two intensive beds, other diagnoses, before 2022-10", "20220910", {},
       intensive_only({ksg_row(1, "I21.0", ""), ksg_row(2, "J18.9", "")}), {1672}, {}, "202209"},
      {"two intensive beds, equal diagnoses, one REAN2", "20221110", {},
       intensive_only({ksg_row(1, "I21.0", "{REAN2=1}"), ksg_row(2, "I21.0", "")}), {}, {}, "202211"},
  });
}

TEST(StayChecks, StaysOfSeveralBeds) {
  // Over-base kind 1 raises 643 only because the stay has two beds; the last case has the same
  // record with one bed and passes.
  run_stay_checks({
      {"dialysis in a stay of two beds", "20240710", [](RecordBuilder& b) { b.set("PLACE", Value(5)); },
       [](StayHistory& h) { h.beds = 2; }, {}},
      {"over-base bed in a stay of two beds", "20240710",
       [](RecordBuilder& b) { b.set("PLACE", Value(5)).set("OVER_BASE", Value(1)); }, [](StayHistory& h) { h.beds = 2; },
       {643}, str("в движении 2 койки"_cp)},
      {"two beds of over-base kind 3", "20240710",
       [](RecordBuilder& b) { b.set("PLACE", Value(5)).set("OVER_BASE", Value(3)); },
       [](StayHistory& h) {
         // Kind 3 has a code of its own: two such beds give 1614, and 643 is not raised although
         // the stay has two beds.
         h.beds = 2;
         h.summary = BedSummary{};
         h.summary->over_base3 = {1, 2};
         h.bed_rows = {bed_row(1, 5), bed_row(2, 5)};
         h.bed_rows[0].guid1 = "G1";
         h.bed_rows[1].guid1 = "G2";
       },
       {1614}, str("(кол-во коек -  2: #1 G1, #2 G2)"_cp)},
      {"over-base bed alone", "20240710", [](RecordBuilder& b) { b.set("PLACE", Value(5)).set("OVER_BASE", Value(1)); },
       [](StayHistory& h) { h.beds = 1; }, {}},
  });
}

}  // namespace
}  // namespace lorgis::import
