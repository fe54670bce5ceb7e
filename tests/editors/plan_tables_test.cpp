/*
 * Checks how a year's plan figures for one МО are edited and written back. Monthly figures go
 * through a work copy of twelve rows, TPLANM: open_month_copy fills it from PLANM, the test
 * changes it, and save_month_copy appends, rewrites or deletes the matching table rows and returns
 * the months it could not write. A copy must therefore be opened before set_copy is used. The
 * yearly plan has no such copy; read_year_plan and save_year_plan handle its four figures as one
 * vector.
 */
#include "editors/plan_tables.h"

#include <gtest/gtest.h>

#include "editors_fixture.h"

namespace lorgis::editors {
namespace {

using testing::Row;

class PlanTablesTest : public testing::EditorsFixture {
 protected:
  void SetUp() override {
    editor_operator();
    // МО 101: March and May of 2011; МО 102 has a March row of its own.
    dict_table("PLANM", {{2011, 3, 101, 100, 10, 5, 7},
                         {2011, 5, 101, 200},
                         {2011, 3, 102, 999}});
    dict_table("PLANY", {{2009, 101, 50, 6, 7, 8}});
  }

  // The figure of a month row of МО 101, -1 when the row is missing.
  int visits(int month, int mo = 101) {
    // The key is year, МО and month, padded on the left to 4, 4 and 2 characters: МО 101 in March
    // gives "2011 101 3".
    storage::WorkArea& t = *ws.find("PLANM");
    EXPECT_TRUE(t.seek_key(xbase::str(2011, 4) + xbase::str(mo, 4) + xbase::str(month, 2)).ok());
    // A deleted row may still be found through the index, so it is counted as missing here.
    if (!t.found() || t.deleted()) return -1;
    return app::field_num(t, "VISPOL");
  }

  void set_copy(int month, const char* field, int value) {
    storage::WorkArea& c = *ws.find("TPLANM");
    ASSERT_TRUE(c.seek_key(xbase::str(month, 2)).ok());
    ASSERT_TRUE(c.found());
    ASSERT_TRUE(c.put(field, xbase::Value(value)).ok());
    ASSERT_TRUE(c.commit().ok());
  }
};

TEST_F(PlanTablesTest, TheWorkCopyHoldsTwelveMonthsFilledFromTheTable) {
  auto copy = open_month_copy(ws, settings.CPATHTMP, plan_month_table(), 2011, 101);
  ASSERT_TRUE(copy.ok()) << copy.error().describe();
  storage::WorkArea& c = **copy;
  EXPECT_EQ(*c.last_rec(), 12u);
  ASSERT_TRUE(c.seek_key(xbase::str(3, 2)).ok());
  EXPECT_EQ(app::field_num(c, "VISPOL"), 100);
  EXPECT_EQ(app::field_num(c, "VISUET"), 7);
  ASSERT_TRUE(c.seek_key(xbase::str(4, 2)).ok());
  // April has no row in PLANM, so its copy row starts from zero.
  EXPECT_EQ(app::field_num(c, "VISPOL"), 0);
}

TEST_F(PlanTablesTest, RowsAreAppendedRewrittenAndDeleted) {
  ASSERT_TRUE(open_month_copy(ws, settings.CPATHTMP, plan_month_table(), 2011, 101).ok());
  set_copy(1, "VISPOL", 40);   // appended
  set_copy(3, "VISPOL", 120);  // rewritten
  set_copy(5, "VISPOL", 0);    // all figures 0: deleted
  auto refused = save_month_copy(ws, plan_month_table(), 2011, 101);
  ASSERT_TRUE(refused.ok()) << refused.error().describe();
  EXPECT_TRUE(refused->empty());
  EXPECT_EQ(visits(1), 40);
  EXPECT_EQ(visits(3), 120);
  EXPECT_EQ(visits(5), -1);
  EXPECT_EQ(visits(2), -1);         // empty months stay absent
  EXPECT_EQ(visits(3, 102), 999);   // another МО untouched
  storage::WorkArea& t = *ws.find("PLANM");
  ASSERT_TRUE(t.seek_key("2011 101 1").ok());
  EXPECT_EQ(app::field_num(t, "NPPOPER"), 1);  // stamped
}

TEST_F(PlanTablesTest, AnUnchangedRowKeepsItsStamp) {
  ASSERT_TRUE(open_month_copy(ws, settings.CPATHTMP, plan_month_table(), 2011, 101).ok());
  ASSERT_TRUE(save_month_copy(ws, plan_month_table(), 2011, 101).ok());
  storage::WorkArea& t = *ws.find("PLANM");
  ASSERT_TRUE(t.seek_key("2011 101 3").ok());
  // Saving an untouched copy must not rewrite the row, otherwise the operator's number would
  // replace the 0 here.
  EXPECT_EQ(app::field_num(t, "NPPOPER"), 0);
}

TEST_F(PlanTablesTest, ARowLockedElsewhereIsReportedAndLeftAsItWas) {
  ASSERT_TRUE(open_month_copy(ws, settings.CPATHTMP, plan_month_table(), 2011, 101).ok());
  set_copy(3, "VISPOL", 120);
  set_copy(1, "VISPOL", 40);
  // Another open of the table (another user) holds March.
  storage::Workspace other;
  auto o = other.use(dir + "/PLANM.dbf", "PLANM", storage::ShareMode::kShared);
  ASSERT_TRUE(o.ok());
  // Record 1 is the March row of МО 101, the first one SetUp adds. The lock stops that month only;
  // January is still appended.
  ASSERT_TRUE((*o)->lock_record(1).ok());
  auto refused = save_month_copy(ws, plan_month_table(), 2011, 101);
  ASSERT_TRUE(refused.ok());
  EXPECT_EQ(*refused, std::vector<int>{3});
  EXPECT_EQ(visits(3), 100);
  EXPECT_EQ(visits(1), 40);
}

TEST_F(PlanTablesTest, TheYearPlanIsAppendedRewrittenAndDeleted) {
  auto v = read_year_plan(ws, 2009, 101);
  ASSERT_TRUE(v.ok());
  ASSERT_EQ(v->size(), 4u);
  EXPECT_EQ((*v)[0].num(), 50);
  auto none = read_year_plan(ws, 2009, 102);
  ASSERT_TRUE(none.ok());
  // A missing row reads as zeros rather than as an error.
  EXPECT_EQ((*none)[2].num(), 0);

  ASSERT_TRUE(*save_year_plan(ws, 2009, 102, {xbase::Value(1), xbase::Value(0), xbase::Value(0), xbase::Value(0)}));
  EXPECT_EQ((*read_year_plan(ws, 2009, 102))[0].num(), 1);
  ASSERT_TRUE(*save_year_plan(ws, 2009, 101, {xbase::Value(51), xbase::Value(6), xbase::Value(7), xbase::Value(8)}));
  EXPECT_EQ((*read_year_plan(ws, 2009, 101))[0].num(), 51);
  // Zeros in all four figures ask for deletion, as with a month.
  ASSERT_TRUE(*save_year_plan(ws, 2009, 101, {xbase::Value(0), xbase::Value(0), xbase::Value(0), xbase::Value(0)}));
  storage::WorkArea& t = *ws.find("PLANY");
  ASSERT_TRUE(t.seek_key("2009 101").ok());
  // Both outcomes of the seek mean deletion: the key is no longer found, or it leads to a row
  // marked deleted.
  EXPECT_TRUE(!t.found() || t.deleted());
}

}  // namespace
}  // namespace lorgis::editors
