/*
 * Runs the checks PCHNAT_ADD, PCHCRIT_EX and PCHSTIMULZR on built records and compares the error
 * codes they leave with an expected list. A case joins two halves: a function that sets stored
 * fields on a RecordBuilder, and an optional one that changes the CheckArgs, standing in for state
 * the record loop would have filled. Small factories produce both halves. Direct does the same
 * work by hand where a test needs several records or wants to read the context after the check.
 * Many cases sit on either side of a month, an age or a limit, so period, birth date and expected
 * code must be changed together.
 */
#include <gtest/gtest.h>

#include "import/checks/tariffs/additional_attributes.h"
#include "import/checks/tariffs/classification_criteria.h"
#include "onko_fixture.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/strings.h"

namespace lorgis::import {
namespace {

using testkit::RecordBuilder;
using testkit::run_direct;
using xbase::Value;
using S = std::string;

// The pairs are applied in list order, so a later pair for the same field overrides an earlier
// one; criteria() below relies on this for its default model.
std::function<void(RecordBuilder&)> fields(std::vector<std::pair<S, Value>> f) {
  // Captures by value because the returned function runs long after the argument list is gone.
  return [=](RecordBuilder& b) {
    for (const auto& [k, v] : f) b.set(k, v);
  };
}
// An empty text still sets NAT_ADD, to an empty string, which is how the "missing" cases are
// written.
std::function<void(RecordBuilder&)> nat(S text, std::vector<std::pair<S, Value>> more = {}) {
  more.emplace_back("NAT_ADD", Value(text));
  return fields(more);
}
// A final record (or component) of a dispensary type.
std::function<void(CheckArgs&)> disp(int type, int role = 2) {
  // Type and role go into the loop state and not into the record, so a case using this shows the
  // check what the loop would have worked out. Role 2 is a final record and role 1 a component:
  // the same COVID group that passes with disp(9) gives 1713 with disp(9, 1).
  return [=](CheckArgs& a) {
    a.loop.disp_typ = type;
    a.loop.disp_role = role;
  };
}
void no_change(CheckArgs&) {}

// Takes the tags of NAT_ADD one by one. For a tag tied to a kind of record there are separate
// codes for a bad value, a missing tag and a tag in the wrong place: the scale gives 1894 for 9 or
// abc, 1892 when absent and 1893 when the record is not marked as rehabilitation.
TEST(AdditionalAttributes, CovidRehabilitationCrimeConsentMilitary) {
  // The scale cases hang on this flag alone: the text with scale 3 passes with it and gives 1893
  // without it.
  auto rehab = [](CheckArgs& a) { a.ctx.record.LREABIL2 = true; };
  // Ten years old in December 2024. Military category 1 is refused for this patient with 2183,
  // while category 3 is accepted.
  const S child = "20140101";
  // The columns are case name, file kind, period, field setup, expected codes and the optional
  // CheckArgs setup. An empty code list means that the check must report nothing. Two codes can be
  // due at once: consent on type 9 gives 2157 for the consent and also 1712, because that type
  // requires a COVID group.
  run_direct(
      {
          {"covid group 2", 1, "202412", nat("<GROUP_COVID>2</GROUP_COVID>"), {}, disp(9)},
          {"covid group 5", 1, "202412", nat("<GROUP_COVID>5</GROUP_COVID>"), {1714}, disp(9)},
          {"covid group twice", 1, "202412", nat("<GROUP_COVID>2</GROUP_COVID><GROUP_COVID>3</GROUP_COVID>"), {1714},
           disp(9)},
          {"covid group open", 1, "202412", nat("<GROUP_COVID>2"), {1714}, disp(9)},
          {"covid group missing", 1, "202412", nat(""), {1712}, disp(9)},
          {"covid group on a component", 1, "202412", nat("<GROUP_COVID>2</GROUP_COVID>"), {1713}, disp(9, 1)},
          {"scale 3", 1, "202412", nat("<SHRM_ID>3</SHRM_ID>"), {}, rehab},
          {"scale 9", 1, "202412", nat("<SHRM_ID>9</SHRM_ID>"), {1894}, rehab},
          {"scale abc", 1, "202412", nat("<SHRM_ID>abc</SHRM_ID>"), {1894}, rehab},
          {"scale missing", 1, "202412", nat(""), {1892}, rehab},
          {"scale elsewhere", 1, "202412", nat("<SHRM_ID>3</SHRM_ID>"), {1893}},
          {"crime", 1, "202412", nat("<CRIME>1</CRIME>"), {}},
          {"crime 2", 1, "202412", nat("<CRIME>2</CRIME>"), {2038}},
          {"crime on a component", 1, "202412", nat("<CRIME>1</CRIME>", {{"GUID2", Value("G0")}}), {2037}},
          {"consent", 1, "202412", nat("<DISP_SOGL>1</DISP_SOGL>"), {}, disp(1)},
          {"consent 1 on type 2", 1, "202412", nat("<DISP_SOGL>1</DISP_SOGL>"), {2159}, disp(2)},
          {"consent 3", 1, "202412", nat("<DISP_SOGL>3</DISP_SOGL>"), {2158}, disp(1)},
          {"consent on type 9", 1, "202412", nat("<DISP_SOGL>1</DISP_SOGL>"), {1712, 2157}, disp(9)},
          {"military 1", 1, "202412", nat("<SVOCAT>1</SVOCAT>"), {}},
          {"military 4", 1, "202412", nat("<SVOCAT>4</SVOCAT>"), {2182}},
          {"military 1 for a child", 1, "202412", nat("<SVOCAT>1</SVOCAT>", {{"DATE", Value(xbase::stod(child))}}),
           {2183}},
          {"military 3 for a child", 1, "202412", nat("<SVOCAT>3</SVOCAT>", {{"DATE", Value(xbase::stod(child))}}), {}},
          {"military on a component", 1, "202412", nat("<SVOCAT>1</SVOCAT>", {{"GUID2", Value("G0")}}), {2184}},
      },
      PCHNAT_ADD);
}

// The category is demanded only when the tag PSYCHOLOG=1 is in CPARAM_EX, and the first letter of
// the file name matters too: a C file that states category 1.2 gets 2045, where an H file passes.
TEST(AdditionalAttributes, PsychologistCategory) {
  auto psychologist = [](CheckArgs& a) { a.ctx.record.CPARAM_EX = "{PSYCHOLOG=1}"; };
  // Born on 01.01.2015, so nine years old throughout December 2024; moving the period to 2025
  // would make him ten. Sex, age and file name stay fixed, so that only the category decides the
  // code: 1.2 passes, while 1.1, 1.3 and 1.4 give 2047, 2049 and 2046.
  auto boy9 = [](S cat) {
    return nat("<PSCAT>" + cat + "</PSCAT>", {{"XFILE", Value("HM550001T55_2412")}, {"SEX", Value(1)},
                                              {"DATE", Value(xbase::stod("20150101"))}});
  };
  run_direct(
      {
          {"1.3 for a boy of 9", 1, "202412", boy9("1.3"), {2049}, psychologist},
          {"1.1 for a child", 1, "202412", boy9("1.1"), {2047}, psychologist},
          {"1.2 for a child", 1, "202412", boy9("1.2"), {}, psychologist},
          {"1.4", 1, "202412", boy9("1.4"), {2046}, psychologist},
          {"missing", 1, "202412", nat("", {{"XFILE", Value("HM550001T55_2412")}}), {2050}, psychologist},
          {"in a C file", 1, "202412", nat("<PSCAT>1.2</PSCAT>", {{"XFILE", Value("CM550001T55_2412")}}), {2045},
           psychologist},
      },
      PCHNAT_ADD);
}

// A billing-group hospital record of the group, ending in the month.
std::function<void(CheckArgs&)> ksg(const char* group, const char* services = "") {
  // The lambda keeps the bare pointers, so the strings must outlive the case; the string literals
  // passed here do.
  return [=](CheckArgs& a) {
    a.ctx.record.LKSG = true;
    a.ctx.record.CKSG_NUM2 = group;
    // Services are joined by underscores, with an optional count after a tilde:
    // A16.20.001~2_B01.001.001 is two of the first and one of the second.
    a.ctx.record.CMEDUS_IDSRC = services;
    // Copies the period of the loop, so loop.period must be filled before this function runs.
    a.ctx.record.CYM2 = a.loop.period;
  };
}

S item(S inner) { return "<ITEM>" + inner + "</ITEM>"; }
S modes(S items) { return "<DRUG_MODE2>" + items + "</DRUG_MODE2>"; }

// Adds a service directory to the billing-group setup, so that the three outcomes for a service
// can be told apart: A25.30.033 has the DRUG_MODE tag and is accepted, A16.20.001 is listed
// without it and gives 2084, and A99.99.999 is not listed and gives 2083.
void with_service(CheckArgs& a) {
  ksg("st01.001", "A25.30.033")(a);
  // In key order.
  std::vector<std::vector<Value>> rows = {
      {Value("A16.20.001"), Value(""), Value(xbase::stod("20100101")), Value(xbase::Date())},
      {Value("A25.30.033"), Value("{DRUG_MODE}"), Value(xbase::stod("20100101")), Value(xbase::Date())}};
  // The second list holds the search keys of the rows, in the same order as the rows: the code
  // padded to 16 characters, then the start date as eight digits. A code here has 10 characters,
  // so six blanks precede 20100101. The 16 passed below must match that padding.
  a.ref.USLUGI = DatedCopy(TableCopy({"MEDUS_ID", "PARAM_EX", "DATE_BEG", "DATE_END"}, rows,
                                     {xbase::padr("A16.20.001", 16) + "20100101", xbase::padr("A25.30.033", 16) + "20100101"}),
                           16, app::DatedSpec{"DATE_BEG", "DATE_END", app::Window::kDay});
}

// An item must name either a criterion or a service, not both and not neither; both mistakes give
// 2091. The allowed modes depend on what is named: mode 3 gives 2097 on a criterion and 2094 on a
// service, mode 2 is accepted for dm1 but gives 2095 for sh9003, and mode 12 gives 2093.
TEST(AdditionalAttributes, DrugModes) {
  // Serves both as the accepted text and, with one surrounding condition changed, as the refused
  // one: the period 202403 gives 2108, a record without a billing group 2081, and an empty CRIT_EX
  // 2089.
  const S crit_mode = modes(item("<CRIT>dm1</CRIT><MODE>1</MODE>"));
  auto crit = [](const S& n) { return fields({{"CRIT_EX", Value(n)}}); };
  // In the case with a nameless first item, the single expected 2091 shows that the faulty item
  // does not stop the reading and that the dm1 item after it raises nothing.
  run_direct(
      {
          {"criterion", 2, "202406", nat(crit_mode, {{"CRIT_EX", Value("dm1")}}), {}, ksg("st01.001")},
          {"before 202404", 2, "202403", nat(crit_mode, {{"CRIT_EX", Value("dm1")}}), {2108}, ksg("st01.001")},
          {"without a billing group", 2, "202406", nat(crit_mode, {{"CRIT_EX", Value("dm1")}}), {2081},
           [](CheckArgs& a) { a.ctx.record.CYM2 = a.loop.period; }},
          {"items broken", 2, "202406", nat(modes("<ITEM><CRIT>dm1</CRIT>")), {2082}, ksg("st01.001")},
          {"both named", 2, "202406", nat(modes(item("<CRIT>dm1</CRIT><VID_VME>A25.30.033</VID_VME><MODE>1</MODE>"))),
           {2091}, ksg("st01.001")},
          {"neither named, next item still read", 2, "202406",
           nat(modes(item("<MODE>1</MODE>") + item("<CRIT>dm1</CRIT><MODE>1</MODE>")), {{"CRIT_EX", Value("dm1")}}),
           {2091}, ksg("st01.001")},
          {"criterion unknown", 2, "202406", nat(modes(item("<CRIT>zz9</CRIT><MODE>1</MODE>"))), {2087},
           ksg("st01.001")},
          {"criterion without the tag", 2, "202406", nat(modes(item("<CRIT>it1</CRIT><MODE>1</MODE>"))), {2088},
           ksg("st01.001")},
          {"criterion not in CRIT_EX", 2, "202406", nat(crit_mode), {2089}, ksg("st01.001")},
          {"criterion twice", 2, "202406",
           nat(modes(item("<CRIT>dm1</CRIT><MODE>1</MODE>") + item("<CRIT>dm1</CRIT><MODE>2</MODE>")),
               {{"CRIT_EX", Value("dm1")}}),
           {2090}, ksg("st01.001")},
          {"mode missing", 2, "202406", nat(modes(item("<CRIT>dm1</CRIT>")), {{"CRIT_EX", Value("dm1")}}), {2092},
           ksg("st01.001")},
          {"mode 12", 2, "202406", nat(modes(item("<CRIT>dm1</CRIT><MODE>12</MODE>")), {{"CRIT_EX", Value("dm1")}}),
           {2093}, ksg("st01.001")},
          {"mode 3 of a criterion", 2, "202406", nat(modes(item("<CRIT>dm1</CRIT><MODE>3</MODE>")), {{"CRIT_EX", Value("dm1")}}),
           {2097}, ksg("st01.001")},
          {"sh9003 mode 2", 2, "202406",
           nat(modes(item("<CRIT>sh9003</CRIT><MODE>2</MODE>")), {{"CRIT_EX", Value("sh9003")}}), {2095},
           ksg("st01.001")},
          {"service", 2, "202406", nat(modes(item("<VID_VME>A25.30.033</VID_VME><MODE>2</MODE>"))), {}, with_service},
          {"service mode 3", 2, "202406", nat(modes(item("<VID_VME>A25.30.033</VID_VME><MODE>3</MODE>"))), {2094},
           with_service},
          {"service without the tag", 2, "202406", nat(modes(item("<VID_VME>A16.20.001</VID_VME><MODE>1</MODE>"))),
           {2084}, with_service},
          {"service unknown", 2, "202406", nat(modes(item("<VID_VME>A99.99.999</VID_VME><MODE>1</MODE>"))), {2083},
           with_service},
      },
      PCHNAT_ADD);
  (void)crit;
  (void)no_change;
}

// Runs a check on record 1 of built records and gives the context.
struct Direct {
  // Holds the context, the reference tables and the files. It must live as long as wa and the
  // classifier pointer are used, since both lead into it.
  testkit::LoopHarness h;
  storage::WorkArea* wa = nullptr;
  // The number 55 and the period go to the harness, and run() later takes the period back from its
  // context. The records' own period is set separately by their builders, so callers pass the same
  // month twice.
  Direct(int nvid, const char* period, const std::vector<RecordBuilder>& records)
      : h(nvid, 55, period) {
    testkit::onko_classifiers(h.ws, h.dir.path());
    // Points into this object's own harness, so a copied Direct would still refer to the original.
    // Build it where it is used and do not copy it.
    h.ref.classifiers = &h.ws;
    auto made = testkit::make_working_copy(h.ws, h.dir.path(), records);
    // EXPECT is used because gtest's ASSERT macros cannot be used in a constructor.
    EXPECT_TRUE(made.ok());
    wa = *made;
    // The check sees the record the work area stands on. The other records of the list are there
    // only as neighbours, such as the rest of a stay.
    EXPECT_TRUE(wa->go_to(1).ok());
  }
  // Fills the loop state and context from record 1, lets the case alter them, calls the check once
  // and returns its codes in the order they were recorded. AERR is not emptied first, so the tests
  // build a new Direct for each call.
  std::vector<int> run(CheckFn check, const std::function<void(CheckArgs&)>& before) {
    RecordView rec(*wa);
    LoopState loop;
    loop.period = h.ctx.run.CYEARMONTH;
    loop.usl_ok = rec.n("USL_OK");
    loop.place = rec.n("PLACE");
    h.ctx.record.DDATE_END = rec.date("DATE_END");
    // A fixed date in place of today's, so that the results do not depend on the day the tests
    // run.
    CheckArgs a{h.ctx, rec, h.ref, loop, xbase::stod("20260101")};
    // Must come after the filling above: ksg() copies loop.period, and a setup may replace values
    // just read from the record.
    before(a);
    EXPECT_TRUE(check(a).ok());
    std::vector<int> got;
    for (const AERRELEM& e : h.ctx.record.AERR) got.push_back(e.code);
    return got;
  }
};

// Looks at what the check leaves behind, beyond its error codes. Accepted items are split into a
// criterion list and a service list, and the third number is the item's place in NAT_ADD: dm1 is
// item 1, the service item 2 and sh9003 item 3, so the criterion list holds places 1 and 3.
TEST(AdditionalAttributes, AcceptedModesReachTheBillingGroup) {
  RecordBuilder b(2, 55, "202406");
  // Both criteria have to be listed here, joined by an underscore, or their items would be refused
  // with 2089.
  b.set("CRIT_EX", Value("dm1_sh9003"));
  b.set("NAT_ADD", Value(modes(item("<CRIT>dm1</CRIT><MODE>2</MODE>") + item("<VID_VME>A25.30.033</VID_VME><MODE>1</MODE>") +
                               item("<CRIT>sh9003</CRIT><MODE>1</MODE>"))));
  // Named, not temporary, because the context inside it is read after the run.
  Direct d(2, "202406", {b});
  EXPECT_EQ(d.run(PCHNAT_ADD, with_service), std::vector<int>{});
  const ImportRecord& r = d.h.ctx.record;
  EXPECT_EQ(r.ACRIT_MODE, (std::vector<DrugMode>{{"dm1", 2, 1}, {"sh9003", 1, 3}}));
  EXPECT_EQ(r.AMEDUS_MODE, (std::vector<DrugMode>{{"A25.30.033", 1, 2}}));
}

// The count is due when a stay mixes high-tech care with other care, and it covers the whole stay:
// with two high-tech records and one other, 3 is right and 2 gives 2177. A text such as x3 is
// refused with the same code.
TEST(AdditionalAttributes, CasesOfAHighTechStay) {
  // Three records of one stay: two of high-tech care, one not.
  auto stay = [](const char* count, const char* period = "202412") {
    std::vector<RecordBuilder> records;
    for (int i = 0; i < 3; ++i) {
      RecordBuilder b(2, 55, period);
      // The record identifiers differ while GUID2 is shared, which is what makes the three records
      // one stay.
      b.set("GUID1", Value("G" + std::to_string(i))).set("GUID2", Value("S1"));
      b.set("VIDPOM", Value(i < 2 ? 32 : 31)).set("HMP_ID", Value(i < 2 ? 5 : 0));
      // Only the first record carries the count, since that is the one run() checks. A null count
      // leaves the tag out altogether, which gives 2176.
      if (i == 0 && count) b.set("NAT_ADD", Value(S("<CNT_SL>") + count + "</CNT_SL>"));
      records.push_back(b);
    }
    return records;
  };
  auto ignore = [](CheckArgs&) {};
  EXPECT_EQ(Direct(2, "202412", stay("2")).run(PCHNAT_ADD, ignore), std::vector<int>{2177});
  EXPECT_EQ(Direct(2, "202412", stay("3")).run(PCHNAT_ADD, ignore), std::vector<int>{});
  EXPECT_EQ(Direct(2, "202412", stay("x3")).run(PCHNAT_ADD, ignore), std::vector<int>{2177});
  EXPECT_EQ(Direct(2, "202412", stay(nullptr)).run(PCHNAT_ADD, ignore), std::vector<int>{2176});
  // The wrong count 2 passes here because in period 202410 the rule is not yet applied; in 202412
  // it gives 2177.
  EXPECT_EQ(Direct(2, "202410", stay("2", "202410")).run(PCHNAT_ADD, ignore), std::vector<int>{});
  // All of high-tech care: no count is due.
  std::vector<RecordBuilder> all = stay("3");
  // With the third record turned to care type 32 the stay is no longer mixed, so even the true
  // count of 3 is refused with 2175.
  all[2].set("VIDPOM", Value(32));
  EXPECT_EQ(Direct(2, "202412", all).run(PCHNAT_ADD, ignore), std::vector<int>{2175});
  // An ordinary stay, and a visit.
  RecordBuilder plain(2, 55, "202412");
  plain.set("NAT_ADD", Value("<CNT_SL>1</CNT_SL>"));
  EXPECT_EQ(Direct(2, "202412", {plain}).run(PCHNAT_ADD, ignore), std::vector<int>{2175});
}

// --- Classification criteria -------------------------------------------------

// A billing-group stay of model 11 started on 02.03.2024 (the kit's hospital
// record of the month), of the group.
std::function<void(RecordBuilder&)> criteria(S list, std::vector<std::pair<S, Value>> more = {}) {
  // Put at the front so that a MODEL_ID in the extra fields is set later and wins; the case under
  // model 10 needs this to get its 1827.
  more.insert(more.begin(), {"MODEL_ID", Value(11)});
  more.emplace_back("CRIT_EX", Value(list));
  return fields(more);
}
Value born(const char* d) { return Value(xbase::stod(d)); }

// The number at the end of a criterion often matters as much as its letters. The criterion irs1
// belongs to group st36.025 and irs2 to st36.026, and age separates them: a baby born on
// 01.02.2024 is one month old at the start on 02.03.2024, so irs1 passes and irs2 gives 2075. The
// upper age limit of irs1 is tested from 202403 and not in 202402.
TEST(ClassificationCriteria, ByType) {
  run_direct(
      {
          {"irs1 for a baby of 2 months and 10 days", 2, "202403", criteria("irs1", {{"DATE", born("20231223")}}),
           {2074}, ksg("st36.025")},
          {"irs1 for a baby of 1 month", 2, "202403", criteria("irs1", {{"DATE", born("20240201")}}), {},
           ksg("st36.025")},
          {"irs1 for 2 months and 10 days before 202403", 2, "202402", criteria("irs1", {{"DATE", born("20231123")}}),
           {}, ksg("st36.025")},
          {"irs1 on another group", 2, "202403", criteria("irs1", {{"DATE", born("20240201")}}), {1926},
           ksg("st36.026")},
          {"irs2 for a baby of 1 month", 2, "202403", criteria("irs2", {{"DATE", born("20240201")}}), {2075},
           ksg("st36.026")},
          {"irs1 under model 10", 2, "202403", criteria("irs1", {{"MODEL_ID", Value(10)}}), {1827}, ksg("st36.025")},
          {"intensive care without days", 2, "202406", criteria("it1", {{"BED_REAN", Value(0)}}), {1068},
           ksg("st01.001")},
          {"two intensive-care criteria", 2, "202406", criteria("it1_it2", {{"BED_REAN", Value(2)}}), {1607},
           ksg("st01.001")},
          {"rehabilitation without the tag", 2, "202406", criteria("rb3"), {1067}, ksg("st01.001")},
          {"rehabilitation with the tag", 2, "202406", criteria("rb3"), {},
           [](CheckArgs& a) {
             ksg("st01.001")(a);
             // With this tag rb3 passes; the case before it differs only in lacking the tag and
             // gives 1067.
             a.ctx.record.CPARAM_EX = "{REABIL=1}";
           }},
          {"IVF without the specialty", 2, "202406", criteria("ivf2"), {1657}, ksg("st01.001")},
          {"IVF of another stage", 2, "202406", criteria("ivf2"), {1658},
           [](CheckArgs& a) {
             ksg("st01.001")(a);
             // The tag must agree with the number in the criterion: ivf2 against IVF=3 gives 1658,
             // and with no tag at all the code is 1657.
             a.ctx.record.CPARAM_EX = "{IVF=3}";
           }},
          {"trauma without trauma", 2, "202406", criteria("pt1"), {1663}, ksg("st01.001")},
          {"supt02 without kidney disease before March 2024", 2, "202402", criteria("supt02"), {1946}, ksg("st19.163")},
          {"supt02 with kidney disease before March 2024", 2, "202402", criteria("supt02", {{"COD_MKB1", Value("N18.4")}}),
           {}, ksg("st19.163")},
          {"supt02 on a group out of range", 2, "202406", criteria("supt02"), {1945}, ksg("st01.001")},
          {"type 58 with 3 days", 2, "202406", criteria("rn58", {{"BED_REAN", Value(3)}}), {2212}, ksg("st01.001")},
          {"type 50 with 9 bed days", 2, "202406", criteria("bd50"), {2213}, ksg("st01.001")},
          {"unknown", 2, "202406", criteria("zz9"), {1066}, ksg("st01.001")},
          {"on a record without a billing group", 2, "202406", criteria("it1"), {1065}},
          {"none on an IVF record", 2, "202406", criteria(""), {1665},
           [](CheckArgs& a) {
             ksg("st01.001")(a);
             // The reverse demand: a record marked for IVF with an empty criterion list gives
             // 1665.
             a.ctx.record.CPARAM_EX = "{IVF=2}";
           }},
      },
      PCHCRIT_EX);
}

// These rules come from tags on the criterion's own directory row. For ms1 two of A16.20.001 are
// needed, so the list with ~2 passes and the list with a single one gives 2210. For ag1 the range
// is 18-65, so a patient of 40 passes and one of 73 gives 2211.
TEST(ClassificationCriteria, TagsOfTheCriterion) {
  // The criterion check runs alone here, so the recorded mode reaches it through the NAT_ADD field
  // and not through an earlier call of PCHNAT_ADD.
  const S modes_dm1 = "<DRUG_MODE2><ITEM><CRIT>dm1</CRIT><MODE>1</MODE></ITEM></DRUG_MODE2>";
  run_direct(
      {
          {"drug mode not recorded", 2, "202406", criteria("dm1"), {2099}, ksg("st01.001")},
          {"drug mode recorded", 2, "202406", criteria("dm1", {{"NAT_ADD", Value(modes_dm1)}}), {}, ksg("st01.001")},
          {"drug mode before 202404", 2, "202403", criteria("dm1"), {}, ksg("st01.001")},
          {"services given", 2, "202406", criteria("ms1"), {}, ksg("st01.001", "A16.20.001~2_B01.001.001")},
          {"services short", 2, "202406", criteria("ms1"), {2210}, ksg("st01.001", "A16.20.001_B01.001.001")},
          {"age of 73 outside 18-65", 2, "202406", criteria("ag1"), {2211}, ksg("st01.001")},
          {"age of 40 inside 18-65", 2, "202406", criteria("ag1", {{"DATE", born("19840101")}}), {}, ksg("st01.001")},
          {"age range malformed", 2, "202406", criteria("agx", {{"DATE", born("19840101")}}), {2211}, ksg("st01.001")},
          {"specialty's ages do not govern", 2, "202406", criteria("ag1", {{"DATE", born("19840101")}}), {},
           [](CheckArgs& a) {
             ksg("st01.001")(a);
             // A patient of 40 is outside 0-17, so this case would fail if the specialty's range
             // were applied in place of the criterion's 18-65.
             a.ctx.record.CPARAM_EX = "{AGE=0-17}";
           }},
      },
      PCHCRIT_EX);
}

}  // namespace
}  // namespace lorgis::import

