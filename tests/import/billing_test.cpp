// Billing-group facts: the payment model by date, the multiple-trauma
// criterion, and the tariff size of a case.
#include <gtest/gtest.h>

#include <algorithm>

#include "import/money/base_rates.h"
#include "import/money/billing_model.h"
#include "import/money/tariff_size.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"

namespace lorgis::import {
namespace {

using xbase::Date;
Date d(int y, int m, int dd) { return Date::from_ymd(y, m, dd); }

// Where a change of model is pinned from both sides, the rows stand on its last and first day:
// 30.09.2016 gives 3 and 01.10.2016 gives 4, 31.12.2016 still gives 4 and 01.01.2017 gives 5. An
// empty end date takes model 3, the same as a case that ended before October 2016.
TEST(PaymentModel, FollowsTheCaseEnd) {
  struct Row { Date end; int model; } rows[] = {
      {d(2016, 9, 30), 3}, {d(2016, 10, 1), 4}, {d(2016, 12, 31), 4}, {d(2017, 1, 1), 5},
      {d(2018, 6, 1), 6},  {d(2019, 1, 1), 7},  {d(2020, 12, 31), 8}, {d(2021, 1, 1), 9},
      {d(2022, 7, 1), 10}, {d(2023, 1, 1), 11}, {d(2024, 12, 31), 12}, {d(2025, 1, 1), 13},
      {d(2026, 5, 1), 13}, {Date(), 3},
  };
  for (const Row& r : rows) EXPECT_EQ(payment_model(r.end), r.model) << xbase::dtos(r.end);
}

// The lookup key is AR, COD_MKB and DATE_BEG run together, so the parts need fixed widths: the
// caller gives AR with its trailing blank ("T1 "), the diagnosis is padded here. The empty
// DATE_END leaves a row open-ended.
DatedCopy regions(std::vector<std::pair<std::string, std::string>> rows, Date beg = d(2020, 1, 1)) {
  // Callers list the regions in any order (T3 comes after T7 below), while the rows and keys must
  // go into the copy in ascending key order.
  std::sort(rows.begin(), rows.end());
  std::vector<std::vector<xbase::Value>> values;
  std::vector<std::string> keys;
  for (auto& [ar, mkb] : rows) {
    std::string code = ar + std::string(7 - std::min<std::size_t>(7, mkb.size()), ' ');
    // "S06.1" gets two blanks to fill 7 characters. A code longer than 7 must not be passed: the
    // subtraction is unsigned and would wrap to a huge length.
    std::string padded = mkb + std::string(7 - mkb.size(), ' ');
    values.push_back({xbase::Value(ar), xbase::Value(padded), xbase::Value(beg), xbase::Value(Date())});
    keys.push_back(ar + padded + xbase::dtos(beg));
  }
  // 10 is the length of the key before its date: 3 characters of AR and 7 of COD_MKB.
  return DatedCopy(TableCopy({"AR", "COD_MKB", "DATE_BEG", "DATE_END"}, std::move(values), std::move(keys)), 10,
                   app::DatedSpec{"DATE_BEG", "DATE_END", app::Window::kDay});
}

// Main S12.0 lies in T2 and accompanying S72.0 in T5, which makes two regions; S12.0 repeated
// stays at one. Diagnoses in one field are separated by an underscore. The main diagnosis has to
// lie in a region itself: with I10 the answer is false although S12.0_S72.0 covers two.
TEST(MultipleTrauma, NeedsTwoRegionsOrTheSeventh) {
  DatedCopy ar = regions({{"T1 ", "S06.1"}, {"T2 ", "S12.0"}, {"T5 ", "S72.0"}, {"T7 ", "T06.8"}, {"T3 ", "S22.4"},
                          {"T4 ", "S22.4"}});
  const Date day = d(2024, 3, 5);
  struct Row { const char* name; const char* main; const char* mkb1; const char* mkb2; bool plt; } rows[] = {
      {"T2 with an accompanying T5", "S12.0", "S72.0", "", true},
      {"T7 alone", "T06.8", "", "", true},
      {"one region only", "S12.0", "", "", false},
      {"the same region twice", "S12.0", "S12.0_S12.0", "", false},
      {"a complication in another region", "S06.1", "", "J18.9_S72.0", true},
      {"main diagnosis outside every region", "I10", "S12.0_S72.0", "", false},
      {"first region of a code counts once (T3 before T4)", "S22.4", "", "", false},
      {"T7 among the accompanying", "S06.1", "T06.8", "", true},
  };
  for (const Row& r : rows) EXPECT_EQ(FDEFPLT(ar, r.main, r.mkb1, r.mkb2, day), r.plt) << r.name;
  // T06.8 alone was enough in the rows above, so only the date, one day before DATE_BEG of the
  // regions, can make this false.
  EXPECT_FALSE(FDEFPLT(ar, "T06.8", "", "", d(2019, 12, 31))) << "regions not valid yet";
}

// --- tariff size -------------------------------------------------------------

SizeCombination comb(int ksg, int rslt, int prer, int id, std::string param = "", int stac = 1, int over = 0) {
  return {over, stac, ksg, rslt, prer, id, std::move(param), d(2020, 1, 1), Date()};
}
// One percent of a size code, valid for stays from day1 to day2 and for case ends from beg to end.
// A day2 of 0 sets no upper bound, so size(3, 80, 4) still fits a stay of 400 days.
TariffSizeRow size(int id, int pr, int day1 = 0, int day2 = 0, Date beg = d(2020, 1, 1), Date end = Date()) {
  return {id, pr, day1, day2, beg, end};
}

// A case of early 2024 that gets a size code from the sample tables; the tests change single
// fields of it to show what each one does. Model 12, the end date and the treatment month belong
// together, so a test that moves one of them checks that field alone.
TariffSizeCase bed(int ksg, int rslt, int prer, int days) {
  TariffSizeCase c;
  c.ksg = ksg;
  c.rslt = rslt;
  c.cod_prer = prer;
  c.stac_id = 1;
  c.bed_days = days;
  c.model_id = 12;
  c.date_end = d(2024, 3, 20);
  c.ksg_bed = true;
  c.nvid = 2;
  c.treatment_month = "202403";
  return c;
}

// Each group of rows serves one way of choosing. Codes 2 and 3 share result 102 and are told apart
// by days (up to 3, from 4); 4 and 5 have nothing to tell them apart and stay ambiguous; 6 changes
// its percent on 01.01.2024; 7 and 8 need a tag of the case; 9 and 10 need sh9003 stated or not
// stated. A new row that fits an existing case would turn its answer into 616.
TariffSizeTables sample_sizes() {
  return TariffSizeTables(
      {comb(0, 101, 0, 1), comb(0, 102, 0, 2), comb(0, 102, 0, 3), comb(0, 105, 4, 4),
       comb(0, 105, 4, 5), comb(7, 101, 0, 6), comb(7, 101, 0, 7, "{DRUG_MODE=2}"),
       comb(0, 0, 0, 8, "{KSG_OPLAT=2}"), comb(9, 101, 0, 9, "{sh9003}"), comb(9, 101, 0, 10, "{-sh9003}")},
      {size(1, 100), size(2, 50, 0, 3), size(3, 80, 4), size(4, 30), size(5, 90), size(6, 100, 0, 0, d(2020, 1, 1), d(2023, 12, 31)),
       size(6, 95, 0, 0, d(2024, 1, 1)), size(7, 60), size(8, 70), size(9, 40), size(10, 45)});
}

// Two kinds of empty answer are kept apart: a case that should have a size but gets none or two
// reports a finding, while a case outside the rule (old model, high-tech, dialysis service, no
// tariff) gives code 0 with no finding. The mode changes the finding's number for the same
// failure: 616 by default, 2106 in mode 2, 2174 in mode 4.
TEST(TariffSize, CodesAndPercents) {
  const TariffSizeTables t = sample_sizes();
  struct Row {
    const char* name;
    TariffSizeCase c;
    int code, percent, error;
  };
  auto with = [](TariffSizeCase c, auto f) { f(c); return c; };
  std::vector<Row> rows = {
      {"general row of a group without its own rows", bed(5, 101, 0, 10), 1, 100, 0},
      {"bed days pick the size: short", bed(5, 102, 0, 3), 2, 50, 0},
      {"bed days pick the size: long (DAY2 0 has no upper bound)", bed(5, 102, 0, 400), 3, 80, 0},
      {"two codes fit: ambiguous, no percent", with(bed(5, 105, 4, 5), [](auto& c) { c.payment_kind = 0; }), 0, 0, 616},
      {"the group's own rows; the percent valid on the case end", bed(7, 101, 0, 5), 6, 95, 0},
      {"the same before the percent changed", with(bed(7, 101, 0, 5), [](auto& c) { c.date_end = d(2023, 6, 1); }), 6, 100, 0},
      {"drug mode adds a code: ambiguous", with(bed(7, 101, 0, 5), [](auto& c) { c.drug_mode = 2; }), 0, 0, 616},
      {"no row with the result", bed(7, 103, 0, 5), 0, 0, 616},
      {"payment kind counts only when the result is 0",
       with(bed(5, 0, 0, 5), [](auto& c) { c.payment_kind = 2; }), 8, 70, 0},
      {"criterion sh9003 stated", with(bed(9, 101, 0, 5), [](auto& c) { c.crit_ex = "sh9003"; }), 9, 40, 0},
      {"criterion sh9003 not stated", bed(9, 101, 0, 5), 10, 45, 0},
      {"no general rows for the hospital kind", with(bed(5, 101, 0, 5), [](auto& c) { c.stac_id = 2; }), 0, 0, 616},
      {"old model: nothing", with(bed(5, 101, 0, 5), [](auto& c) { c.model_id = 9; }), 0, 0, 0},
      {"high-tech: nothing", with(bed(5, 101, 0, 5), [](auto& c) { c.hmp = true; }), 0, 0, 0},
      {"dialysis service: nothing", with(bed(5, 101, 0, 5), [](auto& c) { c.detail = 3; }), 0, 0, 0},
      {"no tariff in mode 1: nothing", with(bed(5, 101, 0, 5), [](auto& c) { c.has_tarif = false; }), 0, 0, 0},
      {"grouper mode reports 2106", with(bed(7, 103, 0, 5), [](auto& c) { c.mode = 2; }), 0, 0, 2106},
      {"splitter modes report 2173 and 2174", with(bed(7, 103, 0, 5), [](auto& c) { c.mode = 4; }), 0, 0, 2174},
  };
  for (const Row& r : rows) {
    TariffSizeResult got = DEFSIZETAR(t, r.c);
    EXPECT_EQ(got.code, r.code) << r.name;
    EXPECT_EQ(got.percent, r.percent) << r.name;
    // A missing finding counts as 0, so the rows with error 0 also prove that nothing was
    // reported.
    EXPECT_EQ(got.finding ? got.finding->code : 0, r.error) << r.name;
  }
}

// The end date stays in March 2024 throughout, so it is the treatment month that switches the
// rule: 202211 turns result 9 into 1 and finds code 1, 202210 keeps 9 and finds code 2.
TEST(TariffSize, ResultNineOfARoundTheClockBedCountsAsOneFrom202211) {
  TariffSizeTables t({comb(0, 1, 0, 1), comb(0, 9, 0, 2)}, {size(1, 100), size(2, 50)});
  TariffSizeCase c = bed(5, 9, 0, 5);
  c.treatment_month = "202211";
  EXPECT_EQ(DEFSIZETAR(t, c).code, 1);
  c.treatment_month = "202210";
  EXPECT_EQ(DEFSIZETAR(t, c).code, 2);
  c.treatment_month = "202211";
  c.stac_id = 2;
  // The first tables have rows for hospital kind 1 only; with stac_id 2 they would give no code at
  // all, so the same rows are built again for kind 2.
  t = TariffSizeTables({comb(0, 1, 0, 1, "", 2), comb(0, 9, 0, 2, "", 2)}, {size(1, 100), size(2, 50)});
  EXPECT_EQ(DEFSIZETAR(t, c).code, 2) << "day stay keeps result 9";
}

// The texts are compared to the blank, so the number widths matter. Result 103 does not fit its
// two places and prints as **. Group 7 has rows of its own and is named as 7; group 5 has none,
// and the failed search names the general group 0.
TEST(TariffSize, DetailsNameTheCase) {
  const TariffSizeTables t = sample_sizes();
  TariffSizeCase c = bed(7, 103, 2, 5);
  EXPECT_EQ(DEFSIZETAR(t, c).finding->text, "Rslt=**, Cod_Prer= 2, Ksg=  7");
  c = bed(5, 101, 0, 5);
  c.stac_id = 2;
  EXPECT_EQ(DEFSIZETAR(t, c).finding->text,
            "Rslt=**, Cod_Prer= 0, Stac_Id=2, Ksg=  0, Over_Base= 0, Date_End=20.03.2024");
  // In mode 3 the text also names the bed record and both codes that fit, 4 and 5.
  c = bed(5, 105, 4, 5);
  c.mode = 3;
  c.recno = 12;
  c.guid1 = "G1";
  EXPECT_EQ(DEFSIZETAR(t, c).finding->text,
            "неоднозначный выбор кода размера тарифа (запись койки #12 G1, SizeTar_Id м.б.  4 или  5, "
            "Rslt=**, Cod_Prer= 4 (Ksg=  5))"_cp);
  // Starting from bed() again drops the mode, recno and guid1 set above. The only row matches the
  // over-base tag 3 and the result, but its size ends at 3 days and the stay has 5.
  c = bed(5, 102, 0, 5);
  c.ksg_bed = false;
  c.over_base = 3;
  TariffSizeTables none({comb(0, 102, 0, 2, "", 1, 3)}, {size(2, 50, 0, 3)});
  EXPECT_EQ(DEFSIZETAR(none, c).finding->text,
            "не удалось определить код размера тарифа (Rslt=**, Cod_Prer= 0, Over_Base= 3, Bed=     5, "
            "Drug_Mode=0, Ksg_Oplat=0, Crit_Ex=, Medus_Id=)"_cp);
}

// Up to 31.03.2024 the stated mode is returned. From 01.04.2024 it no longer decides: stated 2
// gives 0 when the flag is false and 3 when it is true with {2, 3}.
TEST(TariffSize, DrugModeOfARecord) {
  const int pairs[] = {2, 3};
  EXPECT_EQ(record_drug_mode(d(2024, 3, 31), 2, true, pairs), 2) << "stated before 2024-04";
  EXPECT_EQ(record_drug_mode(d(2024, 4, 1), 2, false, pairs), 0);
  EXPECT_EQ(record_drug_mode(d(2024, 4, 1), 2, true, pairs), 3);
  // Together with {2, 3} giving 3, this pair giving 1 shows that the answer is neither simply the
  // larger nor the smaller number.
  const int with_one[] = {2, 1};
  EXPECT_EQ(record_drug_mode(d(2024, 4, 1), 0, true, with_one), 1);
  EXPECT_EQ(record_drug_mode(d(2024, 4, 1), 0, true, {}), 0);
}

}  // namespace
}  // namespace lorgis::import

