/*
 * Tests the checks of a patient's policy: insurer code, policy kind and number, birth data coded
 * in a unified number, attachment and financing. Most tests give run_cases a table of cases, each
 * an edit of a built record, the expected codes and, where needed, a change to the harness such as
 * another run mode or reference table. The inter-territorial tests instead run the loop once to
 * get a working copy, then call the routines themselves with a hand-made LoopState. Many cases
 * come in pairs on either side of a period, because the rules change with it.
 */
#include <gtest/gtest.h>

#include "app/validators.h"
#include "import/checks/patient/policy_checks.h"
#include "test_kit.h"
#include "text/cp866.h"
#include "xbase/dates.h"

namespace lorgis::import {
namespace {

using testkit::GroupCase;
using testkit::LoopHarness;
using testkit::RecordBuilder;
using testkit::run_cases;
using xbase::stod;
using xbase::Value;
using S = std::string;
using app::FDOP9;
using app::FUIPCALCKR;

// A unified number and the birth data it codes (a man born 07.03.1951).
const char* const kGood = "5056840842123458";

// Besides the number this sets the policy kind to 3, so a case that wants kind 4 must set VPOLIC
// after the call. The default number splits into 50, month 56, year 8408, day 42, five more digits
// and the check digit 8.
void unified(RecordBuilder& b, const char* number = kGood) { b.set("VPOLIC", 3).set("NUMBER", S(number)); }
// A woman's names, so that the name checks stay quiet.
void woman(RecordBuilder& b) {
  b.set("SEX", 0).set("FAMILY", S("ИВАНОВА"_cp)).set("NAME", S("АННА"_cp)).set("FATHER", S("ИВАНОВНА"_cp));
}

// Fifteen digits and the same fifteen followed by their check digit both give 8, so the function
// serves to compute the digit as well as to test it. A letter among the digits or too short a
// number gives one space, which no digit equals.
TEST(PolicyChecks, CheckDigitAndDigitComplement) {
  EXPECT_EQ(FUIPCALCKR(kGood), "8");
  EXPECT_EQ(FUIPCALCKR("505684084212345"), "8");
  EXPECT_EQ(FUIPCALCKR("50568408421234A9"), " ");
  EXPECT_EQ(FUIPCALCKR("12"), " ");
  EXPECT_EQ(FDOP9("0123456789"), "9876543210");
}

// The birth date as a unified number codes it: month (plus 20 up to 1950,
// plus 40 up to 2000), year read backwards, day (plus 50 for a man), each
// digit d written as 9 - d.
TEST(PolicyChecks, BirthDigitsOfTheUnifiedNumber) {
  struct Case {
    const char* birth;
    int sex;
    const char* month;
    const char* year;
    const char* day;
  };
  // The second row traced: December is 12 plus 20, so 32 and then 67; 1949 backwards is 9491, then
  // 0508; day 31 of a woman has nothing added and becomes 68. An empty date counts as year 0,
  // hence the 20 in its month.
  const Case cases[] = {
      {"19850307", 1, "56", "4108", "42"},  // 43, 5891, 57
      {"19491231", 0, "67", "0508", "68"},  // 32, 9491, 31
      {"20100105", 0, "98", "9897", "94"},  // 01, 0102, 05
      {"19510307", 1, "56", "8408", "42"},  // 43, 1591, 57: the number kGood codes
      {"", 0, "79", "9999", "99"},          // no date: 20, 0000, 00
  };
  for (const Case& c : cases) {
    const app::UipBirthDigits d = app::uip_birth_digits(stod(c.birth), c.sex);
    // Joining the three parts lets one comparison show them all when a row fails.
    EXPECT_EQ(d.month + "|" + d.year + "|" + d.day, S(c.month) + "|" + c.year + "|" + c.day) << c.birth;
  }
}

// A malformed code (leading zero, letters, blank) gives 261, while a well-formed one that is not
// in the table gives 32. Code 33 changes meaning between 202211 and 202212. Insurer 0 goes with
// policy kind 0 and number -1; the same kind and number with insurer 5 give 140 and 153.
TEST(PolicyChecks, InsurerCode) {
  run_cases({
      {"code 1", 1, "202405", {}, {}},
      {"leading zero", 1, "202405", [](RecordBuilder& b) { b.set("COD_SMO", "05"); }, {261}},
      {"letters", 1, "202405", [](RecordBuilder& b) { b.set("COD_SMO", "A1"); }, {261}},
      {"empty", 1, "202405", [](RecordBuilder& b) { b.set("COD_SMO", "  "); }, {261}},
      {"not in SMO", 1, "202405", [](RecordBuilder& b) { b.set("COD_SMO", "7 "); }, {32}},
      {"33 up to 202211", 1, "202211", [](RecordBuilder& b) { b.set("COD_SMO", "33"); }, {201}},
      {"33 from 202212", 1, "202212", [](RecordBuilder& b) { b.set("COD_SMO", "33"); }, {}},
      {"uninsured", 1, "202405",
       [](RecordBuilder& b) { b.set("COD_SMO", "0 ").set("VPOLIC", 0).set("NUMBER", "-1").set("ATTACH", 0); }, {}},
      {"uninsured kind 0 with insurer 5", 1, "202405",
       [](RecordBuilder& b) { b.set("COD_SMO", "5 ").set("VPOLIC", 0).set("NUMBER", "-1"); }, {140, 153}},
  });
}

// The kind decides how the number is judged. The 16 digits that pass as kind 3 or 4 give 210 under
// the old form, which also refuses 0 and 19015001. A unified number is tested for length before
// its check digit: 15 digits give 147, and a last digit of 9 in place of 8 gives 148.
TEST(PolicyChecks, PolicyKindSeriesAndNumber) {
  run_cases({
      {"number with letters", 1, "202405", [](RecordBuilder& b) { b.set("NUMBER", "12A4"); }, {150}},
      {"empty number", 1, "202405", [](RecordBuilder& b) { b.set("NUMBER", ""); }, {150}},
      {"-1 of kind 1", 1, "202405", [](RecordBuilder& b) { b.set("NUMBER", "-1"); }, {150}},
      {"kind 7", 1, "202405", [](RecordBuilder& b) { b.set("VPOLIC", 7); }, {149}},
      {"series on kind 1", 1, "202405", [](RecordBuilder& b) { b.set("SPOLIC", "AB"); }, {141}},
      {"kind 0 with a number", 1, "202405",
       [](RecordBuilder& b) { b.set("COD_SMO", "0 ").set("VPOLIC", 0).set("NUMBER", "5"); }, {143, 152}},
      {"old form of 16 digits", 1, "202405", [](RecordBuilder& b) { b.set("NUMBER", S(kGood)); }, {210}},
      {"old form too big", 1, "202405", [](RecordBuilder& b) { b.set("NUMBER", "19015001"); }, {144}},
      {"old form zero", 1, "202405", [](RecordBuilder& b) { b.set("NUMBER", "0"); }, {153}},
      {"unified of insurer 0", 1, "202405", [](RecordBuilder& b) { unified(b); b.set("COD_SMO", "0 "); }, {145}},
      {"unified", 1, "202405", [](RecordBuilder& b) { unified(b); }, {}},
      {"unified short", 1, "202405", [](RecordBuilder& b) { unified(b, "505684084212345"); }, {147}},
      {"unified check digit", 1, "202405", [](RecordBuilder& b) { unified(b, "5056840842123459"); }, {148}},
      {"kind 4 unified", 1, "202405", [](RecordBuilder& b) { unified(b); b.set("VPOLIC", 4); }, {}},
  });
}

// The range for this series starts at 1000, which is accepted, while 999 and 2000 fall outside it.
// Insurer 31 is looked up as 39. In 202212 even the missing series passes, which in 202205 gives
// 234, so that demand ends together with the range test.
TEST(PolicyChecks, TemporaryCertificates) {
  auto cert = [](std::string_view series, const char* number, const char* insurer) {
    return [=](RecordBuilder& b) { b.set("VPOLIC", 2).set("SPOLIC", S(series)).set("NUMBER", S(number)).set("COD_SMO", S(insurer)); };
  };
  run_cases({
      {"in range, insurer 31 maps to 39", 1, "202205", cert("АБВ"_cp, "1500", "31"), {}},
      {"first of range", 1, "202205", cert("АБВ"_cp, "1000", "39"), {}},
      {"past the range", 1, "202205", cert("АБВ"_cp, "2000", "39"), {146}},
      {"before the first range", 1, "202205", cert("АБВ"_cp, "999", "39"), {146}},
      {"other series", 1, "202205", cert("ГДЕ"_cp, "1500", "39"), {146}},
      {"no series", 1, "202205", cert("", "1500", "39"), {234}},
      {"after 202211 no range test", 1, "202212", cert("", "1500", "39"), {}},
      {"mode 5 no range test", 1, "202205", cert("ГДЕ"_cp, "1500", "39"), {},
       [](LoopHarness& h) { h.ctx.run.import_mode = "5"; }},
  });
}

// The number stays the same and the record's birth data move away from it one part at a time:
// month gives 154, year 155, day 156. Sex shows up in the day, since 07 is coded as 92 for a woman
// and 57 as 42 for a man. In UIP_EXC the key joins number, birth date and sex, so an entry for
// 08.04.1951 does not excuse 07.04.1951.
TEST(PolicyChecks, BirthDataOfTheUnifiedNumber) {
  auto born = [](const char* date, int sex) {
    return [=](RecordBuilder& b) {
      unified(b);
      if (sex == 0) woman(b);
      b.set("DATE", stod(date)).set("SEX", sex);
    };
  };
  run_cases({
      {"month", 1, "202405", born("19510407", 1), {154}},
      {"year", 1, "202405", born("19520307", 1), {155}},
      {"day", 1, "202405", born("19510308", 1), {156}},
      {"sex", 1, "202405", born("19510307", 0), {156}},
      // 1950 adds 20 to the month, 1951 adds 40: the same month digits differ.
      {"1950", 1, "202405", born("19500307", 1), {154, 155}},
      {"exempt in UIP_EXC", 1, "202405", born("19510407", 1), {},
       [](LoopHarness& h) { h.ref.uip_exc.insert(uip_exc_key(kGood, stod("19510407"), 1)); }},
      {"exemption needs the same birth date", 1, "202405", born("19510407", 1), {154},
       [](LoopHarness& h) { h.ref.uip_exc.insert(uip_exc_key(kGood, stod("19510408"), 1)); }},
      {"UIP of an old-form policy from 202407", 1, "202407",
       [](RecordBuilder& b) { b.set("UIP", S("5056840842123459")); }, {148}},
      {"UIP with letters", 1, "202407", [](RecordBuilder& b) { b.set("UIP", S("50568408421234AB")); }, {148}},
      {"UIP short", 1, "202407", [](RecordBuilder& b) { b.set("UIP", S("505")); }, {147}},
      {"UIP good", 1, "202407", [](RecordBuilder& b) { b.set("UIP", S(kGood)); }, {}},
      {"UIP before 202407", 1, "202406", [](RecordBuilder& b) { b.set("UIP", S("505")); }, {}},
  });
}

TEST(PolicyChecks, BirthYearsShiftTheCodedMonth) {
  // The number coded for a woman born on the 1st of January of each year.
  struct Case {
    const char* birth;
    const char* month_digits;
  } cases[] = {{"19500101", "78"}, {"19510101", "58"}, {"20000101", "58"}, {"20010101", "98"}};
  for (const Case& c : cases) {
    S year = S(c.birth).substr(0, 4);
    std::reverse(year.begin(), year.end());
    // For 1950 the month is 01 plus 20, so 21 and then 78; the year backwards is 0591, then 9408;
    // day 01 of a woman is 98. With 50 in front and 12345 behind that makes fifteen digits, and
    // the next line adds the sixteenth.
    S n = "50" + S(c.month_digits) + FDOP9(year) + "98" + "12345";
    n += FUIPCALCKR(n);
    run_cases({{c.birth, 1, "202405", [&](RecordBuilder& b) { unified(b, n.c_str()); woman(b); b.set("DATE", stod(c.birth)); }, {}}});
  }
}

// The harness's own MO is the attachment by default and passes. The test of attachment is skipped
// when the import mode is unset or 5, so code 1234 gives 116 in an ordinary run and nothing in
// those two.
TEST(PolicyChecks, Attachment) {
  run_cases({
      {"own МО", 1, "202405", {}, {}},
      {"uninsured attached", 1, "202405",
       [](RecordBuilder& b) { b.set("COD_SMO", "0 ").set("VPOLIC", 0).set("NUMBER", "-1"); }, {113}},
      {"territory", 1, "202405", [](RecordBuilder& b) { b.set("ATTACH", 500); }, {240}},
      {"unknown", 1, "202405", [](RecordBuilder& b) { b.set("ATTACH", 1234); }, {116}},
      {"not a fund holder", 1, "202405", [](RecordBuilder& b) { b.set("ATTACH", 99); }, {115}},
      {"ambulance of a fund holder without ambulance", 4, "202405", [](RecordBuilder& b) { b.set("ATTACH", 77); }, {368}},
      {"ambulance", 4, "202405", {}, {}},
      {"interactive run", 1, "202405", [](RecordBuilder& b) { b.set("ATTACH", 1234); }, {},
       [](LoopHarness& h) { h.ctx.run.import_mode.reset(); }},
      {"mode 5", 1, "202405", [](RecordBuilder& b) { b.set("ATTACH", 1234); }, {},
       [](LoopHarness& h) { h.ctx.run.import_mode = "5"; }},
      // The malformed code rejected the record; attachment is not asked.
      {"after 261", 1, "202405", [](RecordBuilder& b) { b.set("COD_SMO", "05").set("ATTACH", 1234); }, {261}},
  });
}

TEST(PolicyChecks, FinancingEndOfTheAttachedMo) {
  auto ended = [](const char* date_end, const char* fin_end) {
    return [=](LoopHarness& h) {
      // A reference, so the assignment below replaces the table that the checks read. The row keys
      // are the numbers padded on the left to four characters.
      KeyedCopy& lpu = h.ref.LPU;
      const Value since(stod("20100101")), open_end{xbase::Date()};
      TableCopy t({"NPP", "NAME", "NPPPREV", "FOMC", "MASTER", "DATE_BEG", "DATE_END", "FIN_END"},
                  {{Value(55), Value("B"), Value(500), Value(true), Value(true), since, open_end, open_end},
                   {Value(77), Value("X"), Value(500), Value(true), Value(true), since, Value(stod(date_end)), Value(stod(fin_end))},
                   {Value(500), Value("T"), Value(0), Value(false), Value(false), since, open_end, open_end}},
                  {"  55", "  77", " 500"});
      lpu = KeyedCopy(std::move(t));
    };
  };
  auto attach77 = [](RecordBuilder& b) { b.set("ATTACH", 77); };
  // Without FIN_END the financing runs to the end of the month before DATE_END: 10.06.2024 gives
  // 31.05.2024, which still covers 202405, and 20.05.2024 gives 30.04.2024, which does not. A
  // given FIN_END wins over a later DATE_END, as the third case shows.
  run_cases({
      {"ends next month", 1, "202405", attach77, {}, ended("20240610", "")},
      {"ends this month: financed to the end of last month", 1, "202405", attach77, {114}, ended("20240520", "")},
      {"financing end given", 1, "202405", attach77, {114}, ended("20240720", "20240430")},
  });
}

TEST(PolicyChecks, FinancingInsurer) {
  auto keys = [](const char* working, const char* other) {
    return [=](LoopHarness& h) {
      // Stands in for the key lookup and returns the same pair whatever it is asked, with -1 for
      // no key. The first element serves insurer 1 and the second insurer 5, so a pair with one -1
      // shows which of them was read.
      h.ref.financing_keys = [=](int, char) -> Result<std::array<S, 2>> { return std::array<S, 2>{working, other}; };
    };
  };
  auto holder = [](RecordBuilder& b) { b.set("MUT_FD", 1); };
  run_cases({
      {"working key", 1, "202405", holder, {}, keys("0101", "-1")},
      {"no working key", 1, "202405", holder, {326}, keys("-1", "0101")},
      {"not a fund-holder record", 1, "202405", {}, {}, keys("-1", "-1")},
      {"insurer 5 uses the other key", 1, "202405", [](RecordBuilder& b) { b.set("MUT_FD", 1).set("COD_SMO", "5 "); },
       {326}, keys("0501", "-1")},
      {"packet of insurer 1", 1, "202405", [](RecordBuilder& b) { b.set("COD_LPU", 99); }, {},
       [](LoopHarness& h) {
         h.ctx.run.packet_kind = 2;
         h.ctx.run.insurer = 1;
         h.ref.financing_keys = [](int, char) -> Result<std::array<S, 2>> { return std::array<S, 2>{"0101", "0102"}; };
       }},
      {"packet of insurer 5", 1, "202405", [](RecordBuilder& b) { b.set("COD_LPU", 99); }, {411},
       [](LoopHarness& h) {
         // The same two keys pass for a packet of insurer 1 and give 411 for one of insurer 5.
         h.ctx.run.packet_kind = 2;
         h.ctx.run.insurer = 5;
         h.ref.financing_keys = [](int, char) -> Result<std::array<S, 2>> { return std::array<S, 2>{"0101", "0102"}; };
       }},
  });
}

TEST(PolicyChecks, InterTerritorialRecords) {
  // The territory table is replaced by a single row, so 46000000000 has the right length and still
  // gives 1621, the same code as the short 4500.
  auto mtr = [](LoopHarness& h) {
    h.ctx.run.LMTR = true;
    h.ref.OKATO = KeyedCopy(TableCopy({"CODE"}, {{Value("45000000000")}}, {"45000000000"}));
  };
  struct Case {
    const char* name;
    std::function<void(RecordBuilder&)> record;
    const char* period;
    std::vector<int> codes;
  } cases[] = {
      {"territory known", [](RecordBuilder& b) { b.set("OKATOG", "45000000000").set("UIP", S(kGood)); }, "202405", {}},
      {"territory short", [](RecordBuilder& b) { b.set("OKATOG", "4500").set("UIP", S(kGood)); }, "202405", {1621}},
      {"territory unknown", [](RecordBuilder& b) { b.set("OKATOG", "46000000000").set("UIP", S(kGood)); }, "202405", {1621}},
      {"no UIP", {}, "202405", {1955}},
      {"no UIP before 202301", {}, "202212", {780}},
  };
  for (const Case& c : cases) {
    LoopHarness h(1, 55, c.period);
    mtr(h);
    RecordBuilder b(1, 55, c.period);
    if (c.record) c.record(b);
    // Check each routine itself: the loop leaves inter-territorial files
    // to their own driver.
    auto r = h.run({b});
    ASSERT_TRUE(r.ok()) << c.name;
    // Drops what the loop may have left, so that the codes compared below come from CHOKATOG and
    // PCHUIP alone.
    h.ctx.record.AERR.clear();
    RecordView rec(*h.src);
    ASSERT_TRUE(h.src->go_to(1).ok());
    LoopState loop;
    // A fresh LoopState has not been through the loop's own steps, so the flag is set by hand
    // before the routines are called.
    loop.period_usable = true;
    CheckArgs a{h.ctx, rec, h.ref, loop, stod("20240601")};
    ASSERT_TRUE(CHOKATOG(a).ok());
    ASSERT_TRUE(PCHUIP(a).ok());
    std::vector<int> got;
    for (const AERRELEM& e : h.ctx.record.AERR) got.push_back(e.code);
    EXPECT_EQ(got, c.codes) << c.name;
  }
}

TEST(PolicyChecks, InterTerritorialAttachmentIsCleared) {
  LoopHarness h(1, 55, "202405");
  // Run as an ordinary file first, because this gives h.src a working copy to stand on. LMTR is
  // switched on afterwards and the record state emptied, so only PCHATTACH acts under the new
  // setting.
  auto r = h.run({RecordBuilder(1, 55, "202405")});
  ASSERT_TRUE(r.ok());
  h.ctx.run.LMTR = true;
  h.ctx.record = {};
  ASSERT_TRUE(h.src->go_to(1).ok());
  RecordView rec(*h.src);
  LoopState loop;
  loop.period_usable = true;
  CheckArgs a{h.ctx, rec, h.ref, loop, stod("20240601")};
  ASSERT_TRUE(PCHATTACH(a).ok());
  EXPECT_TRUE(h.ctx.record.AERR.empty());
  // The old value 55 is overwritten in the working copy and kept only in the edit note, which is
  // searched for as a part of CERREDIT; clearing it counts as a correction and not as a finding.
  EXPECT_EQ(rec.n("ATTACH"), 0);
  EXPECT_NE(h.ctx.record.CERREDIT.find(S("(было Attach='55'): Застрахованные на терр.других субъектов РФ"_cp)), S::npos)
      << h.ctx.record.CERREDIT;
}

}  // namespace
}  // namespace lorgis::import
