// The saved choices of the report dialog: defaults on first use, the record
// written back and read again, fields kept only in their years, the
// out-of-territory fields only with their list, a purpose no longer in use,
// and a record held by another workstation.
#include "forms/road/report_choices.h"

#include <gtest/gtest.h>

#include "dialog_fixture.h"

namespace lorgis::forms {
namespace {

using testing::DialogFixture;
using xbase::Value;

class ReportChoicesTest : public DialogFixture {};

TEST_F(ReportChoicesTest, FirstUseTakesTheDefaultsOfTheYear) {
  // Every test here calls this first, since it puts in place the table that report reads. Called
  // with no rows it leaves no record to find, so the loads below have only defaults to return.
  saved_choices();
  // The key is operator, form and year. The flag says whether the out-of-territory list is there,
  // and the last argument holds the purposes in use.
  SavedChoices c = load_report_choices(*report, {7, 4, 2024}, false, {});
  EXPECT_EQ(c.VIDOTH, 3);
  EXPECT_EQ(c.VID, 1);
  EXPECT_EQ(c.VIDPOP, 3);
  EXPECT_EQ(c.VIDRAZR, 1);
  EXPECT_EQ(c.VIDLPU, 2);
  EXPECT_EQ(c.VIDMZ, 2);
  EXPECT_EQ(c.TARMES, 3);
  EXPECT_TRUE(c.DOPLNOIDEN);
  EXPECT_FALSE(c.ALLDOGSMO);
  EXPECT_EQ(load_report_choices(*report, {7, 4, 2013}, false, {}).VIDOTH, 1);
  // With no saved purpose the first of the list is taken, so {10, 20} gives 10.
  EXPECT_EQ(load_report_choices(*report, {7, 6, 2013}, false, {10, 20}).VIDPAR, 10);
}

TEST_F(ReportChoicesTest, SavedChoicesComeBackForTheSameKeyOnly) {
  saved_choices();
  SavedChoices c = default_choices(2024);
  c.BEG = 2;
  c.END = 5;
  c.VID = 2;
  c.VIDSTAC = 4;
  c.VIDPF = 3;
  c.ALLDOGSMO = true;
  ASSERT_TRUE(save_report_choices(*report, {7, 4, 2024}, c, false));
  // The second save must find the record of the first by its key and rewrite it. If it appended
  // again, the count below would be 2.
  ASSERT_TRUE(save_report_choices(*report, {7, 4, 2024}, c, false));
  EXPECT_EQ(record_count(), 1u);
  EXPECT_EQ(stored(7, 4, 2024, "OPER_ID"), 7);
  SavedChoices back = load_report_choices(*report, {7, 4, 2024}, false, {});
  EXPECT_EQ(back.BEG, 2);
  EXPECT_EQ(back.END, 5);
  EXPECT_EQ(back.VID, 2);
  EXPECT_EQ(back.VIDSTAC, 4);
  EXPECT_EQ(back.VIDPF, 3);
  EXPECT_TRUE(back.ALLDOGSMO);
  // Each key differs from {7, 4, 2024} in one part only, so a lookup that ignored any part would
  // return the saved VID of 2 instead of the default 1.
  for (ChoiceKey other : {ChoiceKey{8, 4, 2024}, ChoiceKey{7, 6, 2024}, ChoiceKey{7, 4, 2023}})
    EXPECT_EQ(load_report_choices(*report, other, false, {}).VID, 1) << other.oper << other.form << other.year;
}

struct YearCase {
  const char* field;
  int saved;
  int year;
  int loaded;
};

// A field is read from the record only in the years it is offered in.
TEST_F(ReportChoicesTest, FieldsOfOtherYearsKeepTheirDefaults) {
  // Most pairs put the same value on both sides of a year limit: VIDTAR 7 is read in 2015 but
  // gives the default 1 in 2016. VIDMZ 0 in 2012 must come back as 0, because a stored zero is a
  // choice and not a missing value.
  const YearCase cases[] = {
      {"VIDFMBA", 2, 2012, 2},  {"VIDFMBA", 2, 2014, 0},  {"VIDLONG_R", 5, 2010, 5}, {"VIDLONG_R", 5, 2009, 0},
      {"VIDTAR", 4, 2013, 4},   {"VIDTAR", 4, 2014, 1},   {"VIDTAR", 7, 2015, 7},    {"VIDTAR", 7, 2016, 1},
      {"TARMES", 1, 2012, 1},   {"TARMES", 1, 2013, 3},   {"VIDMZ", 0, 2012, 0},     {"VIDMZ", 0, 2011, 2},
      {"VIDMO", 1, 2013, 1},    {"VIDMO", 1, 2012, 0},    {"VIDPF", 3, 2013, 3},     {"VIDPF", 3, 2012, 0},
      {"VIDSTAC", 2, 2014, 2},  {"VIDSTAC", 2, 2013, 0},  {"VIEWSPEC", 1, 2011, 1},  {"VIEWSPEC", 1, 2013, 0},
  };
  saved_choices();
  int oper = 0;
  for (const YearCase& k : cases) {
    SCOPED_TRACE(std::string(k.field) + " " + std::to_string(k.year));
    // Several cases share form 4 and a year, such as VIDFMBA and TARMES in 2012. A new operator
    // for each keeps the keys unique, so a load can't pick up an earlier case's record.
    ++oper;
    ASSERT_TRUE(report->append().ok());
    ASSERT_TRUE(report->put("OPER_ID", Value(oper)).ok());
    ASSERT_TRUE(report->put("MODE", Value(4)).ok());
    ASSERT_TRUE(report->put("YEAR", Value(k.year)).ok());
    // VIEWSPEC is put as a logical value, the others as numbers. The name is compared as a
    // std::string because == on two char pointers would compare addresses.
    ASSERT_TRUE(report->put(k.field, k.field == std::string("VIEWSPEC") ? Value(k.saved == 1) : Value(k.saved)).ok());
    ASSERT_TRUE(report->commit().ok());
    SavedChoices c = load_report_choices(*report, {oper, 4, k.year}, false, {});
    // The last branch takes any name not listed as VIEWSPEC, so a field added to the cases needs
    // its own branch here.
    const int got = k.field == std::string("VIDFMBA")     ? c.VIDFMBA
                    : k.field == std::string("VIDLONG_R") ? c.VIDLONG_R
                    : k.field == std::string("VIDTAR")    ? c.VIDTAR
                    : k.field == std::string("TARMES")    ? c.TARMES
                    : k.field == std::string("VIDMZ")     ? c.VIDMZ
                    : k.field == std::string("VIDMO")     ? c.VIDMO
                    : k.field == std::string("VIDPF")     ? c.VIDPF
                    : k.field == std::string("VIDSTAC")   ? c.VIDSTAC
                                                          : (c.VIEWSPEC ? 1 : 0);
    EXPECT_EQ(got, k.loaded);
  }
}

TEST_F(ReportChoicesTest, OutOfTerritoryFieldsGoWithTheirListOnly) {
  saved_choices({{Value(1), Value(6), Value(2019)}});
  // The record is locked for the change and released after the commit, so that the save further
  // down can lock it itself.
  ASSERT_TRUE(report->lock_record(1).ok());
  ASSERT_TRUE(report->put("VIDEXT", Value(1)).ok());
  ASSERT_TRUE(report->put("VIDRAZR", Value(3)).ok());
  ASSERT_TRUE(report->put("VIDREG", Value(1)).ok());
  ASSERT_TRUE(report->commit().ok());
  ASSERT_TRUE(report->unlock_record(1).ok());
  SavedChoices without = load_report_choices(*report, {1, 6, 2019}, false, {});
  EXPECT_EQ(without.VIDEXT, 0);
  EXPECT_EQ(without.VIDRAZR, 1);
  EXPECT_EQ(without.VIDREG, 0);
  SavedChoices with = load_report_choices(*report, {1, 6, 2019}, true, {});
  EXPECT_EQ(with.VIDEXT, 1);
  EXPECT_EQ(with.VIDRAZR, 3);
  EXPECT_EQ(with.VIDREG, 1);
  // Saved without the list: the stored out-of-territory choices stay.
  ASSERT_TRUE(save_report_choices(*report, {1, 6, 2019}, without, false));
  // The choices just saved held the default VIDRAZR of 1; writing that would have lost the stored
  // 3.
  EXPECT_EQ(stored(1, 6, 2019, "VIDRAZR"), 3);
}

TEST_F(ReportChoicesTest, PurposeNoLongerInUseBecomesTheFirst) {
  saved_choices({{Value(1), Value(6), Value(2024)}});
  ASSERT_TRUE(report->lock_record(1).ok());
  ASSERT_TRUE(report->put("VIDPAR", Value(90)).ok());
  ASSERT_TRUE(report->commit().ok());
  ASSERT_TRUE(report->unlock_record(1).ok());
  // 90 stays although it is second in the list: being in the list is what counts, not its place.
  EXPECT_EQ(load_report_choices(*report, {1, 6, 2024}, false, {20, 90}).VIDPAR, 90);
  EXPECT_EQ(load_report_choices(*report, {1, 6, 2024}, false, {20, 30}).VIDPAR, 20);
}

// The record is held by another workstation: nothing is written, no error.
TEST_F(ReportChoicesTest, RecordHeldElsewhereIsLeftAsItIs) {
  saved_choices({{Value(1), Value(4), Value(2024), Value(1), Value(3)}});
  // Declared before the workspace that keeps its address, so it is destroyed after it.
  expr::MemvarTable other_vars;
  storage::Workspace other{&other_vars};
  auto o = other.use(dir + "/REPORT.dbf", "REPORT", storage::ShareMode::kShared);
  ASSERT_TRUE(o.ok());
  // The lock is taken through a second opening of the same file and held until close_all, so the
  // save below meets a record it can't lock.
  ASSERT_TRUE((*o)->lock_record(1).ok());
  SavedChoices c = default_choices(2024);
  c.BEG = 7;
  EXPECT_FALSE(save_report_choices(*report, {1, 4, 2024}, c, false));
  // BEG is still the 1 of the prepared row, not the 7 that the refused save carried.
  EXPECT_EQ(stored(1, 4, 2024, "BEG"), 1);
  (void)other.close_all();
}

}  // namespace
}  // namespace lorgis::forms
