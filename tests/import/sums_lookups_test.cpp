// Small lookups of the sums: high-tech cases, per-capita tariffs, levels.
#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "import/sums_lookups.h"
#include "storage/dbf.h"
#include "storage/workspace.h"
#include "test_kit.h"
#include "xbase/dates.h"

namespace lorgis::import {
namespace {

using xbase::Date;
using xbase::Value;
Date d(int y, int m, int dd) { return Date::from_ymd(y, m, dd); }

TEST(HighTechCases, AnyRecordOfTheCaseWithKind32) {
  testing::TempDir dir;
  storage::Workspace ws;
  std::vector<testkit::RecordBuilder> recs;
  auto rec = [&](const char* guid2, int vidpom) {
    recs.emplace_back(2, 101, "202403");
    recs.back().set("GUID2", Value(guid2)).set("VIDPOM", Value(vidpom));
  };
  // Case A has both kinds, B has 31 alone, and C has 32 alone but sits in record 4, which is
  // removed below. A lookup that took the first record of a case would fail on A.
  rec("A", 31);
  rec("A", 32);
  rec("B", 31);
  rec("C", 32);
  auto src = testkit::make_working_copy(ws, dir.path(), recs);
  ASSERT_TRUE(src.ok());
  // The removal leaves the work area on record 4, and the last check needs it there: build() has
  // to read the whole table and then come back to this record.
  ASSERT_TRUE((*src)->go_to(4).ok());
  ASSERT_TRUE((*src)->remove().ok());
  ASSERT_TRUE((*src)->commit().ok());
  auto cases = HighTechCases::build(**src);
  ASSERT_TRUE(cases.ok());
  EXPECT_EQ(cases->FVIDPOM32("A"), 32);
  // The key padded with blanks must find the same case as the bare one, so trailing blanks do not
  // count in the comparison.
  EXPECT_EQ(cases->FVIDPOM32("A                               "), 32);
  EXPECT_EQ(cases->FVIDPOM32("B"), -1);
  EXPECT_EQ(cases->FVIDPOM32("C"), -1) << "a record with the deletion mark is not seen";
  EXPECT_EQ((*src)->recno(), 4u) << "position kept";
}

TEST(PerCapitaTariff, ValidOnTheDate) {
  testing::TempDir dir;
  storage::Workspace ws;
  const std::string path = dir.file("TARPF.DBF");
  {
    auto t = storage::DbfTable::create(path, {{"TYP", 'N', 2, 0}, {"COD_LPU", 'N', 4, 0}, {"DATE_TAR", 'D', 8, 0},
                                              {"DATE_END", 'D', 8, 0}, {"TARIF", 'N', 14, 2}});
    ASSERT_TRUE(t.ok());
    // Type 1 of МО 101 has a gap in July 2024 between its two rows. An empty end date means that
    // the row is still in force.
    struct Row { int typ, mo; Date beg, end; double tarif; } rows[] = {
        {1, 101, d(2024, 1, 1), d(2024, 6, 30), 100.5},
        {1, 101, d(2024, 8, 1), Date(), 120.25},
        {2, 101, d(2024, 1, 1), Date(), 55},
        {1, 102, d(2024, 1, 1), Date(), 77},
    };
    for (const Row& r : rows) {
      ASSERT_TRUE((*t)->append().ok());
      ASSERT_TRUE((*t)->put("TYP", Value(r.typ)).ok());
      ASSERT_TRUE((*t)->put("COD_LPU", Value(r.mo)).ok());
      ASSERT_TRUE((*t)->put("DATE_TAR", Value(r.beg)).ok());
      ASSERT_TRUE((*t)->put("DATE_END", Value(r.end)).ok());
      ASSERT_TRUE((*t)->put("TARIF", Value(r.tarif)).ok());
      ASSERT_TRUE((*t)->commit().ok());
    }
    // Closed here so that the same path can be opened again below in exclusive mode.
    ASSERT_TRUE((*t)->close().ok());
  }
  auto wa = ws.use(path, "TARPF", storage::ShareMode::kExclusive);
  ASSERT_TRUE(wa.ok());
  // The date comes last in the key, so the rows of one type and МО stand together in order of
  // their start. The first row gives " 1 10120240101".
  ASSERT_TRUE((*wa)->create_index(dir.file("TARPF1.NTX"), "STR(TYP,2)+STR(COD_LPU,4)+DTOS(DATE_TAR)").ok());
  // Both ends of a period count: 30 June 2024 still gives 100.5 and 1 August already gives 120.25.
  // A day in the gap, a day before the first row, an unknown МО and an unknown type give 0 with an
  // ok status, not an error.
  struct Case { int typ, mo; Date day; double tarif; } cases[] = {
      {1, 101, d(2024, 6, 30), 100.5},  {1, 101, d(2024, 7, 1), 0},    {1, 101, d(2024, 8, 1), 120.25},
      {1, 101, d(2030, 1, 1), 120.25}, {1, 101, d(2023, 12, 31), 0}, {2, 101, d(2024, 3, 1), 55},
      {1, 102, d(2024, 3, 1), 77},     {1, 103, d(2024, 3, 1), 0},   {3, 101, d(2024, 3, 1), 0},
  };
  for (const Case& c : cases) {
    auto got = FSEEKTARPF(**wa, c.typ, c.mo, c.day);
    ASSERT_TRUE(got.ok());
    EXPECT_DOUBLE_EQ(*got, c.tarif) << c.typ << " " << c.mo << " " << xbase::dtos(c.day);
  }
}

TEST(LevelOfCare, RowOfTheConditionThenTheGeneralDepartment) {
  // The last three numbers of a row answer to the last three arguments of PDEFLVL, the department
  // being the last of them.
  std::vector<CategoryOfPeriod> cats = {
      {"202403", {{1, "1.1", 1, 0, 0}, {1, "1.2", 1, 0, 5}, {1, "2.0", 2, 0, 0}, {1, "3.0", 1, 1, 0}}},
  };
  EXPECT_EQ(PDEFLVL(cats, "202403", 1, 0, 0), "1.1");
  EXPECT_EQ(PDEFLVL(cats, "202403", 1, 0, 5), "1.2");
  EXPECT_EQ(PDEFLVL(cats, "202403", 1, 0, 7), "1.1") << "department without a row: department 0";
  EXPECT_EQ(PDEFLVL(cats, "202403", 2, 0, 0), "2.0");
  EXPECT_EQ(PDEFLVL(cats, "202403", 1, 1, 0), "3.0");
  // Falling back to department 0 does not loosen the other conditions, so a condition without rows
  // gives no level.
  EXPECT_EQ(PDEFLVL(cats, "202403", 3, 0, 0), std::nullopt);
  // A period that is not in the list gives no level. The row of 202403 is not carried over to the
  // next month.
  EXPECT_EQ(PDEFLVL(cats, "202404", 1, 0, 0), std::nullopt);
}

}  // namespace
}  // namespace lorgis::import
