/*
 * Feeds records with chosen diagnoses through the import loop and compares the error codes, detail
 * texts and flags that result. Most tests fill a LoopHarness with reference data, build one
 * record, run the loop and then read the findings from ctx.record.AERR, so reference entries have
 * to be added before the run. The larger tables go through run_mkb_cases, which keeps just the
 * codes listed in diagnosis_codes. A few functions are called directly, with the state they read
 * set by the test. Many cases come in pairs on either side of a month, because the period decides
 * which rule applies.
 */
#include <gtest/gtest.h>

#include <functional>

#include "import/checks/care/diagnosis_checks.h"
#include "import/error_list.h"
#include "import/kit/record_view.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "test_kit.h"

namespace lorgis::import {
namespace {

// The cases sit on the edges of the ranges: C codes, D05.1 and D09, and D45 to D47.9 are
// malignant, while D10.0, D44.9 and D48 just outside are not. A bare 'C' is enough, but 'D4' is
// too short to place, and lower case does not match.
TEST(DiagnosisChecks, MalignantMainDiagnosis) {
  struct Case {
    const char* ds;
    bool malignant;
  } cases[] = {
      {"C50.9", true}, {"C", true},      {"D05.1", true}, {"D09", true},  {"D10.0", false}, {"D44.9", false},
      {"D45", true},   {"D46.3", true},  {"D47.9", true}, {"D48", false}, {"I10", false},   {"", false},
      {"c50", false},  {"D4", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FDS_ONKO(c.ds), c.malignant) << c.ds;
}

// A fresh harness per diagnosis means the flag cannot be left over from the previous one.
TEST(DiagnosisChecks, TheLoopSetsTheMalignantFlagForEveryRecord) {
  for (auto [ds, flag] : {std::pair{"C18.7", true}, std::pair{"J06.9", false}}) {
    testkit::LoopHarness h(1, 55, "202405");
    auto r = h.run({testkit::RecordBuilder(1, 55, "202405").set("COD_MKB", xbase::Value(ds))});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(h.ctx.record.LDS_ONKO, flag) << ds;
  }
}

// COD_MKB1 and COD_MKB2 are lists joined by '_'. The main diagnosis is looked for in both, giving
// 739 or 740, and an item found in both lists gives 1586. I10 also counts as found when the list
// holds the narrower I10.0.
TEST(DiagnosisChecks, MainDiagnosisAmongTheOthers) {
  auto lists = [](const char* main, const char* mkb1, const char* mkb2) {
    // Captures by value, as the function is called after lists has returned.
    return [=](testkit::RecordBuilder& b) { b.set("COD_MKB", main).set("COD_MKB1", mkb1).set("COD_MKB2", mkb2); };
  };
  testkit::run_cases({
      {"apart", 1, "202405", lists("J06.9", "I10", "E11.9"), {}},
      {"I10 against I10.0 is contained", 1, "202405", lists("I10", "I10.0", ""), {739}},
      {"main among complications", 1, "202405", lists("J06.9", "", "J06.9"), {740}},
      {"accompanying among complications", 1, "202405", lists("J06.9", "I10_E11.9", "E11.9"), {1586}},
  });
}

// The detail names the shared item, then quotes both fields whole.
TEST(DiagnosisChecks, AccompanyingAmongComplicationsNamesTheCode) {
  testkit::LoopHarness h(1, 55, "202405");
  ASSERT_TRUE(h.run({testkit::RecordBuilder(1, 55, "202405").set("COD_MKB1", "I10_E11.9").set("COD_MKB2", "E11.9")}).ok());
  ASSERT_EQ(h.ctx.record.AERR.size(), 1u);
  EXPECT_EQ(h.ctx.record.AERR[0].detail, ":  'E11.9' (Cod_Mkb1='I10_E11.9'), (Cod_Mkb2='E11.9')");
}

// For both flags the value 2 is refused, with 989 and 1237. A first-established mark also needs a
// main diagnosis: with COD_MKB blank the record gets 1071 on top of 71, the code for the blank
// field itself.
TEST(DiagnosisChecks, FirstEstablishedAndSuspicionOfCancer) {
  auto set = [](const char* f, int v) { return [=](testkit::RecordBuilder& b) { b.set(f, v); }; };
  testkit::run_cases({
      {"first established", 1, "202405", set("DS1_PR", 1), {}},
      {"first established 2", 1, "202405", set("DS1_PR", 2), {989}},
      {"first established without diagnosis", 1, "202405",
       [](testkit::RecordBuilder& b) { b.set("DS1_PR", 1).set("COD_MKB", ""); }, {71, 1071}},
      {"suspicion 2", 1, "202405", set("DS_ONK", 2), {1237}},
  });
}

namespace {

using testkit::RecordBuilder;
using xbase::Value;

// The codes of the diagnosis checks among those a record got (other
// checks of a case's record may add their own).
std::vector<int> diagnosis_codes(const std::vector<int>& all) {
  // A code missing from this list is dropped before the comparison, so a new code must be added
  // here before a case in the tables can expect it. 739, 740 and 1586 are absent because their
  // tests do not use this filter.
  static const std::vector<int> kMine = {71,   209,  285,  286,  394,  558,  811,  929,  987,  988,  992,  1165, 1166,
                                         1181, 1211, 1212, 1213, 1345, 1366, 1367, 1374, 1449, 1452, 1610, 1611, 1615,
                                         1637, 1763, 1764, 1765, 1766, 1767, 1768, 1786, 1787, 1847, 1848, 1849, 1850,
                                         1851, 1852, 1853, 1951, 1954, 1964, 1965, 1966, 1967, 1973, 1974, 1975, 1976,
                                         2061, 2103, 2119, 2120, 2170};
  return testkit::codes_among(all, kMine);
}

// One row of a table: the record function changes a default record, and setup, last and optional,
// changes the reference data. Either may be empty. The period is written as year and month, and
// shifting it by one month is how a case crosses a rule's start.
struct MkbCase {
  const char* name;
  int nvid;
  const char* period;
  std::function<void(RecordBuilder&)> record;
  std::vector<int> codes;
  std::function<void(testkit::LoopHarness&)> setup = {};
};

// Runs each case in its own harness, so reference entries and findings do not carry over to the
// next.
void run_mkb_cases(const std::vector<MkbCase>& cases) {
  for (const MkbCase& c : cases) {
    testkit::LoopHarness h(c.nvid, 55, c.period);
    // Codes the cases need to be known. J99.99 must stay out, since the cases for an unknown code
    // expect 286 from it.
    for (const char* code : {"K58", "K58.0", "R99", "C53", "Z72.0", "F20.0", "P05.1"})
      testkit::add_diagnosis(h.ref, {.code = code});
    // Runs after the common codes, so a case can give one of them other properties, as with K58.0
    // and the value "0" that leads to 209.
    if (c.setup) c.setup(h);
    RecordBuilder b(c.nvid, 55, c.period);
    if (c.record) c.record(b);
    ASSERT_TRUE(h.run({b}).ok()) << c.name;
    EXPECT_EQ(diagnosis_codes(h.mek_codes()), c.codes) << c.name << "\n" << h.list(1);
    // Goes over the unfiltered findings: a code raised by another check must also have its entry
    // in the error table.
    for (const AERRELEM& e : h.ctx.record.AERR) EXPECT_NE(find_error_code(e.code), nullptr) << c.name << ": " << e.code;
  }
}

auto set(std::vector<std::pair<std::string, Value>> fields) { return testkit::with(std::move(fields)); }

// The summary record of a dispensary case of type 1.
auto summary(const char* mkb1) {
  // C_ZAB is cleared because a summary that states it gets 1787, which would add to the codes the
  // cases look for.
  return set({{"DISP_TYP", Value(1)}, {"DISP_SPEC", Value(27)}, {"ISHOD", Value(6)}, {"DISP_LEVEL", Value(1)},
              {"C_ZAB", Value(0)}, {"COD_MKB1", Value(mkb1)}});
}

// Copies both strings into the returned function, which runs later, inside run_mkb_cases.
auto with_tags(std::string code, std::string tags) {
  return [=](testkit::LoopHarness& h) { testkit::add_diagnosis(h.ref, {code, tags}); };
}

}  // namespace

// In a dispensary summary an accompanying diagnosis carries suffixes, as in 'I10~F=1~D=3'. D of 2
// or 3 passes and 4 gives 1213, as does a malformed suffix or a repeated code such as
// 'I10~D=2_I10~D=3'. An item with no suffix gives 1212, even when its neighbour has one. Outside a
// summary a suffix is itself the error, 1211.
TEST(DiagnosisChecks, CodesByMode) {
  // With P_OTK set, the empty list gives 987 and not 1212. The last case shows that doubled
  // separators, a trailing one and a repeated I10 raise no code on an ordinary record.
  run_mkb_cases({
      {"clean", 1, "202405", {}, {}},
      {"no main diagnosis", 1, "202405", set({{"COD_MKB", Value("")}}), {71}},
      {"unknown code", 1, "202405", set({{"COD_MKB", Value("J99.99")}}), {286}},
      {"unknown accompanying code", 1, "202405", set({{"COD_MKB1", Value("I10_J99.99")}}), {286}},
      {"unknown preliminary code", 1, "202405", set({{"COD_MKB0", Value("J99.99")}}), {286}},
      {"dot dropped before 202205", 1, "202204", set({{"COD_MKB", Value("K58.")}}), {}},
      {"dot kept from 202205", 1, "202205", set({{"COD_MKB", Value("K58.")}}), {286}},
      {"suffix on an ordinary record", 1, "202405", set({{"COD_MKB1", Value("I10~D=2")}}), {1211}},
      {"suffix on the main diagnosis", 1, "202405", set({{"COD_MKB", Value("I10~D=2")}}), {1211}},
      {"dispensary summary I10~D=2", 1, "202405", summary("I10~D=2"), {}},
      {"dispensary summary I10~F=1~D=3", 1, "202405", summary("I10~F=1~D=3"), {}},
      {"dispensary summary I10~D=4", 1, "202405", summary("I10~D=4"), {1213}},
      {"dispensary summary I10", 1, "202405", summary("I10"), {1212}},
      {"dispensary summary one item without", 1, "202405", summary("I10~D=2_E11.9"), {1212}},
      {"dispensary summary repeated code", 1, "202405", summary("I10~D=2_I10~D=3"), {1213}},
      {"dispensary summary off the shapes", 1, "202405", summary("I10~X=2"), {1213}},
      {"dispensary summary, several tildes in one item", 1, "202405", summary("I10~~D=2"), {1213}},
      {"dispensary component with accompanying", 1, "202405",
       [](RecordBuilder& b) { summary("I10~D=2")(b); b.set("DETAIL", 1); }, {992}},
      {"refusal of the dispensary case", 1, "202405",
       [](RecordBuilder& b) { summary("")(b); b.set("P_OTK", 1); }, {987}},
      {"repeated and trailing separators are normalised", 1, "202405", set({{"COD_MKB1", Value("I10__E11.9_I10_")}}), {}},
  });
}

// Neighbouring cases differ in one condition. K58.0 marked "0" passes in 202206 and gives 209 in
// 202207. K58 with subcodes passes at a polyclinic in 202410 and gives 285 in 202411, while in
// hospital it gives 285 already in 202405 and in an ambulance call none. R99 in hospital passes
// with RSLT 5 and otherwise gives 1181.
TEST(DiagnosisChecks, MainDiagnosisRules) {
  // The cases about a man do not set the sex, so they depend on the default patient of
  // RecordBuilder. For C53 the code changes from 1847 in 202305 to 1974 in 202306, where the tag
  // {W=2} on the diagnosis decides. The birth date 2021-03-01 makes the patient 3 in May 2024.
  run_mkb_cases({
      {"not paid in the territory", 1, "202405", set({{"COD_MKB", Value("K58.0")}}), {209},
       [](testkit::LoopHarness& h) { testkit::add_diagnosis(h.ref, {"K58.0", "", "0"}); }},
      {"fixed list accepted before 202207", 1, "202206", set({{"COD_MKB", Value("K58.0")}}), {},
       [](testkit::LoopHarness& h) { testkit::add_diagnosis(h.ref, {"K58.0", "", "0"}); }},
      {"fixed list refused from 202207", 1, "202207", set({{"COD_MKB", Value("K58.0")}}), {209},
       [](testkit::LoopHarness& h) { testkit::add_diagnosis(h.ref, {"K58.0", "", "0"}); }},
      {"mental disorder outside its group", 1, "202405", set({{"COD_MKB", Value("F20.0")}}), {1452}},
      {"Z72.0 outside dispensary care from 202404", 1, "202405", set({{"COD_MKB", Value("Z72.0")}}), {2119, 1165}},
      {"Z72.0 outside dispensary care before 202404", 1, "202403", set({{"COD_MKB", Value("Z72.0")}}), {1449, 1165}},
      {"Z72.0 on a psychologist's visit: only the purpose and the pairing", 1, "202405",
       set({{"COD_MKB", Value("Z72.0")}, {"COD_SPEC", Value(700)}}), {1165, 2103},
       [](testkit::LoopHarness& h) { testkit::add_specialty(h.ref, 700, "{PSYCHOLOG=1}"); }},
      {"treatment visit with a Z diagnosis", 1, "202405", set({{"COD_MKB", Value("Z00.0")}}), {1165}},
      {"death diagnosis with result 5 in hospital", 2, "202405", set({{"COD_MKB", Value("R99")}, {"RSLT", Value(5)}}), {}},
      {"death diagnosis with result 1 in hospital", 2, "202405", set({{"COD_MKB", Value("R99")}}), {1181}},
      {"death diagnosis at a polyclinic", 1, "202405", set({{"COD_MKB", Value("R99")}}), {1181}},
      {"perinatal diagnosis of a 3-year-old", 1, "202405",
       set({{"COD_MKB1", Value("P05.1")}, {"DATE", Value(xbase::stod("20210301"))}}), {1765}},
      {"obstetric diagnosis of a man before 202306", 1, "202305", set({{"COD_MKB", Value("O99.8")}}), {1764}},
      {"female organ of a man in 202305", 1, "202305", set({{"COD_MKB", Value("C53")}}), {1847}},
      {"female organ of a man in 202306: the sex tag", 1, "202306", set({{"COD_MKB", Value("C53")}}), {1974},
       with_tags("C53", "{W=2}")},
      {"sex tag of a preliminary diagnosis", 1, "202405", set({{"COD_MKB0", Value("C53")}}), {1973},
       with_tags("C53", "{W=2}")},
      {"heading with subcodes at a polyclinic from 202411", 1, "202411", set({{"COD_MKB", Value("K58")}}), {285},
       [](testkit::LoopHarness& h) { testkit::add_diagnosis(h.ref, {"K58", "", "1", "1", 3}); }},
      {"heading with subcodes at a polyclinic before 202411", 1, "202410", set({{"COD_MKB", Value("K58")}}), {},
       [](testkit::LoopHarness& h) { testkit::add_diagnosis(h.ref, {"K58", "", "1", "1", 3}); }},
      {"heading with subcodes in hospital", 2, "202405", set({{"COD_MKB", Value("K58")}}), {285},
       [](testkit::LoopHarness& h) { testkit::add_diagnosis(h.ref, {"K58", "", "1", "1", 3}); }},
      {"heading with subcodes in an ambulance call", 4, "202405", set({{"COD_MKB", Value("K58")}}), {},
       [](testkit::LoopHarness& h) { testkit::add_diagnosis(h.ref, {"K58", "", "1", "1", 3}); }},
  });
}

// Pairing is demanded of a specialty that carries a tag such as {OPHTHAL=1}; 701 without a pair
// for the diagnosis gives 1964, and the default specialty is not examined.
TEST(DiagnosisChecks, SpecialtyPairing) {
  auto ophthalmology = [](testkit::LoopHarness& h) { testkit::add_specialty(h.ref, 701, "{OPHTHAL=1}"); };
  run_mkb_cases({
      {"ophthalmology without the pair", 1, "202405", set({{"COD_SPEC", Value(701)}}), {1964}, ophthalmology},
      {"ophthalmology with the pair", 1, "202405", set({{"COD_SPEC", Value(701)}}), {},
       [&](testkit::LoopHarness& h) {
         // The tag has to be set here too; without it 701 would be an ordinary specialty and the
         // case would pass without testing the pair.
         ophthalmology(h);
         testkit::add_specialty_diagnosis(h.ref, 701, "J06.9");
       }},
      {"an ordinary specialty is not paired", 1, "202405", {}, {}},
  });
  // A blank diagnosis or a blank date returns 0 even with empty reference data, so neither is
  // taken for a missing pair.
  EXPECT_EQ(CHSPECMKB(ReferenceData{}, 701, "", xbase::stod("20240510")), 0);
  EXPECT_EQ(CHSPECMKB(ReferenceData{}, 701, "J06.9", xbase::Date()), 0);
}

// C_ZAB is required in some records and forbidden in others: 1786 when it is missing, 1345 for an
// unknown value, 1787 or, in an ambulance call, 1374 when it should not be there. The hospital Z
// case does not set it and relies on the default record having one.
TEST(DiagnosisChecks, CharacterOfDisease) {
  // The visit with Z00.0 sets PURPOSE because the default purpose would add 1165 for a Z
  // diagnosis.
  run_mkb_cases({
      {"outpatient visit without it", 1, "202405", set({{"C_ZAB", Value(0)}}), {1786}},
      {"outpatient visit with an unknown one", 1, "202405", set({{"C_ZAB", Value(5)}}), {1345}},
      {"outpatient visit with a Z diagnosis needs none", 1, "202405",
       set({{"C_ZAB", Value(0)}, {"COD_MKB", Value("Z00.0")}, {"PURPOSE", Value("П"_cp)}}), {}},
      {"ambulance call with one", 4, "202405", set({{"C_ZAB", Value(1)}}), {1374}},
      {"dispensary summary with one", 1, "202405", [](RecordBuilder& b) { summary("")(b); b.set("C_ZAB", 1); }, {1787}},
      {"hospital Z diagnosis with one", 2, "202405", set({{"COD_MKB", Value("Z00.0")}}), {1787}},
      {"hospital malignant case without it", 2, "202405", set({{"COD_MKB", Value("C50.1")}, {"C_ZAB", Value(0)}}), {1786}},
  });
}

TEST(DiagnosisChecks, DotFixIsWrittenBackWithANote) {
  testkit::LoopHarness h(1, 55, "202204");
  // The code without the dot must be known, or the corrected value would be reported as unknown.
  testkit::add_diagnosis(h.ref, {.code = "K58"});
  ASSERT_TRUE(h.run({RecordBuilder(1, 55, "202204").set("COD_MKB", Value("K58."))}).ok());
  // Goes back to the record after the run to read what was stored, not what the loop held in
  // memory.
  ASSERT_TRUE(h.src->go_to(1).ok());
  EXPECT_EQ(RecordView(*h.src).text("COD_MKB"), "K58");
  EXPECT_NE(h.list(3).find("Корректировка поля COD_MKB ('K58.' -> 'K58')"_cp), std::string::npos) << h.list(3);
  EXPECT_EQ(h.ctx.record.CPARAM_EXMKB, "");
}

TEST(DiagnosisChecks, DetailsNameFieldAndItem) {
  testkit::LoopHarness h(1, 55, "202405");
  ASSERT_TRUE(h.run({RecordBuilder(1, 55, "202405").set("COD_MKB1", Value("I10_J99.99"))}).ok());
  // I10 is a known code, so the one finding belongs to J99.99; the detail gives the item first and
  // then the field with its whole value.
  ASSERT_EQ(h.ctx.record.AERR.size(), 1u);
  EXPECT_EQ(h.ctx.record.AERR[0].detail, " (J99.99 (COD_MKB1='I10_J99.99'))");
  // A second harness keeps the finding of the first record out of the search below.
  testkit::LoopHarness d(1, 55, "202405");
  ASSERT_TRUE(d.run({RecordBuilder(1, 55, "202405")
                         .set("DISP_TYP", 1).set("DISP_SPEC", 27).set("ISHOD", 6).set("DISP_LEVEL", 1).set("C_ZAB", 0)
                         .set("COD_MKB1", Value("I10~D=4"))}).ok());
  // The code is searched for because its position among the findings is not fixed here; the flag
  // makes the test fail if 1213 never appears, when the comparison in the loop would not run.
  bool found = false;
  for (const AERRELEM& e : d.ctx.record.AERR)
    if (e.code == 1213) {
      found = true;
      EXPECT_EQ(e.detail, "в идентификаторе D (поле PR_DS2_N в файле формата XML) неверно указаны сведения о диспансерном наблюдении '4'; I10~D=4 (COD_MKB1='I10~D=4')"_cp);
    }
  EXPECT_TRUE(found);
}

// A cancer suspicion where none may stand, and the thrombolysis team's
// diagnosis outside its pairs.
TEST(DiagnosisChecks, SuspicionAndThrombolysisCodes) {
  // The probes call one check without the loop, so the last function of each sets what the loop
  // would have prepared. The same Ds_Onk=1 gives 1507 on a record with detail 3 and 1508 on a
  // refused examination with disp_typ 1.
  auto suspicion = testkit::with({{"DS_ONK", Value(1)}});
  testkit::run_probes({
      {"suspicion on a dialysis service record", PCHDS_ONK, 1, suspicion, [](CheckArgs& a) { a.loop.detail = 3; },
       {{1507, "(Ds_Onk=1)"}}},
      {"suspicion on a refused examination", PCHDS_ONK, 1, testkit::with({{"DS_ONK", Value(1)}, {"P_OTK", Value(1)}}),
       [](CheckArgs& a) { a.loop.disp_typ = 1; }, {{1508, "(Ds_Onk=1)"}}},
      {"thrombolysis call of a diagnosis outside its pairs", [](CheckArgs& a) { return CHECKMKB(a, 1, "COD_MKB", "С"); }, 4,
       {},
       [](CheckArgs& a) {
         // The flag turns on the thrombolysis rule, and the month and end date are needed for the
         // dated lookup; the default diagnosis has no pair, so 775 comes with an empty detail.
         a.ctx.record.LTLT = true;
         a.ctx.record.CYM2 = "202405";
         a.ctx.record.DDATE_END = xbase::stod("20240510");
       },
       {{775, ""}}},
  });
}

}  // namespace
}  // namespace lorgis::import
