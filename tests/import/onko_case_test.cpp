/*
 * Tests PCHONK_SL, the check of a record's oncology fragment ONK_SL, and the molecular test rules
 * that its results feed. A case gives a name, the kind of file, the month, a function that fills
 * the record, the expected refusal codes and, where needed, a function that changes the check's
 * context. run_direct applies the check to each case, and flags such as LHMP or LDS_ONKO are set
 * by hand. Small builders assemble the fragment so that a case departs from an acceptable one at a
 * chosen point.
 */
#include <gtest/gtest.h>

#include "import/checks/oncology/molecular_tests.h"
#include "import/checks/oncology/onko_case.h"
#include "onko_fixture.h"
#include "xbase/dates.h"

namespace lorgis::import {
namespace {

using testkit::DirectCase;
using testkit::RecordBuilder;
using testkit::run_direct;
using xbase::Value;
using S = std::string;

// A primary case of C50 with stage and T, N, M; `extra` goes inside.
S onk(const S& extra = "", const S& ds1_t = "0") {
  // The extra elements go in after the fixed ones, just before the closing tag. Reason DS1_T 0
  // makes this a primary case, for which an adult needs T, N and M.
  return "<ONK_SL><DS1_T>" + ds1_t + "</DS1_T><STAD>1</STAD><ONK_T>1</ONK_T><ONK_N>1</ONK_N><ONK_M>1</ONK_M>" + extra +
         "</ONK_SL>";
}
// A follow-up case (no T, N, M needed).
S onk1(const S& extra) { return "<ONK_SL><DS1_T>1</DS1_T><STAD>1</STAD>" + extra + "</ONK_SL>"; }

// The text is taken and captured by value because the returned function is called later, when the
// record of the case is built.
std::function<void(RecordBuilder&)> with(S text) {
  return [text](RecordBuilder& b) { b.set("ONK_SL", Value(text)); };
}

// A second opening tag ends the matter: DS1_T 9 inside it gets no code of its own. Rehabilitation
// is judged by the specialty flag LREABIL in 202405 (1314) and by the field REAB in 202407 (2146);
// in 202406 a correction file already leaves LREABIL aside. The kit's record counts as malignant
// until LDS_ONKO is set to false, so a missing fragment gives 1569 unless the record is an
// ambulance call, a suspicion or rehabilitation.
TEST(OnkoCase, PlacementOfTheFragment) {
  run_direct(
      {
          {"clean", 1, "202406", with(onk()), {}},
          {"two openings: 1759 only", 1, "202406", with("<ONK_SL><ONK_SL><DS1_T>9</DS1_T></ONK_SL>"), {1759}},
          {"no closing", 1, "202406", with("<ONK_SL><DS1_T>1</DS1_T>"), {1759}},
          {"ambulance", 4, "202406", with(onk()), {1380}},
          {"dispensary", 1, "202406", with(onk()), {1245}, [](CheckArgs& a) { a.loop.disp_typ = 3; }},
          {"suspicion without high-tech care", 1, "202406",
           [](RecordBuilder& b) { b.set("ONK_SL", Value(onk())).set("DS_ONK", Value(1)); }, {1379}},
          {"suspicion in high-tech care", 2, "202406",
           [](RecordBuilder& b) { b.set("ONK_SL", Value(onk())).set("DS_ONK", Value(1)); }, {},
           [](CheckArgs& a) { a.ctx.record.LHMP = true; }},
          {"rehabilitation specialty up to 202405", 1, "202405", with(onk()), {1314},
           [](CheckArgs& a) { a.ctx.record.LREABIL = true; }},
          {"rehabilitation specialty in a 202406 correction file: REAB rules", 1, "202406", with(onk()), {},
           [](CheckArgs& a) { a.ctx.record.LREABIL = true; a.ctx.run.LFILE_KORR = true; }},
          {"REAB 1 from 202407", 1, "202407", [](RecordBuilder& b) { b.set("ONK_SL", Value(onk())).set("REAB", Value(1)); },
           {2146}},
          {"REAB 1 in 202406 not a correction file", 1, "202406",
           [](RecordBuilder& b) { b.set("ONK_SL", Value(onk())).set("REAB", Value(1)); }, {}},
          {"not malignant", 1, "202406", with(onk()), {1568}, [](CheckArgs& a) { a.ctx.record.LDS_ONKO = false; }},
          {"not malignant D70", 1, "202406",
           [](RecordBuilder& b) { b.set("ONK_SL", Value(onk())).set("COD_MKB", Value("D70.0")); }, {1568},
           [](CheckArgs& a) { a.ctx.record.LDS_ONKO = false; }},
          {"empty on a malignant case", 1, "202406", {}, {1569}},
          {"empty on a malignant ambulance call", 4, "202406", {}, {}},
          {"empty with suspicion", 1, "202406", [](RecordBuilder& b) { b.set("DS_ONK", Value(1)); }, {}},
          {"empty on rehabilitation", 1, "202407", [](RecordBuilder& b) { b.set("REAB", Value(1)); }, {}},
          {"empty, not malignant", 1, "202406", {}, {}, [](CheckArgs& a) { a.ctx.record.LDS_ONKO = false; }},
      },
      PCHONK_SL);
}

// Stage 0001 is refused for its length, although stage 1 is accepted. Stage 9 passes for C71.0 but
// not for C50, which has stages of its own. Whether a stage may be missing depends on reason and
// care: reason 3 gives 1381 in ordinary care and nothing in high-tech care, where reason 2 gives
// 1513. In a follow-up case T, N and M may be absent, but a value that is given is still checked.
TEST(OnkoCase, ReasonStageAndTnm) {
  // The case of a reason not in N018 overwrites the character at offset 15 of onk1(""): ONK_SL
  // with its brackets takes 8 characters and DS1_T 7, so the reason's digit comes next. A change
  // to the head of onk1 would move it.
  run_direct(
      {
          {"reason missing", 1, "202406", with("<ONK_SL><STAD>1</STAD></ONK_SL>"), {1316}},
          {"reason not in N018", 1, "202406", with(onk1("").replace(15, 1, "7")), {1315}},
          {"reason of three characters", 1, "202406", with(onk("", "100")), {1315}},
          {"stage of another diagnosis", 1, "202406", with("<ONK_SL><DS1_T>1</DS1_T><STAD>3</STAD></ONK_SL>"), {1250}},
          {"stage of C50 for C50", 1, "202406", with("<ONK_SL><DS1_T>1</DS1_T><STAD>2</STAD></ONK_SL>"), {}},
          {"stage for any diagnosis", 1, "202406",
           [](RecordBuilder& b) { b.set("ONK_SL", Value("<ONK_SL><DS1_T>1</DS1_T><STAD>9</STAD></ONK_SL>")).set("COD_MKB", Value("C71.0")); },
           {}},
          {"a diagnosis-bound stage is not for any diagnosis", 1, "202406",
           with("<ONK_SL><DS1_T>1</DS1_T><STAD>9</STAD></ONK_SL>"), {1250}},
          {"stage too long", 1, "202406", with("<ONK_SL><DS1_T>1</DS1_T><STAD>0001</STAD></ONK_SL>"), {1250}},
          {"stage missing", 1, "202406", with("<ONK_SL><DS1_T>3</DS1_T></ONK_SL>"), {1381}},
          {"stage missing, reason 5", 1, "202406", with("<ONK_SL><DS1_T>5</DS1_T></ONK_SL>"), {}},
          {"stage missing in high-tech care", 2, "202406", with("<ONK_SL><DS1_T>2</DS1_T></ONK_SL>"), {1513},
           [](CheckArgs& a) { a.ctx.record.LHMP = true; }},
          {"stage missing in high-tech care, reason 3", 2, "202406", with("<ONK_SL><DS1_T>3</DS1_T></ONK_SL>"), {},
           [](CheckArgs& a) { a.ctx.record.LHMP = true; }},
          {"primary adult without T", 1, "202406",
           with("<ONK_SL><DS1_T>0</DS1_T><STAD>1</STAD><ONK_N>1</ONK_N><ONK_M>1</ONK_M></ONK_SL>"), {1382}},
          {"primary child without T, N, M", 1, "202406",
           [](RecordBuilder& b) { b.set("ONK_SL", Value("<ONK_SL><DS1_T>0</DS1_T><STAD>1</STAD></ONK_SL>")).set("DATE", Value(xbase::stod("20100101"))); },
           {}},
          {"T of another diagnosis", 1, "202406", with(onk1("<ONK_T>5</ONK_T>")), {1252}},
          {"N and M bad", 1, "202406", with(onk1("<ONK_N>x</ONK_N><ONK_M>12345</ONK_M>")), {1254, 1256}},
      },
      PCHONK_SL);
}

// The dose SOD and the fractions K_FR are required with radiation (1260, 1385) and refused without
// it (1259, 1386). Height 260 with surface 6 gives three codes: 1515 and 1516 for the two values,
// and 2124 because from 202405 a surface also needs a weight; 2125 stays out since a height is
// given.
TEST(OnkoCase, MetastasesRadiationAndBody) {
  // The kind of treatment comes from CONK_USL in the context, not from ONK_SL: here 2 is drug
  // therapy, 3 radiation and 4 chemoradiation.
  auto services = [](const char* kind) {
    return [kind](CheckArgs& a) { a.ctx.record.CONK_USL = S("<ONK_USL><USL_TIP>") + kind + "</USL_TIP></ONK_USL>"; };
  };
  run_direct(
      {
          {"metastases on a primary case", 1, "202406", with(onk("<MTSTZ>1</MTSTZ>")), {1258}},
          {"metastases 1 on a relapse", 1, "202406", with(onk1("<MTSTZ>1</MTSTZ>")), {}},
          {"metastases 0 on a relapse", 1, "202406", with(onk1("<MTSTZ>0</MTSTZ>")), {1655}},
          {"dose without radiation", 1, "202406", with(onk1("<SOD>2</SOD><K_FR>3</K_FR>")), {1259, 1386}},
          {"radiation without dose and fractions", 1, "202406", with(onk1("")), {1260, 1385}, services("3")},
          {"chemoradiation with everything", 1, "202406",
           with(onk1("<SOD>2</SOD><K_FR>3</K_FR><WEI>70</WEI><HEI>170</HEI><BSA>1.8</BSA>")), {}, services("4")},
          {"drug therapy without body", 1, "202406", with(onk1("")), {1454, 1455, 1456}, services("2")},
          {"weight 500", 1, "202406", with(onk1("<WEI>500</WEI>")), {1514}},
          {"weight 499.9", 1, "202406", with(onk1("<WEI>499.9</WEI>")), {}},
          {"height 260 and surface 6", 1, "202406", with(onk1("<HEI>260</HEI><BSA>6</BSA>")), {2124, 1515, 1516}},
          {"weight of 60 digits", 1, "202406", with(onk1("<WEI>" + S(60, '9') + "</WEI>")), {1514}},
          {"weight 1,5 and abc", 1, "202406", with(onk1("<WEI>1,5</WEI><HEI>abc</HEI>")), {}},
          {"surface without weight and height from 202405", 1, "202405", with(onk1("<BSA>1.8</BSA>")), {2124, 2125}},
          {"surface without weight and height before 202405", 1, "202404", with(onk1("<BSA>1.8</BSA>")), {}},
      },
      PCHONK_SL);
}

// An empty argument leaves its element out altogether, so a missing value can be told from a wrong
// one. REC_RSLT defaults to 1, so a case without a result must also pass an empty rec to stay free
// of 1388.
S diag(const S& date, const S& tip, const S& code, const S& rslt, const S& rec = "1") {
  S b = "<B_DIAG>";
  if (!date.empty()) b += "<DIAG_DATE>" + date + "</DIAG_DATE>";
  if (!tip.empty()) b += "<DIAG_TIP>" + tip + "</DIAG_TIP>";
  if (!code.empty()) b += "<DIAG_CODE>" + code + "</DIAG_CODE>";
  if (!rslt.empty()) b += "<DIAG_RSLT>" + rslt + "</DIAG_RSLT>";
  if (!rec.empty()) b += "<REC_RSLT>" + rec + "</REC_RSLT>";
  return b + "</B_DIAG>";
}

// Type 1 is histology and type 2 a marker, and the refusals of code, result and diagnosis come in
// pairs by type: 1263 and 1264, 1266 and 1267, 1276 and 1277. One code, 1317, covers a date after
// the case, before 2000 or not in the calendar. Elements that are unclosed, empty or nested give
// 1273 and nothing about their content.
TEST(OnkoCase, DiagnosticTests) {
  run_direct(
      {
          {"histology", 1, "202406", with(onk1(diag("2024-06-05", "1", "1", "2"))), {}},
          {"immunohistochemistry", 1, "202406", with(onk1(diag("2024-06-05", "2", "12", "25"))), {}},
          {"two tests", 1, "202406", with(onk1(diag("2024-06-05", "1", "1", "", "") + diag("2024-06-01", "2", "1", "", ""))), {}},
          {"broken elements", 1, "202406", with(onk1("<B_DIAG><DIAG_TIP>1</DIAG_TIP>")), {1273}},
          {"empty element", 1, "202406", with(onk1("<B_DIAG></B_DIAG>")), {1273}},
          {"nested element", 1, "202406", with(onk1("<B_DIAG><B_DIAG><DIAG_TIP>1</DIAG_TIP></B_DIAG></B_DIAG>")), {1273}},
          {"date missing", 1, "202406", with(onk1(diag("", "1", "1", "2"))), {1387}},
          {"date after the case", 1, "202406", with(onk1(diag("2024-06-11", "1", "1", "2"))), {1317}},
          {"date before 2000", 1, "202406", with(onk1(diag("1999-12-31", "1", "1", "2"))), {1317}},
          {"date 2024-02-30", 1, "202406", with(onk1(diag("2024-02-30", "1", "1", "2"))), {1317}},
          {"type missing", 1, "202406", with(onk1(diag("2024-06-05", "", "1", "2"))), {1262}},
          {"type 3", 1, "202406", with(onk1(diag("2024-06-05", "3", "1", "2"))), {1261}},
          {"code missing", 1, "202406", with(onk1(diag("2024-06-05", "1", "", "2"))), {1265}},
          {"histology code not in N007", 1, "202406", with(onk1(diag("2024-06-05", "1", "9", "2"))), {1263}},
          {"marker code too long", 1, "202406", with(onk1(diag("2024-06-05", "2", "123", "2"))), {1264}},
          {"result not of the code", 1, "202406", with(onk1(diag("2024-06-05", "1", "1", "4"))), {1266}},
          {"marker result of four", 1, "202406", with(onk1(diag("2024-06-05", "2", "1", "1234"))), {1267}},
          {"result not received", 1, "202406", with(onk1(diag("2024-06-05", "1", "1", "2", "0"))), {1339}},
          {"received without result", 1, "202406", with(onk1(diag("2024-06-05", "1", "1", ""))), {1388}},
          {"test not for the diagnosis", 1, "202406", with(onk1(diag("2024-06-05", "1", "3", "", ""))), {1276}},
          {"marker not for the diagnosis", 1, "202406", with(onk1(diag("2024-06-05", "2", "5", "", ""))), {1277}},
      },
      PCHONK_SL);
}

// Code 11 is refused although 1 is accepted. The broken case has one opening and one closing tag,
// so counting them would find nothing; their order is what gives 1274.
TEST(OnkoCase, Contraindications) {
  auto prot = [](const S& code, const S& date) {
    S b = "<B_PROT>";
    if (!code.empty()) b += "<PROT>" + code + "</PROT>";
    if (!date.empty()) b += "<D_PROT>" + date + "</D_PROT>";
    return b + "</B_PROT>";
  };
  run_direct(
      {
          {"refusal", 1, "202406", with(onk1(prot("1", "2024-06-01"))), {}},
          {"code missing", 1, "202406", with(onk1(prot("", "2024-06-01"))), {1270}},
          {"code 7", 1, "202406", with(onk1(prot("7", "2024-06-01"))), {1269}},
          {"code of two", 1, "202406", with(onk1(prot("11", "2024-06-01"))), {1269}},
          {"date missing", 1, "202406", with(onk1(prot("1", ""))), {1272}},
          {"dated 1999-12-31", 1, "202406", with(onk1(prot("1", "1999-12-31"))), {1271}},
          {"date garbage", 1, "202406", with(onk1(prot("1", "20240230"))), {1271}},
          {"broken", 1, "202406", with(onk1("</B_PROT><B_PROT>")), {1274}},
      },
      PCHONK_SL);
}

// The rules begin in 202402 with 12 tests and grow to 20 in 202406; the months asked for stand on
// both sides of each change.
TEST(OnkoCase, MolecularTestRulesOfTheMonth) {
  auto count = [](const char* month) { return molecular_tests_of(month).size(); };
  EXPECT_EQ(count("202401"), 0u);
  EXPECT_EQ(count("202402"), 12u);
  EXPECT_EQ(count("202405"), 12u);
  EXPECT_EQ(count("202406"), 20u);
  EXPECT_EQ(count("202501"), 20u);
  // An entry of the month holds an index into the common rule table, and 10 is a position among
  // the tests of May 2024, so adding or reordering rules can make this line pick another one.
  const MolecularTestRule& r = molecular_test_rules()[molecular_tests_of("202405")[10].rule];
  EXPECT_EQ(drug_list_text(r), "{001646,001881,002474,002963}");
  // A diagnosis padded with blanks to seven characters still matches, while C5, a mere beginning
  // of C50, does not.
  EXPECT_TRUE(rule_applies(r, "C50.1  "));
  EXPECT_FALSE(rule_applies(r, "C5"));
}

// The same marker result (type 2, code 12, result 25) is followed in two months because it ends up
// in different places: in AB_DIAG for 202406, and as flags in ATESTREGNUM for 202403, where
// AB_DIAG stays empty.
TEST(OnkoCase, ValidResultsFeedTheMolecularTestRules) {
  // From 202406 the valid results are kept in AB_DIAG.
  run_direct({{"202406", 1, "202406", with(onk1(diag("2024-06-05", "2", "12", "25"))), {},
               [](CheckArgs& a) {
                 a.ctx.record.CONK_USL = "x";  // the results are read after the check below
               }}},
             [](CheckArgs& a) -> Status {
               // The check has to run first, since it fills the context that the expectations
               // below read.
               LORGIS_TRY(PCHONK_SL(a));
               EXPECT_EQ(a.ctx.record.AB_DIAG.size(), 1u);
               EXPECT_EQ(a.ctx.record.AB_DIAG.at(0).code, 12);
               EXPECT_EQ(a.ctx.record.AB_DIAG.at(0).result, 25);
               return ok_status();
             });
  // In 202403 they flag the rows of the diagnosis with that code, type and result.
  run_direct({{"202403", 1, "202403", with(onk1(diag("2024-03-05", "2", "12", "25"))), {}}},
             [](CheckArgs& a) -> Status {
               LORGIS_TRY(PCHONK_SL(a));
               EXPECT_TRUE(a.ctx.record.AB_DIAG.empty());
               // Collecting the flagged tests into a list shows a flag too many as well as a
               // missing one.
               std::vector<S> flagged;
               for (const MolecularTest& t : a.ctx.record.ATESTREGNUM)
                 if (t.flag_a) flagged.emplace_back(molecular_test_rules()[t.rule].test);
               // 0571 (C50, 12/2/25); 0563 has the same test but not C50.
               EXPECT_EQ(flagged, std::vector<S>{"002F.00.0571"});
               return ok_status();
             });
}

}  // namespace
}  // namespace lorgis::import
