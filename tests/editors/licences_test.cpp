/*
 * Exercises the monthly licence ticks against the dated intervals they stand for. Each test starts
 * from dictionaries and a view loaded for МО 101, March 2024. Ticks are switched in that view, and
 * SVLICENZ carries the differences into the licence table as changed intervals. The saving tests
 * read the table back through key_rows, so they compare stored dates and not the view. Ticking
 * comes before saving, because the table does not follow the view until SVLICENZ runs.
 */
#include "editors/licences.h"

#include <gtest/gtest.h>

#include "editors/licence_rows.h"
#include "editors_fixture.h"
#include "text/cp866.h"

namespace lorgis::editors {
namespace {

using lorgis::text::str;
xbase::Date D(const char* s) { return xbase::ctod(s); }

class LicencesTest : public testing::EditorsFixture {
 protected:
  void SetUp() override {
    editor_operator();
    // The fourth number sorts the rows into kinds: 1001 and 1002 carry 1, the day hospital 2, the
    // dentist 3, the hospital 4. The view leaves 4 out, so four of the five rows reach it.
    dict_table("Special", {{1001, str("Терапевт участковый"_cp), 0, 1, ""},
                           {1002, str("Педиатр"_cp), 1, 1, "{SPEC_TAR=1}"},
                           {2001, str("Дневной стационар терапии"_cp), 0, 2, ""},
                           {3001, str("Стоматолог"_cp), 0, 3, ""},
                           {4001, str("Хирургия"_cp), 0, 4, ""}});
    const xbase::Value open;
    // Row order matters, because a later test locks record 3 by number. An empty end date is an
    // open interval.
    dict_table("LICENZ", {{101, 1001, "  ", D("01.01.2024"), open},
                          {101, 1001, str("Ф "_cp), D("01.01.2024"), D("29.02.2024")},
                          {101, 2001, str("Д "_cp), D("01.01.2024"), D("31.12.2024")},
                          {101, 3001, "  ", D("15.03.2024"), open},
                          {102, 1001, "  ", D("01.01.2024"), open}});
    auto view = load_licence_view(ws, settings.CPATHTMP, 0, 101, 2024, 3);
    ASSERT_TRUE(view.ok()) << view.error().describe();
  }

  storage::WorkArea& view() { return *ws.find(kLicenceView); }

