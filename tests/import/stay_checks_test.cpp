// The whole-stay checks (PCHECKSTAC) on a record and a stay history made
// for the case.
#include <gtest/gtest.h>

#include <functional>

#include "import/stay_checks.h"
#include "test_kit.h"
#include "text/cp866.h"
#include "xbase/dates.h"

namespace lorgis::import {
namespace {

using testkit::LoopHarness;
using testkit::RecordBuilder;
using xbase::Value;

std::string s(std::string_view v) { return std::string(v); }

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

struct StayCase {
  const char* name;
  const char* end;  // treatment end YYYYMMDD
  std::function<void(RecordBuilder&)> record;
  std::function<void(StayHistory&)> history;
  std::vector<int> codes;
  std::string detail = {};  // of the first code
};

void run_stay_checks(const std::vector<StayCase>& cases) {
  for (const StayCase& c : cases) {
    LoopHarness h(2, 55, "202408");
    RecordBuilder b(2, 55, "202408");
    b.set("PLACE", Value(14)).set("COD_MKB", Value("I21.0")).set("KSG", Value(12));
    if (c.record) c.record(b);
    ASSERT_TRUE(h.prepare({b}).ok()) << c.name;
    ASSERT_TRUE(h.src->go_to(1).ok());
    RecordView rec(*h.src);
    LoopState loop;
    loop.usl_ok = 1;
    CheckArgs a{h.ctx, rec, h.ref, loop, h.ctx.run.last_day};
    h.ctx.record.DDATE_END = xbase::stod(c.end);
    c.history(h.ctx.record.AHISTORY);
    ASSERT_TRUE(PCHECKSTAC(a).ok()) << c.name;
    std::vector<int> codes;
    for (const AERRELEM& e : h.ctx.record.AERR) {
      codes.push_back(e.code);
      const ErrorCodeRow* row = find_error_code(e.code);
      ASSERT_NE(row, nullptr) << c.name << ": " << e.code;
      EXPECT_EQ(e.detail.substr(0, row->detail.size()), row->detail) << c.name;
    }
    EXPECT_EQ(codes, c.codes) << c.name;
    if (!c.detail.empty() && !h.ctx.record.AERR.empty()) EXPECT_EQ(h.ctx.record.AERR[0].detail, c.detail) << c.name;
  }
}

// A stay of `n` beds all in intensive care.
std::function<void(StayHistory&)> intensive_only(std::vector<KsgBedRow> rows) {
  return [rows](StayHistory& h) {
    h.beds = h.intensive = static_cast<int>(rows.size());
    h.ksg_rows = rows;
    for (const KsgBedRow& k : rows) h.bed_rows.push_back(bed_row(k.recno, 14));
  };
}

TEST(StayChecks, IntensiveCareBeds) {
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
       s("(в движении  3 реанимационные койки (исключены койки доп.оплаты и койки по ВМП))"_cp)},
      {"a high-tech intensive bed from 2024-07 is exempt", "20240710", [](RecordBuilder& b) { b.set("HMP_ID", Value(501)); },
       intensive_only({ksg_row(1, "I21.0", ""), ksg_row(2, "J18.9", "")}), {}},
      {"two intensive beds among department beds", "20240710", {},
       [](StayHistory& h) {
         h.beds = 3;
         h.intensive = 2;
         h.ksg_rows = {ksg_row(1, "I21.0", ""), ksg_row(2, "I21.0", ""), ksg_row(3, "I21.0", "")};
       },
       {2154}},
      {"one intensive bed, its group without REAN2", "20240710", {},
       [](StayHistory& h) {
         h.beds = 2;
         h.intensive = 1;
         h.ksg_rows = {ksg_row(1, "I21.0", "{X=1}"), ksg_row(2, "I21.0", "")};
       },
       {2155}, "(Param_Ex(KSG)=<{X=1}>)"},
      {"one intensive bed, REAN2, no department bed of its diagnosis", "20240710", {},
       [](StayHistory& h) {
         h.beds = 2;
         h.intensive = 1;
         h.ksg_rows = {ksg_row(1, "I21.0", "{REAN2=1}", "{REANIM=1}"), ksg_row(2, "J18.9", "")};
       },
       {2156}},
      {"one intensive bed, REAN2, a department bed of its diagnosis", "20240710", {},
       [](StayHistory& h) {
         h.beds = 2;
         h.intensive = 1;
         h.ksg_rows = {ksg_row(1, "I21.0", "{REAN2=1}", "{REANIM=1}"), ksg_row(2, "I21.0", "")};
       },
       {}},
  });
}

TEST(StayChecks, StaysOfSeveralBeds) {
  run_stay_checks({
      {"dialysis in a stay of two beds", "20240710", [](RecordBuilder& b) { b.set("PLACE", Value(5)); },
       [](StayHistory& h) { h.beds = 2; }, {}},
      {"over-base bed in a stay of two beds", "20240710",
       [](RecordBuilder& b) { b.set("PLACE", Value(5)).set("OVER_BASE", Value(1)); }, [](StayHistory& h) { h.beds = 2; },
       {643}, s("в движении 2 койки"_cp)},
      {"over-base bed alone", "20240710", [](RecordBuilder& b) { b.set("PLACE", Value(5)).set("OVER_BASE", Value(1)); },
       [](StayHistory& h) { h.beds = 1; }, {}},
  });
}

}  // namespace
}  // namespace lorgis::import
