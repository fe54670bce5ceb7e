// The coefficient screens headless: cells edited through the browser,
// saved on leaving; without the edit right nothing changes.
#include "editors/coefficient_screens.h"

#include <gtest/gtest.h>

#include "editors_fixture.h"
#include "screen/keys.h"
#include "text/cp866.h"

namespace lorgis::editors {
namespace {

using lorgis::text::str;

class CoefficientScreensTest : public testing::EditorsFixture {
 protected:
  // The March row for all МО at 1.05 and the January 2008 row of territory 10 at 1.2 are the
  // starting values; the tests tell a save from no save by them and by the row counts.
  void SetUp() override {
    settings.CFILEYEAR = "2016";
    const std::string K = str("К"_cp);
    dict_table("KFT", {{2016, 3, 0, 5, K, "", 0, 1.05}});
    dict_table("KOEFF", {{2008, 1, 10, 1.2, 1.0, 1.0, false}});
  }
  // Rows marked deleted are not counted. The walk leaves the area at its end, so it must be
  // positioned again before a field is read.
  int kft_rows() {
    storage::WorkArea& t = *ws.find("KFT");
    int n = 0;
    EXPECT_TRUE(t.go_top().ok());
    while (!t.eof()) {
      if (!t.deleted()) ++n;
      EXPECT_TRUE(t.skip(1).ok());
    }
    return n;
  }
  // The КС column of March: Down twice, Right once, Enter, the value, Enter.
  void edit_march_ks(const char* value) {
    // The keys are queued, not played at once, so this is called before the screen opens. Two
    // Downs lead from January to March, and the closing Esc leaves the screen.
    keys({screen::K_DOWN, screen::K_DOWN, screen::K_RIGHT, screen::K_ENTER});
    keys_text(value);
    keys({screen::K_ENTER, screen::K_ESC});
  }
};

TEST_F(CoefficientScreensTest, AnEditedCellIsSavedOnLeavingAndCopiedToItsHiddenColumn) {
  editor_operator(1);
  screen::RecordingDialog d;
  app::Road r = road(d);
  edit_march_ks("1.5");
  VIEWKOEFTAR(r, 101, str("Городская больница"_cp));
  storage::WorkArea& t = *ws.find("KFT");
  // Numbers are right-aligned in the key: "2016" + " 3" + " 101", then " 5" or "14" for the
  // column. The seeks give only the beginning of the key, without the purpose and what follows it.
  const std::string key = xbase::str(2016, 4) + xbase::str(3, 2) + xbase::str(101, 4);
  ASSERT_TRUE(t.seek_key(key + xbase::str(5, 2)).ok());
  ASSERT_TRUE(t.found());
  EXPECT_DOUBLE_EQ(t.get("KOEFF")->num(), 1.5);
  ASSERT_TRUE(t.seek_key(key + xbase::str(14, 2)).ok());
  ASSERT_TRUE(t.found()) << "the reanimation column follows the КС column";
  EXPECT_EQ(ws.find("TKOEFF"), nullptr) << "the work copy is closed";
}

TEST_F(CoefficientScreensTest, WithoutTheEditRightNothingChanges) {
  editor_operator(0);
  screen::RecordingDialog d;
  app::Road r = road(d);
  edit_march_ks("1.5");
  VIEWKOEFTAR(r, 101, str("Городская больница"_cp));
  EXPECT_EQ(kft_rows(), 1);
  keys({screen::K_DOWN, screen::K_RIGHT, screen::K_ENTER});
  keys_text("2");
  keys({screen::K_ENTER, screen::K_ESC});
  VIEWKOEF(r, 10, 2008, str("Северная территория"_cp), 1);
  storage::WorkArea& k = *ws.find("KOEFF");
  ASSERT_TRUE(k.go_top().ok());
  EXPECT_DOUBLE_EQ(k.get("KOEFF")->num(), 1.2);
  // Still one record: an appended row would raise the record count even if it were marked deleted
  // again.
  EXPECT_EQ(*k.last_rec(), 1u);
}

TEST_F(CoefficientScreensTest, TheAllMoScreenOnlyShows) {
  editor_operator(1);
  screen::RecordingDialog d;
  app::Road r = road(d);
  edit_march_ks("1.5");
  // МО 0 stands for all МО. The operator has the edit right here, so it is the screen that
  // refuses. The value is checked besides the count because an overwritten row would leave the
  // count at 1.
  VIEWKOEFTAR(r, 0, str("Все ЛПУ (кроме исключений)"_cp));
  EXPECT_EQ(kft_rows(), 1);
  ASSERT_TRUE(ws.find("KFT")->go_top().ok());
  EXPECT_DOUBLE_EQ(ws.find("KFT")->get("KOEFF")->num(), 1.05);
}

TEST_F(CoefficientScreensTest, TheTerritorialScreenSavesTheMonthEdited) {
  editor_operator(1);
  screen::RecordingDialog d;
  app::Road r = road(d);
  keys({screen::K_DOWN, screen::K_RIGHT, screen::K_ENTER});
  keys_text("2");
  keys({screen::K_ENTER, screen::K_ESC});
  VIEWKOEF(r, 10, 2008, str("Северная территория"_cp), 1);
  storage::WorkArea& k = *ws.find("KOEFF");
  // Only January is seeded, so a row found under "  10" + "2008" + " 2" was added by the save.
  ASSERT_TRUE(k.seek_key(xbase::str(10, 4) + xbase::str(2008, 4) + xbase::str(2, 2)).ok());
  ASSERT_TRUE(k.found());
  EXPECT_DOUBLE_EQ(k.get("KOEFF")->num(), 2.0);
}

// The lowering sign is switched with Enter up to 2008 only; a switched
// month is saved.
TEST_F(CoefficientScreensTest, TheLoweringSignIsSwitchedUpTo2008) {
  editor_operator(1);
  screen::RecordingDialog d;
  app::Road r = road(d);
  storage::WorkArea& k = *ws.find("KOEFF");
  // A month without a row counts as not lowered, which matters for 2009: the fixture seeds no row
  // of that year.
  auto lowered = [&k](int year) {
    EXPECT_TRUE(k.seek_key(xbase::str(10, 4) + xbase::str(year, 4) + xbase::str(4, 2)).ok());
    return k.found() && !k.deleted() && app::field_bool(k, "KOEFLOWS");
  };
  for (const int year : {2008, 2009}) {
    // April, the fifth column.
    keys({screen::K_DOWN, screen::K_DOWN, screen::K_DOWN});
    keys({screen::K_RIGHT, screen::K_RIGHT, screen::K_RIGHT, screen::K_RIGHT, screen::K_ENTER, screen::K_ESC});
    VIEWKOEF(r, 10, year, str("Северная территория"_cp), 1);
    EXPECT_EQ(lowered(year), year == 2008) << year;
  }
}

}  // namespace
}  // namespace lorgis::editors
