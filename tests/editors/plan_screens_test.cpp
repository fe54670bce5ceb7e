// The plan menu's items by year, and the plan and licence editors run
// headless: a cell edited, saved on leaving.
#include "editors/plan_screens.h"

#include <gtest/gtest.h>

#include "editors/licence_rows.h"
#include "editors/licences.h"
#include "editors/licence_screen.h"
#include "editors_fixture.h"
#include "screen/keys.h"
#include "text/cp866.h"

namespace lorgis::editors {
namespace {

using lorgis::text::str;

TEST(PlanMenuTest, ItemsAreEnabledByYear) {
  struct Case {
    int year;
    std::vector<int> enabled;
  };
  const Case cases[] = {
      {2009, {1, 2, 3, 5, 6, 10, 12, 13, 14}},
      {2012, {2, 3, 6, 10, 12, 13, 14}},
      {2014, {3, 6, 8, 12, 13, 14}},
      {2016, {12, 13, 14, 16, 17}},
      {2021, {12, 13, 14, 16}},
  };
  for (const Case& c : cases) {
    std::vector<int> enabled;
    for (const PlanMenuItem& i : plan_menu_items(c.year))
      if (!i.caption.empty() && i.enabled) enabled.push_back(i.number);
    EXPECT_EQ(enabled, c.enabled) << c.year;
  }
  EXPECT_EQ(text::to_utf8(plan_menu_items(2016)[15].caption),
            "МП(кроме паракл.) с 2015г. Снятие по пр.№230 по СМО и долг пред.периода ФД");
  EXPECT_EQ(text::to_utf8(plan_menu_items(2019)[16].caption),
            "Параклиника с 2015г.       Снятие по пр.№36 по СМО");
}

class PlanScreensTest : public testing::EditorsFixture {
 protected:
  void SetUp() override {
    settings.CFILEYEAR = "2011";
    dict_table("LPU", {{101, 10, str("Городская больница"_cp)}});
    ASSERT_TRUE(ws.find("LPU")->go_top().ok());
    dict_table("PLANM", {{2011, 3, 101, 100}});
  }
  int visits(int month) {
    storage::WorkArea& t = *ws.find("PLANM");
    EXPECT_TRUE(t.seek_key(xbase::str(2011, 4) + xbase::str(101, 4) + xbase::str(month, 2)).ok());
    return t.found() && !t.deleted() ? app::field_num(t, "VISPOL") : -1;
  }
};

TEST_F(PlanScreensTest, AnEditedMonthIsSavedAndAZeroedMonthDeleted) {
  editor_operator(1);
  screen::RecordingDialog d;
  app::Road r = road(d);
  // January: 40 visits; March: 0, so its row goes.
  keys({screen::K_RIGHT, screen::K_ENTER});
  keys_text("40");
  keys({screen::K_ENTER, screen::K_DOWN, screen::K_DOWN, screen::K_ENTER});
  keys_text("0");
  keys({screen::K_ENTER, screen::K_ESC});
  VIEWPLANM(r, 0);
  EXPECT_EQ(visits(1), 40);
  EXPECT_EQ(visits(3), -1);
}

// A numeric cell takes and shows the decimals of its field: the share of
// prophylactic examinations (N 5.1) typed as 12.5 is stored as 12.5.
TEST_F(PlanScreensTest, ACellTakesTheDecimalsOfItsField) {
  editor_operator(1);
  screen::RecordingDialog d;
  app::Road r = road(d);
  // January's share: five columns right of the month.
  keys({screen::K_RIGHT, screen::K_RIGHT, screen::K_RIGHT, screen::K_RIGHT, screen::K_RIGHT, screen::K_ENTER});
  keys_text("12.5");
  keys({screen::K_ENTER, screen::K_ESC});
  VIEWPLANM(r, 0);
  storage::WorkArea& t = *ws.find("PLANM");
  ASSERT_TRUE(t.seek_key(xbase::str(2011, 4) + xbase::str(101, 4) + xbase::str(1, 2)).ok());
  ASSERT_TRUE(t.found());
  EXPECT_DOUBLE_EQ(t.get("UVP")->num(), 12.5);
  for (const app::ColumnSpec& c : plan_columns(0)) {
    if (c.field == "UVP") {
      EXPECT_EQ(app::column_decimals(t, c), 1);
    }
  }
}

// The yearly plan form: a figure typed is saved on leaving through the
// button; all figures 0 delete the row.
TEST_F(PlanScreensTest, TheYearlyPlanFormSavesItsFigures) {
  editor_operator(1);
  storage::WorkArea& plan = dict_table("PLANY", {{2011, 101, 10, 0, 0, 5}});
  auto figures = [&plan] {
    std::vector<int> out;
    EXPECT_TRUE(plan.go_to(1).ok());
    if (plan.deleted()) return out;
    for (const char* f : {"VISPOL", "VISSTPOLD", "VISSTPOLN", "VISUET"}) out.push_back(app::field_num(plan, f));
    return out;
  };
  screen::RecordingDialog d;
  app::Road r = road(d);
  keys({screen::K_DOWN, screen::K_CTRL_Y});  // the day hospital
  keys_text("7");
  keys({screen::K_F10});
  VIEWPLANY(r);
  EXPECT_EQ(figures(), (std::vector<int>{10, 7, 0, 5}));
  for (const int move : {0, 1, 2}) {  // to the 1st, 2nd and 4th figure
    for (int i = 0; i < move; ++i) keys({screen::K_DOWN});
    keys({screen::K_CTRL_Y});
    keys_text("0");
  }
  keys({screen::K_DOWN, screen::K_ENTER});  // "Выход из карточки"
  VIEWPLANY(r);
  EXPECT_TRUE(figures().empty()) << "all figures 0: the row goes";
}

TEST_F(PlanScreensTest, WithoutTheEditRightNothingChanges) {
  editor_operator(0);
  screen::RecordingDialog d;
  app::Road r = road(d);
  keys({screen::K_RIGHT, screen::K_ENTER});
  keys_text("40");
  keys({screen::K_ENTER, screen::K_ESC});
  VIEWPLANM(r, 0);
  EXPECT_EQ(visits(1), -1);
  EXPECT_EQ(visits(3), 100);
}

class LicenceScreenTest : public testing::EditorsFixture {
 protected:
  void SetUp() override {
    dict_table("LPU", {{101, 10, str("Городская больница"_cp)}});
    ASSERT_TRUE(ws.find("LPU")->go_top().ok());
    dict_table("Special", {{1002, str("Педиатр"_cp), 1, 1, ""}, {1001, str("Терапевт"_cp), 0, 1, ""}});
    dict_table("LICENZ", {{101, 1001, "  ", xbase::ctod("01.01.2024"), xbase::Value()}});
  }
  std::string intervals(int code) {
    auto rows = key_rows(*ws.find("LIC"), lic_key(101, code, "  "));
    std::string s;
    for (const KeyRow& k : *rows) s += xbase::dtoc(k.interval.begin) + "-" + xbase::dtoc(k.interval.end) + " ";
    return s;
  }
};

TEST_F(LicenceScreenTest, ASwitchedTickIsSavedOnLeaving) {
  editor_operator(1);
  screen::RecordingDialog d;
  app::Road r = road(d);
  // The first row in name order is the paediatrician: tick column 1 on.
  keys({screen::K_RIGHT, screen::K_RIGHT, screen::K_RIGHT, screen::K_ENTER, screen::K_ESC});
  VIEWLICENZ(r, 0, 3);
  EXPECT_EQ(intervals(1002), "01.03.2024-  .  .     ");
  EXPECT_EQ(intervals(1001), "01.01.2024-  .  .     ");
  EXPECT_EQ(ws.find(kLicenceView), nullptr);
}

// The switch labels are the program's text (code page 866) unless given.
TEST_F(LicenceScreenTest, TheSwitchLabelsAreTheProgramsText) {
  storage::WorkArea& lpu = *ws.find("LPU");
  EXPECT_EQ(SAYST(lpu, "FOMC"), std::string("Нет"_cp));
  EXPECT_EQ(SAYST(lpu, "FOMC", {"1", "0"}), "0");
}

TEST_F(LicenceScreenTest, WithoutTheEditRightTicksStay) {
  editor_operator(0);
  screen::RecordingDialog d;
  app::Road r = road(d);
  keys({screen::K_RIGHT, screen::K_RIGHT, screen::K_RIGHT, screen::K_ENTER, screen::K_ESC});
  VIEWLICENZ(r, 0, 3);
  EXPECT_EQ(intervals(1002), "");
}

}  // namespace
}  // namespace lorgis::editors
