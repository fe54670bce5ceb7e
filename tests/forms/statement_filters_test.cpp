// The row filters and values the statement reports share.
#include <gtest/gtest.h>

#include "forms/rows/statement_filters.h"
#include "statement_fixture.h"

namespace lorgis::forms {
namespace {

using testing::FieldValues;
using xbase::Date;
using xbase::Value;

// Checks the filters that decide whether a statement row enters a report, and the functions that
// turn an admitted row into counts and sums. Each case writes a one-row VED table holding just the
// fields it sets, stands on that row and calls the function under test. Results therefore depend
// on the current row of the area passed in, and fields a case does not name are blank. Sums are
// expected in whole kopecks.
class StatementFilters : public testing::StatementFixture {
 protected:
  // Replaces the VED table with a single new row. A reference or reader from an earlier call must
  // not be used after the next one, because that area has been closed.
  storage::WorkArea& row(FieldValues f) {
    // The same file and alias are created again for each case, so the previous area has to go
    // first; on the first call there is none.
    if (ws.find("VED") != nullptr) {
      EXPECT_TRUE(ws.close("VED").ok());
    }
    storage::WorkArea& ved = statement_table("ved2024", "VED", {f});
    // The filters read the current row, so the area is placed on its only one.
    EXPECT_TRUE(ved.go_top().ok());
    return ved;
  }
};

TEST_F(StatementFilters, ResubmissionCountsAndItsSign) {
  struct Case {
    int over_mz, vidmz;
    bool by_default;
    int month, nbeg, nend;
    // 1 adds the row, -1 subtracts it, and no value leaves it out of the report.
    std::optional<int> sign;
  };
  // The last three rows set OVER_MZ. With vidmz 1 such a row counts for the period 3 to 3 but not
  // for 1 to 3, and with vidmz 2 it is left out even in a one-month period.
  const Case cases[] = {
      {0, 0, true, 2, 1, 2, 1},             // within the plan: always
      {0, 2, true, 2, 1, 2, 1},             // all: counted by default ("включены")
      {0, 2, false, 2, 1, 2, std::nullopt},  // all: "Исключить"
      {0, 1, true, 2, 1, 2, std::nullopt},   // over the plan: not by default
      {0, 1, false, 2, 1, 2, -1},            // over the plan after "Учитывать", second month: subtracted
      {0, 1, false, 1, 1, 2, std::nullopt},  // ... but not in the first month
      {1, 1, true, 3, 3, 3, 1},              // over-plan row of a one-month period
      {1, 1, true, 3, 1, 3, std::nullopt},
      {1, 2, false, 3, 3, 3, std::nullopt},
  };
  for (const Case& c : cases) {
    // PR_NOV 2 makes the row a resubmission in every case of the table.
    storage::WorkArea& ved = row({{"PR_NOV", Value(2)}, {"OVER_MZ", Value(c.over_mz)}});
    EXPECT_EQ(resubmission_sign(ved, c.vidmz, c.by_default, c.month, c.nbeg, c.nend), c.sign)
        << c.over_mz << " " << c.vidmz << " " << c.by_default << " " << c.month;
  }
  // The same arguments gave -1 for a resubmission within OVER_MZ 0; with PR_NOV 0 the row simply
  // counts.
  EXPECT_EQ(resubmission_sign(row({{"PR_NOV", Value(0)}}), 1, false, 2, 1, 2), 1) << "not a resubmission";
}

// Kind 0 admits every sample row. DETAIL 3 changes the answer: an over-base row moves from kind 3
// to kinds 1 and 4, and a high-tech row leaves kind 2 for kind 1 but stays in kind 7.
TEST_F(StatementFilters, CareSourceKinds) {
  const Value dialysis_date(Date::from_ymd(2024, 3, 1));
  struct Case {
    const char* what;
    FieldValues row;
    // The position in the array is the VIDSTAC code passed to the filter.
    std::array<bool, 10> admitted;  // VIDSTAC 0..9
  };
  const Case cases[] = {
      {"plain", {}, {true, true, false, false, true, true, false, false, false, false}},
      {"high-tech", {{"HMP_ID", Value(7)}}, {true, false, true, false, true, false, false, true, false, false}},
      {"high-tech service row", {{"HMP_ID", Value(7)}, {"DETAIL", Value(3)}},
       {true, true, false, false, true, false, false, true, false, false}},
      {"over base", {{"OVER_BASE", Value(9)}}, {true, false, false, true, false, false, false, false, false, false}},
      {"over-base service row", {{"OVER_BASE", Value(9)}, {"DETAIL", Value(3)}},
       {true, true, false, false, true, false, false, false, false, false}},
      {"dialysis tariff date", {{"DATE_TAR_D", dialysis_date}},
       {true, true, false, true, true, true, false, false, false, false}},
      {"federal transfer high-tech", {{"HMP_ID", Value(7)}, {"FIN_SRC", Value(2)}},
       {true, false, true, false, true, false, false, false, true, true}},
      {"other source", {{"FIN_SRC", Value(1)}}, {true, false, false, false, true, true, true, false, false, false}},
  };
  for (const Case& c : cases) {
    storage::WorkArea& ved = row(c.row);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(care_source_admits(ved, k), c.admitted[k]) << c.what << " VIDSTAC " << k;
  }
}

TEST_F(StatementFilters, PaymentKindStayLengthReportKindAndRegion) {
  // ATTACH equals NPPLPU here, and kind 3 takes the row while kind 4 refuses it.
  storage::WorkArea& own = row({{"MUT_FD", Value(1)}, {"ATTACH", Value(101)}, {"NPPLPU", Value(101)}});
  EXPECT_TRUE(payment_kind_admits(own, nullptr, 3, false));
  EXPECT_FALSE(payment_kind_admits(own, nullptr, 4, false));
  EXPECT_TRUE(payment_kind_admits(own, nullptr, 1, false));
  EXPECT_FALSE(payment_kind_admits(own, nullptr, 0, false));
  EXPECT_TRUE(payment_kind_admits(own, nullptr, 3, true)) << "an ambulance call without DATE_TAR is per-capita";
  // This row has a DATE_TAR, and kind 0 admits it with the last argument either way, whereas the
  // row above was refused by kind 0.
  storage::WorkArea& direct = row({{"MUT_FD", Value(3)}, {"DATE_TAR", Value(Date::from_ymd(2024, 1, 1))},
                                   {"NPPDOCTOR", Value(10)}});
  EXPECT_TRUE(payment_kind_admits(direct, nullptr, 0, false));
  EXPECT_TRUE(payment_kind_admits(direct, nullptr, 0, true));
  EXPECT_FALSE(payment_kind_admits(direct, nullptr, 8, true)) << "no speciality with the tag";

  // LONG_R is the stay stored in the row and code is the report's choice.
  struct Stay {
    int long_r, code;
    bool admitted;
  };
  // Code 0 sets no limit for the stay tried. Code 2 takes a stay of 2 and refuses 3, while codes
  // 10 and 11 are opposites: 10 takes 2 and refuses 0, 11 takes 0 and refuses 2.
  for (const Stay& s : {Stay{0, 0, true}, Stay{0, 10, false}, Stay{2, 10, true}, Stay{0, 11, true},
                        Stay{2, 11, false}, Stay{2, 2, true}, Stay{3, 2, false}, Stay{0, 12, true}, Stay{1, 13, true}})
    EXPECT_EQ(stay_length_admits(row({{"LONG_R", Value(s.long_r)}}), s.code), s.admitted) << s.long_r << " " << s.code;

  // A filled DATE_LECH shuts the row out of kind 1 but not of kinds 2 and 3; the blank row below
  // passes kind 1.
  storage::WorkArea& earlier = row({{"DATE_LECH", Value(Date::from_ymd(2024, 1, 1))}});
  EXPECT_FALSE(report_kind_admits(earlier, 1));
  EXPECT_TRUE(report_kind_admits(earlier, 2));
  EXPECT_TRUE(report_kind_admits(earlier, 3));
  EXPECT_TRUE(report_kind_admits(row({}), 1));

  // Matching the first two digits is not enough: "56000000" begins with 56 and is still refused.
  EXPECT_TRUE(home_region_admits(row({{"CODCITY", Value("56401000000")}}), "56"));
  EXPECT_FALSE(home_region_admits(row({{"CODCITY", Value("56000000")}}), "56")) << "address-less";
  EXPECT_FALSE(home_region_admits(row({{"CODCITY", Value("77401000000")}}), "56")) << "another region";

  // Either FIN_SRC 3 or OVER_BASE 2 is enough, but DETAIL 3 cancels the over-base reason.
  EXPECT_TRUE(needs_extra_financing(row({{"FIN_SRC", Value(3)}})));
  EXPECT_TRUE(needs_extra_financing(row({{"OVER_BASE", Value(2)}})));
  EXPECT_FALSE(needs_extra_financing(row({{"OVER_BASE", Value(2)}, {"DETAIL", Value(3)}})));
  EXPECT_TRUE(speciality_left_out(1242, 2014));
  EXPECT_FALSE(speciality_left_out(1503, 2013));
}

TEST_F(StatementFilters, OutpatientSumsByKindOfRow) {
  struct Case {
    const char* what;
    FieldValues row;
    // Chooses how episode records get their sum: by the case from SUMV2 when true, or nothing when
    // false.
    bool episodes_by_case;
    std::int64_t count, services, sum;
  };
  // The sum's source changes with the kind of row. The dispensary component takes SUMV2, 3.00,
  // over SUMMA, 1.00, and gives 300. The episode visit gives 5.00 less 1.50, so 350. The service
  // row counts no visit but takes its 4 services from BED_DAY.
  const Case cases[] = {
      {"visit", {{"VISIT", Value(2)}, {"SUMMA", Value(10.5)}}, true, 2, 0, 1050},
      {"dispensary component paid with its case",
       {{"VISIT", Value(1)}, {"DISP_TYP", Value(1)}, {"DETAIL", Value(1)}, {"SUMMA", Value(1.0)}, {"SUMV2", Value(3.0)}},
       true, 1, 0, 300},
      {"episode visit without a tariff date less the extra tariff",
       {{"VISIT", Value(1)}, {"OBR_VIS", Value(2)}, {"SUMV2", Value(5.0)}, {"TAR1_S", Value(1.5)}}, false, 1, 0, 350},
      {"episode record by its case", {{"VISIT", Value(1)}, {"OBR_VIS", Value(1)}, {"SUMV2", Value(5.0)}}, true, 1, 0,
       500},
      {"episode record without a sum", {{"VISIT", Value(1)}, {"OBR_VIS", Value(1)}, {"SUMMA", Value(5.0)}}, false, 1,
       0, 0},
      {"first stage of the in-depth examination",
       {{"VISIT", Value(1)}, {"DISP_TYP", Value(9)}, {"DISP_LEVEL", Value(1)}, {"SUMMA", Value(7.0)}}, true, 1, 0, 0},
      {"service row", {{"VISIT", Value(1)}, {"DETAIL", Value(3)}, {"BED_DAY", Value(4)}, {"SUMMA", Value(8.0)}},
       true, 0, 4, 800},
  };
  for (const Case& c : cases) {
    storage::WorkArea& ved = row(c.row);
    SlotReader r(ved);
    const OutpatientValues v = outpatient_values(r, kPlainSlot, 1, c.episodes_by_case);
    EXPECT_EQ(v.count, c.count) << c.what;
    EXPECT_EQ(v.services, c.services) << c.what;
    EXPECT_EQ(v.sum, c.sum) << c.what;
  }
  storage::WorkArea& modern = row({{"VISIT1", Value(1)}, {"SUMMA1_FF", Value(1.0)}, {"SUMMA1_TF", Value(2.0)}});
  // Programme 2 adds the two working fields, 1.00 and 2.00, and gives 300 without touching SUMMA.
  EXPECT_EQ(outpatient_values(SlotReader(modern), kWorkingSlot, 2, true).sum, 300);
  storage::WorkArea& episode = row({{"VISIT", Value(1)}, {"OBR_VIS", Value(1)}});
  const OutpatientValues v = outpatient_values(SlotReader(episode), kPlainSlot, 1, true);
  // Both calls get the same values; only the year decides.
  EXPECT_FALSE(outpatient_counts(episode, v, 2017, 1)) << "an episode record before 2018 has no count";
  EXPECT_TRUE(outpatient_counts(episode, v, 2018, 1));
}

TEST_F(StatementFilters, InpatientValuesByProgramme) {
  // Two ready answers on whether a row's volume counts: both flags set, or neither.
  const import::VolumeCount both{true, true}, none{false, false};
  storage::WorkArea& plain = row({{"VISIT", Value(1)}, {"BED_DAY", Value(9)}, {"BED_STAT", Value(9)},
                                  {"VISIT_STAT", Value(1)}, {"SUMMA", Value(100.0)}, {"BED_CARE", Value(2)},
                                  {"SUMMA_CARE", Value(20.0)}, {"SUM_SNGL", Value(5.0)}, {"NPPDOCTOR", Value(30)}});
  // The reader stays tied to this row, so all its checks come before row() is called again below.
  SlotReader r(plain);
  InpatientValues v = inpatient_values(r, kPlainSlot, 1, both, 2024);
  EXPECT_EQ(v.count, 1);
  EXPECT_EQ(v.bed_days, 9);
  // The care sum is kept apart: 100.00 gives 10000 here, and the 20.00 of care appears only in
  // care_sum.
  EXPECT_EQ(v.sum, 10000);
  EXPECT_EQ(v.care_days, 2);
  EXPECT_EQ(v.care_sum, 2000);
  EXPECT_TRUE(inpatient_counts(v, 1));
  EXPECT_EQ(inpatient_values(r, kWorkingSlot, 1, both, 2024).care_sum, 0) << "the care sum has no working slot";
  // With no volume allowed the count and the care days drop to zero, so programme 1 no longer
  // counts the row.
  v = inpatient_values(r, kPlainSlot, 1, none, 2024);
  EXPECT_EQ(v.count, 0);
  EXPECT_EQ(v.care_days, 0);
  EXPECT_FALSE(inpatient_counts(v, 1));
  EXPECT_EQ(inpatient_values(r, kPlainSlot, 2, both, 2024).count, 0) << "the modernisation programme reads МЭС rows";
  // Programme 4 also counts a row for its indexed sum: SUM_SNGL 5.00 gives 500, enough even though
  // no volume is allowed.
  v = inpatient_values(r, kPlainSlot, 4, none, 2024);
  EXPECT_EQ(v.indexed_sum, 500);
  EXPECT_TRUE(inpatient_counts(v, 4));
  // Speciality 1242 is left out for 2014 but still counts for 2013, so the same row gives opposite
  // answers by year.
  storage::WorkArea& left = row({{"VISIT", Value(1)}, {"BED_STAT", Value(3)}, {"NPPDOCTOR", Value(1242)}});
  EXPECT_FALSE(inpatient_counts(inpatient_values(SlotReader(left), kPlainSlot, 1, both, 2014), 1));
  EXPECT_TRUE(inpatient_counts(inpatient_values(SlotReader(left), kPlainSlot, 1, both, 2013), 1));
}

}  // namespace
}  // namespace lorgis::forms
