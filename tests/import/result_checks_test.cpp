#include <gtest/gtest.h>

#include "import/result_checks.h"
#include "test_kit.h"
#include "text/cp866.h"
#include "xbase/dates.h"

namespace lorgis::import {
namespace {

using testkit::LoopHarness;
using testkit::RecordBuilder;
using S = std::string;

// Runs `fn` on the first record of a built file after the loop.
template <class Fn>
void on_record(RecordBuilder b, Fn fn) {
  LoopHarness h(1, 55, "202405");
  ASSERT_TRUE(h.run({b}).ok());
  ASSERT_TRUE(h.src->go_to(1).ok());
  h.ctx.record = {};
  RecordView rec(*h.src);
  LoopState loop;
  CheckArgs a{h.ctx, rec, h.ref, loop, xbase::stod("20240601")};
  fn(a);
}

TEST(ResultChecks, ResultTextForOtherChecks) {
  on_record(RecordBuilder(1, 55, "202405").set("RSLT", 14), [](CheckArgs& a) {
    EXPECT_EQ(FDEFRSLT(a), S("(Rslt= 14 - \"Результат 14\")"_cp));
  });
  on_record(RecordBuilder(1, 55, "202405").set("RSLT", 99), [](CheckArgs& a) { EXPECT_EQ(FDEFRSLT(a), "(Rslt= 99)"); });
  on_record(RecordBuilder(1, 55, "202405").set("RSLT", 14).set("USL_OK", 0),
            [](CheckArgs& a) { EXPECT_EQ(FDEFRSLT(a), "(Rslt= 14)"); });
}

}  // namespace
}  // namespace lorgis::import
