/*
 * Feeds referral texts in the NAZ field to PCHNAZ and compares the error codes it leaves. The
 * tables hold one record per row: a name, the file kind, the period, the edit made by naz, the
 * expected codes and the setup. Where the answer depends on the other records of a case,
 * final_record_codes writes a whole case to a working copy and calls PCHNAZ on its final record.
 * DEFDATEXML, which reads yyyy-mm-dd dates, is tested by itself.
 */
#include <gtest/gtest.h>

#include "import/checks/dispensary/dispensary_referrals.h"
#include "import/kit/fragment_reader.h"
#include "onko_fixture.h"
#include "xbase/dates.h"

namespace lorgis::import {
namespace {

using testkit::RecordBuilder;
using testkit::run_direct;
using xbase::Value;
using S = std::string;

// A component of a dispensary examination (type 1, DETAIL 1) of a patient
// of group 3, its visit on 10.06.2024, МО 55 of region 55.
std::function<void(RecordBuilder&)> naz(S text, int detail = 1, const char* gz = "3", int ds_onk = 0) {
  // The edit runs after naz has returned, so it captures by value. For gz only the pointer is
  // copied: pass a string literal or something that lives as long.
  return [=](RecordBuilder& b) {
    b.set("NAZ", Value(text)).set("DISP_TYP", Value(1)).set("DETAIL", Value(detail)).set("GZ", Value(gz));
    b.set("DS_ONK", Value(ds_onk)).set("P_OTK", Value(0)).set("RSLT", Value(317));
  };
}

void home(CheckArgs& a) { a.ctx.run.home_region = "55"; }

TEST(DispensaryReferrals, Items) {
  // Items are joined by "_", the parts of an item by "~". Codes repeat, one per finding: in the
  // row with two 1210, the first item has number 2 at position 1, and the second, rightly
  // numbered, has IDDOKT=77. Likewise the examination on suspicion lacks USL, NAPRD and NAPRMO and
  // gets 1210 three times.
  run_direct(
      {
          {"specialist referral", 1, "202406", naz("N=1~R=1~IDDOKT=76"), {}, home},
          {"two items", 1, "202406", naz("N=1~R=1~IDDOKT=76_N=2~R=4~IDDOKT=76~PMP=97"), {}, home},
          {"second number first, next item still tested", 1, "202406",
           naz("N=2~R=1~IDDOKT=76_N=2~R=1~IDDOKT=77"), {1210, 1210}, home},
          {"shape", 1, "202406", naz("R=1~N=1"), {1210}, home},
          {"number not digits", 1, "202406", naz("N=abc~R=1~IDDOKT=76"), {1210}, home},
          {"kind 7", 1, "202406", naz("N=1~R=7~IDDOKT=76"), {1210}, home},
          {"no specialty from 202204", 1, "202406", naz("N=1~R=4~PMP=97"), {1210}, home},
          {"unknown care profile", 1, "202406", naz("N=1~R=4~IDDOKT=76~PMP=999"), {1210}, home},
          {"care profile on kind 1", 1, "202406", naz("N=1~R=1~IDDOKT=76~PMP=97"), {1210}, home},
          {"bed profile 30", 1, "202406", naz("N=1~R=6~IDDOKT=76~PK=30"), {}, home},
          {"bed profile 29", 1, "202406", naz("N=1~R=6~IDDOKT=76~PK=29"), {1510}, home},
          {"bed profile unknown", 1, "202406", naz("N=1~R=6~IDDOKT=76~PK=77"), {1210}, home},
          {"unknown part", 1, "202406", naz("N=1~R=1~IDDOKT=76~FOO=1"), {1210}, home},
          {"part without =", 1, "202406", naz("N=1~R=1~IDDOKT=76~FOO"), {1210}, home},
          {"examination without method", 1, "202406", naz("N=1~R=3~IDDOKT=76"), {1210}, home},
          {"examination on suspicion, parts missing", 1, "202406", naz("N=1~R=3~IDDOKT=76~V=1", 1, "3", 1),
           {1210, 1210, 1210}, home},
          {"examination on suspicion", 1, "202406",
           naz("N=1~R=3~IDDOKT=76~V=1~USL=A06.09.007~NAPRD=2024-06-01~NAPRMO=550101", 1, "3", 1), {}, home},
          {"own МО", 1, "202406", naz("N=1~R=2~IDDOKT=76~NAPRD=2024-06-01~NAPRMO=550055", 1, "3", 1), {1512}, home},
          {"МО not in F032", 1, "202406", naz("N=1~R=2~IDDOKT=76~NAPRD=2024-06-01~NAPRMO=770101", 1, "3", 1), {1210},
           home},
          {"month 13", 1, "202406", naz("N=1~R=2~IDDOKT=76~NAPRD=2024-13-01~NAPRMO=550101", 1, "3", 1), {1210}, home},
          {"30 February", 1, "202406", naz("N=1~R=2~IDDOKT=76~NAPRD=2024-02-30~NAPRMO=550101", 1, "3", 1), {1210},
           home},
          {"date after the case", 1, "202406", naz("N=1~R=2~IDDOKT=76~NAPRD=2024-07-01~NAPRMO=550101", 1, "3", 1),
           {1511}, home},
          {"date without suspicion", 1, "202406", naz("N=1~R=2~IDDOKT=76~NAPRD=2024-06-01"), {1210}, home},
      },
      PCHNAZ);
}

TEST(DispensaryReferrals, WhereTheFieldStands) {
  // A detail of 0 makes the record a final one. The same text there gives 1896 in 202406, while in
  // 202203 the group decides: 1209 for group 2, nothing for group 3.
  run_direct(
      {
          {"final record from 202207", 1, "202406", naz("N=1~R=1~IDDOKT=76", 0), {1896}, home},
          {"group 2 before 202207", 1, "202203", naz("N=1~R=1~IDDOKT=76", 0, "2"), {1209}, home},
          {"group 3 before 202207", 1, "202203", naz("N=1~R=1~IDDOKT=76", 0, "3"), {}, home},
          {"suspicion without referral", 1, "202406", naz("", 1, "3", 1), {1897}, home},
          {"group 3 without referral before 202207", 1, "202203", naz("", 0, "3"), {1708}, home},
          {"no dispensary record", 1, "202406", [](RecordBuilder&) {}, {}, home},
      },
      PCHNAZ);
}

// The final record of a case of group 3 (record 1) and its components,
// each given by its NAZ and P_OTK; the codes of the final record.
std::vector<int> final_record_codes(const char* period, const std::vector<std::pair<S, int>>& components) {
  testkit::LoopHarness h(1, 55, period);
  std::vector<RecordBuilder> records;
  auto record = [&](const S& guid1, int detail, const S& naz_text, int p_otk) {
    RecordBuilder b(1, 55, period);
    // naz sets P_OTK to 0, so the component's own value has to be set after it.
    naz(naz_text, detail)(b);
    b.set("GUID1", Value(guid1)).set("GUID2", Value("G1")).set("P_OTK", Value(p_otk));
    records.push_back(b);
  };
  // The final record goes in first, so it is record 1, and all components point to it through
  // GUID2 "G1".
  record("G1", 0, "", 0);
  int n = 0;
  for (const auto& [text, p_otk] : components) record("C" + std::to_string(++n), 1, text, p_otk);
  auto wa = testkit::make_working_copy(h.ws, h.dir.path(), records);
  EXPECT_TRUE(wa.ok());
  // An empty list would look like a case without errors, but the EXPECT above has already failed
  // the test.
  if (!wa.ok()) return {};
  EXPECT_TRUE((*wa)->go_to(1).ok());
  RecordView rec(**wa);
  LoopState loop;
  loop.recno = 1;
  loop.period = period;
  loop.disp_typ = 1;
  loop.disp_role = 2;
  CheckArgs a{h.ctx, rec, h.ref, loop, xbase::stod("20260101")};
  EXPECT_TRUE(PCHNAZ(a).ok());
  // The codes depend on other records of the same working copy, so the check must leave the cursor
  // on the final record.
  EXPECT_EQ(rec.recno(), 1u);
  std::vector<int> codes;
  for (const AERRELEM& e : h.ctx.record.AERR) codes.push_back(e.code);
  return codes;
}

TEST(DispensaryReferrals, CaseWithoutReferral) {
  const S item = "N=1~R=1~IDDOKT=76";
  // One component with a referral is enough for the whole case, and a component with P_OTK 1 is
  // not asked for one. A case without components gets no code either.
  EXPECT_EQ(final_record_codes("202406", {{"", 0}}), std::vector<int>{2131});
  EXPECT_EQ(final_record_codes("202306", {{"", 0}, {"", 0}}), std::vector<int>{1898});
  EXPECT_EQ(final_record_codes("202406", {{"", 0}, {item, 0}}), std::vector<int>{});
  EXPECT_EQ(final_record_codes("202406", {}), std::vector<int>{});
  EXPECT_EQ(final_record_codes("202406", {{"", 1}}), std::vector<int>{});
}

TEST(DispensaryReferrals, XmlDates) {
  EXPECT_EQ(DEFDATEXML("2024-06-01"), xbase::stod("20240601"));
  // Anything but a real date in the exact ten-character form gives an empty date. February 2024
  // has 29 days, so the 30th fails although its form is right.
  for (const char* bad : {"2024-13-01", "2024-02-30", "20240601", "2024-6-01", "2024-0a-01", ""})
    EXPECT_TRUE(DEFDATEXML(bad).empty()) << bad;
}

}  // namespace
}  // namespace lorgis::import
