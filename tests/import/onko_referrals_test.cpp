/*
 * Feeds referral and tumour-board fragments, built as XML text, to PCHNAPR and PCHCONS and
 * compares the error codes they leave. napr and cons write a fragment, field turns it into an edit
 * of the record, and run_direct calls the check on that record alone. A last lambda in a case
 * changes derived values such as LDS_ONKO or disp_typ once the record is built; records without
 * cancer and dispensary records are made this way.
 */
#include <gtest/gtest.h>

#include "import/checks/oncology/onko_services.h"
#include "onko_fixture.h"
#include "xbase/dates.h"

namespace lorgis::import {
namespace {

using testkit::RecordBuilder;
using testkit::run_direct;
using xbase::Value;
using S = std::string;

// An empty argument leaves its element out altogether, so a missing value and a wrong one are
// different inputs: date 2024-06-10 with kind 1 gives NAPR_DATE and NAPR_V and nothing else inside
// NAPR.
S napr(const S& date, const S& mo, const S& v, const S& met = "", const S& usl = "") {
  S e = "<NAPR>";
  if (!date.empty()) e += "<NAPR_DATE>" + date + "</NAPR_DATE>";
  if (!mo.empty()) e += "<NAPR_MO>" + mo + "</NAPR_MO>";
  if (!v.empty()) e += "<NAPR_V>" + v + "</NAPR_V>";
  if (!met.empty()) e += "<MET_ISSL>" + met + "</MET_ISSL>";
  if (!usl.empty()) e += "<NAPR_USL>" + usl + "</NAPR_USL>";
  return e + "</NAPR>";
}

// The lambda keeps its own copy of the text but only the pointer of the name, so the name has to
// outlive it, as the string literals used here do.
std::function<void(RecordBuilder&)> field(const char* name, S text) {
  return [=](RecordBuilder& b) { b.set(name, Value(text)); };
}

// A polyclinic visit on 10.06.2024 (hospital cases run 02.06 to 10.06).
TEST(OnkoReferrals, Referrals) {
  // A visit needs the referral on its own day, so 09.06 gives 1278, while a hospital case accepts
  // 05.06, inside its span, and refuses 11.06. Method and service belong to kind 3: method 1 with
  // kind 1 gives 1282, kind 3 without a method 1283, and a method without a service 1285.
  auto f = [](S t) { return field("NAPR", std::move(t)); };
  run_direct(
      {
          {"referral", 1, "202406", f(napr("2024-06-10", "550101", "1")), {}},
          {"examination with method and service", 1, "202406", f(napr("2024-06-10", "", "3", "1", "A06.09.007")), {}},
          {"without cancer", 1, "202406", f(napr("2024-06-10", "", "1")), {1581},
           [](CheckArgs& a) { a.ctx.record.LDS_ONKO = false; }},
          {"suspicion", 1, "202406", [](RecordBuilder& b) { b.set("NAPR", Value(napr("2024-06-10", "", "1"))).set("DS_ONK", Value(1)); },
           {}, [](CheckArgs& a) { a.ctx.record.LDS_ONKO = false; }},
          {"dispensary record", 1, "202406", f(napr("2024-06-10", "", "1")), {1581}, [](CheckArgs& a) { a.loop.disp_typ = 1; }},
          {"broken", 1, "202406", f("<NAPR><NAPR_V>1</NAPR_V>"), {1286}},
          {"date missing", 1, "202406", f(napr("", "", "1")), {1279}},
          {"visit: another day", 1, "202406", f(napr("2024-06-09", "", "1")), {1278}},
          {"hospital: inside the case", 2, "202406", f(napr("2024-06-05", "", "1")), {}},
          {"hospital: after the case", 2, "202406", f(napr("2024-06-11", "", "1")), {1278}},
          {"date 2024-02-30", 2, "202406", f(napr("2024-02-30", "", "1")), {1278}},
          {"MO of five characters", 1, "202406", f(napr("2024-06-10", "55010", "1")), {1312}},
          {"MO unknown", 1, "202406", f(napr("2024-06-10", "550102", "1")), {1312}},
          {"kind missing", 1, "202406", f(napr("2024-06-10", "", "")), {1281}},
          {"kind unknown", 1, "202406", f(napr("2024-06-10", "", "9")), {1313}},
          {"kind of three characters", 1, "202406", f(napr("2024-06-10", "", "100")), {1313}},
          {"method without kind 3", 1, "202406", f(napr("2024-06-10", "", "1", "1", "A06.09.007")), {1282}},
          {"method unknown", 1, "202406", f(napr("2024-06-10", "", "3", "7", "A06.09.007")), {1282}},
          {"kind 3 without method", 1, "202406", f(napr("2024-06-10", "", "3")), {1283}},
          {"service without method", 1, "202406", f(napr("2024-06-10", "", "1", "", "A06.09.007")), {1284}},
          {"service unknown", 1, "202406", f(napr("2024-06-10", "", "3", "1", "A00.00.000")), {1284}},
          {"method without service", 1, "202406", f(napr("2024-06-10", "", "3", "1")), {1285}},
      },
      PCHNAPR);
}

S cons(const S& pr, const S& date) {
  S e = "<CONS>";
  if (!pr.empty()) e += "<PR_CONS>" + pr + "</PR_CONS>";
  if (!date.empty()) e += "<DT_CONS>" + date + "</DT_CONS>";
  return e + "</CONS>";
}

// The date may not lie before 2017 or after the case end on 10.06.2024, so 31.12.2016 and
// 11.06.2024 both give 1335, as does text that is no date. Purpose 4 turns the need for a date
// round: it passes without one and gives 1378 with one. Purpose 0 with specialty 3141 is refused
// from 202404, so the same record passes in 202403.
TEST(OnkoReferrals, TumourBoard) {
  auto f = [](S t) { return field("CONS", std::move(t)); };
  run_direct(
      {
          {"board", 1, "202406", f(cons("1", "2024-06-01")), {}},
          {"purpose 4 without a date", 1, "202406", f(cons("4", "")), {}},
          {"purpose 4 with a date", 1, "202406", f(cons("4", "2024-06-01")), {1378}},
          {"purpose missing", 1, "202406", f(cons("", "2024-06-01")), {1334}},
          {"purpose unknown", 1, "202406", f(cons("7", "2024-06-01")), {1333}},
          {"date missing", 1, "202406", f(cons("2", "")), {1423}},
          {"date after the case", 1, "202406", f(cons("2", "2024-06-11")), {1335}},
          {"date before 2017", 1, "202406", f(cons("2", "2016-12-31")), {1335}},
          {"date garbage", 1, "202406", f(cons("2", "abc")), {1335}},
          {"broken", 1, "202406", f("<CONS><PR_CONS>1</PR_CONS></CONS></CONS>"), {1332}},
          {"dispensary record", 1, "202406", f(cons("1", "2024-06-01")), {1341}, [](CheckArgs& a) { a.loop.disp_typ = 1; }},
          {"without cancer", 1, "202406", f(cons("1", "2024-06-01")), {1566}, [](CheckArgs& a) { a.ctx.record.LDS_ONKO = false; }},
          {"specialty 3141 with purpose 0 from 202404", 1, "202404",
           [](RecordBuilder& b) { b.set("CONS", Value(cons("0", ""))).set("COD_SPEC", Value(3141)); }, {2107}},
          {"specialty 3141 with purpose 0 in 202403", 1, "202403",
           [](RecordBuilder& b) { b.set("CONS", Value(cons("0", ""))).set("COD_SPEC", Value(3141)); }, {}},
          {"empty on a malignant case", 1, "202406", {}, {1567}},
          {"empty with suspicion outside high-tech care", 1, "202406", field("CONS", ""), {},
           [](CheckArgs& a) { a.ctx.record.LDS_ONKO = false; }},
      },
      PCHCONS);
}

}  // namespace
}  // namespace lorgis::import