namespace lorgis::import {
namespace {

// The search tries the row of the specialty first, then the row with specialty 0 of the same
// hospital kind. Specialty 27 gets 27000 in March and falls back to 25000 in July; in kind 2 it
// gets 15000, not the 27000 of kind 1.
TEST(BaseRate, SpecialtyRowBeforeTheGeneralOne) {
  auto row = [](int stac, int specialty_code, double bs, Date beg, Date end) {
    return std::vector<xbase::Value>{xbase::Value(stac), xbase::Value(specialty_code), xbase::Value(beg), xbase::Value(end),
                                     xbase::Value(bs), xbase::Value(bs / 2), xbase::Value(1.1)};
  };
  // Right-aligned numbers keep text order equal to number order: kind 1 and specialty 27 give " 1
  // 27" before the date. These 2 + 4 characters are the 6 passed to DatedCopy below.
  auto key = [](int stac, int specialty_code, Date beg) { return xbase::str(stac, 2, 0) + xbase::str(specialty_code, 4, 0) + xbase::dtos(beg); };
  // The values of row() follow this column order, and each key stands at the position of its row,
  // in ascending order.
  DatedCopy ksg_bs(TableCopy({"STAC_ID", "COD_SPEC", "DATE_BEG", "DATE_END", "BS", "NFZ", "KOEF_PRI"},
                             {row(1, 0, 25000, d(2024, 1, 1), Date()), row(1, 27, 27000, d(2024, 1, 1), d(2024, 6, 30)),
                              row(2, 0, 15000, d(2024, 1, 1), Date())},
                             {key(1, 0, d(2024, 1, 1)), key(1, 27, d(2024, 1, 1)), key(2, 0, d(2024, 1, 1))}),
                   6, app::DatedSpec{"DATE_BEG", "DATE_END", app::Window::kDay});
  EXPECT_EQ(FTARIFKSG2(ksg_bs, 1, 27, d(2024, 3, 1)), (BaseRate{27000, 13500, 1.1}));
  EXPECT_EQ(FTARIFKSG2(ksg_bs, 1, 27, d(2024, 7, 1)).BS, 25000) << "the specialty's row ended";
  EXPECT_EQ(FTARIFKSG2(ksg_bs, 1, 49, d(2024, 3, 1)).BS, 25000);
  EXPECT_EQ(FTARIFKSG2(ksg_bs, 2, 27, d(2024, 3, 1)).BS, 15000);
  EXPECT_EQ(FTARIFKSG2(ksg_bs, 3, 0, d(2024, 3, 1)), BaseRate{}) << "no row: zeros";
  EXPECT_EQ(FTARIFKSG2(ksg_bs, 1, 0, d(2023, 12, 31)), BaseRate{});
}

}  // namespace
}  // namespace lorgis::import
