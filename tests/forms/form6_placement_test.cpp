// Form 6 placement rules: the columns each kind's statement slot fills,
// from the examples the fund gave for each kind, and that every column a
// rule computes lands inside the kind's column set.
#include <gtest/gtest.h>

#include <algorithm>

#include "forms/form6/form6_columns.h"
#include "forms/form6/form6_placement.h"
#include "text/cp866.h"

namespace lorgis::forms {
namespace {

// Sets only the kind and year; the remaining choices keep the defaults of Form6Setup, so a test
// that depends on one must assign it.
Form6Setup setup(int kind, int year = 2021) {
  Form6Setup s;
  s.c.VID = kind;
  s.year = year;
  return s;
}

std::string cp(const char* utf8) { return text::from_utf8(utf8); }

// The columns a placement fills with a non-zero value, in ascending order.
std::vector<int> filled(const Placement& p) {
  // Columns are not merged: two non-zero puts into one column appear twice and fail the
  // comparison. The expected lists therefore also check that a column gets a single non-zero put.
  // A put of zero is invisible here.
  std::vector<int> out;
  for (const Put& put : p)
    if (put.value != 0) out.push_back(put.column);
  std::sort(out.begin(), out.end());
  return out;
}

// Adds up the puts of one column. An expected 0 covers both an untouched column and one that got
// zero.
Cents value_at(const Placement& p, int column) {
  Cents sum = 0;
  for (const Put& put : p)
    if (put.column == column) sum += put.value;
  return sum;
}

// The values differ from one another, so a checked amount shows which field it came from: 12000
// can only be the indexed sum, 10000 the plain one.
SlotValues outpatient_values() {
  SlotValues v;
  v.count = 100;
  v.units = 250;
  v.sum = 10000;
  v.indexed = 12000;
  v.days = 500;
  return v;
}

// Read the rows in pairs. At place 1 a visit fills 11 or 12 by purpose plus 17 and 19, while an
// appeal (obr_vis 1) fills 13 and 18. The U07.1 tag adds columns without taking any away: 47 and
// 49 for a visit, 48 for an appeal. The REABIL=2 visit moves to 14 and fills 17, 18 and 19, so it
// counts on both the visit and the appeal side. Dental rows stay out of 17 to 19.
TEST(Form6Placement, PolyclinicVisitsAndAppeals) {
  struct Case {
    const char* name;
    int place, obr_vis;
    const char* purpose;
    const char* tags;
    std::vector<int> columns;
  } cases[] = {
      {"place-1 treatment visit", 1, 0, "Л ", "", {11, 17, 19, 42, 43}},
      {"place-1 preventive visit", 1, 0, "П ", "", {12, 17, 19, 42, 43}},
      {"home appeal", 2, 1, "Л ", "", {16, 18, 42, 43}},
      {"place-1 appeal", 1, 1, "Л ", "", {13, 18, 42, 43}},
      {"covid visit", 1, 0, "Л ", "{DS1_ITOG=U07.1}", {11, 17, 19, 42, 43, 47, 49}},
      {"covid appeal", 1, 1, "Л ", "{DS1_ITOG=U07.1}", {13, 18, 42, 43, 48}},
      {"rehabilitation visit", 2, 0, "Л ", "{REABIL=2}", {14, 17, 18, 19, 42, 43}},
      {"dental visit", 7, 0, "У ", "", {36, 37, 39, 42, 43}},
      {"dental appeal", 3, 1, "У ", "", {38, 42, 43}},
      {"day stay", 6, 0, "Д ", "", {23, 24, 26, 42, 43}},
      {"home stay", 6, 0, "Н ", "", {28, 29, 31, 42, 43}},
  };
  for (const Case& c : cases) {
    SlotFacts f;
    f.place = c.place;
    f.obr_vis = c.obr_vis;
    // The rules compare purposes in code page 866, and a code is two characters wide, so the
    // trailing space in the table belongs to it.
    f.purpose = cp(c.purpose);
    f.param_ex = c.tags;
    EXPECT_EQ(filled(place_outpatient(setup(1), f, outpatient_values())), c.columns) << c.name;
  }
}

// The same slot goes through kinds 16 and 1. The count of 100 lands in 40 for a visit and in 41
// for an appeal, and kind 1 must leave 40 empty.
TEST(Form6Placement, OutpatientPlusDentalFillsTheTotalsKind1Leaves) {
  SlotFacts f;
  f.place = 1;
  f.purpose = cp("Л ");
  EXPECT_EQ(value_at(place_outpatient(setup(16), f, outpatient_values()), 40), 100);
  EXPECT_EQ(value_at(place_outpatient(setup(1), f, outpatient_values()), 40), 0);
  f.obr_vis = 1;
  EXPECT_EQ(value_at(place_outpatient(setup(16), f, outpatient_values()), 41), 100);
}

TEST(Form6Placement, OutpatientDialysisAndDispensaryRows) {
  Form6Setup s = setup(1);
  SlotFacts f;
  f.place = 1;
  f.detail = 3;
  f.date_tar_d = true;
  SlotValues v = outpatient_values();
  v.dial_days = 300;
  v.dial_sum = 5000;
  v.sum_dop = 700;
  auto p = place_outpatient(s, f, v);
  EXPECT_EQ(value_at(p, 21), 300);
  // The dialysis sum and the additional one share a column: 5000 + 700 = 5700. Narrowing VIDSTAC
  // to 1 removes the 700, although date_tar_d is still set.
  EXPECT_EQ(value_at(p, 22), 5700);
  s.c.VIDSTAC = 1;  // the additional tariff only for all care or over-base care
  EXPECT_EQ(value_at(place_outpatient(s, f, v), 22), 5000);
  // A dispensary case row adds no count, its sum still goes to the type's pair.
  SlotFacts d;
  d.place = 1;
  d.purpose = cp("П ");
  d.disp_typ = 9;
  p = place_outpatient(setup(1), d, outpatient_values());
  EXPECT_EQ(value_at(p, 45), 0);
  // Column 46 takes the indexed sum of 12000, not the plain 10000. The purpose would otherwise
  // have sent the row to preventive column 12, so the dispensary type has to be tested before the
  // purpose.
  EXPECT_EQ(value_at(p, 46), 12000);
  EXPECT_EQ(value_at(p, 12), 0);
}

// Type and level choose a pair of columns, and a second pair takes the total. Type 1, level 1 with
// pens "S" fills 2 and 3, repeats in the student pair 6 and 7, and reaches the total 22 and 23
// once. Types 9 and 10 have totals of their own, 28 and 29, and 34 and 35.
TEST(Form6Placement, DispensarisationStudentsAlsoInTheirPair) {
  struct Case {
    int type, level;
    const char* pens;
    std::vector<int> columns;
  } cases[] = {
      {1, 1, "S", {2, 3, 6, 7, 22, 23}},   {1, 2, " ", {4, 5, 22, 23}},   {2, 1, " ", {10, 11, 22, 23}},
      {7, 2, " ", {16, 17, 22, 23}},       {8, 1, " ", {18, 19, 22, 23}}, {9, 2, " ", {26, 27, 28, 29}},
      {10, 1, " ", {30, 31, 34, 35}},
  };
  for (const Case& c : cases) {
    SlotFacts f;
    f.disp_typ = c.type;
    f.disp_level = c.level;
    f.pens = c.pens;
    SlotValues v;
    v.count = 100;
    v.indexed = 900;
    EXPECT_EQ(filled(place_dispensary(f, v)), c.columns) << c.type;
  }
}

// Types 4 to 6 fill their own pair, a shared subtotal in 16 and 17, and the total in 18 and 19;
// type 3 skips the subtotal. In the last row a non-zero detail leaves one column of each pair, 3
// and 19, so such a row adds its sum without being counted again.
TEST(Form6Placement, ExaminationStages) {
  struct Case {
    int type, level, detail;
    const char* pens;
    std::vector<int> columns;
  } cases[] = {
      {3, 1, 0, "S", {2, 3, 4, 5, 18, 19}},    {4, 1, 0, " ", {6, 7, 16, 17, 18, 19}},
      {4, 2, 0, " ", {8, 9, 16, 17, 18, 19}},  {5, 2, 0, " ", {12, 13, 16, 17, 18, 19}},
      {6, 1, 0, " ", {14, 15, 16, 17, 18, 19}}, {3, 1, 1, " ", {3, 19}},
  };
  for (const Case& c : cases) {
    SlotFacts f;
    f.disp_typ = c.type;
    f.disp_level = c.level;
    f.detail = c.detail;
    f.pens = c.pens;
    SlotValues v;
    v.count = 100;
    v.indexed = 900;
    EXPECT_EQ(filled(place_examinations(f, v)), c.columns) << c.type << "/" << c.level;
  }
}

// Purposes Л and П differ in two columns, 4 and 18 against 2 and 17; the other four are shared.
// The NEOTLOG tag replaces the purpose columns with 8 and 20, and REABIL=2 uses 10 and 21 and also
// 12, the appeal column. An appeal in kind 17 fills 12 alone, with no sum column.
TEST(Form6Placement, VolumesAndSums) {
  struct Case {
    int kind, obr_vis;
    const char* purpose;
    const char* tags;
    std::vector<int> columns;
  } cases[] = {
      {17, 1, "Л ", "", {12}},
      {17, 0, "Л ", "", {4, 6, 13, 18, 19, 22}},
      {17, 0, "П ", "", {2, 6, 13, 17, 19, 22}},
      {17, 0, "Л ", "{NEOTLOG=1}", {8, 13, 20, 22}},
      {17, 0, "Л ", "{REABIL=2}", {10, 12, 13, 21, 22}},
      {17, 2, "Л ", "", {10, 13, 21, 22}},
      {18, 0, "П ", "", {2, 3, 6, 7, 13, 14, 17, 19, 22}},
  };
  for (const Case& c : cases) {
    SlotFacts f;
    f.place = 1;
    f.obr_vis = c.obr_vis;
    f.purpose = cp(c.purpose);
    f.param_ex = c.tags;
    EXPECT_EQ(filled(place_volume_sums(setup(c.kind), f, outpatient_values())), c.columns) << c.kind << c.tags;
  }
}

// The kval letter picks the block: В with purpose Л at place 1 gives 2 and 5, Ф with П gives 8 and
// 10. Visits also reach 16 and 39, appeals 17 and 40, and the REABIL=2 visit reaches all four.
// Dental visits carry purpose У, so their split comes from purp7, which is one letter without the
// padding that purpose has.
TEST(Form6Placement, PolyclinicVolumes) {
  struct Case {
    int place, obr_vis;
    const char* kval;
    const char* purpose;
    const char* tags;
    const char* purp7;
    std::vector<int> columns;
  } cases[] = {
      {1, 0, "В", "Л ", "", " ", {2, 5, 16, 39}},
      {1, 0, "Ф", "П ", "", " ", {8, 10, 16, 39}},
      {2, 0, "В", "Л ", "", " ", {4, 5, 16, 39}},
      {1, 1, "Ф", "Л ", "", " ", {11, 17, 40}},
      {2, 0, "Ф", "Л ", "{NEOTLOG=1}", " ", {15, 16, 39}},  // an urgent visit is still a visit
      {1, 0, "В", "Л ", "{REABIL=2}", " ", {2, 5, 6, 16, 17, 39, 40}},
      {7, 0, "В", "У ", "", "Л", {18, 19, 22, 23, 36, 37, 39}},
      {7, 0, "Ф", "У ", "", "П", {27, 28, 29, 30, 36, 37, 39}},
      {3, 1, "В", "У ", "", " ", {24, 38, 40}},
      {6, 0, "В", "Д ", "", " ", {41, 42}},
  };
  for (const Case& c : cases) {
    SlotFacts f;
    f.place = c.place;
    f.obr_vis = c.obr_vis;
    f.kval = cp(c.kval);
    f.purpose = cp(c.purpose);
    f.param_ex = c.tags;
    f.purp7 = cp(c.purp7);
    EXPECT_EQ(filled(place_polyclinic_volumes(f, outpatient_values())), c.columns) << c.place << c.purpose << c.tags;
  }
}

// Treated and statistical figures differ (100 cases against 200, 1000 bed-days against 2000), so a
// test can tell which of them a rule used.
SlotValues hospital_values() {
  SlotValues v;
  v.cases = 100;
  v.bed_days = 1000;
  v.stat_cases = 200;
  v.stat_bed_days = 2000;
  v.sum = 50000;
  v.indexed = 60000;
  v.federal = 30000;
  v.fund = 40000;
  return v;
}

// At place 4 column 11 holds the 1000 bed-days and 12 the 100 cases; swapping them would leave the
// list of filled columns unchanged, hence the checks by value. The 2010 setup of place 5 keeps the
// 2021 columns and adds 28, 32 and 33.
TEST(Form6Placement, ReanimationTakesBedDaysFirst) {
  SlotFacts f;
  f.place = 4;
  f.purpose = cp("К ");
  const auto p = place_hospital(setup(2), f, hospital_values());
  EXPECT_EQ(value_at(p, 11), 1000);
  EXPECT_EQ(value_at(p, 12), 100);
  EXPECT_EQ(value_at(p, 16), 60000);
  EXPECT_EQ(filled(p), (std::vector<int>{11, 12, 13, 14, 16, 30, 31}));
  f.place = 5;
  EXPECT_EQ(filled(place_hospital(setup(2), f, hospital_values())), (std::vector<int>{2, 3, 4, 5, 7, 30, 31}));
  f.place = 5;
  EXPECT_EQ(filled(place_hospital(setup(2, 2010), f, hospital_values())),
            (std::vector<int>{2, 3, 4, 5, 7, 28, 30, 31, 32, 33}));
}

// With TARMES 1 a row without a federal sum keeps only columns 15 and 16: its cases and bed-days
// are dropped, not just the money. With TARMES 2 the same row keeps 2, 3, 4, 5 and 7. Columns 6
// and 14 appear only in the run where the federal sum is non-zero.
TEST(Form6Placement, ModernisationTariffChoice) {
  Form6Setup s = setup(2, 2011);
  s.c.VIDTAR = 2;
  s.c.TARMES = 1;
  SlotFacts f;
  f.place = 5;
  f.purpose = cp("К ");
  SlotValues without_federal = hospital_values();
  without_federal.federal = 0;
  EXPECT_EQ(filled(place_hospital(s, f, without_federal)), (std::vector<int>{15, 16}));
  EXPECT_EQ(filled(place_hospital(s, f, hospital_values())), (std::vector<int>{2, 3, 4, 5, 6, 7, 14, 15, 16}));
  s.c.TARMES = 2;
  EXPECT_EQ(filled(place_hospital(s, f, without_federal)), (std::vector<int>{2, 3, 4, 5, 7, 15, 16}));
}

// With VIDSTAC 9 the unit of the count depends on the place, which the values show: 100 is cases,
// 1000 is bed-days.
TEST(Form6Placement, HospitalBySource) {
  Form6Setup s = setup(2);
  s.c.VIDSTAC = 9;
  SlotFacts f;
  f.place = 5;
  f.purpose = cp("К ");
  auto p = place_hospital(s, f, hospital_values());
  EXPECT_EQ(value_at(p, 2), 100);  // place 5: cases
  f.place = 15;
  f.hmp_id = 7;
  p = place_hospital(s, f, hospital_values());
  EXPECT_EQ(value_at(p, 4), 1000);  // other places: bed-days
  EXPECT_EQ(filled(p), (std::vector<int>{4, 5, 9, 11}));
}

// The second argument of place_day_stay says which statement the row comes from, 1 for the
// outpatient and 2 for the hospital one. An over_base of 9 moves the EKO row from 17, 18 and 20 to
// 25, 26 and 27, while the totals 31 to 34 stay the same.
TEST(Form6Placement, DayStayDialysisAndFrozenTransfer) {
  Form6Setup s = setup(15);
  SlotFacts f;
  f.place = 6;
  f.purpose = cp("Д ");
  f.param_ex = "{EKO=1}";
  f.over_base = 9;
  SlotValues v = outpatient_values();
  auto p = place_day_stay(s, 1, f, v);
  EXPECT_EQ(value_at(p, 27), 12000);
  EXPECT_EQ(filled(p), (std::vector<int>{25, 26, 27, 31, 32, 33, 34}));
  f.over_base = 0;
  EXPECT_EQ(filled(place_day_stay(s, 1, f, v)), (std::vector<int>{17, 18, 20, 31, 32, 33, 34}));
  f.param_ex.clear();
  f.detail = 3;
  v.dial_days = 400;
  v.dial_sum = 800;
  // A dialysis row reaches the sum totals 33 and 34 but not 31 and 32, so it does not raise the
  // number treated.
  EXPECT_EQ(filled(place_day_stay(s, 1, f, v)), (std::vector<int>{23, 24, 33, 34}));
  // Hospital day stays: treated to 12, high-tech ones to 28-30.
  SlotFacts h;
  h.place = 5;
  h.purpose = cp("Д ");
  EXPECT_EQ(filled(place_day_stay(s, 2, h, hospital_values())), (std::vector<int>{12, 13, 15, 31, 32, 33, 34}));
  h.hmp_id = 3;
  EXPECT_EQ(filled(place_day_stay(s, 2, h, hospital_values())), (std::vector<int>{28, 29, 30, 31, 32, 33, 34}));
}

// VIDPF decides the layout: 2 and 3 use the wide one, 8 and 9 smaller ones with other numbers. The
// TLT tag therefore means 7 and 8 in the first row but 3 in the fifth. Under VIDPF 9 the AGE tag
// together with another sp_spec turns 2 and 8 into 5 and 11.
TEST(Form6Placement, Ambulance) {
  struct Case {
    int vidpf;
    const char* tags;
    int speciality, sp_spec, typed;
    const char* kval;
    bool date_tar;
    std::vector<int> columns;
  } cases[] = {
      {2, "{TLT=1}", 3000, 1, 0, "В", true, {7, 8, 11, 12, 13}},
      {2, "{EVAC=1}", 3000, 7, 0, "В", true, {9, 10, 11, 12, 15, 20}},
      {3, "", 3000, 2, 0, "Ф", false, {12, 14}},
      {3, "", 3000, 4, 0, "В", false, {12, 15}},
      {8, "{TLT=1}", 2053, 1, 0, "В", true, {3, 6, 7, 9}},
      {9, "{EVAC=1}", 3000, 7, 1, "В", true, {2, 6, 7, 8}},
      {9, "{EVAC=1}{AGE=1-17}", 3000, 2, 1, "В", true, {5, 6, 7, 11}},
  };
  for (const Case& c : cases) {
    Form6Setup s = setup(4);
    s.c.VIDPF = c.vidpf;
    SlotFacts f;
    f.param_ex = c.tags;
    f.speciality = c.speciality;
    f.sp_spec = c.sp_spec;
    f.typed = c.typed;
    f.kval = cp(c.kval);
    f.date_tar = c.date_tar;
    SlotValues v;
    v.count = 100;
    v.sum = 7000;
    EXPECT_EQ(filled(place_ambulance(s, f, v)), c.columns) << c.vidpf << c.tags;
  }
}

// The slot is reused, so every block below inherits the count and sums set here and changes only
// the code, the stay and, for purpose 30, the units. The research code picks the leading pair (2
// and 3, or 4 and 5), and stacionar picks the later block: 3 gives 13, 14 and 17, while 1 gives 20
// to 22.
TEST(Form6Placement, ParaclinicBlocksAndCodes) {
  ParaclinicSlot p;
  p.count = 100;
  p.sum = 1000;
  p.indexed = 1100;
  p.rsrch_id = "01.63.001";
  p.stacionar = 3;  // day stay at a polyclinic: block 2
  EXPECT_EQ(filled(GETMASPAR(19, 1, p)), (std::vector<int>{2, 3, 6, 7, 13, 14, 17}));
  p.rsrch_id = "01.63.002";
  p.stacionar = 1;
  EXPECT_EQ(filled(GETMASPAR(19, 1, p)), (std::vector<int>{4, 5, 6, 7, 20, 21, 22}));
  p.rsrch_id = "01.62.015";
  p.stacionar = 2;
  EXPECT_EQ(filled(GETMASPAR(18, 1, p)), (std::vector<int>{2, 3, 6, 7, 8, 27, 28, 31, 32}));
  EXPECT_TRUE(is_ct("01.62.1"));
  EXPECT_TRUE(is_mri("01.62.2x"));
  EXPECT_FALSE(is_ct("01.62.002"));
  EXPECT_TRUE(is_haemodialysis("01.63.011"));
  p.units = 50;
  p.stacionar = 0;
  EXPECT_EQ(filled(GETMASPAR(30, 1, p)), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
}

// The columns form three blocks of 18: 2 to 19, 20 to 37 and 38 to 55, the last one summing the
// other two. A row fills its pair and its block's total, then the same positions in the last
// block: 6 + 36 = 42 and 18 + 36 = 54, or from the second block 28 + 18 = 46. The code "01.62.00",
// too short to classify, fills nothing.
TEST(Form6Placement, TomographyByComplexity) {
  EXPECT_EQ(filled(GETMASKTCOMPL(2, "01.62.015", 1, 5)), (std::vector<int>{6, 7, 18, 19, 42, 43, 54, 55}));
  EXPECT_EQ(filled(GETMASKTCOMPL(0, "01.62.024", 1, 5)), (std::vector<int>{28, 29, 36, 37, 46, 47, 54, 55}));
  EXPECT_EQ(filled(GETMASKTCOMPL(0, "01.62.00", 1, 5)), (std::vector<int>{}));
  EXPECT_EQ(filled(GETMASKTCOMPL(0, "01.62.001", 1, 5)), (std::vector<int>{4, 5, 18, 19, 40, 41, 54, 55}));
}

// A run over several months loses column 2, and programme 8 loses column 42. For kind 4 the start
// month matters: July 2016 fills 2 and 4, August also 11.
TEST(Form6Placement, PerCapita) {
  PerCapitaAmounts a;
  a.population = 10000;
  a.total = 500000;
  a.sum_a = 20000;
  a.sum_c = 30000;
  a.sum_d = 40000;
  EXPECT_EQ(filled(place_per_capita(setup(1), a)), (std::vector<int>{2, 4, 6, 8, 10, 42, 43, 44}));
  Form6Setup several = setup(1);
  several.nend = 3;
  Form6Setup only = setup(1);
  only.c.VIDTAR = 8;
  EXPECT_EQ(filled(place_per_capita(several, a)), (std::vector<int>{4, 6, 8, 10, 42, 43, 44}));
  EXPECT_EQ(filled(place_per_capita(only, a)), (std::vector<int>{2, 4, 6, 8, 10, 43, 44}));
  EXPECT_EQ(filled(place_per_capita(setup(17), a)), (std::vector<int>{15, 16, 22, 23, 24, 25}));
  Form6Setup july = setup(4, 2016), august = setup(4, 2016);
  july.nbeg = july.nend = 7;
  august.nbeg = august.nend = 8;
  EXPECT_EQ(filled(place_per_capita(july, a)), (std::vector<int>{2, 4}));
  EXPECT_EQ(filled(place_per_capita(august, a)), (std::vector<int>{2, 4, 11}));
}

// Every rule, fed a spread of rows, stays inside its kind's set.
TEST(Form6Placement, ArithmeticLandsInsideTheSet) {
  // The nested loops give 11 * 6 * 3 * 2 * 11 * 3 = 13068 rows. The remaining facts derive from
  // disp instead of having loops of their own, which keeps the product small: disp 3 gives level
  // 2, purp7 Л, kval Ф, over_base 3 and speciality 2052.
  std::vector<SlotFacts> rows;
  for (int place : {1, 2, 3, 4, 5, 6, 7, 9, 14, 15, 20})
    for (const char* purpose : {"Л ", "П ", "Д ", "К ", "У ", "Н "})
      for (int obr : {0, 1, 2})
        for (int detail : {0, 3})
          for (int disp : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
            for (const char* tags : {"", "{NEOTLOG=1}{REABIL=2}{DS1_ITOG=U07.1}", "{EKO=1}{TLT=1}"}) {
              SlotFacts f;
              f.place = place;
              f.purpose = cp(purpose);
              f.obr_vis = obr;
              f.detail = detail;
              f.disp_typ = disp;
              f.disp_level = disp % 2 + 1;
              f.param_ex = tags;
              f.purp7 = disp % 2 ? cp("Л") : cp("П");
              f.kval = disp % 3 ? cp("В") : cp("Ф");
              f.over_base = disp;
              f.hmp_id = disp % 2;
              f.sp_spec = disp;
              f.speciality = 2052 + disp % 3;
              f.date_tar = true;
              rows.push_back(f);
            }
  SlotValues v = hospital_values();
  v.count = 1;
  v.dial_days = 1;
  v.tar1_s = 1;
  for (int kind : {1, 2, 4, 5, 11, 12, 15, 16, 17, 18, 19}) {
    for (int variant = 0; variant < 3; ++variant) {
      // The variants stand for 2010, 2016 and 2022, so layouts that change with the year are all
      // tried. The choices below steer them further: VIDTAR 2 takes kinds 1 and 16 into the
      // modernisation rule, VIDSTAC 9 takes kind 2 into the by-source rule, and VIDPF goes through
      // 8, 9 and 2 for ambulance.
      Form6Setup s = setup(kind, 2010 + 6 * variant);
      s.extra = true;
      s.c.VIDTAR = variant == 1 ? 2 : 1;
      s.c.VIDSTAC = variant == 2 && kind == 2 ? 9 : 0;
      s.c.VIDPF = variant == 0 ? 8 : variant == 1 ? 9 : 2;
      // The size of the set is the highest column number a rule may use. For kinds 1 and 16 the
      // bound is two lower, so a rule that reaches the last two columns fails.
      const int last = static_cast<int>(form6_columns(s).columns.size()) - (kind == 1 || kind == 16 ? 2 : 0);
      for (const SlotFacts& f : rows) {
        Placement p;
        switch (kind) {
          case 1:
          case 16: p = s.c.VIDTAR == 2 ? place_outpatient_modernisation(f, v) : place_outpatient(s, f, v); break;
          case 2: p = place_hospital(s, f, v); break;
          case 4: p = place_ambulance(s, f, v); break;
          case 5: p = place_polyclinic_volumes(f, v); break;
          case 11: p = place_dispensary(f, v); break;
          case 12: p = place_examinations(f, v); break;
          case 15: p = place_day_stay(s, f.place == 6 ? 1 : 2, f, v); break;
          default: p = place_volume_sums(s, f, v); break;
        }
        // Looks at the puts themselves rather than at filled(), so a zero put outside the set is
        // caught too. Column 1 is never a valid target.
        for (const Put& put : p) ASSERT_TRUE(put.column >= 2 && put.column <= last) << kind << " " << put.column;
      }
    }
  }
  for (int purpose : {18, 19, 30})
    for (int stac : {0, 1, 2, 3}) {
      Form6Setup s = setup(3);
      // VIDPAR sizes the set and the same purpose picks the rule, so both must come from one loop
      // variable.
      s.c.VIDPAR = purpose;
      const int last = static_cast<int>(form6_columns(s).columns.size());
      ParaclinicSlot p;
      p.stacionar = stac;
      for (const Put& put : GETMASPAR(purpose, 1, p)) EXPECT_LE(put.column, last);
    }
}

}  // namespace
}  // namespace lorgis::forms
