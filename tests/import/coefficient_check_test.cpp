// The coefficient check of a billing-group record and the inputs of its
// case: stated coefficients against computed ones, neutral values of the
// records the check does not compare, the case's diagnoses, services, bed
// days and intensive-care days.
#include <gtest/gtest.h>

#include "import/money/case_inputs.h"
#include "import/money/coefficient_check.h"
#include "test_kit.h"
#include "text/cp866.h"
#include "xbase/dates.h"

namespace lorgis::import {
namespace {

using testkit::LoopHarness;
using testkit::RecordBuilder;
using xbase::Date;
using xbase::Value;
using S = std::string;

// Builds the computed side of a comparison by hand, without coefficient tables. The total sums the
// items; an item marked separate is added to separate_sum as well and listed in separate_values in
// item order. Items of 0.3 and 0.2 give a total of 0.5, and a repeated value is listed again, not
// merged.
CoefficientResult computed(double koefd, double level, std::vector<CoefficientItem> items) {
  CoefficientResult r;
  r.differentiation = koefd;
  r.level = level;
  r.total = 0;
  for (const CoefficientItem& it : items) {
    r.total += it.value;
    if (it.separate) {
      r.separate_sum += it.value;
      r.separate_values.push_back(it.value);
    }
  }
  // The move has to follow the loop, which still reads items.
  r.items = std::move(items);
  return r;
}

// Findings are compared as an ordered list, so their sequence matters as much as the codes.
// Sl_Koef splits at '_' into items, each an id and a value joined by '~': '16~0.2_17' holds a
// first item with a wrong value and a second with none, and both are reported before the missing
// 16~0.3. In the last case 0.5 is neither 0.2 nor 0.4, hence 1227, and 27 is reported missing
// although 25~0.2 matches.
TEST(CoefficientCheck, StatedAgainstComputed) {
  struct Case {
    const char* name;
    StatedCoefficients stated;
    CoefficientResult result;
    std::vector<std::pair<int, std::string_view>> findings;
  } cases[] = {
      {"all stated right", {1.105, 1.2, 0.3, "16~0.3"}, computed(1.105, 1.2, {{"16", 0.3}}), {}},
      {"nothing to state", {1, 1, 0, ""}, computed(1, 1, {}), {}},
      {"differentiation and level wrong",
       {1, 1, 0, ""},
       computed(1.105, 1.2, {}),
       {{1225, "(KoefD='1', д.б. '1.105')"_cp}, {1226, "(Koef_U='1', д.б. '1.2')"_cp}}},
      {"a missing item",
       {1, 1, 0.3, ""},
       computed(1, 1, {{"16", 0.3}}),
       {{1228, "не указан КСЛП с IdSl='16' и значением Z_Sl='0.3' (Sl_Koef='', д.б. '16~0.3')"_cp}}},
      {"a wrong value and no value",
       {1, 1, 0.3, "16~0.2_17"},
       computed(1, 1, {{"16", 0.3}}),
       {{1228, "неверно или неправомерно указан КСЛП №1 '16~0.2' (Sl_Koef='16~0.2_17', д.б. '16~0.3')"_cp},
        {1228, "неверно указан КСЛП №2 '17' (Sl_Koef='16~0.2_17', д.б. '16~0.3')"_cp},
        {1228, "не указан КСЛП с IdSl='16' и значением Z_Sl='0.3' (Sl_Koef='16~0.2_17', д.б. '16~0.3')"_cp}}},
      {"an item stated that applies to nothing",
       {1, 1, 0, "16~0.3"},
       computed(1, 1, {}),
       {{1228, "неверно или неправомерно указан КСЛП №1 '16~0.3' (Sl_Koef='16~0.3', д.б. '')"_cp}}},
      {"one drug therapy item after the others",
       {1, 1, 0.5, "16~0.3_25~0.2"},
       computed(1, 1, {{"16", 0.3}, {"25", 0.2, false, true}}),
       {}},
      {"two drug therapy items",
       {1, 1, 0.5, "25~0.2"},
       computed(1, 1, {{"25", 0.2, false, true}, {"27", 0.4, false, true}}),
       {{1227, "(It_Sl='0.5', д.б. одно из значений {'0.2', '0.4'}"_cp},
        {1228, "не указан КСЛП с IdSl='27' и значением Z_Sl='0.4' (Sl_Koef='25~0.2', д.б. один из КСЛП сопров.лек.терапии {25~0.2, 27~0.4})"_cp},
        {2150, "(Sl_Koef='25~0.2', д.б. один из КСЛП сопров.лек.терапии {25~0.2, 27~0.4})"_cp}}},
  };
  for (Case& c : cases) {
    std::vector<Finding> got = compare_coefficients(c.stated, c.result);
    // Holds views into the texts of got, so got must outlive the comparison.
    std::vector<std::pair<int, std::string_view>> pairs;
    for (const Finding& f : got) pairs.emplace_back(f.code, f.text);
    EXPECT_EQ(pairs, c.findings) << c.name;
  }
}

// The first entry keeps its stated quantity and is followed by entries of quantity 1 until their
// number equals it: 3 gives "3", "1", "1". A quantity of 1 adds nothing.
TEST(CaseInputs, QuantitiesExpandIntoSingleItems) {
  using app::ServItem;
  EXPECT_EQ(expand_quantities({{"A16.1", "3"}, {"B01", "1"}}),
            (std::vector<ServItem>{{"A16.1", "3"}, {"A16.1", "1"}, {"A16.1", "1"}, {"B01", "1"}}));
  EXPECT_EQ(expand_quantities({{"A", "999999999"}}).size(), 1000u) << "a crafted quantity stays bounded";
}

constexpr const char* kMonth = "202405";
// Fixed to the month in kMonth, so the two have to change together.
Date day(int d) { return Date::from_ymd(2024, 5, d); }

// Builds one bed of a stay. Admission on the 2nd, discharge on the 12th and the group numbers are
// shared by the beds, which lets the loop join them into one case. ISHOD and RSLT are 1 on the
// discharge bed and 0 on a transfer bed. BED_STAT is the difference of the days: 2 to 5 gives 3.
RecordBuilder bed(int beg, int end, bool discharge, const char* mkb1, const char* medus) {
  RecordBuilder b(2, 55, kMonth);
  b.set("DATE_BEG", Value(day(beg))).set("DATE_END", Value(day(end))).set("DATE_VIPIS", Value(day(12)));
  b.set("DATE_POST", Value(day(2))).set("COD_MKB", Value("I21.0")).set("BED_STAT", Value(end - beg));
  b.set("COD_MKB1", Value(mkb1)).set("MEDUS_ID", Value(medus)).set("KSG", Value(7)).set("KPG", Value(5));
  b.set("ISHOD", Value(discharge ? 1 : 0)).set("RSLT", Value(discharge ? 1 : 0));
  return b;
}

TEST(CaseInputs, TheCaseCollectsItsBedsAndOneRecordItself) {
  LoopHarness h(2, 55, kMonth);
  // The beds follow on from one another; the middle one states no diagnosis and the last no
  // services, to show that empty lists add nothing.
  std::vector<RecordBuilder> recs = {bed(2, 5, false, "E11.9", "A16.1~2"), bed(5, 9, false, "", "B01"),
                                     bed(9, 12, true, "I10_E78.0", "")};
  recs[1].set("BED_REAN", Value(3));
  auto r = h.run(recs);
  ASSERT_TRUE(r.ok()) << r.error().describe();
  ASSERT_TRUE(h.src->go_to(1).ok());
  ASSERT_EQ(h.src->get("ID_SLUCH")->num(), 1) << "one case of one group";
  // The loop ended on the discharge bed: its history is the stay's.
  ASSERT_TRUE(h.src->go_to(3).ok());
  RecordView view(*h.src);
  LoopState loop;
  CheckArgs a{h.ctx, view, h.ref, loop, day(20)};
  auto in = FCOD_MKB12(a, 1, 1, day(12));
  ASSERT_TRUE(in.ok()) << in.error().describe();
  using D = std::vector<std::pair<S, S>>;
  // Diagnoses come in bed order, each with the field it was read from; 'I10_E78.0' is split into
  // two.
  EXPECT_EQ(in->diagnoses, (D{{"E11.9", "COD_MKB1"}, {"I10", "COD_MKB1"}, {"E78.0", "COD_MKB1"}}));
  ASSERT_EQ(in->services.size(), 1u) << "one list for the case";
  // 'A16.1~2' expands to two entries and 'B01' adds the third.
  EXPECT_EQ(in->services[0].size(), 3u);
  // The sum of BED_STAT over the beds: 3 + 4 + 3.
  EXPECT_EQ(in->bed_days, 10);
  EXPECT_EQ(in->rean_days, 3) << "from the first bed with intensive-care days on";
  // BED_REAN first appears on the second bed, so the 3 days of the first are left out.
  EXPECT_EQ(in->rean_bed_days, 4 + 3);
  // A request that matches no bed succeeds with empty lists and zero days; it is not an error.
  auto day_care = FCOD_MKB12(a, 1, 2, day(12));
  ASSERT_TRUE(day_care.ok());
  EXPECT_TRUE(day_care->diagnoses.empty() && day_care->services.empty() && day_care->bed_days == 0);
  // The date argument alone selects the older layout, since the records are still those of May
  // 2024. The bed without services gets its own list too, which makes three.
  auto old = FCOD_MKB12(a, 1, 1, Date::from_ymd(2022, 1, 31));
  ASSERT_TRUE(old.ok());
  EXPECT_EQ(old->services.size(), 3u) << "a list per record before 2022-02";
  // Takes its figures from record 2 alone: the bed from the 5th to the 9th, with its 3
  // intensive-care days.
  auto own = FCODMKB12(a, 1, 2);
  ASSERT_TRUE(own.ok());
  EXPECT_EQ(own->bed_days, 4);
  EXPECT_EQ(own->rean_days, 3);
  EXPECT_EQ(own->services.size(), 1u);
  EXPECT_EQ(a.rec.recno(), 3u) << "the record is restored";
}

// The coefficient fields the check reads and writes.
const std::vector<storage::FieldSpec> kCoefficientFields = {
    {"KOEFD", 'N', 8, 5}, {"KOEF_U", 'N', 8, 5}, {"IT_SL", 'N', 7, 5}, {"KOEF_IDS", 'C', 20, 0}, {"LVL", 'C', 3, 0}};

// LKSG decides what counts as neutral: with a group KOEFD and KOEF_U must be 1, without one the
// coefficient fields must be empty. The same KOEFD of 1 is therefore accepted in the first case
// and gives 1230 in the last.
TEST(CoefficientCheck, RecordsNotComparedStateNeutralValues) {
  struct Case {
    const char* name;
    bool ksg;
    std::vector<std::pair<S, Value>> fields;
    std::vector<int> codes;
  } cases[] = {
      {"a transfer bed of a group states ones", true, {{"KOEFD", Value(1)}, {"KOEF_U", Value(1)}}, {}},
      {"a transfer bed of a group without them", true, {}, {1230, 1231}},
      {"a bed of no group states nothing", false, {}, {}},
      {"a bed of no group with coefficients", false,
       {{"KOEFD", Value(1)}, {"IT_SL", Value(0.3)}, {"SL_KOEF", Value("16~0.3")}}, {1230, 1824, 1233}},
  };
  for (const Case& c : cases) {
    LoopHarness h(2, 55, kMonth);
    RecordBuilder b(2, 55, "202403");
    for (const auto& [f, v] : c.fields) b.set(f, v);
    ASSERT_TRUE(h.prepare({b}, kCoefficientFields).ok()) << c.name;
    ASSERT_TRUE(h.src->go_to(1).ok());
    RecordView view(*h.src);
    LoopState loop;
    // PCALKOEF2 is called directly, without the record loop, so the state it reads is set here by
    // hand.
    loop.usl_ok = 1;
    h.ctx.record.LKSG = c.ksg;
    h.ctx.record.DDATE_END = Date::from_ymd(2024, 3, 10);
    CheckArgs a{h.ctx, view, h.ref, loop, day(20)};
    ASSERT_TRUE(PCALKOEF2(a).ok()) << c.name;
    std::vector<int> got;
    for (const auto& e : h.ctx.record.AERR) got.push_back(e.code);
    EXPECT_EQ(got, c.codes) << c.name;
  }
}

// KSG equals MYKSG, which leads to a real comparison with the coefficient rows. KOEF_U of 1 agrees
// and SL_KOEF names the right item, so 1226 and 1228 stay away; IT_SL is left unset on purpose.
TEST(CoefficientCheck, APayingBedOfTheGroupFoundIsCompared) {
  LoopHarness h(2, 55, kMonth);
  RecordBuilder b(2, 55, kMonth);
  b.set("KSG", Value(7)).set("MYKSG", Value(7)).set("KOEF_UP", Value(1.0)).set("KOEFD", Value(1.0));
  b.set("KOEF_U", Value(1.0)).set("TARIF", Value(25000.0)).set("KSG_OPLAT", Value(2)).set("SL_KOEF", Value("16~0.3"));
  ASSERT_TRUE(h.prepare({b}, kCoefficientFields).ok());
  ASSERT_TRUE(h.src->go_to(1).ok());
  app::KoefEntry diff;
  // This row supplies the computed KoefD of 1.105.
  diff.id = 5, diff.typ = 3, diff.usl_ok = 1, diff.value = 1.105, diff.lvl = "   ";
  app::KoefEntry stated16;
  // This row supplies item 16 with 0.3, which matches SL_KOEF but not the empty IT_SL.
  stated16.id = 16, stated16.typ = 2, stated16.typ2 = 16, stated16.usl_ok = 1, stated16.value = 0.3;
  stated16.date_beg = Date::from_ymd(2024, 1, 1);
  h.ctx.file.AKOEFF = {{"202405", {diff, stated16}}};
  RecordView view(*h.src);
  LoopState loop;
  loop.usl_ok = 1;
  h.ctx.record.LKSG = true;
  h.ctx.record.DDATE_END = day(10);
  CheckArgs a{h.ctx, view, h.ref, loop, day(20)};
  ASSERT_TRUE(PCALKOEF2(a).ok());
  std::vector<int> got;
  for (const auto& e : h.ctx.record.AERR) got.push_back(e.code);
  EXPECT_EQ(got, (std::vector<int>{1225, 1227})) << "KOEFD 1 against 1.105, IT_SL 0 against 0.3";
  // The ids of the applied rows are written back to the record, item 16 ahead of 5 although the
  // table lists them the other way round.
  EXPECT_EQ(a.rec.text("KOEF_IDS"), "16_5");
  EXPECT_TRUE(h.ctx.file.AKOEFF[0].entries[0].used) << "mode 1 flags the rows applied";
}

}  // namespace
}  // namespace lorgis::import
