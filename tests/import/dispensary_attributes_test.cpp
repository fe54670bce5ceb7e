#include <gtest/gtest.h>

#include "import/dispensary_attributes.h"
#include "onko_fixture.h"

namespace lorgis::import {
namespace {

using testkit::RecordBuilder;
using testkit::run_direct;
using xbase::Value;

// A record of a dispensary examination of the type (0: an ordinary visit)
// with DETAIL and one attribute set.
std::function<void(RecordBuilder&)> disp(int type, int detail, const char* field, Value v) {
  return [=](RecordBuilder& b) { b.set("DISP_TYP", Value(type)).set("DETAIL", Value(detail)).set(field, v); };
}

Status all_three(CheckArgs& a) {
  LORGIS_TRY(PCHTEL(a));
  LORGIS_TRY(PCHVBR(a));
  return PCHDISP_ORG(a);
}

TEST(DispensaryAttributes, PhoneTeamAndForm) {
  run_direct(
      {
          {"phone on a dispensary record", 1, "202406", disp(1, 0, "TEL", Value("89001234567")), {}},
          {"phone on a visit", 1, "202406", disp(0, 0, "TEL", Value("89001234567")), {1005}},
          {"mobile team", 1, "202406", disp(1, 1, "VBR", Value(1)), {}},
          {"mobile team 2", 1, "202406", disp(1, 1, "VBR", Value(2)), {1007}},
          {"mobile team on a visit", 1, "202406", disp(0, 0, "VBR", Value(1)), {1006}},
          {"mobile team in a hospital file", 2, "202406", disp(1, 0, "VBR", Value(1)), {1006}},
          {"type 4 final record", 1, "202406", disp(4, 0, "DISP_ORG", Value(2)), {}},
          {"type 4 final record without form", 1, "202406", disp(4, 0, "DISP_ORG", Value(0)), {1218}},
          {"type 4 form 5", 1, "202406", disp(4, 0, "DISP_ORG", Value(5)), {1217}},
          {"form on a component", 1, "202406", disp(4, 1, "DISP_ORG", Value(1)), {1216}},
          {"form on type 1", 1, "202406", disp(1, 0, "DISP_ORG", Value(1)), {1216}},
          {"nothing set on a visit", 1, "202406", disp(0, 0, "VBR", Value(0)), {}},
      },
      all_three);
}

}  // namespace
}  // namespace lorgis::import
