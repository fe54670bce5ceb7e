/*
 * Runs single-record imports through the test harness and compares the findings about the services
 * listed in VID_VME with the expected codes. That field joins services with "_", and each may
 * carry "~" with a quantity and "#" with a day. A case sets up a fresh harness with the
 * nomenclature, adds specialty tags or a rehabilitation programme, builds the record and runs it.
 * The result is narrowed to the codes under test, so findings of other checks do not disturb a
 * case.
 */
#include <gtest/gtest.h>

#include <functional>

#include "import/error_list.h"
#include "import/checks/care/federal_services.h"
#include "storage/dbf.h"
#include "test_kit.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/strings.h"

namespace lorgis::import {
namespace {

using testkit::RecordBuilder;
using xbase::Value;

// Makes an owned string from a view, for the literals converted by _cp that go into a Value.
std::string S(std::string_view v) { return std::string(v); }

// The federal nomenclature of the cases: a few current services.
void open_v001(testkit::LoopHarness& h) {
  const std::string path = h.dir.path() + "/V001.DBF";
  {
    auto t = storage::DbfTable::create(path, {{"KIND", 'C', 1, 0}, {"IDRB", 'C', 16, 0}});
    ASSERT_TRUE(t.ok());
    for (const char* code : {"A05.10.006", "B01.047.001", "A06.09.007", "B04.012.001", "A19.23.002.001", "B05.023.001"}) {
      ASSERT_TRUE((*t)->append().ok());
      ASSERT_TRUE((*t)->put("KIND", Value("1")).ok());
      ASSERT_TRUE((*t)->put("IDRB", Value(code)).ok());
    }
    ASSERT_TRUE((*t)->close().ok());
  }
  auto a = h.ws.use(path, "V001", storage::ShareMode::kExclusive);
  ASSERT_TRUE(a.ok());
  // Codes are padded to 16, so with KIND in front a key has 17 characters: "1A06.09.007" is
  // followed by six blanks.
  ASSERT_TRUE((*a)->create_index(h.dir.path() + "/V0011.NTX", "KIND+PADR(IDRB,16)").ok());
  ASSERT_TRUE((*a)->set_order(1).ok());
  h.ref.classifiers = &h.ws;
}

// The rehabilitation programme of specialty 710: list 1 of two days with
// two services a day, list 2 of one day; both lists mandatory.
void rehabilitation(testkit::LoopHarness& h) {
  testkit::add_specialty(h.ref, 710, "{REABIL=2}");
  const xbase::Date since = xbase::stod("20200101");
  // The columns MIN_DAY and MIN_USL carry the minimum of days and of services a day: 2 and 2 for
  // list 1, 1 and 1 for list 2. An empty DATE_END leaves the row open.
  h.ref.REABSPC = TableCopy({"COD_SPEC", "NPP_LIST", "MUST", "MIN_DAY", "MIN_USL", "NAME_SPEC", "NAME_USL", "DATE_BEG", "DATE_END"},
                            {{Value(710), Value(1), Value(1), Value(2), Value(2), Value(S("Реабилитация"_cp)),
                              Value(S("Упражнения"_cp)), Value(since), Value(xbase::Date())},
                             {Value(710), Value(2), Value(1), Value(1), Value(1), Value(S("Реабилитация"_cp)),
                              Value(S("Массаж"_cp)), Value(since), Value(xbase::Date())}});
  // The keys are written by hand and must agree with the rows, in the same order: specialty in 4
  // characters, service code padded to 16, then the start date in 8. The 20 given below is the
  // length of the part before the date, 4 + 16.
  h.ref.REABUSL = DatedCopy(TableCopy({"COD_SPEC", "VID_VME", "NPP_LIST", "DATE_BEG", "DATE_END"},
                                      {{Value(710), Value("A19.23.002.001"), Value(1), Value(since), Value(xbase::Date())},
                                       {Value(710), Value("B05.023.001"), Value(2), Value(since), Value(xbase::Date())}},
                                      {" 710A19.23.002.001  20200101", " 710B05.023.001     20200101"}),
                            20, app::DatedSpec{"DATE_BEG", "DATE_END", app::Window::kDay});
}

// A code missing from this list is dropped before the comparison, so a case expecting a new code
// needs it added here.
std::vector<int> federal_codes(const std::vector<int>& all) {
  static const std::vector<int> kMine = {1398, 1542, 1573, 1574, 1575, 1577, 1578, 1579, 1687, 1688, 1885, 1887,
                                         1888, 1895, 1944, 1952, 1961, 1962, 1963, 2062, 2063, 2126, 2127};
  return testkit::codes_among(all, kMine);
}

struct Case {
  const char* name;
  int nvid;
  std::string tags;  // of the record's specialty 700 (none: the kit's therapist)
  const char* vid_vme;
  std::vector<int> codes;
  // The empty defaults let a case stop after its codes; run() skips a hook that is not set.
  std::function<void(RecordBuilder&)> record = {};
  std::function<void(testkit::LoopHarness&)> setup = {};
};

void run(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // A new harness for each case keeps specialties, tables and register rows from leaking into
    // the next one. The record is built with the same kind, number and period as the harness.
    testkit::LoopHarness h(c.nvid, 55, "202405");
    open_v001(h);
    RecordBuilder b(c.nvid, 55, "202405");
    b.set("VID_VME", Value(c.vid_vme)).set("DATE_BEG", Value(xbase::stod("20240501")));
    if (!c.tags.empty()) {
      testkit::add_specialty(h.ref, 700, c.tags);
      b.set("COD_SPEC", 700);
    }
    // The hooks come after the common values, so they can override them: rehabilitation cases
    // leave the tags empty and set specialty 710 here. Reference tables have to be in place before
    // h.run.
    if (c.setup) c.setup(h);
    if (c.record) c.record(b);
    auto r = h.run({b});
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.error().describe();
    EXPECT_EQ(federal_codes(h.mek_codes()), c.codes) << c.name << "\n" << h.list(1);
    // A raised code must also be present in the error code table, otherwise it could not be looked
    // up there.
    for (int code : federal_codes(h.mek_codes())) EXPECT_NE(find_error_code(code), nullptr) << c.name << ": " << code;
  }
}

auto rehab_record() {
  return [](RecordBuilder& b) { b.set("COD_SPEC", 710); };
}

TEST(FederalServices, ByKindOfRecord) {
  // An unreadable quantity and a code outside the nomenclature both end in 1398. An empty list is
  // accepted for the outpatient record but gives 1542 for the paraclinic one. A repeated service
  // raises none of the codes compared here.
  run({
      {"outpatient visit without a list", 1, "", "", {}},
      {"outpatient visit, current service", 1, "", "A06.09.007", {}},
      {"section code", 1, "", "A11", {1398}},
      {"not in the nomenclature", 1, "", "X99.99.999", {1398}},
      {"quantity with a leading zero", 1, "", "A06.09.007~07", {1398}},
      {"quantity of 40 digits", 1, "", "A06.09.007~1234567890123456789012345678901234567890", {1398}},
      {"several tildes", 1, "", "A06.09.007~2~3", {1398}},
      {"only separators", 1, "", "__", {1398}},
      {"a repeated service is dropped", 1, "", "A06.09.007_A06.09.007", {}},
      {"hospital record, not in the nomenclature", 2, "", "X99.99.999", {1398}},
      {"paraclinic record without services", 3, "", "", {1542}},
  });
}

TEST(FederalServices, RequiredListsOfTheSpecialty) {
  // The three tags differ in strictness. MEDUS accepts one listed service with quantity one:
  // nothing given is 2062, while a second service, a quantity of 2 or an unlisted service is 2063.
  // MEDUS2 and MEDUS3 want each listed service given, with 2127 and 1952 for an empty field and
  // 2126 and 1944 for an incomplete one. MEDUS3 tolerates unlisted services beside the listed
  // ones.
  run({
      {"{MEDUS=} missing", 1, "{MEDUS=A05.10.006}", "", {2062}},
      {"{MEDUS=} given", 1, "{MEDUS=A05.10.006}", "A05.10.006", {}},
      {"{MEDUS=} with quantity 2", 1, "{MEDUS=A05.10.006}", "A05.10.006~2", {2063}},
      {"{MEDUS=} with two listed services", 1, "{MEDUS=A05.10.006,B01.047.001}", "A05.10.006_B01.047.001", {2063}},
      {"{MEDUS=} with an unlisted service", 1, "{MEDUS=A05.10.006}", "A06.09.007", {2063}},
      {"{MEDUS2=} missing", 1, "{MEDUS2=A05.10.006,B01.047.001}", "", {2127}},
      {"{MEDUS2=} one listed service never given", 1, "{MEDUS2=A05.10.006,B01.047.001}", "A05.10.006", {2126}},
      {"{MEDUS2=} all given", 1, "{MEDUS2=A05.10.006,B01.047.001}", "A05.10.006_B01.047.001", {}},
      {"{MEDUS3=} missing", 1, "{MEDUS3=A05.10.006,B01.047.001}", "", {1952}},
      {"{MEDUS3=} one never given", 1, "{MEDUS3=A05.10.006,B01.047.001}", "A05.10.006", {1944}},
      {"{MEDUS3=} with an unlisted service is no violation", 1, "{MEDUS3=A05.10.006}", "A05.10.006_A06.09.007", {}},
      {"psychologist from May 2024", 1, "{PSYCHOLOG=1}{MEDUS=A05.10.006}", "", {2062}},
  });
}

TEST(FederalServices, DiabetesSchoolDays) {
  const std::string school = "{SCHOOL_DIAB=1}{MEDUS3=B04.012.001}";
  // Builds one lesson per day, so two days give "B04.012.001#20240502_B04.012.001#20240503".
  auto days = [](std::initializer_list<const char*> list) {
    std::string v;
    for (const char* d : list) v += (v.empty() ? "" : "_") + std::string("B04.012.001#") + d;
    return v;
  };
  // A Case keeps just the pointer from c_str(), so these strings must outlive the call to run().
  static const std::string four = days({"20240502", "20240503", "20240504", "20240505"});
  static const std::string five_twice = days({"20240502", "20240503", "20240504", "20240505", "20240506", "20240506"});
  static const std::string five = days({"20240502", "20240503", "20240504", "20240505", "20240506"});
  // Distinct days are counted, and the adult school needs five. Four days give 1962; six lessons
  // over five days reach the number but give 1963 for the doubled 6 May. A lesson with an
  // impossible or absent day is reported as 1398 and adds no day, hence 1962 too, yet it is not
  // treated as "no lessons", which would be 1961.
  run({
      {"no lessons", 1, school, "", {1961}},
      {"four days of an adult school", 1, school, four.c_str(), {1962}},
      {"five days, two lessons on one", 1, school, five_twice.c_str(), {1963}},
      {"five days", 1, school, five.c_str(), {}},
      {"a day that is no date", 1, school, "B04.012.001#20240230", {1398, 1962}},
      {"a lesson without its day", 1, school, "B04.012.001", {1398, 1962}},
  });
}

TEST(FederalServices, RehabilitationProgramme) {
  const std::string tags = "";
  // The whole programme gives list 1 two services on 2 May and two on 3 May, and list 2 one
  // service on 3 May. The other cases take something away: all services (1885), list 2 (1887), the
  // second day of list 1 (1888) or the quantity of 2 (1895). In the last case 20 May is reported
  // as 1398 but still serves as the second day, so 1888 does not appear.
  run({
      {"no services", 1, tags, "", {1885}, rehab_record(), rehabilitation},
      {"the second list missing", 1, tags, "A19.23.002.001~2#20240502_A19.23.002.001~2#20240503", {1887}, rehab_record(),
       rehabilitation},
      {"too few days of the first list", 1, tags, "A19.23.002.001~2#20240502_B05.023.001#20240503", {1888}, rehab_record(),
       rehabilitation},
      {"too few services a day", 1, tags, "A19.23.002.001#20240502_A19.23.002.001#20240503_B05.023.001#20240503", {1895},
       rehab_record(), rehabilitation},
      {"whole programme", 1, tags, "A19.23.002.001~2#20240502_A19.23.002.001~2#20240503_B05.023.001#20240503", {},
       rehab_record(), rehabilitation},
      {"a day outside the visit still counts", 1, tags,
       "A19.23.002.001~2#20240502_A19.23.002.001~2#20240520_B05.023.001#20240503", {1398}, rehab_record(), rehabilitation},
  });
}

TEST(FederalServices, ProgrammeDetails) {
  // The steps of run() are repeated here because this test needs the text of a finding, not just
  // its code.
  testkit::LoopHarness h(1, 55, "202405");
  open_v001(h);
  rehabilitation(h);
  RecordBuilder b(1, 55, "202405");
  b.set("COD_SPEC", 710).set("DATE_BEG", Value(xbase::stod("20240501")))
      .set("VID_VME", Value("A19.23.002.001#20240502_A19.23.002.001#20240503_B05.023.001#20240503"));
  ASSERT_TRUE(h.run({b}).ok());
  const std::string V = "A19.23.002.001#20240502_A19.23.002.001#20240503_B05.023.001#20240503";
  bool found = false;
  // The record's error list may hold other findings too, so the entry is searched by code instead
  // of by position.
  for (const AERRELEM& e : h.ctx.record.AERR)
    if (e.code == 1895) {
      found = true;
      // The detail names list 1 with its minimums and the services counted on each day, one on 2
      // May and one on 3 May against the two required, then repeats the whole field value. List 2
      // is fulfilled and is not mentioned.
      EXPECT_EQ(e.detail, S("( 1. \"Реабилитация, Упражнения\", MIN_DAY=2\", MIN_USL=2, факт. оказано: 20240502 - 1 усл.; 20240503 - 1 усл.)(Vid_Vme='"_cp) + V + "')");
    }
  // Without this check the test would pass when no 1895 was raised, since the comparison in the
  // loop would not run.
  EXPECT_TRUE(found) << h.list(1);
}

}  // namespace
}  // namespace lorgis::import
