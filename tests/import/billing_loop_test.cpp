// The billing-group steps of the record loop on small records: stated
// model, high-tech tariff, tariff size.
#include <gtest/gtest.h>

#include "test_kit.h"
#include "xbase/dates.h"

namespace lorgis::import {
namespace {

using testkit::GroupCase;
using testkit::LoopHarness;
using testkit::RecordBuilder;
using testkit::run_cases;

// General tariff sizes of round-the-clock care: result 1 at 100 percent,
// result 2 at 50 percent up to 3 bed days.
void sizes(LoopHarness& h) {
  // Early enough to be in force for the periods tested here; the empty end dates in the rows leave
  // them open.
  const xbase::Date since = xbase::Date::from_ymd(2020, 1, 1);
  // The first table leads from a result to a size number, the second from that number to a
  // percentage and a range of bed days.
  h.ref.sizes = TariffSizeTables({{0, 1, 0, 1, 0, 1, "", since, {}}, {0, 1, 0, 2, 0, 2, "", since, {}}},
                                 {{1, 100, 0, 0, since, {}}, {2, 50, 0, 3, since, {}}});
}

// Model 9 draws 1921 in addition to the 1168 that model 11 gets. On a high-tech record the same 9
// draws neither.
TEST(BillingLoop, StatedModel) {
  run_cases({
      {"the model of the year", 2, "202405", nullptr, {}},
      {"another model", 2, "202405", [](RecordBuilder& b) { b.set("MODEL_ID", 11); }, {1168}},
      {"an old model", 2, "202405", [](RecordBuilder& b) { b.set("MODEL_ID", 9); }, {1168, 1921}},
      {"high-tech records state no group model", 2, "202405",
       [](RecordBuilder& b) { b.set("MODEL_ID", 9).set("HMP_ID", 501).set("VIDPOM", 32).set("IDSP", 32).set("TARIF", 150000.0).high_tech_ticket(); }, {537}},
  });
}

// The stated tariff must equal the method's to the hundredth: 149999.99 against 150000.00 gives
// 542. A zero tariff has its own code, 1640. When no row is found the period picks the code, 1645
// in 202312 and 2034 in 202405.
TEST(BillingLoop, HighTechTariff) {
  // Replaces the tariff table with an empty one, so the lookup itself fails and not the
  // comparison.
  auto no_rows = [](LoopHarness& h) { h.ref.HMP_TAR = DatedCopy(); };
  // 537: the kit's high-tech record lacks its method fields.
  auto hmp = [](RecordBuilder& b) { b.set("HMP_ID", 501).set("VIDPOM", 32).set("IDSP", 32).high_tech_ticket(); };
  run_cases({
      {"the method's tariff", 2, "202405", [&](RecordBuilder& b) { hmp(b); b.set("TARIF", 150000.0); }, {537}},
      {"another tariff", 2, "202405", [&](RecordBuilder& b) { hmp(b); b.set("TARIF", 149999.99); }, {537, 542}},
      {"no tariff", 2, "202405", [&](RecordBuilder& b) { hmp(b); b.set("TARIF", 0.0); }, {537, 1640}},
      {"no tariff row", 2, "202405", [&](RecordBuilder& b) { hmp(b); b.set("TARIF", 150000.0); }, {537, 2034}, no_rows},
      {"no tariff row before 2024", 2, "202312", [&](RecordBuilder& b) { hmp(b); b.set("TARIF", 150000.0); },
       {537, 1645}, no_rows},
  });
}

TEST(BillingLoop, TariffSizeWrittenOrReported) {
  // Five bed days with result 2 exceed the upper limit of 3, so no size fits and 1612 joins 616.
  run_cases({
      {"a finished stay paid in full", 2, "202405", [](RecordBuilder& b) { b.set("TARIF", 25000.0); }, {}, sizes},
      {"no size for the bed days", 2, "202405",
       [](RecordBuilder& b) { b.set("TARIF", 25000.0).set("RSLT", 2).set("BED_STAT", 5).set("LPU_TO", 99); }, {1612, 616}, sizes},
      {"no rows at all", 2, "202405", [](RecordBuilder& b) { b.set("TARIF", 25000.0); }, {616},
       [](LoopHarness& h) { h.ref.sizes = TariffSizeTables(); }},
      // The bed pays, so it must state the tariff (1793); it gets no size.
      {"no tariff: no size", 2, "202405", [](RecordBuilder& b) { b.set("TARIF", 0.0); }, {1793}},
  });
  // The table above compares codes only, so the written fields are checked with a separate
  // harness.
  LoopHarness h(2, 55, "202405");
  sizes(h);
  RecordBuilder b(2, 55, "202405");
  // Three days is exactly the upper limit, which shows that the limit is inclusive.
  b.set("TARIF", 25000.0).set("RSLT", 2).set("BED_STAT", 3).set("LPU_TO", 99);
  // ASSERT stops the test here, since the reads below mean nothing if the run failed.
  ASSERT_TRUE(h.run({b}).ok());
  ASSERT_TRUE(h.src->go_to(1).ok());
  // Size 2 and its 50 percent are stored in the record itself.
  EXPECT_EQ(h.src->get("SIZETAR_ID")->num(), 2);
  EXPECT_EQ(h.src->get("PR")->num(), 50);
}

}  // namespace
}  // namespace lorgis::import
