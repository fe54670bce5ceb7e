/*
 * Runs the checks of the import loop on single records and compares the codes they give. run_cases
 * takes rows of a name, the file kind (1 polyclinic, 2 hospital, 3 paraclinic, 4 ambulance), the
 * period, an edit of a clean record, the expected codes and, where needed, a setup of the harness.
 * All of this rests on the unedited records drawing no code, which the first test holds. The last
 * test drives LoopHarness itself, because it also needs list 3, a counter and the record as it
 * stands after the run.
 */
#include <gtest/gtest.h>

#include "test_kit.h"
#include "text/cp866.h"
#include "xbase/dates.h"

namespace lorgis::import {
namespace {

using testkit::LoopHarness;
using testkit::RecordBuilder;
using testkit::GroupCase;
using testkit::run_cases;
using xbase::stod;
using xbase::Value;
using S = std::string;

// The text arrives already encoded by the _cp literal; this only copies it into the string that
// Value takes.
Value cp(std::string_view utf8_cp) { return Value(S(utf8_cp)); }

TEST(DriverChecks, CleanRecordsOfEveryKindPass) {
  // If one of these fails, look here first: its code would turn up in the other tables as well.
  run_cases({
      {"polyclinic", 1, "202405", {}, {}},
      {"hospital", 2, "202405", {}, {}},
      {"paraclinic", 3, "202405", {}, {}},
      {"ambulance", 4, "202405", {}, {}},
  });
}

TEST(DriverChecks, PatientAndNumbers) {
  // Rows differ from a clean record only in the fields set, so the codes belong to those fields.
  // The check digits of 112233445 are 9+8+14+12+15+12+12+8+5 = 95, so a number ending in 94 has
  // the right form and wrong digits: 61 for the patient, 283 for the doctor. The doctor number
  // with the letter x ends in 95, which leaves the letter as its one fault. Where several codes
  // are listed, one finding does not stop the later rules.
  run_cases({
      {"sex", 1, "202405", [](RecordBuilder& b) { b.set("SEX", 5); }, {2}},
      {"no birth date", 1, "202405", [](RecordBuilder& b) { b.set("DATE", xbase::Date()); }, {62}},
      {"born 1899-12-30", 1, "202405", [](RecordBuilder& b) { b.set("DATE", stod("18991230")); }, {62}},
      {"born 131 years before", 1, "202405", [](RecordBuilder& b) { b.set("DATE", stod("18930101")); }, {63}},
      // The age rules still run on the negative age.
      {"born after admission", 1, "202405", [](RecordBuilder& b) { b.set("DATE", stod("20240520")); }, {64, 2019}},
      {"insurance number form", 1, "202405", [](RecordBuilder& b) { b.set("SNILS", "123"); }, {60}},
      {"insurance number digits", 1, "202405", [](RecordBuilder& b) { b.set("SNILS", "11223344594"); }, {61}},
      {"history number empty", 1, "202405", [](RecordBuilder& b) { b.set("NHISTORY", ""); }, {272}},
      {"history number signs", 1, "202405", [](RecordBuilder& b) { b.set("NHISTORY", "12?"); }, {402}},
      {"doctor empty", 1, "202405", [](RecordBuilder& b) { b.set("IDDOCT", ""); }, {281}},
      {"doctor letter", 1, "202405", [](RecordBuilder& b) { b.set("IDDOCT", "x11223344595"); }, {373}},
      {"doctor number form", 1, "202405", [](RecordBuilder& b) { b.set("IDDOCT", "s123"); }, {282}},
      {"doctor number digits", 1, "202405", [](RecordBuilder& b) { b.set("IDDOCT", "s11223344594"); }, {283}},
      {"newborn without representative", 1, "202405", [](RecordBuilder& b) { b.set("NOVOR", "1"); }, {248}},
      // The names and their reliability come before the newborn rule.
      {"newborn without representative, surname of a wrong form", 1, "202405",
       [](RecordBuilder& b) { b.set("NOVOR", "1").set("FAMILY", "IVANOV"); }, {35, 248}},
      {"representative of an adult", 1, "202405",
       [](RecordBuilder& b) {
         b.set("FAM_P", cp("ПЕТРОВА"_cp)).set("IM_P", cp("АННА"_cp)).set("OT_P", cp("ПЕТРОВНА"_cp)).set("SEX_P", 0);
         b.set("NOVOR", "10703511");  // a boy born 07.03.51, the first child
       },
       {507, 1859, 4}},
      {"territory of a local file", 1, "202405", [](RecordBuilder& b) { b.set("OKATO_OMS", "45000000000"); }, {380}},
  });
}

TEST(DriverChecks, PlaceSpecialtyAndAges) {
  // The patient is ten in the rows for 2023-06, 2024-05 and 2024-09, yet the codes differ: none,
  // then 2019, then 2164 with 2166. The period must therefore stay as it is when a birth date is
  // changed. In the exempt row only 40 remains, the code of a specialty not found, and neither age
  // code joins it.
  run_cases({
      {"unknown specialty", 1, "202405", [](RecordBuilder& b) { b.set("COD_SPEC", 999); }, {40}},
      {"specialty of the other sex", 1, "202405", [](RecordBuilder& b) { b.set("COD_SPEC", 101); }, {41}},
      {"purpose at place 1", 1, "202405", [](RecordBuilder& b) { b.set("PURPOSE", cp("Х"_cp)); }, {75}},
      {"child specialty on an adult", 1, "202405", [](RecordBuilder& b) { b.set("COD_SPEC", 49); }, {2015}},
      {"adult specialty on a child, 2024-05", 1, "202405",
       [](RecordBuilder& b) { b.set("DATE", stod("20140101")).set("DET", 1); }, {2019}},
      {"adult specialty on a child, 2023-06", 1, "202306",
       [](RecordBuilder& b) { b.set("DATE", stod("20130101")).set("DET", 1); }, {}},
      {"adult specialty on a child, 2024-09", 1, "202409",
       [](RecordBuilder& b) { b.set("DATE", stod("20140101")); }, {2164, 2166}},
      {"adult specialty exempt by the rules", 1, "202409",
       [](RecordBuilder& b) { b.set("DATE", stod("20140101")).set("DET", 1).set("COD_SPEC", 2491); }, {40}},
      {"consultative centre of a children's МО", 1, "202405",
       [](RecordBuilder& b) {
         // The referral names МО 55, the file's own. The row also needs lpu_age 1, which is a
         // property of the file and so is set in the harness, not in the record.
         b.set("COD_SPEC", 100).set("NPR_MO", testkit::federal_code(55)).set("NPR_DATE", stod("20240510"));
       },
       {489}, [](LoopHarness& h) { h.ctx.file.lpu_age = 1; }},
  });
}

TEST(DriverChecks, DatesUnitsAndOutcomes) {
  // An empty begin date still runs into the rule on visits of several days: 1986 comes with 289 as
  // it does with 1981. The same field may give another code by file kind: a missing ISHOD is 301
  // for a polyclinic and 106 for a hospital.
  run_cases({
      {"visit over several days", 1, "202405", [](RecordBuilder& b) { b.set("DATE_BEG", stod("20240509")); },
       {1981, 1986}},
      {"no begin date", 1, "202405", [](RecordBuilder& b) { b.set("DATE_BEG", xbase::Date()); }, {289, 1986}},
      {"dental units outside place 7", 1, "202405", [](RecordBuilder& b) { b.set("UET", 1.5); }, {1703}},
      {"no outcome", 1, "202405", [](RecordBuilder& b) { b.set("ISHOD", 0); }, {301}},
      {"unknown outcome", 1, "202405", [](RecordBuilder& b) { b.set("ISHOD", 9); }, {302}},
      {"interruption outside hospitals", 1, "202405", [](RecordBuilder& b) { b.set("COD_PRER", 1); }, {304}},
      // Neither pair of result and interruption has a tariff size (616).
      {"hospital: unknown interruption", 2, "202405", [](RecordBuilder& b) { b.set("COD_PRER", 7); }, {107, 616}},
      {"hospital: recovered with a bad result", 2, "202405", [](RecordBuilder& b) { b.set("RSLT", 3); }, {1612, 616}},
      {"hospital: discharge date", 2, "202405", [](RecordBuilder& b) { b.set("DATE_END", stod("20240508")); },
       {1176}},
      {"hospital: result without outcome", 2, "202405", [](RecordBuilder& b) { b.set("ISHOD", 0); }, {106}},
  });
}

TEST(DriverChecks, CrewsAndHighTech) {
  // HMP_ID 501 alone is refused with 1968 in a polyclinic file, while a hospital file accepts the
  // field and goes on to test the others that belong to it.
  run_cases({
      {"no crew", 4, "202405", [](RecordBuilder& b) { b.set("SP_SPEC", 0); }, {770}},
      {"unknown crew", 4, "202405", [](RecordBuilder& b) { b.set("SP_SPEC", 9); }, {769}},
      // The crew's new row starts on 15.05: it hides the closed row before it.
      {"crew row starting mid-month", 4, "202405", [](RecordBuilder& b) { b.set("SP_SPEC", 2); }, {769}},
      {"evacuation crew of another specialty", 4, "202405", [](RecordBuilder& b) { b.set("SP_SPEC", 3); }, {864}},
      {"high-tech fields outside hospitals", 1, "202405", [](RecordBuilder& b) { b.set("HMP_ID", 501); }, {1968}},
      {"high-tech fields incomplete", 2, "202405",
       [](RecordBuilder& b) { b.set("HMP_ID", 501).set("VIDPOM", 32).set("IDSP", 32).set("TARIF", 150000.0).high_tech_ticket(); },
       {537}},
  });
}

TEST(DriverChecks, TreatmentPeriods) {
  auto march = [](RecordBuilder& b) {
    // All dates move to March together. Were one left in May, codes about dates that disagree
    // could hide the one about the late month.
    b.set("DATE_BEG", stod("20250310")).set("DATE_END", stod("20250310")).set("DATE_POST", stod("20250310"));
    b.set("DATE_VIPIS", stod("20250310")).set("VISIT_DATE", stod("20250310")).set("USL_OK", 2);
    b.set("PLACE", 5).set("PURPOSE", cp("Д"_cp)).set("NPR_DATE", stod("20250310")).set("PODR", 0);
  };
  // Adds March 2025 to the file's accepted periods for one care condition. Both parts must match:
  // no row gives 295, a row for condition 1 gives 741, and a row for condition 2 lets the record,
  // whose USL_OK is 2, pass.
  auto late_row = [](int usl_ok) {
    return [usl_ok](LoopHarness& h) {
      app::AcceptedPeriod p;
      p.period = "202503";
      p.usl_ok = usl_ok;
      h.ctx.file.periods.push_back(p);
    };
  };
  run_cases({
      {"month not accepted", 2, "202505", march, {295}},
      {"late month for another care condition", 2, "202505", march, {741}, late_row(1)},
      {"late month for this care condition", 2, "202505", march, {}, late_row(2)},
  });
}

TEST(DriverChecks, DispensaryKindsOfANonFundHolder) {
  // Makes a final record whose result and kind of care suit its dispensary kind, 75 and 13 for
  // kind 10, otherwise 17 and 12, so that only the right to the kind itself is left to fail.
  auto final_record = [](int disp_typ) {
    return [disp_typ](RecordBuilder& b) {
      b.set("DISP_TYP", disp_typ).set("DISP_SPEC", 27).set("ISHOD", 6).set("DISP_LEVEL", 1).set("PR_D_N", 3).set("C_ZAB", 0);
      b.set("GUID2", std::string(testkit::kOwnGuid));
      b.set("RSLT", disp_typ == 10 ? 75 : 17).set("P_CEL", "").set("IDSP", 30).set("VIDPOM", disp_typ == 10 ? 13 : 12);
    };
  };
  run_cases({
      {"kind 10", 1, "202405", final_record(10), {2055}},
      {"kind 8", 1, "202405", final_record(8), {1690}},
      {"kind 8 of МО 63", 1, "202405",
       [&](RecordBuilder& b) {
         // The general edit comes first, then the fields that move the record to МО 63.
         final_record(8)(b);
         b.set("COD_LPU", 63).set("ATTACH", 63);
       },
       {},
       [](LoopHarness& h) {
         // The run and the reference tables must name the same МО as the record, so all of them
         // change to 63.
         h.ctx.run.mo = 63;
         h.ref = testkit::small_reference(63);
       }},
  });
}

TEST(DriverChecks, AnMoWithoutInclusionDateRejectsEveryRecord) {
  // The record stays clean and belongs to МО 55; only the reference is turned to МО 12, so 1043
  // comes from the lookup of the МО and not from the record.
  run_cases({{"МО missing from LPU", 1, "202405", {}, {1043}, [](LoopHarness& h) { h.ref.mo = 12; }}});
}

TEST(DriverChecks, BillingFieldsOutsideHospitalsAreCleared) {
  LoopHarness h(1, 55, "202405");
  auto r = h.run({RecordBuilder(1, 55, "202405").set("KPG", 5).set("KSG", 12).set("KZ", 1.25)});
  ASSERT_TRUE(r.ok());
  // Clearing a field is a notice and not an error, so no code may appear.
  EXPECT_TRUE(h.mek_codes().empty());
  const S list = h.list(3);
  EXPECT_EQ(list.find(S("Это не ошибки, а служебная информация! Корректировка полей не влияет на прием файла.\r\n"_cp)), 0u)
      << list;
  // Texts are compared byte for byte in cp866, padding included: KPG and KSG take three
  // characters, KZ five decimals. A change of the wording must be made here too.
  EXPECT_NE(list.find(S("Очищены поля KPG и(или) KSG (было KPG=  5, KSG= 12). Поля запоняются только при оплате МП, "
                        "оказанной в стационаров всех типов, по КСГ"_cp)),
            S::npos)
      << list;
  EXPECT_NE(list.find(S("Очищено поле KZ (было KZ=1.25000). Поле запоняется только при оплате МП, оказанной в "
                        "стационаров всех типов, по КСГ"_cp)),
            S::npos)
      << list;
  // Two notices were written, but for one record, and the counter stands at 1.
  EXPECT_EQ(h.ctx.counts.NKOLEDIT, 1);
  // The fields are cleared in the file itself, so the record is read again after the run.
  ASSERT_TRUE(h.src->go_to(1).ok());
  EXPECT_EQ(h.src->get("KPG")->num(), 0);
  EXPECT_EQ(h.src->get("KZ")->num(), 0);
}

}  // namespace
}  // namespace lorgis::import
