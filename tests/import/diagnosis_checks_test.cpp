#include <gtest/gtest.h>

#include "import/diagnosis_checks.h"
#include "test_kit.h"

namespace lorgis::import {
namespace {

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

TEST(DiagnosisChecks, TheLoopSetsTheMalignantFlagForEveryRecord) {
  for (auto [ds, flag] : {std::pair{"C18.7", true}, std::pair{"J06.9", false}}) {
    testkit::LoopHarness h(1, 55, "202405");
    auto r = h.run({testkit::RecordBuilder(1, 55, "202405").set("COD_MKB", xbase::Value(ds))});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(h.ctx.record.LDS_ONKO, flag) << ds;
  }
}

TEST(DiagnosisChecks, MainDiagnosisAmongTheOthers) {
  auto lists = [](const char* main, const char* mkb1, const char* mkb2) {
    return [=](testkit::RecordBuilder& b) { b.set("COD_MKB", main).set("COD_MKB1", mkb1).set("COD_MKB2", mkb2); };
  };
  testkit::run_cases({
      {"apart", 1, "202405", lists("J06.9", "I10", "E11.9"), {}},
      {"I10 against I10.0 is contained", 1, "202405", lists("I10", "I10.0", ""), {739}},
      {"main among complications", 1, "202405", lists("J06.9", "", "J06.9"), {740}},
      {"accompanying among complications", 1, "202405", lists("J06.9", "I10_E11.9", "E11.9"), {1586}},
  });
}

TEST(DiagnosisChecks, AccompanyingAmongComplicationsNamesTheCode) {
  testkit::LoopHarness h(1, 55, "202405");
  ASSERT_TRUE(h.run({testkit::RecordBuilder(1, 55, "202405").set("COD_MKB1", "I10_E11.9").set("COD_MKB2", "E11.9")}).ok());
  ASSERT_EQ(h.ctx.record.AERR.size(), 1u);
  EXPECT_EQ(h.ctx.record.AERR[0].detail, ":  'E11.9' (Cod_Mkb1='I10_E11.9'), (Cod_Mkb2='E11.9')");
}

TEST(DiagnosisChecks, FirstEstablishedAndSuspicionOfCancer) {
  auto set = [](const char* f, int v) { return [=](testkit::RecordBuilder& b) { b.set(f, v); }; };
  testkit::run_cases({
      {"first established", 1, "202405", set("DS1_PR", 1), {}},
      {"first established 2", 1, "202405", set("DS1_PR", 2), {989}},
      {"first established without diagnosis", 1, "202405",
       [](testkit::RecordBuilder& b) { b.set("DS1_PR", 1).set("COD_MKB", ""); }, {1071}},
      {"suspicion 2", 1, "202405", set("DS_ONK", 2), {1237}},
  });
}

}  // namespace
}  // namespace lorgis::import
