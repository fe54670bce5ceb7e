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

}  // namespace
}  // namespace lorgis::import
