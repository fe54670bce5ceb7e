// The money of a record: the formulas with their worked numbers.
#include <gtest/gtest.h>

#include <functional>

#include "import/money/record_sums.h"
#include "xbase/dates.h"

namespace lorgis::import {
namespace {

using xbase::Date;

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

struct Case {
  const char* name;
  MoneyInputs in;
  std::int64_t summa, sum_k, sumv, sump;
  DialysisSums case_dialysis = {};
  std::function<void(const RecordMoney&)> more = {};
};

MoneyInputs with(MoneyInputs in, const std::function<void(MoneyInputs&)>& f) {
  f(in);
  return in;
}

TEST(RecordSums, Formulas) {
  const Case cases[] = {
      {"billing group, model 11", hospital_bed(), 4500000, 4972500, 4972500, 4972500},
      {"billing group paid at 50 percent", with(hospital_bed(), [](auto& in) { in.pr = 50; }), 2250000, 2486250,
       2486250, 2486250},
      {"salary share: T*KZ*((1-DZP)+DZP*UP*U*KD) + T*KD*S",
       with(hospital_bed(),
            [](auto& in) {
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
         in.tar1_d = true, in.tar1_v = 100.5, in.tar2_d = true, in.tar2_v = 0.5;
       }), 4500000, 4972500, 4972500 + 10050 + 50, 4972500 + 10100,
       {}, [](const RecordMoney& m) { EXPECT_EQ(m.TAR1_S, 10050); EXPECT_EQ(m.TAR2_S, 50); }},
      {"the case's dialysis services on a bed with SPEC1_V",
       with(hospital_bed(), [](auto& in) { in.spec1_v = 1; }), 4500000, 4972500, 4972500 + 252000 + 3002,
       4972500 + 252000 + 3002, {252000, 3002}, [](const RecordMoney& m) {
         EXPECT_EQ(m.SUMD1_T, 1);
         EXPECT_EQ(m.SUMD1_V, 252000);
         EXPECT_EQ(m.SUMD2_T, 2);
         EXPECT_EQ(m.SUMD2_P, 3002);
       }},
      {"the case's services do not reach a bed without SPEC1_V", hospital_bed(), 4500000, 4972500, 4972500, 4972500,
       {252000, 3002}, [](const RecordMoney& m) { EXPECT_EQ(m.SUMD1_T, 0); }},
  };
  for (const Case& c : cases) {
    const RecordMoney m = PCALSUMSRC(c.in, &c.case_dialysis);
    EXPECT_EQ(m.SUMMA, c.summa) << c.name;
    EXPECT_EQ(m.SUM_K, c.sum_k) << c.name;
    EXPECT_EQ(m.SUMV, c.sumv) << c.name;
    EXPECT_EQ(m.SUMP, c.sump) << c.name;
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
  in.date_vipis = Date::from_ymd(2022, 9, 30);
  in.date_tar_d = true;
  in.tarif_dop = 10.005;
  RecordMoney m = PCALSUMSRC(in, nullptr);
  EXPECT_EQ(m.SUMMA, 252000) << "tariff 1000 x 1.2 x (0.5 + 0.5 x 1.1) = 1260.00, two days";
  EXPECT_EQ(m.SUMD1_V, 252000);
  EXPECT_EQ(m.SUMD2_V, 2001) << "10.005 x 2 = 20.01";
  EXPECT_EQ(m.SUMD1_P, 252000);
  EXPECT_EQ(m.SUMV, 0) << "a service is presented with its bed";
  in.date_vipis = Date::from_ymd(2023, 1, 1);
  in.tarif = 1234.565;
  in.bed_day = 1;
  EXPECT_EQ(PCALSUMSRC(in, nullptr).SUMMA, 123457) << "outside 2022-07..12 the tariff itself, rounded";
  in.deleted = 3;
  EXPECT_EQ(PCALSUMSRC(in, nullptr).SUMD1_P, 0);
}

TEST(RecordSums, CaseOfDialysisServices) {
  EXPECT_FALSE(CaseDialysis::key_of(0, 0, "   ").has_value());
  EXPECT_EQ(CaseDialysis::key_of(5, 2, "G"), (CaseDialysis::Key{5, 2, ""}));
  EXPECT_EQ(CaseDialysis::key_of(0, 2, "G  "), (CaseDialysis::Key{0, 2, "G"}));
  CaseDialysis c;
  c.add({5, 2, ""}, {100, 1});
  c.add({5, 2, ""}, {250, 0});
  ASSERT_NE(c.find({5, 2, ""}), nullptr);
  EXPECT_EQ(c.find({5, 2, ""})->first, 350);
  EXPECT_EQ(c.find({5, 1, ""}), nullptr);
}

}  // namespace
}  // namespace lorgis::import
