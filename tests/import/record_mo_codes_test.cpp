#include <gtest/gtest.h>

#include "import/record_mo_codes.h"
#include "test_kit.h"

namespace lorgis::import {
namespace {

using testkit::RecordBuilder;
using testkit::run_cases;

// A referral by МО 550011 on the date given; the kit's records begin on the
// 10th (hospital records are admitted on the 2nd).
std::function<void(RecordBuilder&)> referred(const char* date, const char* mo = "550011") {
  return [=](RecordBuilder& b) { b.set("NPR_MO", mo).set("NPR_DATE", xbase::stod(date)); };
}

TEST(ReferralDate, AgainstTheRecord) {
  run_cases({
      {"no referral", 1, "202405", {}, {}},
      {"referral date without МО", 1, "202405", referred("20240505", ""), {1135}},
      {"referral МО without date", 1, "202405", [](RecordBuilder& b) { b.set("NPR_MO", "550011"); }, {1141}},
      {"referral before birth", 1, "202405", referred("19500101"), {1564}},
      {"paraclinic referral after the test", 3, "202405", referred("20240511"), {1136, 1585}},
      {"paraclinic referral on the day", 3, "202405", referred("20240510"), {}},
      {"hospital referral after admission", 2, "202405", referred("20240503"), {1585}},
      {"hospital referral before admission", 2, "202405", referred("20240501"), {}},
      {"ambulance referral on another day", 4, "202405", referred("20240509"), {1157}},
      {"ambulance referral on the call day", 4, "202405", referred("20240510"), {}},
  });
}

}  // namespace
}  // namespace lorgis::import