  void go(int code) {
    ASSERT_TRUE(view().set_order(2).ok());
    ASSERT_TRUE(view().go_top().ok());
    while (!view().eof() && app::field_num(view(), "NPP") != code) ASSERT_TRUE(view().skip(1).ok());
    ASSERT_FALSE(view().eof()) << code;
  }
  void tick(int code, const char* field, bool on) {
    go(code);
    ASSERT_TRUE(view().put(field, xbase::Value(on)).ok());
    ASSERT_TRUE(view().commit().ok());
  }
  // An open end prints as nothing after the dash, so 01.03.2024- is an interval without an end.
  std::string intervals(int code, const std::string& purpose, int mo = 101) {
    auto rows = key_rows(*ws.find("LIC"), lic_key(mo, code, purpose));
    EXPECT_TRUE(rows.ok());
    std::string s;
    for (const KeyRow& r : *rows) {
      if (!s.empty()) s += ' ';
      s += xbase::dtoc(r.interval.begin) + "-" + (r.interval.end.empty() ? "" : xbase::dtoc(r.interval.end));
    }
    return s;
  }
};

TEST_F(LicencesTest, TheViewHoldsTheKindsTariffsWithTheirTicksAndDates) {
  EXPECT_EQ(*view().last_rec(), 4u);  // the hospital row stays out
  go(1001);
  EXPECT_TRUE(app::field_bool(view(), "PRIZN"));
  EXPECT_TRUE(app::field_bool(view(), "PRIZN0"));
  // The Ф interval ends on 29.02.2024, before March, so its tick is off although its end date is
  // still shown.
  EXPECT_FALSE(app::field_bool(view(), "PRIZN2"));
  EXPECT_EQ(xbase::dtoc(*app::read_date(view(), "DTEND2")), "29.02.2024");
  go(1002);
  EXPECT_TRUE(app::field_bool(view(), "SPEC_TAR"));
  EXPECT_FALSE(app::field_bool(view(), "PRIZN"));
  go(2001);
  EXPECT_TRUE(app::field_bool(view(), "PRIZN"));  // column 1 of a day hospital is "Д"
  go(3001);
  EXPECT_TRUE(app::field_bool(view(), "PRIZN"));
  EXPECT_EQ(xbase::dtoc(*app::read_date(view(), "DTBEGIN")), "15.03.2024");
}

TEST_F(LicencesTest, SwitchedTicksChangeTheirIntervals) {
  tick(2001, "PRIZN", false);
  tick(1001, "PRIZN2", true);
  tick(1002, "PRIZN", true);
  auto refused = SVLICENZ(ws, 0, 101, 2024, 3);
  ASSERT_TRUE(refused.ok()) << refused.error().describe();
  EXPECT_TRUE(refused->empty());
  // March is cut out of the year: 01.01 to 31.12 becomes one piece up to 29.02 and another from
  // 01.04.
  EXPECT_EQ(intervals(2001, str("Д "_cp)), "01.01.2024-29.02.2024 01.04.2024-31.12.2024");
  // March follows directly on the old end of 29.02, so the key ends up with one open interval and
  // not two.
  EXPECT_EQ(intervals(1001, str("Ф "_cp)), "01.01.2024-");
  EXPECT_EQ(intervals(1002, "  "), "01.03.2024-");
  EXPECT_EQ(intervals(1001, "  "), "01.01.2024-");         // unchanged tick, untouched
  EXPECT_EQ(intervals(1001, "  ", 102), "01.01.2024-");    // another МО
  go(2001);
  EXPECT_FALSE(app::field_bool(view(), "PRIZN0"));  // the "was" copy follows
}

TEST_F(LicencesTest, AKeyWithALockedRowStaysWholeAndIsReported) {
  storage::Workspace other;
  auto o = other.use(dir + "/LICENZ.dbf", "LIC", storage::ShareMode::kShared);
  ASSERT_TRUE(o.ok());
  ASSERT_TRUE((*o)->lock_record(3).ok());  // the day-hospital interval
  tick(2001, "PRIZN", false);
  tick(1002, "PRIZN", true);
  auto refused = SVLICENZ(ws, 0, 101, 2024, 3);
  ASSERT_TRUE(refused.ok());
  // The report trims the purpose, while the table key keeps it padded to two characters.
  EXPECT_EQ(*refused, std::vector<std::string>{"2001 " + str("Д"_cp)});
  EXPECT_EQ(intervals(2001, str("Д "_cp)), "01.01.2024-31.12.2024");
  EXPECT_EQ(intervals(1002, "  "), "01.03.2024-");
  go(2001);
  EXPECT_TRUE(app::field_bool(view(), "PRIZN"));  // the tick shows the table again
}

TEST_F(LicencesTest, TheRegistersMatchTheirGoldenFiles) {
  const std::string path = settings.CPATHTMP + "SVOD.TXT";
  auto month = write_licence_register(ws, 0, 101, str("Городская больница"_cp), 2024, 3, false, path);
  ASSERT_TRUE(month.ok()) << month.error().describe();
  EXPECT_TRUE(*month);
  // Both registers go to the same path, so the first is compared before the second overwrites it.
  testing::expect_golden(file_bytes(path), "licences_month.txt");
  tick(2001, "PRIZN", false);
  ASSERT_TRUE(SVLICENZ(ws, 0, 101, 2024, 3).ok());
  auto general = write_licence_register(ws, 0, 101, str("Городская больница"_cp), 2024, 3, true, path);
  ASSERT_TRUE(general.ok()) << general.error().describe();
  testing::expect_golden(file_bytes(path), "licences_general.txt");
}

}  // namespace
}  // namespace lorgis::editors
