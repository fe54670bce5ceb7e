#include <gtest/gtest.h>

#include "import/record_mo_codes.h"
#include "test_kit.h"

namespace lorgis::import {
namespace {

using testkit::RecordBuilder;
using testkit::run_cases;
using testkit::with;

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

// The kit's МО: 55 (the file's, a fund holder), 99 (another), 500 (their
// territory); 1234 is not in the tree.
// The tariff size of a transfer (result 2) besides the kit's finished stays.
void transfer_sizes(testkit::LoopHarness& h) {
  const xbase::Date since = xbase::stod("20200101");
  h.ref.sizes = TariffSizeTables({{0, 1, 0, 1, 0, 1, "", since, {}}, {0, 1, 0, 2, 0, 1, "", since, {}}},
                                 {{1, 100, 0, 0, since, {}}});
}

TEST(TransferMo, ByFileKindAndResult) {
  auto to = [](int code, int rslt = 0) {
    return [=](RecordBuilder& b) {
      b.set("LPU_TO", code);
      if (rslt != 0) b.set("RSLT", rslt).set("ISHOD", 3);
    };
  };
  run_cases({
      {"hospital transfer to another МО", 2, "202405", to(99, 2), {}, transfer_sizes},
      {"hospital transfer without a receiving МО", 2, "202405", to(-1, 2), {}, transfer_sizes},
      {"hospital transfer with no МО named", 2, "202405", with({{"RSLT", 2}, {"ISHOD", 3}}), {745}, transfer_sizes},
      {"hospital transfer to itself", 2, "202405", to(55, 2), {746}, transfer_sizes},
      {"hospital transfer to a territory", 2, "202405", to(500, 2), {746}, transfer_sizes},
      {"hospital transfer to an unknown МО", 2, "202405", to(1234, 2), {746}, transfer_sizes},
      {"hospital discharge naming a receiving МО", 2, "202405", to(99), {744}},
      {"polyclinic record naming a receiving МО", 1, "202405", to(99), {744}},
      {"paraclinic record naming a receiving МО", 3, "202405", to(99), {870}},
      {"ambulance call ended on the spot naming an МО", 4, "202405", to(99), {342}},
      {"ambulance call ended on the spot, no МО", 4, "202405", to(-1), {}},
  });
}

TEST(InvitedSpecialistMo, ByRecordKind) {
  auto invited = [](int code, int detail = 0) {
    return [=](RecordBuilder& b) {
      b.set("LPU_REF", code);
      if (detail != 0) b.set("DETAIL", detail);
    };
  };
  run_cases({
      {"polyclinic record naming an invited МО", 1, "202405", invited(99), {1556}},
      {"hospital record naming an invited МО", 2, "202405", invited(99), {1557}},
      {"paraclinic record naming an invited МО", 3, "202405", invited(99), {1558}},
      {"component by a specialist of another МО", 1, "202405", invited(99, 1), {}},
      {"component by an unnamed МО", 1, "202405", invited(-2, 1), {}},
      {"component by a territory", 1, "202405", invited(500, 1), {1115}},
      {"component by an unknown МО", 1, "202405", invited(1234, 1), {1116}},
  });
}

TEST(InvitedSpecialistMo, OwnMoOnAComponentIsCleared) {
  testkit::LoopHarness h(1, 55, "202405");
  RecordBuilder b(1, 55, "202405");
  b.set("LPU_REF", 55).set("DETAIL", 1);
  auto r = h.run({b});
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(h.mek_codes().empty()) << h.list(1);
  EXPECT_EQ(h.src->get("LPU_REF")->num(), 0);
  EXPECT_NE(h.list(3).find("Очищено поле LPU_REF (было Lpu_Ref=55)"_cp), std::string::npos);
}

}  // namespace
}  // namespace lorgis::import
