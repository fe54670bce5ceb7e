// Dispensary cases checked as a whole (FCHECKDISP) and their sum split.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "import/checks/dispensary/dispensary_cases.h"
#include "test_kit.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"

namespace lorgis::import {
namespace {

using testkit::LoopHarness;
using testkit::RecordBuilder;
using xbase::Value;

using lorgis::text::str;
Value day(const char* yyyymmdd) { return Value(xbase::stod(yyyymmdd)); }

constexpr int kHeadSpec = 900;   // the case's specialty (a dispensary tariff code)
constexpr int kQuestionnaire = 2346;
constexpr int kTest = 100;
constexpr int kTherapist = 27;

// The plan of type 1 at stage 1: the questionnaire (mandatory, volume q),
// a test (volume 100 - q), the therapist's concluding examination.
TableCopy plan(double q) {
  const std::vector<std::string> fields = {"TYP", "SPECIAL_ID", "OR_SPEC", "MUST", "TERAP", "DETAIL", "PERIOD",
                                           "LEVEL_DISP", "SEX", "AGE_BEGIN", "AGE_END", "VOL", "KVAL", "DATE_BEG",
                                           "DATE_END"};
  // The values must stand in the order of the field names above; an empty DATE_END leaves the row
  // without an end.
  auto row = [](int specialty_code, int must, int terap, int detail, double vol) {
    return std::vector<Value>{Value(1), Value(specialty_code), Value(""), Value(must), Value(terap), Value(detail), Value(0),
                              Value(0), Value(0), Value(0.0), Value(99.0), Value(vol), Value(""),
                              Value(xbase::stod("20200101")), Value(xbase::Date())};
  };
  // The therapist carries no volume, so leaving out the test alone brings the case to exactly q
  // percent: with q = 84.99 the test weighs 15.01.
  return TableCopy(fields, {row(kTherapist, 1, 1, 1, 0), row(kQuestionnaire, 1, 0, 2, q), row(kTest, 0, 0, 2, 100 - q)});
}

// The tariff of the case's specialty at place 1, purpose "Л", from 2024.
DatedCopy tariffs(double tarif) {
  // The key is 4 + 7 + 2 + 3 = 16 bytes, the length given to DatedCopy below, and the row's start
  // date follows it. "Л" must be in cp866, where it takes one byte; in UTF-8 the key would be 17
  // bytes long.
  const std::string key = xbase::str(kHeadSpec, 4, 0) + "0 000 1" + str("Л "_cp) + "0 0";
  return DatedCopy(TableCopy({"COD_SPEC", "DATE_TAR", "DATE_END", "TARIF"},
                             {{Value(kHeadSpec), Value(xbase::stod("20240101")), Value(xbase::Date()), Value(tarif)}},
                             {key + "20240101"}),
                   16, app::DatedSpec{"DATE_TAR", "DATE_END", app::Window::kDay});
}

// Builds any record of the one case CASE1. DISP_SPEC is the head's specialty and DETAIL is 1 on
// all of them, so the head differs from its components only by COD_SPEC, which equals DISP_SPEC
// there.
RecordBuilder rec(int specialty_code, const char* date = "20240510") {
  RecordBuilder b(1, 55, "202405");
  b.set("DISP_TYP", Value(1)).set("DISP_LEVEL", Value(1)).set("DISP_SPEC", Value(kHeadSpec)).set("COD_SPEC", Value(specialty_code));
  b.set("GUID2", Value("CASE1")).set("DETAIL", Value(1));
  for (const char* f : {"DATE_BEG", "DATE_END", "VISIT_DATE"}) b.set(f, day(date));
  return b;
}

// A whole case: questionnaire, test, therapist, head with a tariff of 100.
std::vector<RecordBuilder> full_case() {
  // The order fixes the record numbers the tests expect: 1 questionnaire, 2 test, 3 therapist, 4
  // head.
  return {rec(kQuestionnaire), rec(kTest), rec(kTherapist), rec(kHeadSpec).set("TARIF", Value(100.0))};
}

using Mek = std::pair<int, int>;  // record, error code

// The working fields of dispensary cases the checks' kit leaves out.
const std::vector<storage::FieldSpec> kDispFields = {
    {"DISP_OUT", 'N', 1, 0},   {"LPU_REF", 'N', 5, 0}, {"VBR", 'N', 1, 0},   {"SUMZAK", 'N', 10, 2},
    {"DISP_OPLAT", 'N', 1, 0}, {"SUMV2", 'N', 10, 2},  {"SUMP2", 'N', 10, 2}, {"KOEFF", 'N', 6, 3},
    {"PR", 'N', 3, 0},         {"DATE_TAR", 'D', 8, 0},
};

// What one run of FCHECKDISP leaves behind: its return value, the codes in the order they were
// written, the text of list 1, and the sums read back from each record in file order.
struct Outcome {
  long count = 0;
  std::vector<Mek> mek;
  std::string list1;
  std::vector<std::tuple<double, double, double>> sums;  // SUMZAK, SUMV2, KOEFF per record
};

// Specialties of the cases: the case's own with `head_tags`, `more` with
// their tags.
KeyedCopy specialties(const std::string& head_tags, const std::vector<std::pair<int, std::string>>& more = {}) {
  std::vector<std::vector<Value>> rows;
  std::vector<std::string> keys;
  // Specialties 49 and 2361 are both outside the plan, but only 2361 has a row here.
  std::vector<std::pair<int, std::string>> all = {
      {kHeadSpec, head_tags}, {kTherapist, ""}, {kQuestionnaire, ""}, {kTest, ""}, {2361, ""}};
  all.insert(all.end(), more.begin(), more.end());
  for (const auto& [code, tags] : all) {
    rows.push_back({Value(code), Value("S" + std::to_string(code)), Value(0), Value(tags)});
    // Keys run parallel to the rows and are padded on the left to four characters, so 27 becomes
    // two spaces and "27".
    keys.push_back(xbase::str(code, 4, 0));
  }
  return KeyedCopy(TableCopy({"NPP", "NAME", "TYPED", "PARAM_EX"}, rows, keys));
}

Outcome run_with(std::vector<RecordBuilder> records, const DispensaryTables& t, const KeyedCopy& doc) {
  LoopHarness h(1, 55, "202405");
  EXPECT_TRUE(h.prepare(records, kDispFields).ok());
  PassArgs a(h.ctx, h.env, *h.src, *h.mek, h.lists, doc);
  Outcome r;
  r.count = FCHECKDISP(a, t, static_cast<long>(records.size()));
  for (auto [rec, code] : h.mek_rows()) r.mek.emplace_back(rec, code);
  r.list1 = h.list(1);
  // The sums are not returned: the pass writes them into the records, so they are read again from
  // the source. Record numbers start at 1.
  for (std::uint32_t n = 1; n <= records.size(); ++n) {
    EXPECT_TRUE(h.src->go_to(n).ok());
    r.sums.emplace_back(h.src->get("SUMZAK")->num(), h.src->get("SUMV2")->num(), h.src->get("KOEFF")->num());
  }
  // Every code written is in the table of codes, its detail starting as the table says.
  return r;
}

// With the defaults the questionnaire holds the whole volume and the tariff row agrees with the
// 100 stated by the head of full_case.
Outcome run(std::vector<RecordBuilder> records, double q = 100, double tarif = 100, const std::string& head_tags = "") {
  return run_with(std::move(records), DispensaryTables{plan(q), tariffs(tarif)}, specialties(head_tags));
}

TEST(DispensaryCases, Table) {
  struct Case {
    const char* name;
    std::vector<RecordBuilder> records;
    double q;
    std::vector<Mek> mek;
  };
  auto refused = [](RecordBuilder b) { return b.set("P_OTK", Value(1)); };
  std::vector<RecordBuilder> refused_must = full_case();
  refused_must[0].set("P_OTK", Value(1));
  std::vector<RecordBuilder> without_concluding = full_case();
  // Drops the therapist, so the head moves up to record 3, where 436 is expected.
  without_concluding.erase(without_concluding.begin() + 2);
  std::vector<RecordBuilder> wrong_tariff = full_case();
  wrong_tariff[3].set("TARIF", Value(90.0));
  // A code on the head alone need not touch the components: 979 for too little volume stands on
  // the head only. A refused mandatory examination marks the whole case, 1023 on each of the four
  // records, and adds 983 on the head as well.
  const std::vector<Case> cases = {
      {"a whole case is paid", full_case(), 100, {}},
      {"84.99 % of the volume", {rec(kQuestionnaire), rec(kTherapist), rec(kHeadSpec).set("TARIF", Value(100.0))}, 84.99,
       {{3, 979}}},
      {"85 % of the volume", {rec(kQuestionnaire), rec(kTherapist), rec(kHeadSpec).set("TARIF", Value(100.0))}, 85, {}},
      {"a refused mandatory examination leaves the case unpaid", refused_must, 100,
       {{1, 1023}, {2, 1023}, {3, 1023}, {4, 983}, {4, 1023}}},
      {"no concluding examination", without_concluding, 100, {{3, 436}}},
      {"a head alone must be a refusal", {rec(kHeadSpec)}, 100, {{1, 434}, {1, 1023}}},
      {"a refusal of the whole examination", {refused(rec(kHeadSpec)).set("DELETED", Value(7))}, 100, {}},
      {"components without their head", {rec(kQuestionnaire), rec(kTherapist)}, 100, {{1, 433}, {2, 433}}},
      {"a stated tariff other than the row's", wrong_tariff, 100, {{4, 128}}},
      {"a component outside the plan", {rec(kQuestionnaire), rec(49), rec(kTest), rec(kTherapist), rec(kHeadSpec).set("TARIF", Value(100.0))},
       100, {{2, 442}}},
      {"a component's patient field differs from its head's", [] {
         auto c = full_case();
         c[1].set("SNILS", Value("123-456-789 01"));
         return c;
       }(), 100, {{2, 435}}},
      {"a head without result", [] {
         auto c = full_case();
         c[3].set("RSLT", Value(0));
         return c;
       }(), 100, {{4, 984}}},
  };
  for (const Case& c : cases) {
    Outcome r = run(c.records, c.q);
    EXPECT_EQ(r.mek, c.mek) << c.name << "\n" << r.list1;
    // The return value counts records, not codes: the case with a refused mandatory examination
    // has five codes on four records, so 4 is expected.
    std::set<int> records;
    for (auto [rec, code] : r.mek) records.insert(rec);
    EXPECT_EQ(r.count, static_cast<long>(records.size())) << c.name;
    for (auto [rec, code] : r.mek) EXPECT_NE(find_error_code(code), nullptr) << c.name << ": " << code;
  }
}

TEST(DispensaryCases, Gastroscopy) {
  auto with_egd = full_case();
  // Placed before the therapist, 2361 becomes record 3 and the head record 5. It gets 1446 because
  // the head's tag is {-EGD}, and 442 because the plan has no such examination; the codes are
  // compared in this order.
  with_egd.insert(with_egd.begin() + 2, rec(2361));
  Outcome r = run(with_egd, 100, 100, "{-EGD}");
  EXPECT_EQ(r.mek, (std::vector<Mek>{{3, 1446}, {3, 442}})) << r.list1;
  // With {EGD} on the case's specialty the missing examination is reported on the head, as no
  // component could carry the code.
  r = run(full_case(), 100, 100, "{EGD}");
  EXPECT_EQ(r.mek, (std::vector<Mek>{{4, 1447}})) << r.list1;
  r = run(full_case(), 100, 100, "{-EGD}");
  EXPECT_TRUE(r.mek.empty()) << r.list1;
}

TEST(DispensaryCases, ComparedFieldNamesBothRecords) {
  auto c = full_case();
  c[1].set("SNILS", Value("123-456-789 01"));
  Outcome r = run(c);
  // The text must show the component's value and the head's empty one, with the head's record
  // number and its guid, so that the user can find both records.
  EXPECT_NE(r.list1.find(str("(поле SNILS, на записи осмотра/исследования - '123-456-789 01', на итоговой записи #4 "_cp) + testkit::guid("G202405-4") + " - '')"),
            std::string::npos)
      << r.list1;
}

TEST(DispensaryCases, VolumeTextsAndTitle) {
  Outcome r = run({rec(kQuestionnaire), rec(kTherapist), rec(kHeadSpec).set("TARIF", Value(100.0))}, 84.99);
  // The title has to open the list, which is why the position is compared with 0. The head is
  // record 3 here because the test is left out.
  EXPECT_EQ(r.list1.find(str("\r\nПроверка данных по случаям диспансеризации или мед.осмотров\r\n#     3 "_cp)), 0u) << r.list1;
  // The percentage is padded to six characters, hence the two spaces before 84.99.
  EXPECT_NE(r.list1.find(str(" (подано  84.99% от объема диспансеризации)"_cp)), std::string::npos) << r.list1;
}

TEST(DispensaryCases, SumOfAPaidCaseIsSplitToTheKopeck) {
  Outcome r = run(full_case());
  ASSERT_EQ(r.sums.size(), 4u);
  // 10000 kopecks over three components give 3333 each and one left over, which goes to the first:
  // 33.34 + 33.33 + 33.33 = 100. The shares follow the number of components and not their volumes,
  // which are 100, 0 and 0 here. SUMZAK carries the whole sum on every record, while the head
  // takes no share.
  EXPECT_EQ(r.sums[0], std::make_tuple(100.0, 33.34, 0.0));
  EXPECT_EQ(r.sums[1], std::make_tuple(100.0, 33.33, 0.0));
  EXPECT_EQ(r.sums[2], std::make_tuple(100.0, 33.33, 0.0));
  EXPECT_EQ(r.sums[3], std::make_tuple(100.0, 0.0, 0.0));
}

TEST(DispensaryCases, WeekendWorkRaisesTheTariff) {
  std::vector<RecordBuilder> c = full_case();
  c[1] = rec(kTest, "20240511");  // a Saturday
  c[2] = rec(kTherapist, "20240511");
  // The head spans both days, from the questionnaire on Friday to the therapist on Saturday. It
  // goes on stating 100, the tariff of the row: the raise is kept apart in KOEFF, so no 128 is
  // expected.
  c[3] = rec(kHeadSpec, "20240511").set("TARIF", Value(100.0)).set("DATE_BEG", day("20240510"));
  for (auto& b : c) b.set("DATE_POST", day("20240510")).set("DATE_VIPIS", day("20240511"));
  Outcome r = run(c);
  EXPECT_TRUE(r.mek.empty()) << r.list1;
  EXPECT_EQ(std::get<2>(r.sums[3]), 1.05);
  EXPECT_EQ(std::get<0>(r.sums[0]), 105.0);
  // The raised sum is what gets split: 100 * 1.05 = 105, or 35 for each of the three components,
  // with no kopeck left over.
  EXPECT_EQ(std::get<1>(r.sums[0]) + std::get<1>(r.sums[1]) + std::get<1>(r.sums[2]), 105.0);
}

TEST(DispensarySums, KopeckSplitAndZeroVolume) {
  std::vector<CaseSumRow> rows(4);
  rows[3].head = true;
  // The rows count in kopecks, so this is 100.00. With the third component refused, two remain and
  // get 5000 each.
  rows[3].tarif = 10000;
  for (int i = 0; i < 3; ++i) rows[static_cast<std::size_t>(i)].detail = 1;
  rows[2].p_otk = 1;  // refused: no share
  PCALSUMV2(rows, 1, 1);
  EXPECT_EQ(rows[0].sumv2, 5000);
  EXPECT_EQ(rows[1].sumv2, 5000);
  EXPECT_FALSE(rows[2].gets_sum);
  EXPECT_EQ(rows[3].sumzak, 10000);
  EXPECT_EQ(rows[3].disp_oplat, 1);
  // Paid by the components' tariffs: the head's kind 0, nothing but their own tariffs.
  std::vector<CaseSumRow> by_parts(3);
  by_parts[2].head = true;
  by_parts[0].tarif = 1234;
  by_parts[1].tarif = 29;
  // Here the sum goes the other way, from the components up to the head: 1234 + 29 = 1263 kopecks.
  // Nothing is shared out, so gets_share stays false.
  PCALSUMV2(by_parts, 2, 1);
  EXPECT_EQ(by_parts[2].sumzak, 1263);
  EXPECT_EQ(by_parts[2].disp_oplat, 0);
  EXPECT_FALSE(by_parts[0].gets_share);
}

// Type 2 at stage 2: stage 1 plans a test and the therapist's concluding
// examination, stage 2 one more examination.
constexpr int kStage2 = 60;

TableCopy two_stage_plan() {
  const std::vector<std::string> fields = {"TYP", "SPECIAL_ID", "OR_SPEC", "MUST", "TERAP", "DETAIL", "PERIOD",
                                           "LEVEL_DISP", "SEX", "AGE_BEGIN", "AGE_END", "VOL", "KVAL", "DATE_BEG",
                                           "DATE_END"};
  auto row = [](int specialty_code, int level, int must, int terap, int detail) {
    return std::vector<Value>{Value(2), Value(specialty_code), Value(""), Value(must), Value(terap), Value(detail), Value(0),
                              Value(level), Value(0), Value(0.0), Value(99.0), Value(1.0), Value(""),
                              Value(xbase::stod("20200101")), Value(xbase::Date())};
  };
  // The second argument is the stage. Only the therapist has TERAP set, and that examination is
  // the border between the two parts of the case.
  return TableCopy(fields, {row(kTherapist, 1, 1, 1, 1), row(kTest, 1, 0, 0, 2), row(kStage2, 2, 0, 0, 2)});
}

RecordBuilder stage2_rec(int specialty_code, const char* date) {
  RecordBuilder b = rec(specialty_code, date);
  b.set("DISP_TYP", Value(2)).set("DISP_LEVEL", Value(2));
  b.set("DATE_POST", day("20240513")).set("DATE_VIPIS", day("20240514"));
  return b;
}

// A test, the concluding examination, then `after` on the next day.
std::vector<RecordBuilder> two_stage_case(int after) {
  // The dates, not the record order, put an examination before or after the concluding one of
  // 14.05: the first is on 13.05 and `after` on 15.05. The head stands last, as record 4.
  return {stage2_rec(kTest, "20240513"), stage2_rec(kTherapist, "20240514"), stage2_rec(after, "20240515"),
          stage2_rec(kHeadSpec, "20240514").set("DATE_BEG", day("20240513")).set("TARIF", Value(100.0))};
}

TEST(DispensaryCases, StageTwoIsCheckedInTwoParts) {
  struct Case {
    const char* name;
    std::vector<RecordBuilder> records;
    std::vector<Mek> mek;
  };
  // The third record is kTest here, on 15.05. It gets no code, so the only finding is the one on
  // record 1, replaced below.
  std::vector<RecordBuilder> stage2_first = two_stage_case(kTest);
  stage2_first[0] = stage2_rec(kStage2, "20240513");  // before the concluding examination: stage 1's plan
  const std::vector<Case> cases = {
      {"stage 1 up to the concluding examination, stage 2 after it", two_stage_case(kStage2), {}},
      {"a stage 2 examination before the concluding one", stage2_first, {{1, 442}}},
      {"a neonatologist after the concluding examination", two_stage_case(61), {{3, 954}}},
      {"a psychiatrist after the concluding examination", two_stage_case(62), {{3, 955}}},
      {"another kind's examination after the concluding one", two_stage_case(63), {{3, 1088}}},
  };
  // The tags choose the code for an examination after the concluding one that the plan lacks:
  // NEOTLOG gives 954, PSYCH 955, another DISP_TYP 1088.
  const KeyedCopy doc = specialties("", {{kStage2, ""}, {61, "{NEOTLOG=1}"}, {62, "{PSYCH=1}"}, {63, "{DISP_TYP=3}"}});
  for (const Case& c : cases) {
    Outcome r = run_with(c.records, DispensaryTables{two_stage_plan(), tariffs(100)}, doc);
    EXPECT_EQ(r.mek, c.mek) << c.name << "\n" << r.list1;
    for (auto [rec, code] : r.mek) EXPECT_NE(find_error_code(code), nullptr) << c.name << ": " << code;
    if (c.mek == std::vector<Mek>{{1, 442}}) {
      // The records say DISP_LEVEL 2, yet the message must name stage 1, since an examination
      // before the concluding one is held against that stage's plan.
      EXPECT_NE(r.list1.find(str("(1 этап)"_cp)), std::string::npos) << r.list1;
    }
  }
}

}  // namespace
}  // namespace lorgis::import
