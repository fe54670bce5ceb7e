// The money of a record: the formulas with their worked numbers.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "common/temp_dir.h"
#include "import/money/record_sums.h"
#include "storage/dbf.h"
#include "storage/workspace.h"
#include "xbase/dates.h"

namespace lorgis::import {
namespace {

using xbase::Date;

// Baseline of the bed cases, chosen for easy arithmetic: 30000 x 1.5 = 45000.00 is SUMMA, and x
// 1.105 = 49725.00 is SUM_K. Changing a value here shifts the expected sums of the cases that
// start from it.
MoneyInputs hospital_bed() {
  MoneyInputs in;
  in.nvid = 2;
  in.report_month = "202403";
  in.place = 5;
  in.usl_ok = 1;
  in.model_id = 11;
  in.ksg = 17;
  in.has_tarif = true;
  in.tarif = 30000;
  in.kz = 1.5;
  in.koefd = 1.105;
  in.koeff = 1;
  in.koef_up = 1;
  in.koef_u = 1;
  in.pr = 100;
  in.date_vipis = Date::from_ymd(2024, 3, 10);
  return in;
}

// A zero tariff would also clear has_tarif, so the two fields cannot disagree.
MoneyInputs polyclinic_visit(double tarif) {
  MoneyInputs in;
  in.nvid = 1;
  in.report_month = "202403";
  in.place = 1;
  in.usl_ok = 3;
  in.has_tarif = tarif != 0;
  in.tarif = tarif;
  in.koeff = 1;
  in.koefd = 1;
  return in;
}

// Sums are whole hundredths, so 4500000 means 45000.00. SUMMA precedes the coefficients, SUM_K
// includes them, SUMV is what is presented and SUMP what is accepted. `more` checks fields beyond
// these four.
struct Case {
  const char* name;
  MoneyInputs in;
  std::int64_t summa, sum_k, sumv, sump;
  DialysisSums case_dialysis = {};
  std::function<void(const RecordMoney&)> more = {};
};

// Takes the inputs by value, so an edit stays within its own case.
MoneyInputs with(MoneyInputs in, const std::function<void(MoneyInputs&)>& f) {
  f(in);
  return in;
}

TEST(RecordSums, Formulas) {
  // Several cases sit on a rounding tie that doubles only approximate: 333.33 x 1.5 = 499.995 must
  // give 500.00, and 1000.01 at 50 percent = 500.005 must give 500.01.
  const Case cases[] = {
      {"billing group, model 11", hospital_bed(), 4500000, 4972500, 4972500, 4972500},
      {"billing group paid at 50 percent", with(hospital_bed(), [](auto& in) { in.pr = 50; }), 2250000, 2486250,
       2486250, 2486250},
      {"salary share: T*KZ*((1-DZP)+DZP*UP*U*KD) + T*KD*S",
       with(hospital_bed(),
            [](auto& in) {
              // SUMMA is 10000 x 1.2 = 12000.00. The coefficient part is 0.5 + 0.5 x 1.1 x 1 x 1.1
              // = 1.105, giving 13260.00; complexity adds 10000 x 1.1 x 0.2 = 2200.00, together
              // 15460.00.
              in.model_id = 10, in.tarif = 10000, in.kz = 1.2, in.dzp = 0.5, in.koef_up = 1.1, in.koefd = 1.1;
              in.it_sl = 0.2;
            }),
       1200000, 1546000, 1546000, 1546000},
      {"drug therapy paid separately leaves the complexity rest",
       with(hospital_bed(),
            [](auto& in) { in.tarif = 10000, in.kz = 1, in.koefd = 1, in.it_sl = 0.8, in.drug_therapy = 0.5; }),
       1000000, 1800000, 1800000, 1800000},
      {"model 9 with a group: no sums", with(hospital_bed(), [](auto& in) { in.model_id = 9; }), 0, 0, 0, 0},
      {"hospital record without a group: tariff times percent",
       with(hospital_bed(), [](auto& in) { in.ksg = 0, in.tarif = 1000.01, in.pr = 50; }), 50001, 50001, 50001, 50001},
      {"no tariff, no dialysis: nothing", with(hospital_bed(), [](auto& in) { in.has_tarif = false, in.tarif = 0; }),
       0, 0, 0, 0},
      {"removed for the volume: nothing accepted", with(hospital_bed(), [](auto& in) { in.deleted = 3; }), 4500000,
       4972500, 4972500, 0},
      {"dental units rounded half away from zero (0.125 -> 0.13)",
       with(polyclinic_visit(0.25), [](auto& in) { in.place = 7, in.uet = 0.5; }), 13, 13, 13, 13},
      {"visit at the tariff with the territorial coefficient",
       with(polyclinic_visit(333.33), [](auto& in) { in.koeff = 1.5, in.disp_typ = 1; }), 33333, 50000, 50000,
       50000},
      {"dispensary component record keeps the tariff",
       with(polyclinic_visit(333.33), [](auto& in) { in.koeff = 1.5, in.disp_typ = 1, in.detail = 1; }), 33333,
       33333, 33333, 33333},
      {"day hospital over base at the tariff",
       with(polyclinic_visit(1234.5), [](auto& in) { in.place = 6, in.over_base = 9, in.ksg = 5; }), 123450, 123450,
       123450, 123450},
      {"ambulance at the tariff", with(polyclinic_visit(2000), [](auto& in) { in.nvid = 4, in.koeff = 3; }), 200000,
       200000, 200000, 200000},
      {"additional tariffs are presented", with(hospital_bed(), [](auto& in) {
         // The two tariffs, 100.50 and 0.50, enter SUMV and SUMP but leave SUMMA and SUM_K alone:
         // 49725.00 + 101.00 = 49826.00.
         in.tar1_d = true, in.tar1_v = 100.5, in.tar2_d = true, in.tar2_v = 0.5;
       }), 4500000, 4972500, 4972500 + 10050 + 50, 4972500 + 10100,
       {}, [](const RecordMoney& m) { EXPECT_EQ(m.TAR1_S, 10050); EXPECT_EQ(m.TAR2_S, 50); }},
      {"the case's dialysis services on a bed with SPEC1_V",
       with(hospital_bed(), [](auto& in) { in.spec1_v = 1; }), 4500000, 4972500, 4972500 + 252000 + 3002,
       4972500 + 252000 + 3002, {252000, 3002}, [](const RecordMoney& m) {
         // The bed takes over the sums of its case: 49725.00 + 2520.00 + 30.02 = 52275.02 is
         // presented. The _T fields differ by slot, 1 for the first sum and 2 for the second. The
         // next case passes the same sums without SPEC1_V and must ignore them.
         EXPECT_EQ(m.SUMD1_T, 1);
         EXPECT_EQ(m.SUMD1_V, 252000);
         EXPECT_EQ(m.SUMD2_T, 2);
         EXPECT_EQ(m.SUMD2_P, 3002);
       }},
      {"the case's services do not reach a bed without SPEC1_V", hospital_bed(), 4500000, 4972500, 4972500, 4972500,
       {252000, 3002}, [](const RecordMoney& m) { EXPECT_EQ(m.SUMD1_T, 0); }},
  };
  for (const Case& c : cases) {
    // Cases that name no services pass zero sums here, not a null pointer; the null form is used
    // by the next test.
    const RecordMoney m = PCALSUMSRC(c.in, &c.case_dialysis);
    EXPECT_EQ(m.SUMMA, c.summa) << c.name;
    EXPECT_EQ(m.SUM_K, c.sum_k) << c.name;
    EXPECT_EQ(m.SUMV, c.sumv) << c.name;
    EXPECT_EQ(m.SUMP, c.sump) << c.name;
    // An empty std::function throws when called, and most cases leave this one empty.
    if (c.more) c.more(m);
  }
}

TEST(RecordSums, DialysisServiceRoundsEachProduct) {
  MoneyInputs in = hospital_bed();
  in.detail = 3;
  in.dialysis_record = true;
  in.tarif = 1000;
  in.kz = 1.2;
  in.dzp = 0.5;
  in.koefd = 1.1;
  in.bed_day = 2;
  // A discharge in the second half of 2022 selects the formula with the coefficients.
  in.date_vipis = Date::from_ymd(2022, 9, 30);
  in.date_tar_d = true;
  in.tarif_dop = 10.005;
  RecordMoney m = PCALSUMSRC(in, nullptr);
  EXPECT_EQ(m.SUMMA, 252000) << "tariff 1000 x 1.2 x (0.5 + 0.5 x 1.1) = 1260.00, two days";
  EXPECT_EQ(m.SUMD1_V, 252000);
  // The supplement is multiplied by the days before rounding; rounding 10.005 to 10.01 first would
  // give 20.02.
  EXPECT_EQ(m.SUMD2_V, 2001) << "10.005 x 2 = 20.01";
  EXPECT_EQ(m.SUMD1_P, 252000);
  EXPECT_EQ(m.SUMV, 0) << "a service is presented with its bed";
  // The coefficients set above remain in `in`, so this also shows that they are ignored outside
  // that half-year: applied, they would give 1555.55 instead of 1234.57.
  in.date_vipis = Date::from_ymd(2023, 1, 1);
  in.tarif = 1234.565;
  in.bed_day = 1;
  EXPECT_EQ(PCALSUMSRC(in, nullptr).SUMMA, 123457) << "outside 2022-07..12 the tariff itself, rounded";
  // Removal for the volume clears the accepted sum of a service as it does that of a bed.
  in.deleted = 3;
  EXPECT_EQ(PCALSUMSRC(in, nullptr).SUMD1_P, 0);
}

// A nonzero first number identifies the case and the text is dropped from the key; with zero the
// trimmed text takes its place. With neither number nor text there is no key, so unidentified
// records are not lumped into one case.
TEST(RecordSums, CaseOfDialysisServices) {
  EXPECT_FALSE(CaseDialysis::key_of(0, 0, "   ").has_value());
  EXPECT_EQ(CaseDialysis::key_of(5, 2, "G"), (CaseDialysis::Key{5, 2, ""}));
  EXPECT_EQ(CaseDialysis::key_of(0, 2, "G  "), (CaseDialysis::Key{0, 2, "G"}));
  CaseDialysis c;
  // Services with the same key add up, 100 + 250 = 350, while a key never added is found as null,
  // not as zero sums.
  c.add({5, 2, ""}, {100, 1});
  c.add({5, 2, ""}, {250, 0});
  ASSERT_NE(c.find({5, 2, ""}), nullptr);
  EXPECT_EQ(c.find({5, 2, ""})->first, 350);
  EXPECT_EQ(c.find({5, 1, ""}), nullptr);
}

using Values = std::vector<std::pair<const char*, xbase::Value>>;

// A hospital working copy with the fields the sums read and write.
void make_copy(const std::string& path, const std::vector<Values>& records) {
  auto t = storage::DbfTable::create(
      path, {{"DETAIL", 'N', 1, 0},   {"ID_GOSPIT", 'N', 6, 0}, {"ID_SLUCH", 'N', 3, 0}, {"GUID2", 'C', 32, 0},
             {"PLACE", 'N', 2, 0},    {"USL_OK", 'N', 1, 0},    {"SPEC1_V", 'N', 3, 0},  {"COD_SPEC", 'N', 3, 0},
             {"DELETED", 'N', 1, 0},  {"TARIF", 'N', 10, 2},    {"PR", 'N', 3, 0},       {"BED_DAY", 'N', 3, 0},
             {"TARIF_DOP", 'N', 10, 2}, {"DATE_TAR_D", 'D', 8, 0}, {"SUMMA", 'N', 11, 2}, {"SUM_K", 'N', 11, 2},
             {"SUMD1_T", 'N', 1, 0},  {"SUMD1_V", 'N', 11, 2},  {"SUMD1_P", 'N', 11, 2}, {"SUMD2_T", 'N', 1, 0},
             {"SUMD2_V", 'N', 11, 2}, {"SUMD2_P", 'N', 11, 2},  {"SUMV", 'N', 11, 2},    {"SUMP", 'N', 11, 2}});
  // ASSERT in a helper leaves only the helper, which is why the test wraps these calls in
  // ASSERT_NO_FATAL_FAILURE.
  ASSERT_TRUE(t.ok());
  for (const Values& r : records) {
    EXPECT_TRUE((*t)->append().ok());
    for (const auto& [name, v] : r) EXPECT_TRUE((*t)->put(name, v).ok()) << name;
    EXPECT_TRUE((*t)->commit().ok());
  }
  // Closed here because the passes open the same file exclusively.
  EXPECT_TRUE((*t)->close().ok());
}

// Binary mode keeps the bytes as stored, with no newline translation on Windows.
std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The services noted in the walk that computes the money give every record
// the sums that collecting them first gives: also a record whose case's
// services come after it, in the working copy and in another case.
TEST(SumsPassOnTheWorkingCopy, ServicesNotedInTheWalkGiveTheSumsOfAWalkBefore) {
  using xbase::Value;
  // ID_SLUCH is 1 throughout, so the stay number alone tells the cases apart. SPEC1_V is what lets
  // a stay receive its services' sums.
  const auto stay = [](int gospit, int spec1_v) {
    return Values{{"ID_GOSPIT", Value(gospit)}, {"ID_SLUCH", Value(1)}, {"PLACE", Value(5)}, {"USL_OK", Value(1)},
                  {"SPEC1_V", Value(spec1_v)}, {"TARIF", Value(1000.0)}, {"PR", Value(100)}};
  };
  // DETAIL 3 marks the record as a dialysis service, and the filled DATE_TAR_D goes with the
  // supplement of 10.50 a day.
  const auto service = [](int gospit, double tarif, int days) {
    return Values{{"DETAIL", Value(3)},      {"ID_GOSPIT", Value(gospit)}, {"ID_SLUCH", Value(1)},
                  {"PLACE", Value(5)},       {"USL_OK", Value(1)},         {"TARIF", Value(tarif)},
                  {"BED_DAY", Value(days)},  {"TARIF_DOP", Value(10.5)},   {"DATE_TAR_D", Value(xbase::Date::from_ymd(2024, 3, 1))}};
  };
  // Stay 7 before its two services, stay 8 after its one, stay 9 without.
  const std::vector<Values> records = {stay(7, 1), service(7, 120.25, 3), stay(9, 1), service(8, 99.99, 2),
                                       stay(8, 1), service(7, 80, 1)};
  testing::TempDir dir;
  const std::string before = dir.file("BEFORE.DBF"), walk = dir.file("WALK.DBF");
  ASSERT_NO_FATAL_FAILURE(make_copy(before, records));
  ASSERT_NO_FATAL_FAILURE(make_copy(walk, records));
  storage::Workspace ws;
  {
    auto a = ws.use(before, "A", storage::ShareMode::kExclusive);
    ASSERT_TRUE(a.ok());
    // The reference result: build collects the services of the whole table first, so each record
    // is computed with its case already complete.
    auto pass = SumsPass::build(**a, {}, 2, "202403");
    ASSERT_TRUE(pass.ok());
    // DBF records are numbered from 1, so the last number equals the count.
    for (std::uint32_t n = 1; n <= records.size(); ++n) {
      ASSERT_TRUE((*a)->go_to(n).ok());
      ASSERT_TRUE(pass->PCALSUMSRC(**a).ok());
    }
    // Frees the alias A for the second pass and finishes with the file before its bytes are read.
    ASSERT_TRUE(ws.close("A").ok());
  }
  {
    auto a = ws.use(walk, "A", storage::ShareMode::kExclusive);
    ASSERT_TRUE(a.ok());
    // The one-walk form starts without tables. They are set before the walk, then each record is
    // noted and computed in turn, and finish closes the pass.
    SumsPass pass = SumsPass::start(2, "202403");
    EXPECT_FALSE(pass.has_tables());
    pass.set_tables({});
    for (std::uint32_t n = 1; n <= records.size(); ++n) {
      ASSERT_TRUE((*a)->go_to(n).ok());
      // Noting comes before computing, but record 1, stay 7, still cannot know its services in
      // records 2 and 6 at this point.
      ASSERT_TRUE(pass.note(**a).ok());
      ASSERT_TRUE(pass.PCALSUMSRC(**a).ok());
    }
    // Completes the stays computed before all their services were noted; without it record 1 would
    // lack its dialysis sums and the files would differ.
    ASSERT_TRUE(pass.finish(**a).ok());
    EXPECT_EQ((*a)->recno(), records.size()) << "the position is kept";
    // Stay 8 took its service, noted after it.
    ASSERT_TRUE((*a)->go_to(5).ok());
    // Record 5 is stay 8 and record 4 its service: 99.99 x 2 days = 199.98, stored in the table
    // with two decimals.
    EXPECT_DOUBLE_EQ((*a)->get("SUMD1_V")->num(), 199.98);
    ASSERT_TRUE(ws.close("A").ok());
  }
  // Comparing whole files covers all fields of all records, including those that no check above
  // names.
  EXPECT_EQ(read_all(walk), read_all(before));
}

}  // namespace
}  // namespace lorgis::import
