/*
 * Tests the drug and service checks of the import by tables of cases. Small builders put XML
 * fragments together, leaving out the tag of an empty argument, so that one helper yields both
 * whole and incomplete elements. A row gives a label, the period, a change to the record, the
 * error codes expected and, where needed, a change to the check's arguments; run_direct then runs
 * the check named at the end of the table, and an empty code list means that nothing may be
 * reported. Codes depend on the period, so the same fault can appear with different codes in
 * different rows. The amount functions, on which the sums of injections rest, are tested first and
 * on their own.
 */
#include <gtest/gtest.h>

#include "import/checks/oncology/drug_items.h"
#include "import/checks/care/exact_amount.h"
#include "import/checks/oncology/molecular_tests.h"
#include "import/checks/oncology/onko_case.h"
#include "import/checks/oncology/onko_services.h"
#include "onko_fixture.h"
#include "xbase/dates.h"

namespace lorgis::import {
namespace {

using testkit::RecordBuilder;
using testkit::run_direct;
using xbase::Value;
using S = std::string;

TEST(DrugItems, ExactAmounts) {
  // Dereferences the result at once, so it is only for text that is a valid amount; the refused
  // texts below call read_amount directly.
  auto a = [](const char* t) { return *read_amount(t); };
  // The third argument has to equal the product rounded to hundredths. The rule is product times
  // 100 plus 0.50001, cut to a whole number: 2 x 10.005 gives 2001.50001, so 2001, which is 20.01.
  // The cases near the edge need exact decimals, since 0.49999 + 0.50001 has to reach exactly 1.
  EXPECT_TRUE(product_rounds_to(a("2"), a("10.005"), a("20.01")));
  EXPECT_FALSE(product_rounds_to(a("2"), a("10.005"), a("20.00")));
  EXPECT_TRUE(product_rounds_to(a("3"), a("0.1"), a("0.30")));
  EXPECT_TRUE(product_rounds_to(a("1.5"), a("2.333"), a("3.5")));  // 3.4995 -> 3.50
  EXPECT_TRUE(product_rounds_to(a("0.5"), a("0.00999"), a("0")));      // 0.4995 + 0.50001 truncates to 0
  EXPECT_TRUE(product_rounds_to(a("1"), a("0.0049999"), a("0.01")));  // 0.49999 + 0.50001 reaches 1
  EXPECT_FALSE(read_amount("1,5"));
  EXPECT_FALSE(read_amount("abc"));
  // Well-formed digits, but too many of them: the length of an amount is limited.
  EXPECT_FALSE(read_amount(S(60, '9')));
  EXPECT_FALSE(read_amount(""));
  EXPECT_FALSE(read_amount("1.2.3"));
  EXPECT_TRUE(amount_less(a("1.5"), a("2")));
  // Compares by value, so trailing zeros make no difference.
  EXPECT_FALSE(amount_less(a("2.00"), a("2")));
}

// A cancer case with a valid ONK_SL; the service fragment is given.
std::function<void(CheckArgs&)> services(S fragment) {
  // Puts the fragment and the value of DS1_T straight into the working record, so a row can run
  // PCHONK_USL alone. The 1 matches the DS1_T in the default ONK_SL of case_of. The fragment is
  // captured by value because the function is called after the row's temporaries are gone.
  return [fragment](CheckArgs& a) {
    a.ctx.record.CONK_USL = fragment;
    a.ctx.record.CDS1_T = "1";
  };
}
// Keeps only the pointer, so the text passed in must live until the table has run; a literal does,
// and so does a named string in the test.
std::function<void(RecordBuilder&)> case_of(const char* onk_sl = "<ONK_SL><DS1_T>1</DS1_T></ONK_SL>") {
  return [onk_sl](RecordBuilder& b) { b.set("ONK_SL", Value(onk_sl)); };
}

// An empty number or scheme leaves its tag out, which is how the rows for a missing element are
// made. rest is copied as it stands and may be broken on purpose.
S item(const S& regnum, const S& scheme, const S& rest) {
  S e = "<LEK_PR>";
  if (!regnum.empty()) e += "<REGNUM>" + regnum + "</REGNUM>";
  if (!scheme.empty()) e += "<CODE_SH>" + scheme + "</CODE_SH>";
  return e + rest + "</LEK_PR>";
}
// Lies inside the hospital case the rows of 202406 are built on; 2024-06-11 is already outside it.
const S kDate = "<DATE_INJ>2024-06-05</DATE_INJ>";

// The rows keep a missing value apart from an unknown one: no USL_TIP gives 1289, a USL_TIP of 9
// gives 1288. One element can collect several codes, as the radiation row does with a bad kind of
// its own and a surgery kind that does not belong there.
TEST(DrugItems, ServiceElements) {
  run_direct(
      {
          {"surgery", 2, "202406", case_of(), {}, services("<ONK_USL><USL_TIP>1</USL_TIP><HIR_TIP>1</HIR_TIP></ONK_USL>")},
          {"surgery with a drug line", 2, "202406", case_of(), {1301},
           services("<ONK_USL><USL_TIP>1</USL_TIP><HIR_TIP>1</HIR_TIP><LEK_TIP_L>1</LEK_TIP_L></ONK_USL>")},
          {"surgery without its kind", 2, "202406", case_of(), {1291}, services("<ONK_USL><USL_TIP>1</USL_TIP></ONK_USL>")},
          {"kind unknown", 2, "202406", case_of(), {1288}, services("<ONK_USL><USL_TIP>9</USL_TIP></ONK_USL>")},
          {"kind missing", 2, "202406", case_of(), {1289}, services("<ONK_USL><HIR_TIP>1</HIR_TIP></ONK_USL>")},
          {"radiation", 2, "202406", case_of(), {}, services("<ONK_USL><USL_TIP>3</USL_TIP><LUCH_TIP>1</LUCH_TIP></ONK_USL>")},
          {"radiation kind unknown, surgery kind given", 2, "202406", case_of(), {1292, 1294},
           services("<ONK_USL><USL_TIP>3</USL_TIP><LUCH_TIP>8</LUCH_TIP><HIR_TIP>8</HIR_TIP></ONK_USL>")},
          {"drug therapy without drugs", 2, "202406", case_of(), {1328},
           services("<ONK_USL><USL_TIP>2</USL_TIP><LEK_TIP_L>1</LEK_TIP_L><LEK_TIP_V>1</LEK_TIP_V></ONK_USL>")},
          {"drug therapy", 2, "202406", case_of(), {},
           services("<ONK_USL><USL_TIP>2</USL_TIP><LEK_TIP_L>1</LEK_TIP_L><LEK_TIP_V>1</LEK_TIP_V><PPTR>1</PPTR>" +
                    item("000074", "sh0001", kDate) + "</ONK_USL>")},
          {"nausea prophylaxis on surgery", 2, "202406", case_of(), {1394},
           services("<ONK_USL><USL_TIP>1</USL_TIP><HIR_TIP>1</HIR_TIP><PPTR>1</PPTR></ONK_USL>")},
          {"drugs on surgery", 2, "202406", case_of(), {1327},
           services("<ONK_USL><USL_TIP>1</USL_TIP><HIR_TIP>1</HIR_TIP>" + item("000074", "sh0001", kDate) + "</ONK_USL>")},
          {"broken", 2, "202406", case_of(), {1300}, services("<ONK_USL><USL_TIP>1</USL_TIP>")},
          {"services without ONK_SL", 2, "202406", {}, {1359}, services("<ONK_USL><USL_TIP>6</USL_TIP></ONK_USL>")},
          {"ONK_SL of a hospital case without services", 2, "202406", case_of(), {1389}, services("")},
          {"over-base kind 12 without services", 2, "202406", [](RecordBuilder& b) { b.set("OVER_BASE", Value(12)); },
           {2160}, services("")},
          {"the last element is left", 2, "202406", case_of(), {}, [](CheckArgs& a) {
             // services() returns a function, called here at once on the same arguments. Two
             // complete elements in a row raise nothing.
             services("<ONK_USL><USL_TIP>6</USL_TIP></ONK_USL><ONK_USL><USL_TIP>5</USL_TIP></ONK_USL>")(a);
           }},
      },
      PCHONK_USL);
}

TEST(DrugItems, OncologyDrugItems) {
  // Wraps the items in one service element with both therapy lines filled, so that any code
  // reported comes from the items. The kind is 2 unless a row asks for another.
  auto drugs = [](S items, const char* kind = "2") {
    return services("<ONK_USL><USL_TIP>" + S(kind) + "</USL_TIP><LEK_TIP_L>1</LEK_TIP_L><LEK_TIP_V>1</LEK_TIP_V>" + items +
                    "</ONK_USL>");
  };
  // Born on 1 January 2007, so 17 years old in June 2024. The scheme rules change with age: НЕТ in
  // place of a scheme is accepted for this patient and refused with 1391 for an adult, while a
  // real scheme is the other way round.
  auto child = [](RecordBuilder& b) {
    b.set("ONK_SL", Value("<ONK_SL><DS1_T>1</DS1_T></ONK_SL>")).set("DATE", Value(xbase::stod("20070101")));
  };
  // A drug number has to match in full: 0000741 begins with the known 000074 and still gives 1390,
  // like a number that is not known at all. Repeats are caught on two levels, a date given twice
  // within one drug (1323) and the same drug given twice within the service (1322).
  run_direct(
      {
          {"drug without number", 2, "202406", case_of(), {1326}, drugs(item("", "sh0001", kDate))},
          {"number unknown", 2, "202406", case_of(), {1390}, drugs(item("999999", "sh0001", kDate))},
          {"number of seven", 2, "202406", case_of(), {1390}, drugs(item("0000741", "sh0001", kDate))},
          {"scheme missing", 2, "202406", case_of(), {1393}, drugs(item("000074", "", kDate))},
          {"17-year-old with a scheme", 2, "202406", child, {1391}, drugs(item("000074", "sh0001", kDate))},
          {"17-year-old with НЕТ", 2, "202406", child, {}, drugs(item("000074", S("НЕТ"_cp), kDate))},
          {"adult with НЕТ", 2, "202406", case_of(), {1391}, drugs(item("000074", S("НЕТ"_cp), kDate))},
          {"scheme not in KSG_CRI", 2, "202406", case_of(), {1391}, drugs(item("000074", "sh0009", kDate))},
          {"kind 2 with a scheme of type 5", 2, "202406", case_of(), {1391}, drugs(item("000074", "mt001", kDate))},
          {"kind 4 with a scheme of type 5", 2, "202406", case_of(), {}, [&](CheckArgs& a) {
             drugs(item("000074", "mt001", kDate), "4")(a);
             // Placed just before the closing tag, so the radiation kind belongs to the same
             // service element as the drug.
             a.ctx.record.CONK_USL.insert(a.ctx.record.CONK_USL.find("</ONK_USL>"), "<LUCH_TIP>1</LUCH_TIP>");
             a.ctx.record.CONK_USL.replace(a.ctx.record.CONK_USL.find("<LEK_TIP_L>"), 44, "");
           }},
          {"dates missing", 2, "202406", case_of(), {1329}, drugs(item("000074", "sh0001", ""))},
          {"date outside the case", 2, "202406", case_of(), {1324},
           drugs(item("000074", "sh0001", "<DATE_INJ>2024-06-11</DATE_INJ>"))},
          {"date twice", 2, "202406", case_of(), {1323}, drugs(item("000074", "sh0001", kDate + kDate))},
          {"dates broken", 2, "202406", case_of(), {1323}, drugs(item("000074", "sh0001", "<DATE_INJ>2024-06-05"))},
          {"the same drug twice", 2, "202406", case_of(), {1322},
           drugs(item("000074", "sh0001", kDate) + item("000074", "sh0001", kDate))},
          {"items broken", 2, "202406", case_of(), {1322}, drugs("<LEK_PR><REGNUM>000074</REGNUM>")},
          {"no drug of the scheme", 2, "202406", case_of(), {1704}, drugs(item("002120", "sh0001", kDate))},
      },
      PCHONK_USL);
}

// Seven strings in a row are easy to swap: date, KIZ, KV, RED, S, SIZ, SV. The rows show how they
// hang together: KIZ times S must round to SIZ, and KV times S must round to SV.
S inj(const S& date, const S& kiz, const S& kv, const S& red, const S& s, const S& siz, const S& sv) {
  S e = "<INJ>";
  // Skips the whole tag for an empty value, so an omitted amount is a missing element and not an
  // empty one.
  auto add = [&](const char* tag, const S& v) {
    if (!v.empty()) e += "<" + S(tag) + ">" + v + "</" + S(tag) + ">";
  };
  add("DATE_INJ", date), add("KIZ_INJ", kiz), add("KV_INJ", kv), add("RED_INJ", red), add("S_INJ", s), add("SIZ_INJ", siz),
      add("SV_INJ", sv);
  return e + "</INJ>";
}

TEST(DrugItems, InjectionsFrom2025) {
  auto drugs = [](S items) {
    return services("<ONK_USL><USL_TIP>2</USL_TIP><LEK_TIP_L>1</LEK_TIP_L><LEK_TIP_V>1</LEK_TIP_V>" + items + "</ONK_USL>");
  };
  const S ext = "<REGNUM_DOP>E74</REGNUM_DOP>";
  // Fixes the drug, the scheme and a matching extra identifier, so those rows vary in the
  // injections alone. Rows about the identifier itself call item() directly.
  auto sh = [&](S injections) { return item("000074", "sh0001", ext + injections); };
  // Both sums hold: 2 x 10.005 = 20.01 for the count and again for the units. The other rows
  // change one or two values of this injection.
  const S good = inj("2025-01-05", "2", "2", "0", "10.005", "20.01", "20.01");
  // In the row with fewer than the units, count 1 is below 2 (2208); 1 x 10.005 rounds to the
  // given 10.01, but 2 x 10.005 is 20.01 and not 20.02 (2201). An amount written 1,5 is
  // unreadable, so it gives its own code 2192 and also fails the sum that needs it (2200). A count
  // of 0 gives 2192 alone, without 2208.
  run_direct(
      {
          {"2 x 10.005 = 20.01", 2, "202501", case_of(), {}, drugs(sh(good))},
          {"20.00 for 2 x 10.005", 2, "202501", case_of(), {2200},
           drugs(sh(inj("2025-01-05", "2", "2", "0", "10.005", "20.00", "20.01")))},
          {"fact sum wrong", 2, "202501", case_of(), {2201},
           drugs(sh(inj("2025-01-05", "2", "1", "0", "10.005", "20.01", "20.01")))},
          {"INJ missing", 2, "202501", case_of(), {2189}, drugs(sh(""))},
          {"INJ broken", 2, "202501", case_of(), {2190}, drugs(sh("<INJ><DATE_INJ>2025-01-05</DATE_INJ>"))},
          {"date missing", 2, "202501", case_of(), {2191}, drugs(sh(inj("", "2", "2", "0", "10.005", "20.01", "20.01")))},
          {"date outside", 2, "202501", case_of(), {2199},
           drugs(sh(inj("2025-01-11", "2", "2", "0", "10.005", "20.01", "20.01")))},
          {"dates twice", 2, "202501", case_of(), {1323}, drugs(sh(good + good))},
          {"count 0 and less than units", 2, "202501", case_of(), {2192},
           drugs(sh(inj("2025-01-05", "0", "2", "0", "10.005", "0", "20.01")))},
          {"count below the units", 2, "202501", case_of(), {2208, 2201},
           drugs(sh(inj("2025-01-05", "1", "2", "0", "10.005", "10.01", "20.02")))},
          {"amounts missing on sh", 2, "202501", case_of(), {2192, 2193, 2194, 2196},
           drugs(sh(inj("2025-01-05", "", "", "", "", "", "")))},
          {"reduction 2", 2, "202501", case_of(), {2195},
           drugs(sh(inj("2025-01-05", "2", "2", "2", "10.005", "20.01", "20.01")))},
          {"amount 1,5", 2, "202501", case_of(), {2192, 2200},
           drugs(sh(inj("2025-01-05", "1,5", "2", "0", "10.005", "20.01", "20.01")))},
          {"extra identifier missing", 2, "202501", case_of(), {2204},
           drugs(item("000074", "sh0001", good))},
          {"extra identifier unknown", 2, "202501", case_of(), {2206},
           drugs(item("000074", "sh0001", "<REGNUM_DOP>E9</REGNUM_DOP>" + good))},
          {"extra identifier of another scheme", 2, "202501", case_of(), {2207},
           drugs(item("000074", "sh0001", "<REGNUM_DOP>E2120</REGNUM_DOP>" + good))},
          {"drug of another scheme", 2, "202501", case_of(), {2203},
           drugs(item("002120", "sh0001", "<REGNUM_DOP>E74</REGNUM_DOP>" + good))},
          {"gem with a gemop drug", 2, "202501", [](RecordBuilder& b) { case_of()(b); b.set("COD_MKB", Value("C91.0")); }, {2202},
           drugs(item("001235", "gem", "<INJ><DATE_INJ>2025-01-05</DATE_INJ></INJ>"))},
          {"some amounts on another scheme", 2, "202501", [](RecordBuilder& b) { case_of()(b); b.set("COD_MKB", Value("C91.0")); },
           {2190}, drugs(item("001235", "gemop1", inj("2025-01-05", "2", "", "", "", "", "")))},
      },
      PCHONK_USL);
}

TEST(DrugItems, MolecularTestsFinishedByTheServices) {
  // 202406: marker 12 with result 25 but the drug of 0574 (002963) is not
  // given; 002120 of 0577 is given without its test: nothing to report.
  // Drug 002120 given with marker test 1/2 of result 2 (rule 0577 wants 1): 2140.
  const S onk = "<ONK_SL><DS1_T>1</DS1_T><B_DIAG><DIAG_DATE>2024-06-05</DIAG_DATE><DIAG_TIP>2</DIAG_TIP><DIAG_CODE>1</DIAG_CODE><DIAG_RSLT>2</DIAG_RSLT><REC_RSLT>1</REC_RSLT></B_DIAG></ONK_SL>";
  // Drug 002120 is the one whose rule asks for another test result, so the mismatch can only be
  // seen once the services are known.
  const S services_text = "<ONK_USL><USL_TIP>2</USL_TIP><LEK_TIP_L>1</LEK_TIP_L><LEK_TIP_V>1</LEK_TIP_V>" +
                          item("002120", "sh0002", kDate) + "</ONK_USL>";
  // The fragment lacks the stage and the body measures of drug therapy.
  run_direct({{"202406", 2, "202406", case_of(onk.c_str()), {1381, 1454, 1455, 1456, 2140}, [&](CheckArgs& a) {
                 // Sets the services only. CDS1_T is not set by hand here, because PCHONK_SL runs
                 // first on the same arguments.
                 a.ctx.record.CONK_USL = services_text;
               }}},
             [](CheckArgs& a) -> Status {
               // The order matters: the first check reads the tests in ONK_SL, and the second
               // compares them with the drugs given and reports 2140. The row expects the codes of
               // both together.
               LORGIS_TRY(PCHONK_SL(a));
               return PCHONK_USL(a);
             });
}

// The date tag here is DATA_INJ, unlike the DATE_INJ of the oncology items. doses takes ready
// LEK_DOSE elements, or broken text for the rows that need it.
S other(const S& date, const S& scheme, const S& regnum, const S& doses) {
  S e = "<LEK_PR>";
  if (!date.empty()) e += "<DATA_INJ>" + date + "</DATA_INJ>";
  if (!scheme.empty()) e += "<CODE_SH>" + scheme + "</CODE_SH>";
  if (!regnum.empty()) e += "<REGNUM>" + regnum + "</REGNUM>";
  return e + doses + "</LEK_PR>";
}
// With four empty arguments the result is a bare pair of tags, which is reported as 1815. A row
// that wants the separate codes of the missing fields inserts a foreign tag at position 10, right
// behind the 10 characters of the opening tag, so that the element is no longer empty.
S dose(const S& unit, const S& amount, const S& route, const S& count) {
  S e = "<LEK_DOSE>";
  if (!unit.empty()) e += "<ED_IZM>" + unit + "</ED_IZM>";
  if (!amount.empty()) e += "<DOSE_INJ>" + amount + "</DOSE_INJ>";
  if (!route.empty()) e += "<METHOD_INJ>" + route + "</METHOD_INJ>";
  if (!count.empty()) e += "<COL_INJ>" + count + "</COL_INJ>";
  return e + "</LEK_DOSE>";
}

TEST(DrugItems, OtherDrugTherapy) {
  // These rows put the fragment into the LEK_PR field of the record itself, where the oncology
  // rows above fill the working copy.
  auto lek = [](S text) { return [text](RecordBuilder& b) { b.set("LEK_PR", Value(text)); }; };
  const S d = dose("111", "1.5", "2", "3");
  // Gives the diagnosis and visit data that call for drugs but no LEK_PR, so the rows built on it
  // test what is reported when the drugs are absent.
  auto covid = [](RecordBuilder& b) {
    b.set("COD_MKB", Value("U07.1")).set("XFILE", Value("HM55")).set("P_CEL", Value("3.0"));
  };
  // Whether a drug and a dose are needed depends on the group: cov01 without them gives 1811 and
  // 1812, cov02 gives nothing. Limits by period are tested on both sides: route 1, a group
  // heading, passes in 202401 and gives 2040 in 202402. For COVID-19 without drugs, a visit gives
  // 1858 in 202405 and 2147 in 202407, and obr_vis 1 turns these into 2005 and 2148; the rows for
  // 202201, for pregnancy and for stt5 expect no code.
  run_direct(
      {
          {"item", 1, "202406", lek(other("2024-06-10", "cov01", "000074", d)), {}},
          {"group without drug needs", 1, "202406", lek(other("2024-06-10", "cov02", "", "")), {}},
          {"group needing drug and dose", 1, "202406", lek(other("2024-06-10", "cov01", "", "")), {1811, 1812}},
          {"date missing", 1, "202406", lek(other("", "cov02", "", "")), {1807}},
          {"date before admission", 1, "202406", lek(other("2024-06-09", "cov02", "", "")), {1806}},
          {"hospital date after the case", 2, "202406", lek(other("2024-06-11", "cov02", "", "")), {1806}},
          {"scheme missing", 1, "202406", lek(other("2024-06-10", "", "", "")), {1808}},
          {"scheme unknown", 1, "202406", lek(other("2024-06-10", "cov09", "", "")), {1809}},
          {"scheme of six", 1, "202406", lek(other("2024-06-10", "cov011", "", "")), {1809}},
          {"drug unknown", 1, "202406", lek(other("2024-06-10", "cov02", "12", "")), {1810}},
          {"broken", 1, "202406", lek("<LEK_PR><DATA_INJ>"), {1813}},
          {"dose broken", 1, "202406", lek(other("2024-06-10", "cov02", "", "<LEK_DOSE>")), {1815}},
          {"dose empty", 1, "202406", lek(other("2024-06-10", "cov02", "", dose("", "", "", ""))), {1815}},
          {"dose fields missing", 1, "202406", lek(other("2024-06-10", "cov02", "", dose("", "", "", "").insert(10, "<X>1</X>"))),
           {1817, 1818, 1819, 1821}},
          {"unit unknown", 1, "202406", lek(other("2024-06-10", "cov02", "", dose("999", "1", "2", "1"))), {1816}},
          {"route a group heading from 202402", 1, "202402", lek(other("2024-02-10", "cov02", "", dose("111", "1", "1", "1"))),
           {2040}},
          {"route a group heading before", 1, "202401", lek(other("2024-01-10", "cov02", "", dose("111", "1", "1", "1"))), {}},
          {"route unknown before 202402", 1, "202401", lek(other("2024-01-10", "cov02", "", dose("111", "1", "9", "1"))),
           {1820}},
          {"count 0 from 202402", 1, "202402", lek(other("2024-02-10", "cov02", "", dose("111", "1", "2", "0"))), {2041}},
          {"COVID-19 visit without drugs in 202405", 1, "202405", covid, {1858}},
          {"COVID-19 visit without drugs in 202201", 1, "202201", covid, {}},
          {"COVID-19 appeal without drugs in 202405", 1, "202405", covid, {2005},
           [](CheckArgs& a) { a.loop.obr_vis = 1; }},
          {"COVID-19 appeal without drugs in 202407", 1, "202407", covid, {2148},
           [](CheckArgs& a) { a.loop.obr_vis = 1; }},
          {"COVID-19 visit without drugs in 202407", 1, "202407", covid, {2147}},
          {"COVID-19 visit, pregnant", 1, "202405", [&](RecordBuilder& b) { covid(b); b.set("COD_MKB1", Value("O99.8")); }, {}},
          {"COVID-19 bed without drugs", 2, "202405", [&](RecordBuilder& b) { covid(b); b.set("CRIT_EX", Value("stt3")); }, {1858}},
          {"COVID-19 bed of stt5", 2, "202405", [&](RecordBuilder& b) { covid(b); b.set("CRIT_EX", Value("stt5")); }, {}},
      },
      PCHHLEK_PR);
}

}  // namespace
}  // namespace lorgis::import
