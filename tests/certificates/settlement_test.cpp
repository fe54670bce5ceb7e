// Settlement of a polyclinic and a hospital certificate side.
#include <gtest/gtest.h>

#include "certificates/settlement/hospital_settlement.h"
#include "certificates/settlement/polyclinic_settlement.h"
#include "certificates/engine/slots.h"

namespace lorgis::certificates {
namespace {

CertRow row_of(Layout l, const std::string& key, std::vector<std::pair<int, double>> values) {
  CertRow r = FMASNULL(l);
  r.add_working_slots();
  r.key = key;
  r.financing_text = key;
  for (auto [k, v] : values) r.column(k) = to_fixed(v);
  return r;
}

TEST(PolyclinicSettlement, TwoDecimalsFrom2012) {
  const Layout l = Layout::kPolyclinic;
  CertSide side = {row_of(l, "", {}), row_of(l, " 3_2_ 3", {{2, 1000.5}, {30, 1000.5}, {33, 10}, {18, 100}, {20, 50}}),
                   row_of(l, "-1", {{2, 200.25}, {30, 200.25}, {33, 3}})};
  PolyclinicSettlement in;
  in.period = "201203";
  in.decimals = 2;
  in.rules = &delivered_certificate_rules();
  settle_polyclinic(side, in);
  const CertRow& t = side[0];
  EXPECT_EQ(t.column(2), to_fixed(1200.75));
  EXPECT_EQ(t.column(11), to_fixed(1200.75));
  EXPECT_EQ(t.column(18), to_fixed(100));
  EXPECT_EQ(t.column(19), to_fixed(1100.75));
  EXPECT_EQ(t.column(21), to_fixed(1050.75));
  EXPECT_EQ(t.column(30), to_fixed(1200.75));
  EXPECT_EQ(t.column(33), to_fixed(13));
  EXPECT_EQ(side[1].column(19), to_fixed(900.5));
  EXPECT_EQ(side[1].column(21), to_fixed(850.5));
  EXPECT_EQ(side[2].column(19), to_fixed(200.25));
}

TEST(PolyclinicSettlement, WholeRoublesSurchargeDentalDeductionAndDebtsBefore2010) {
  const Layout l = Layout::kPolyclinic;
  CertSide side = {row_of(l, "", {{12, 60}, {14, 30}}),
                   row_of(l, " 3_1_ 3", {{2, 1000.4}, {30, 700.2}, {31, 300.2}, {22, 100}}),
                   row_of(l, "12_2_12", {{2, 500.4}, {30, 500.4}}), row_of(l, "-1", {{2, 100.4}, {30, 100.4}})};
  PolyclinicSettlement in;
  in.period = "200812";
  in.decimals = 0;
  in.doplnoiden = true;
  in.rules = &delivered_certificate_rules();
  settle_polyclinic(side, in);
  // 1601.2 rounds to 1601; the rows to 1000 + 500 + 100, the rouble to the uninsured row.
  EXPECT_EQ(side[0].column(2), units(1601));
  EXPECT_EQ(side[3].column(2), units(101));
  // The surcharge: 5% of the visit sums, the difference to the uninsured row.
  EXPECT_EQ(side[1].column(12), units(35));
  EXPECT_EQ(side[2].column(12), units(25));
  EXPECT_EQ(side[3].column(12), units(0));
  // The dental deduction goes to the insurer-3 row (population 1) from 200712.
  EXPECT_EQ(side[1].column(14), units(30));
  EXPECT_EQ(side[1].column(19), units(1000 + 35 - 30));
  // Debts: 1005 to pay against a previous debt of 100.
  EXPECT_EQ(side[1].column(23), units(905));
  EXPECT_EQ(side[0].column(23), side[1].column(23) + side[2].column(23) + side[3].column(23));
  // Slots 30 to 32 of a row add up to its slot 2 after rounding.
  EXPECT_EQ(side[1].column(30) + side[1].column(31) + side[1].column(32), side[1].column(2));
}

// Before 200706 the dental plan check leaves its deduction one column
// further right (15, "По УЕТ" of that layout); it goes to the largest row
// there, so the financing rows still add up to the total's sum to pay.
TEST(PolyclinicSettlement, DeductionAndFinalSettlementOfTheOldLayout) {
  const Layout l = Layout::kPolyclinic;
  CertSide side = {row_of(l, "", {{15, 30}}), row_of(l, " 3_1_ 3", {{2, 100}, {30, 100}, {20, 40}}),
                   row_of(l, "12_2_12", {{2, 200}, {30, 200}}), row_of(l, "-1", {{2, 31}, {30, 31}})};
  PolyclinicSettlement in;
  in.period = "200703";
  in.decimals = 0;
  in.rules = &delivered_certificate_rules();
  settle_polyclinic(side, in);
  EXPECT_EQ(side[0].column(19), units(331 - 30));
  EXPECT_EQ(side[2].column(15), units(30));
  EXPECT_EQ(side[2].column(19), units(200 - 30));
  EXPECT_EQ(side[1].column(15) + side[3].column(15), 0);
  for (const CertRow& r : side) EXPECT_EQ(r.column(14), 0);
  EXPECT_EQ(side[1].column(19) + side[2].column(19) + side[3].column(19), side[0].column(19));
  // That layout's last column, the final settlement: to pay less the advance.
  for (const CertRow& r : side) EXPECT_EQ(r.column(21), r.column(19) - r.column(20));
  EXPECT_EQ(side[1].column(21), units(100 - 40));
}

TEST(HospitalSettlement, CollectorVolumesAndPayable) {
  const Layout l = Layout::kHospitalA;
  CertSide side = {row_of(l, "", {{10, 1000}}), row_of(l, "", {{2, 2}, {3, 1}, {6, 5}}), row_of(l, "", {}),
                   row_of(l, " 3_2_ 3", {{2, 2}, {3, 1}, {10, 1800}, {14, 1800}, {26, 100}, {30, 10}})};
  HospitalSettlement in;
  in.period = "201103";
  in.decimals = 0;
  in.collector = to_fixed(800);
  settle_hospital(side, in);
  const CertRow& t = side[0];
  EXPECT_EQ(t.column(2), units(2));
  EXPECT_EQ(t.column(3), units(1));
  EXPECT_EQ(t.column(5), units(3));
  EXPECT_EQ(t.column(6), units(5));
  EXPECT_EQ(t.column(10), units(1800));  // summed anew from the financing rows
  EXPECT_EQ(t.column(14), units(1800));
  EXPECT_EQ(t.column(26), units(100));
  EXPECT_EQ(t.column(29), units(1700));
  EXPECT_EQ(t.column(40), units(1690));
  EXPECT_EQ(side[3].column(5), units(3));
  EXPECT_EQ(side[3].column(40), units(1690));
  EXPECT_EQ(side[1].column(5), units(3));
}

TEST(HospitalSettlement, HighTechAndOverBaseNet) {
  CertSide b = {row_of(Layout::kHospitalB, "", {{3, 10}, {5, 5}}), row_of(Layout::kHospitalB, "", {}),
                row_of(Layout::kHospitalB, "", {}), row_of(Layout::kHospitalB, "1", {{3, 10}, {5, 5}, {7, 4}})};
  settle_hospital(b, HospitalSettlement{});
  EXPECT_EQ(b[0].column(7), units(4));
  EXPECT_EQ(b[0].column(8), units(11));
  EXPECT_EQ(b[3].column(8), units(11));
  CertSide c = {row_of(Layout::kHospitalC, "", {{3, 10}}), row_of(Layout::kHospitalC, "", {}),
                row_of(Layout::kHospitalC, "", {}), row_of(Layout::kHospitalC, "1", {{3, 10}, {18, 2}, {19, 1}})};
  settle_hospital(c, HospitalSettlement{});
  EXPECT_EQ(c[0].column(20), units(9));
  EXPECT_EQ(c[3].column(20), units(11));
}

}  // namespace
}  // namespace lorgis::certificates
