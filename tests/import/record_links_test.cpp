/*
 * Tests the checks on how records name each other through GUID1, GUID2 and GUID3, mostly as tables
 * of a changed record and the codes and texts it must give. run_cases sends a record through the
 * loop, while run_probes calls a single check, after an optional hook has filled CheckArgs and
 * with further records where the link needs a target. Beds and dialysis services of a stay are not
 * records here but rows the hooks put into the record's context. The last test calls PDEFSPEC1 on
 * a prepared table and reads back the fields it wrote.
 */
#include <gtest/gtest.h>

#include "import/checks/care/record_links.h"
#include "test_kit.h"
#include "text/cp866.h"
#include "xbase/dates.h"

namespace lorgis::import {
namespace {

using testkit::guid;
using testkit::kOwnGuid;
using testkit::LoopHarness;
using testkit::Probe;
using testkit::RecordBuilder;
using testkit::run_cases;
using testkit::run_probes;
using testkit::with;
using xbase::Value;
using S = std::string;

const S kOwn(kOwnGuid);
// The GUID1 the kit gives the probe's record.
const S kFirst = guid("G202405-1");

// The tail of an expected message. An empty GUID still leaves its quotes: g2("") gives
// "(Guid2='')".
S g2(const S& g) { return "(Guid2='" + g + "')"; }
S g3(const S& g) { return "(Guid3='" + g + "')"; }

// The malformed values each break one rule. 31 letters A are good signs but one too few; ':'
// follows '9' directly in the character table, so a single range test from '0' to 'F' would let it
// pass; 'G' is the first letter past F. A field of 32 blanks has the full length yet counts as
// empty, hence 738 and not 734.
TEST(RecordLinks, IdentifiersAndLinksInTheLoop) {
  run_cases({
      {"well-formed GUID1", 1, "202405", {}, {}},
      {"lower-case hexadecimal GUID1", 1, "202405", with({{"GUID1", Value(S("0123456789abcdef0123456789abcdef"))}}), {734}},
      {"GUID1 of 31 characters", 1, "202405", with({{"GUID1", Value(S(31, 'A'))}}), {734}},
      {"GUID1 with a sign between the digits and A", 1, "202405",
       with({{"GUID1", Value(S("0123456789:BCDEF0123456789ABCDEF"))}}), {734}},
      {"GUID1 with a letter past F", 1, "202405", with({{"GUID1", Value(S("0123456789ABCDEG0123456789ABCDEF"))}}),
       {734}},
      {"empty GUID1", 1, "202405", with({{"GUID1", Value(S(32, ' '))}}), {738}},
      {"single visit with GUID2", 1, "202405", with({{"GUID2", Value(kOwn)}}), {873}},
      {"paraclinic record with GUID2", 3, "202405", with({{"GUID2", Value(kOwn)}}), {874}},
      {"ambulance call with GUID2", 4, "202405", with({{"GUID2", Value(kOwn)}}), {874}},
      {"hospital bed naming itself", 2, "202405", {}, {}},
      {"hospital bed without GUID2", 2, "202405", with({{"GUID2", Value(S())}}), {1206}},
      {"polyclinic record with GUID3", 1, "202405", with({{"GUID3", Value(guid("X"))}}), {1204}},
  });
}

// Code 734 has two texts, one for wrong signs and one for wrong length. "ABCDEF0123" holds only
// good signs, so its 10 characters can bring out just the length text. The blank value gives 738
// with no text.
TEST(RecordLinks, GuidFormTexts) {
  run_probes({
      {"lower case", PCHGUID1, 1, with({{"GUID1", Value(S("0123456789abcdef0123456789abcdef"))}}), {},
       {{734, S("GUID1 должен состоять из следующих символов '0123456789ABCDEF' (GUID1="_cp) +
                  "0123456789abcdef0123456789abcdef)"}}},
      {"short", PCHGUID1, 1, with({{"GUID1", Value(S("ABCDEF0123"))}}), {},
       {{734, S("GUID1 должен состоять из 32 символов (GUID1=ABCDEF0123)"_cp)}}},
      {"blank", PCHGUID1, 1, with({{"GUID1", Value(S(32, ' '))}}), {}, {{738, ""}}},
  });
}

// A summary record names itself: GUID2 equals its own GUID1, and OBR_VIS is 1. Visits under test
// carry OBR_VIS 2 and the same GUID in GUID2.
RecordBuilder summary(const char* name, int place) {
  RecordBuilder b(1, 55, "202405");
  b.set("GUID1", Value(guid(name))).set("GUID2", Value(guid(name))).set("OBR_VIS", Value(1)).set("PLACE", Value(place));
  return b;
}

// Specialty 300: a dialysis case; 301: its service; 302: a service of the other dialysis kind.
void dialysis_specialties(CheckArgs& a) {
  // DETAIL=3 sets the services apart from the case, and DIAL must agree between the two. 301 fits
  // a case of 300 since both have DIAL=1; 302 with DIAL=2 does not.
  testkit::add_specialty(a.ref, 300, "{DIAL=1}");
  testkit::add_specialty(a.ref, 301, "{DIAL=1}{DETAIL=3}");
  testkit::add_specialty(a.ref, 302, "{DIAL=2}{DETAIL=3}");
}
// Returns a hook that run_probes applies before the check. CPARAM_EX repeats the parameter string
// registered for the specialty, so the two places must be changed together. In the peritoneal row
// the record's COD_SPEC stays 301, and only CPARAM_EX carries DIAL=2, which is what leads to 889.
auto service_of(int specialty) {
  return [specialty](CheckArgs& a) {
    dialysis_specialties(a);
    a.ctx.record.CPARAM_EX = specialty == 301 ? "{DIAL=1}{DETAIL=3}" : "{DIAL=2}{DETAIL=3}";
  };
}
// The case also names itself in GUID2. With the default place 1 a service at place 1 finds it; the
// row that passes 6 expects 879.
RecordBuilder dialysis_case(const char* name, int specialty, int place = 1) {
  RecordBuilder b(1, 55, "202405");
  b.set("GUID1", Value(guid(name))).set("GUID2", Value(guid(name))).set("COD_SPEC", Value(specialty)).set("PLACE", Value(place));
  return b;
}

// The last column holds the records that GUID2 may find. The same visit passes with a summary at
// place 1, gives 892 when the record found is at place 7 or has OBR_VIS 0, and 1444 when there is
// none. For beds the result decides: naming another bed gives 1205, but with RSLT and ISHOD at 0
// it is accepted as a transfer.
TEST(RecordLinks, CaseLinks) {
  const S a1 = guid("A1");
  auto visit = with({{"OBR_VIS", Value(2)}, {"GUID2", Value(a1)}});
  auto service = [](const S& case_guid) {
    return with({{"DETAIL", Value(3)}, {"COD_SPEC", Value(301)}, {"GUID2", Value(case_guid)}, {"GUID3", Value(case_guid)}});
  };
  run_probes({
      {"visit of an appeal", PCHGUID2, 1, visit, {}, {}, {summary("A1", 1)}},
      {"visit of a dental appeal", PCHGUID2, 1, visit, {}, {{892, g2(a1)}}, {summary("A1", 7)}},
      {"visit naming a single visit", PCHGUID2, 1, visit, {}, {{892, g2(a1)}},
       {summary("A1", 1).set("OBR_VIS", Value(0))}},
      {"visit naming no record", PCHGUID2, 1, visit, {}, {{1444, g2(a1)}}},
      {"visit without GUID2", PCHGUID2, 1, with({{"OBR_VIS", Value(2)}}), {}, {{924, ""}}},
      {"appeal summary without GUID2", PCHGUID2, 1, with({{"OBR_VIS", Value(1)}}), {}, {{876, g2("")}}},
      {"appeal summary naming another", PCHGUID2, 1, with({{"OBR_VIS", Value(1)}, {"GUID2", Value(a1)}}), {},
       {{886, "(GUID1=" + kFirst + ", GUID2=" + a1 + ")"}}, {summary("A1", 1)}},
      {"hospital bed with a result naming another bed", PCHGUID2, 2, with({{"GUID2", Value(a1)}}), {},
       {{1205, "(GUID1=" + kFirst + ", GUID2=" + a1 + ")"}}, {RecordBuilder(2, 55, "202405").set("GUID1", Value(a1))}},
      {"transfer bed naming the discharge bed", PCHGUID2, 2,
       with({{"GUID2", Value(a1)}, {"RSLT", Value(0)}, {"ISHOD", Value(0)}}), {}, {},
       {RecordBuilder(2, 55, "202405").set("GUID1", Value(a1))}},
      {"dialysis service of its case", PCHGUID2, 1, service(a1), service_of(301), {}, {dialysis_case("A1", 300)}},
      {"dialysis service of a case elsewhere", PCHGUID2, 1, service(a1), service_of(301), {{879, g2(a1)}},
       {dialysis_case("A1", 300, 6)}},
      {"peritoneal service of a haemodialysis case", PCHGUID2, 1, service(a1), service_of(302), {{889, g2(a1)}},
       {dialysis_case("A1", 300)}},
      {"dialysis service naming another service", PCHGUID2, 1, service(a1), service_of(301), {{879, g2(a1)}},
       {dialysis_case("A1", 301)}},
      {"dialysis service without GUID2", PCHGUID2, 1, service(""), service_of(301), {{875, ""}}},
  });
}

// A stay of beds 1 (the record under check), 2 and 3, with the stay's
// dialysis service "D".
void stay(CheckArgs& a, std::vector<BedRow> others) {
  // The own row must agree with the probe's record, so it takes kFirst as its GUID. It is bed
  // number 2 to leave room for an earlier bed 1 and a later bed 3. The service D lets a link to a
  // service (1197) be told from a link to nothing (1198).
  BedRow own;
  own.recno = 1;
  own.bed_no = 2;
  own.ksg = 5;
  own.guid1 = kFirst;
  own.place = 5;
  a.ctx.record.AHISTORY.bed_rows = {own};
  for (BedRow& b : others) a.ctx.record.AHISTORY.bed_rows.push_back(std::move(b));
  DialysisRow d;
  d.guid1 = guid("D");
  a.ctx.record.AUSLDIAL = {d};
}
// The record number is the bed number plus 10, so bed 1 is record 11 and can't clash with the own
// bed's record 1. Group lists refer to these numbers: {11, 2} puts bed 1 into group 2. A ksg of 0
// makes a bed without billing group.
BedRow bed(const char* name, int no, int ksg = 7) {
  BedRow b;
  b.recno = static_cast<std::uint32_t>(no + 10);
  b.bed_no = no;
  b.ksg = ksg;
  b.guid1 = guid(name);
  b.place = 5;
  b.podr = testkit::kKitDepartment;  // where the kit's stays lie
  return b;
}
// The lists are captured by value, because the hook runs after the caller's temporaries are gone.
// Each pair in groups is a record number and its group.
auto stay_with(std::vector<BedRow> others, std::vector<std::pair<std::uint32_t, int>> groups = {}) {
  return [others, groups](CheckArgs& a) {
    stay(a, others);
    a.ctx.file.AGRPBED = groups;
  };
}

TEST(RecordLinks, AdditionalPaymentBeds) {
  const S b1 = guid("B1"), b3 = guid("B3");
  // KSG 5 matches the ksg of the own row in stay(). The row for an own bed without billing group
  // sets KSG to 0 in the record alone, so 1193 comes from the record's field and not from the bed
  // row.
  auto names = [](const S& g) { return with({{"KSG", Value(5)}, {"GUID3", Value(g)}}); };
  const S dq = "\"";
  run_probes({
      {"an earlier bed", PCHGUID3, 2, names(b1), stay_with({bed("B1", 1)}), {}},
      {"a later bed", PCHGUID3, 2, names(b3), stay_with({bed("B3", 3)}),
       {{796, g3(b3) + S(": № койки "_cp) + dq + S("основного"_cp) + dq +
                  S(" заболевания - 3, № койки,которая на нее ссылается, - 2"_cp)}}},
      {"itself", PCHGUID3, 2, names(kFirst), stay_with({}), {{1189, g3(kFirst) + " (GUID1=" + kFirst + ")"}}},
      {"no bed of the stay", PCHGUID3, 2, names(b3), stay_with({}), {{1198, g3(b3)}}},
      {"a dialysis service", PCHGUID3, 2, names(guid("D")), stay_with({}), {{1197, g3(guid("D"))}}},
      {"a bed without billing group", PCHGUID3, 2, names(b1), stay_with({bed("B1", 1, 0)}), {{1199, g3(b1)}}},
      {"a bed that names another", PCHGUID3, 2, names(b1),
       stay_with({[] {
         // bed() has no argument for guid3, so a lambda called on the spot fills it in. No bed B0
         // exists in the stay: a filled guid3 is enough for 1200.
         BedRow b = bed("B1", 1);
         b.guid3 = guid("B0");
         return b;
       }()}),
       {{1200, g3(b1) + S(" На койке "_cp) + dq + S("основного"_cp) + dq + S(" заболевания Guid3="_cp) + guid("B0")}}},
      {"own bed without billing group, the bed named is sound", PCHGUID3, 2,
       with({{"KSG", Value(0)}, {"GUID3", Value(b1)}}), stay_with({bed("B1", 1)}), {{1193, g3(b1)}}},
      {"own bed of group 1", PCHGUID3, 2, names(b1), stay_with({bed("B1", 1)}, {{1, 1}}), {{1194, g3(b1)}}},
      {"own bed of group 4: nothing", PCHGUID3, 2, names(b1), stay_with({bed("B1", 1)}, {{1, 4}}), {}},
      {"own bed of group 11", PCHGUID3, 2, names(b1), stay_with({bed("B1", 1)}, {{1, 11}}), {{1938, g3(b1)}}},
      {"named bed of group 2", PCHGUID3, 2, names(b1), stay_with({bed("B1", 1)}, {{11, 2}}), {{1203, g3(b1)}}},
      {"named bed of group 13", PCHGUID3, 2, names(b1), stay_with({bed("B1", 1)}, {{11, 13}}), {{1841, g3(b1)}}},
  });
  // The same links as above in December 2022. Group 11 on the own bed gives 1831 here and 1938 in
  // the later period.
  run_probes({
      {"own bed of group 11 before 2023", PCHGUID3, 2, names(b1), stay_with({bed("B1", 1)}, {{1, 11}}), {{1831, g3(b1)}}},
      {"named bed of group 11 before 2023", PCHGUID3, 2, names(b1), stay_with({bed("B1", 1)}, {{11, 11}}), {{1832, g3(b1)}}},
  }, "202212");
}

// Groups 4, 9 and 0 have no codes, which is why the own bed of group 4 passes above. For group 11
// the codes change with 202301, the first month of 2023.
TEST(RecordLinks, BedGroupCodes) {
  EXPECT_FALSE(bed_group_codes(4, "202405"));
  EXPECT_FALSE(bed_group_codes(9, "202405"));
  EXPECT_FALSE(bed_group_codes(0, "202405"));
  EXPECT_EQ(bed_group_codes(11, "202301")->own, 1938);
  EXPECT_EQ(bed_group_codes(11, "202212")->referenced, 1832);
  EXPECT_EQ(bed_group_codes(5, "202212")->referenced, 1417);
}

TEST(RecordLinks, DialysisServicesOfAStay) {
  const S b1 = guid("B1");
  auto service = [](const S& g, std::vector<std::pair<std::string, Value>> more = {}) {
    more.push_back({"DETAIL", Value(3)});
    more.push_back({"GUID3", Value(g)});
    return with(more);
  };
  // Builds a fresh bed B1, lets the row alter it, and puts it into the stay. The probe calls the
  // check directly, so loop.detail is set here by hand to match the DETAIL 3 that service() puts
  // in the record.
  auto dialysis_bed = [](auto change) {
    return [change](CheckArgs& a) {
      BedRow b = bed("B1", 1);
      change(b);
      stay(a, {b});
      a.loop.detail = 3;
    };
  };
  auto as_is = [](BedRow&) {};
  const S dq = "\"";
  run_probes({
      {"a billing-group bed", PCHGUID3, 2, service(b1), dialysis_bed(as_is), {}},
      {"no GUID3", PCHGUID3, 2, service(""), dialysis_bed(as_is), {{1188, ""}}},
      {"itself", PCHGUID3, 2, service(kFirst), dialysis_bed(as_is), {{1189, g3(kFirst) + " (GUID1=" + kFirst + ")"}}},
      {"another service", PCHGUID3, 2, service(guid("D")), dialysis_bed(as_is), {{1190, g3(guid("D"))}}},
      {"no such bed", PCHGUID3, 2, service(guid("B9")), dialysis_bed(as_is), {{1191, g3(guid("B9"))}}},
      {"a bed paid neither by group nor high-tech", PCHGUID3, 2, service(b1),
       dialysis_bed([](BedRow& b) { b.ksg = 0; }), {{1680, g3(b1)}}},
      {"a high-tech bed", PCHGUID3, 2, service(b1), dialysis_bed([](BedRow& b) {
         // Without a billing group the bed would give 1680, as in the row before; a filled hmp_id
         // makes it acceptable.
         b.ksg = 0;
         b.hmp_id = 12;
       }),
       {}},
      {"intensive care without N18.5", PCHGUID3, 2, service(b1, {{"PLACE", Value(14)}}), dialysis_bed([](BedRow& b) {
         // The service is set to place 14 as well, so the places agree and only the missing
         // diagnosis is left to report. The blanks after I21.0 do not appear in the expected text.
         b.place = 14;
         b.cod_mkb = "I21.0  ";
         b.cod_mkb1 = "E11.9";
       }),
       {{1422, g3(b1) + S(". На записи койки COD_MKB="_cp) + dq + "I21.0" + dq + ", COD_MKB1=" + dq + "E11.9" + dq}}},
      {"intensive care with N18.5 among the others", PCHGUID3, 2, service(b1, {{"PLACE", Value(14)}}),
       dialysis_bed([](BedRow& b) {
         // N18.5 is found as the second item of a comma-separated list, not only as the whole
         // field.
         b.place = 14;
         b.cod_mkb1 = "E11.9,N18.5";
       }),
       {}},
      {"another unit", PCHGUID3, 2, service(b1, {{"PODR", Value(12)}}), dialysis_bed([](BedRow& b) { b.podr = 13; }),
       {{1163, S("(на записи по услуге диализа PODR='12', на записи койки PODR='13') "_cp) + g3(b1)}}},
      {"another place", PCHGUID3, 2, service(b1), dialysis_bed([](BedRow& b) { b.place = 14; b.cod_mkb = "N18.5"; }),
       {{1559, S("(на записи по услуге диализа PLACE='5', на записи койки PLACE='14') "_cp) + g3(b1)}}},
      {"day hospital over-base bed", PCHGUID3, 2, service(b1, {{"USL_OK", Value(2)}}),
       [&](CheckArgs& a) {
         // Applies the usual hook at once and then sets usl_ok, since the loop state has to say 2
         // just as the record does.
         dialysis_bed([](BedRow& b) { b.over_base = 3; })(a);
         a.loop.usl_ok = 2;
       },
       {{2044, g3(b1)}}},
  });
  run_probes({
      {"another admission kind from 202406", PCHGUID3, 2, service(b1, {{"P_PER", Value(1)}}),
       dialysis_bed([](BedRow& b) { b.p_per = 4; }),
       {{2130, S("(на записи по услуге диализа P_Per='1', на записи койки P_Per='4') "_cp) + g3(b1)}}},
  }, "202406");
  // The same row one month earlier gives nothing, which fixes 202406 as the first month of the
  // rule.
  run_probes({
      {"another admission kind before 202406", PCHGUID3, 2, service(b1, {{"P_PER", Value(1)}}),
       dialysis_bed([](BedRow& b) { b.p_per = 4; }), {}},
  }, "202405");
}

TEST(RecordLinks, PolyclinicDialysisServices) {
  const S c = guid("C");
  // Only the detail is set here; the place comes from the record, and the last row overrides it
  // with 6. A missing GUID3 gives 1235 at place 1 but 1188 at place 6.
  auto place1 = [](CheckArgs& a) { a.loop.detail = 3; };
  run_probes({
      {"GUID3 as GUID2", PCHGUID3, 1, with({{"GUID2", Value(c)}, {"GUID3", Value(c)}}), place1, {}},
      {"GUID3 other than GUID2", PCHGUID3, 1, with({{"GUID2", Value(c)}, {"GUID3", Value(guid("X"))}}), place1,
       {{1236, g3(guid("X"))}}},
      {"no GUID3 at place 1", PCHGUID3, 1, with({{"GUID2", Value(c)}}), place1, {{1235, ""}}},
      {"no GUID3 at place 6", PCHGUID3, 1, with({{"GUID2", Value(c)}, {"PLACE", Value(6)}}), place1, {{1188, ""}}},
  });
}

TEST(RecordLinks, CaseSpecialtyGoesToEveryRecordOfTheCase) {
  LoopHarness h(1, 55, "202405");
  const S c = guid("C");
  RecordBuilder head(1, 55, "202405");
  head.set("GUID1", Value(c)).set("GUID2", Value(c)).set("COD_SPEC", Value(300));
  auto service = [&](const char* name) {
    RecordBuilder b(1, 55, "202405");
    // The auto return type yields a value, so the result does not refer to the local b.
    return b.set("GUID1", Value(guid(name))).set("GUID2", Value(c)).set("COD_SPEC", Value(301));
  };
  RecordBuilder other(1, 55, "202405");
  RecordBuilder orphan = service("S3");
  orphan.set("GUID2", Value(guid("Z")));
  // Records are numbered from 1 in this order: S1, head, other, S2, orphan. Services stand on both
  // sides of the head, so the write must reach backwards as well as forwards.
  ASSERT_TRUE(h.prepare({service("S1"), head, other, service("S2"), orphan}).ok());
  ASSERT_TRUE(h.src->go_to(2).ok());
  RecordView rec(*h.src);
  LoopState loop;
  CheckArgs a{h.ctx, rec, h.ref, loop, xbase::stod("20240610")};
  h.ctx.record.LDIAL = true;
  ASSERT_TRUE(PDEFSPEC1(a).ok());
  // PDEFSPEC1 visits the other records of the case but must leave the table on the record it
  // started from.
  EXPECT_EQ(h.src->recno(), 2u);
  // rec reads whichever record the table stands on, so go_to is enough to look at the next one.
  // Record 3 is outside the case and keeps its zeros; 1, 2 and 4 receive the head's specialty 300.
  for (std::uint32_t r : {1u, 2u, 3u, 4u}) {
    ASSERT_TRUE(h.src->go_to(r).ok());
    EXPECT_EQ(rec.n("SPEC1_V"), r == 3 ? 0 : 300) << r;
    EXPECT_EQ(rec.n("SPEC1_T"), r == 3 ? 0 : 1) << r;
  }
  // A case without its summary record: nothing is written.
  ASSERT_TRUE(h.src->go_to(5).ok());
  ASSERT_TRUE(PDEFSPEC1(a).ok());
  EXPECT_EQ(rec.n("SPEC1_V"), 0);
}

}  // namespace
}  // namespace lorgis::import
