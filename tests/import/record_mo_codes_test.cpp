/*
 * Feeds built records through the record loop and checks which error codes the fields naming
 * another МО or a department raise: the referral, the department, the receiving МО and the invited
 * specialist's МО. Small factories return functions that alter one RecordBuilder, and run_cases
 * takes them in tables of file kind, period, alteration and expected codes. Where a code alone
 * says too little, a test drives LoopHarness itself and reads the error lists or the record's
 * fields after the run.
 */
#include <gtest/gtest.h>

#include "import/checks/care/record_mo_codes.h"
#include "test_kit.h"

namespace lorgis::import {
namespace {

using testkit::RecordBuilder;
using testkit::run_cases;
using testkit::with;

// A referral by the kit's own МО on the date given; the kit's records begin
// on the 10th (hospital records are admitted on the 2nd).
std::function<void(RecordBuilder&)> referred(const char* date, std::string mo = testkit::federal_code(55)) {
  // The captures are copies, since the returned function runs after this call has ended. For
  // `date` that copies just the pointer, so callers pass string literals.
  return [=](RecordBuilder& b) { b.set("NPR_MO", mo).set("NPR_DATE", xbase::stod(date)); };
}

// Each file kind is tried on both sides of its limit. For a paraclinic test on the 10th a referral
// of the 10th passes and one of the 11th gives two codes; for a stay admitted on the 2nd the 1st
// passes and the 3rd fails. An ambulance call gets 1150 even on the matching day, and another day
// adds 1157.
TEST(ReferralDate, AgainstTheRecord) {
  run_cases({
      {"no referral", 1, "202405", {}, {}},
      {"referral date without МО", 1, "202405", referred("20240505", ""), {1135}},
      {"referral МО without date", 1, "202405", [](RecordBuilder& b) { b.set("NPR_MO", testkit::federal_code(55)); },
       {1141}},
      {"referral before birth", 1, "202405", referred("19500101"), {1564}},
      {"paraclinic referral after the test", 3, "202405", referred("20240511"), {1136, 1585}},
      {"paraclinic referral on the day", 3, "202405", referred("20240510"), {}},
      {"hospital referral after admission", 2, "202405", referred("20240503"), {1585}},
      {"hospital referral before admission", 2, "202405", referred("20240501"), {}},
      {"ambulance referral on another day", 4, "202405", referred("20240509"), {1150, 1157}},
      {"ambulance referral on the call day", 4, "202405", referred("20240510"), {1150}},
  });
}

// Sets the referral of a record of the file kind: by the МО `mo` of the
// kit's region, or by a federal code, on the first day of the month.
std::function<void(RecordBuilder&)> referral(std::string code, const char* date = "20240501") {
  // The default first of May precedes the kit's May records, so the date itself raises nothing.
  // Cases for another month or for ambulance calls pass their own date.
  return [=](RecordBuilder& b) { b.set("NPR_MO", code).set("NPR_DATE", xbase::stod(date)); };
}
// The record holds just the federal code; the local number has to be found from it, which
// LocalCodeOfTheReferrer checks.
std::function<void(RecordBuilder&)> by(int mo) { return referral(testkit::federal_code(mo)); }

// The same referrer is judged by the kind of record: МО 99 may refer a planned stay, a visit or an
// examination, but gives 1151 for a consultative centre, where fund holder 77 passes.
TEST(ReferringMo, ByRegisterAndKindOfRecord) {
  // Sets the specialty that makes a visit one to a consultative centre, then applies the referral.
  auto kdc = [](std::function<void(RecordBuilder&)> then) {
    return [=](RecordBuilder& b) {
      b.set("COD_SPEC", 100);
      // One case passes `{}` to test the visit without a referral, and calling an empty
      // std::function would throw.
      if (then) then(b);
    };
  };
  // The kit's planned stay already carries a referral by its own МО, so a case without one has to
  // blank it. Both fields go together, because one without the other has codes of its own (1135
  // and 1141 above).
  auto unreferred = with({{"NPR_MO", xbase::Value("")}, {"NPR_DATE", xbase::Value(xbase::Date())}});
  run_cases({
      {"planned stay referred by the МО itself", 2, "202405", {}, {}},
      {"planned stay referred by another МО", 2, "202405", by(99), {}},
      {"planned stay referred by a territory", 2, "202405", by(500), {1147}},
      {"planned stay referred by an МО the tree lacks", 2, "202405", by(1234), {1148}},
      {"planned stay without referral", 2, "202405", unreferred, {1473}},
      {"referral not in the federal register", 2, "202405", referral("770002"), {1915}},
      {"referral from another region", 2, "202405", referral("770001"), {}},
      {"referral from another region closed on its date", 2, "202405", referral("770009"), {1916}},
      {"outpatient visit referred", 1, "202405", by(99), {}},
      {"outpatient visit referred before 202311", 1, "202310", referral(testkit::federal_code(99), "20231001"), {1583}},
      {"emergency stay referred", 2, "202405", with({{"FOR_POM", xbase::Value(2)}}), {1582}},
      {"examination referred by another МО", 3, "202405", by(99), {}},
      {"examination referred by a territory", 3, "202405", by(500), {1147}},
      {"examination without referral", 3, "202405", unreferred, {1125}},
      {"consultative centre referred by a fund holder", 1, "202405", kdc(by(77)), {}},
      {"consultative centre referred by a non-fund-holder", 1, "202405", kdc(by(99)), {1151}},
      {"consultative centre referred from another region", 1, "202405", kdc(referral("770001")), {1153}},
      {"consultative centre without referral", 1, "202405", kdc({}), {1472}},
      {"ambulance call referred", 4, "202405", referral(testkit::federal_code(55), "20240510"), {1150}},
  });
}

// LPU_FROM is filled in by the run: 99 for a referrer found in the МО tree, -1 for the code from
// another region. The last case has that same code yet expects 0, so the code alone does not
// settle the value.
TEST(ReferringMo, LocalCodeOfTheReferrer) {
  struct Case {
    std::function<void(RecordBuilder&)> record;
    int lpu_from;
  };
  const Case cases[] = {{by(99), 99}, {referral("770001"), -1}, {referral("770001", ""), 0}};
  for (const Case& c : cases) {
    testkit::LoopHarness h(2, 55, "202405");
    RecordBuilder b(2, 55, "202405");
    c.record(b);
    ASSERT_TRUE(h.run({b}).ok());
    // The run walks the table, so the record is selected again before its field is read.
    ASSERT_TRUE(h.src->go_to(1).ok());
    EXPECT_EQ(h.src->get("LPU_FROM")->num(), c.lpu_from) << h.list(1);
  }
}

// A bed must name a department that exists, is open and has the bed's profile, and each failure
// has its own code. A visit must name none: department 1 gives 1159 there.
TEST(Department, OfATwentyFourHourBed) {
  auto podr = [](int code) { return with({{"PODR", xbase::Value(code)}}); };
  run_cases({
      {"bed in the МО's department", 2, "202405", {}, {}},
      {"bed without department", 2, "202405", podr(0), {1453}},
      {"bed in a department the МО lacks", 2, "202405", podr(7), {1160}},
      {"bed in a closed department", 2, "202405", podr(2), {1450}},
      {"bed in a department without the bed profile", 2, "202405", podr(3), {1451}},
      {"visit naming a department", 1, "202405", podr(1), {1159}},
  });
  // The table above compares codes; this run checks that the text for closed department 2 also
  // gives its period, which ended in 2020, well before the 202405 record.
  testkit::LoopHarness h(2, 55, "202405");
  RecordBuilder b(2, 55, "202405");
  b.set("PODR", 2);
  ASSERT_TRUE(h.run({b}).ok());
  EXPECT_NE(h.list(1).find("(Podr=2) (период действия отделения с 01.01.2010 по 31.12.2020)"_cp), std::string::npos)
      << h.list(1);
}

// Setting FOR_POM is enough, as the kit's stay already has the referral 550055. The message must
// also name the exceptions that were looked for in the whole case and not found: a suspicion mark
// or a diagnosis of ЗНО.
TEST(ReferringMo, ReferralWhereItDoesNotBelongNamesTheCase) {
  testkit::LoopHarness h(2, 55, "202405");
  RecordBuilder b(2, 55, "202405");
  b.set("FOR_POM", 2);
  ASSERT_TRUE(h.run({b}).ok());
  EXPECT_NE(h.list(1).find("(Npr_MO='550055') (For_Pom=2, в зак.случае нет ни одной записи с установленным признаком "
                           "подозрения на ЗНО (Ds_Onk=1)) или диагнозом ЗНО"_cp),
            std::string::npos)
      << h.list(1);
}

// The kit's МО: 55 (the file's, a fund holder), 99 (another), 500 (their
// territory); 1234 is not in the tree.
// The tariff size of a transfer (result 2) besides the kit's finished stays.
void transfer_sizes(testkit::LoopHarness& h) {
  const xbase::Date since = xbase::stod("20200101");
  // The assignment replaces the kit's tables, so the row for result 1 is given again beside the
  // one for result 2.
  h.ref.sizes = TariffSizeTables({{0, 1, 0, 1, 0, 1, "", since, {}}, {0, 1, 0, 2, 0, 1, "", since, {}}},
                                 {{1, 100, 0, 0, since, {}}});
}

// A receiving МО and the transfer result go together: naming one without a transfer gives 744 in
// hospital and polyclinic files, a hospital transfer with the field left alone gives 745. The
// value -1 stands for a receiver that is not named and passes.
TEST(TransferMo, ByFileKindAndResult) {
  // With `rslt` left at 0 the kit's own result stays; otherwise the outcome is set along with it.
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

// Without DETAIL an invited МО is refused under a code for each file kind. On a component it is
// accepted, and there the unnamed МО is -2, not the -1 of a transfer.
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

// Naming the file's own МО is corrected, not rejected: no error code appears, the field becomes 0
// and list 3 reports the old value.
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