namespace lorgis::import {
namespace {

// --- Oncology follow-up ------------------------------------------------------

S stim(S inner) { return "<STIMULZR>" + inner + "</STIMULZR>"; }

// A cancer outpatient visit of a C file.
std::function<void(RecordBuilder&)> c_file(S text, const char* file = "CM550001T55_2204") {
  // The file name keeps its default ending of 2204 even in cases of other months; the period of
  // the case decides which rules apply.
  return testkit::with({{"STIMULZR", Value(text)}, {"XFILE", Value(file)}, {"USL_OK", Value(3)}});
}
// A component (DETAIL 1) of a type 1 examination on suspicion of cancer,
// whose NAZ gave referral 1.
std::function<void(RecordBuilder&)> component(S text, int ds_onk = 1) {
  return testkit::with({{"STIMULZR", Value(text)}, {"XFILE", Value("DP550001T55_2208")}, {"DISP_TYP", Value(1)},
                        {"DETAIL", Value(1)}, {"DS_ONK", Value(ds_onk)}});
}
// Repeats the examination type in the loop state and supplies the referral list that a NAZ_N is
// compared with. Number 1 is its only entry, so a NAZ_N of 2 gives 1869 in August 2022.
void referral1(CheckArgs& a) {
  a.loop.disp_typ = 1;
  a.ctx.record.ANAZ_N_R = {{1, 1}};
}
// PCHSTIMULZR takes the period as a second argument, so this wrapper gives it the one-argument
// shape that run_direct calls.
Status followup(CheckArgs& a) { return PCHSTIMULZR(a, a.loop.period); }

// The set of allowed tags shrinks with time: a TNM code passes in 202202 and gives 1867 in 202302,
// and a diagnosis date gives 1872 in 202204. The organisation of the diagnosis is tested as text
// and by date: 99 passes on 10.01.2022, but 00099 is refused, and so is 99 on 31.12.2009. The case
// that is no cancer visit changes only loop.usl_ok, so the loop state decides there, not the
// stored field.
TEST(OncologyFollowUp, TagsBeforeAndAfter202203) {
  run_direct(
      {
          {"morphology found", 1, "202202", c_file(stim("<MKB_O>8140</MKB_O>")), {}},
          {"morphology unknown", 1, "202202", c_file(stim("<MKB_O>9999</MKB_O>")), {1738}},
          {"diagnosis date on 30 February", 1, "202202", c_file(stim("<MKB_O>8140</MKB_O><DATE_DS>2022-02-30</DATE_DS>")),
           {1842}},
          {"diagnosis MO valid on the date", 1, "202202",
           c_file(stim("<MKB_O>8140</MKB_O><DATE_DS>2022-01-10</DATE_DS><LPU_DS>99</LPU_DS>")), {}},
          {"diagnosis MO is a territory", 1, "202202",
           c_file(stim("<MKB_O>8140</MKB_O><DATE_DS>2022-01-10</DATE_DS><LPU_DS>500</LPU_DS>")), {1746}},
          {"diagnosis MO before its inclusion", 1, "202202",
           c_file(stim("<MKB_O>8140</MKB_O><DATE_DS>2009-12-31</DATE_DS><LPU_DS>99</LPU_DS>")), {1746}},
          {"diagnosis MO unknown", 1, "202202",
           c_file(stim("<MKB_O>8140</MKB_O><DATE_DS>2022-01-10</DATE_DS><LPU_DS>1234</LPU_DS>")), {1746}},
          {"diagnosis MO of five digits", 1, "202202",
           c_file(stim("<MKB_O>8140</MKB_O><DATE_DS>2022-01-10</DATE_DS><LPU_DS>00099</LPU_DS>")), {1746}},
          {"doctor on a visit", 1, "202202", c_file(stim("<MKB_O>8140</MKB_O><IDDOKT>112-233-445 95</IDDOKT>")), {1732}},
          {"TNM found", 1, "202202", c_file(stim("<MKB_O>8140</MKB_O><KOD_TNM>101</KOD_TNM>")), {}},
          {"diagnosis date in 202204", 1, "202204", c_file(stim("<MKB_O>8140</MKB_O><DATE_DS>2022-04-05</DATE_DS>")),
           {1872}},
          {"TNM from 202301", 1, "202302", c_file(stim("<MKB_O>8140</MKB_O><KOD_TNM>101</KOD_TNM>")), {1867}},
          {"no morphology from 202207", 1, "202208", c_file(stim("<DATE_SOGL>2022-08-01</DATE_SOGL>")), {1875, 1866}},
          {"tag twice", 1, "202202", c_file(stim("<MKB_O>8140</MKB_O>") + stim("")), {1758}},
          {"H file", 1, "202204", c_file(stim("<MKB_O>8140</MKB_O>"), "HM550001T55_2204"), {1863}},
          {"inter-territorial", 1, "202204", c_file(stim("<MKB_O>8140</MKB_O>")), {1862},
           [](CheckArgs& a) { a.ctx.run.LMTR = true; }},
          {"C file, not a cancer visit", 1, "202204",
           c_file(stim("<MKB_O>8140</MKB_O>")), {1865}, [](CheckArgs& a) { a.loop.usl_ok = 1; }},
          {"empty on a component on suspicion", 1, "202208", component(""), {1860}, referral1},
          {"on a final record", 1, "202208", component(stim("<NAZ><NAZ_N>1</NAZ_N></NAZ>"), 0), {1899}, referral1},
      },
      followup);
}

// A referral number is compared as written, so 01 is refused with 1750 although it equals 1. A
// doctor's number is refused outright in 202208 with 1901, while in 202202 its length is tested:
// ten digits give 1752.
TEST(OncologyFollowUp, Referrals) {
  // Lies on or after the start of the kit's record, whereas 2022-08-01 lies before it and gives
  // 1846.
  const S date = "<NAZ_DATE>2022-08-10</NAZ_DATE>";
  run_direct(
      {
          {"referral 1", 1, "202208", component(stim("<NAZ><NAZ_N>1</NAZ_N>" + date + "</NAZ>")), {}, referral1},
          {"number not in NAZ", 1, "202208", component(stim("<NAZ><NAZ_N>2</NAZ_N>" + date + "</NAZ>")), {1869},
           referral1},
          {"number twice", 1, "202208",
           component(stim("<NAZ><NAZ_N>1</NAZ_N>" + date + "</NAZ><NAZ><NAZ_N>1</NAZ_N>" + date + "</NAZ>")), {1750},
           referral1},
          {"number 01", 1, "202208", component(stim("<NAZ><NAZ_N>01</NAZ_N>" + date + "</NAZ>")), {1750}, referral1},
          {"number abc", 1, "202208", component(stim("<NAZ><NAZ_N>abc</NAZ_N>" + date + "</NAZ>")), {1750}, referral1},
          {"doctor from 202207", 1, "202208",
           component(stim("<NAZ><NAZ_N>1</NAZ_N><NAZ_IDDOKT>11223344595</NAZ_IDDOKT>" + date + "</NAZ>")), {1901},
           referral1},
          {"date missing", 1, "202208", component(stim("<NAZ><NAZ_N>1</NAZ_N></NAZ>")), {1755}, referral1},
          {"month 13", 1, "202208", component(stim("<NAZ><NAZ_N>1</NAZ_N><NAZ_DATE>2022-13-01</NAZ_DATE></NAZ>")),
           {1846}, referral1},
          {"before the start", 1, "202208",
           component(stim("<NAZ><NAZ_N>1</NAZ_N><NAZ_DATE>2022-08-01</NAZ_DATE></NAZ>")), {1846}, referral1},
          {"no referral element", 1, "202208", component(stim("<MKB_X>1</MKB_X>")), {1900}, referral1},
          {"broken element", 1, "202208", component(stim("<NAZ><NAZ_N>1</NAZ_N>")), {1757}, referral1},
          {"second number first before 202203", 1, "202202",
           component(stim("<NAZ><NAZ_N>2</NAZ_N><NAZ_IDDOKT>11223344595</NAZ_IDDOKT>" + date + "</NAZ>")), {1750},
           referral1},
          {"doctor's number short before 202207", 1, "202202",
           component(stim("<NAZ><NAZ_N>1</NAZ_N><NAZ_IDDOKT>1122334459</NAZ_IDDOKT>" + date + "</NAZ>")), {1752},
           referral1},
      },
      followup);
}

}  // namespace
}  // namespace lorgis::import
