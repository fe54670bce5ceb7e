// The insurer picker in both of its call forms, its search and the line
// that shows the chosen insurer.
#include <gtest/gtest.h>

#include "app/insurer_picker.h"
#include "road_fixture.h"
#include "screen/keys.h"
#include "xbase/strings.h"

namespace lorgis::app {
namespace {

using testing::RoadFixture;
using xbase::Value;

std::string cp(const char* utf8) { return text::from_utf8(utf8); }

class InsurerPickerTest : public RoadFixture {
 protected:
  void SetUp() override {
    table("SMO", "SMO",
          {{"NPP", 'N', 2, 0}, {"NAME", 'C', 60, 0}, {"DATE_END", 'D', 8, 0}, {"PRIZN_POP", 'N', 2, 0},
           {"PRIZN_OLD", 'L', 1, 0}, {"SMO_ASSIGN", 'N', 2, 0}, {"END_ASSIGN", 'D', 8, 0}},
          {{0, cp("Без СМО")}, {5, cp("Медицина")}, {7, cp("Здоровье")}, {9, cp("Альфа")}},
          {"STR(NPP,2)", "IIF(PRIZN_OLD, \"1\", \"0\") + UPPER(NAME)"});
    table("FNS", "FNS", {{"NPPLPU", 'N', 4, 0}, {"SMOFIN", 'N', 2, 0}, {"SMO", 'N', 3, 0}}, {{10, 7, 7}, {10, 7, 98}});
  }
  Road make(screen::RecordingDialog& d) {
    Road r = road(d);
    r.browser_env.workspace = &ws;
    return r;
  }
};

TEST_F(InsurerPickerTest, ByCodeSearchChooseAndEscape) {
  screen::RecordingDialog d;
  Road r = make(d);
  struct Case {
    std::string typed;
    std::vector<int> keys;
    int current;
    bool all;
    int expected;
  } cases[] = {
      {cp("ме"), {screen::K_ENTER}, 0, false, 5},        // search by the beginning of the name
      {cp("з"), {screen::K_ENTER}, 9, false, 7},         // from another insurer
      {"", {screen::K_ESC}, 5, false, 0},                 // Esc: none
      {cp("мх"), {screen::K_ENTER}, 0, false, 5},        // a miss keeps the text found so far
      {"", {screen::K_CTRL_PGUP, screen::K_ENTER}, 7, false, 9},  // the first in the name order
      {cp("б"), {screen::K_ENTER}, 0, true, -1},          // code 0 with "all": all insurers
      {"v", {screen::K_ENTER}, 0, false, 5},              // the Latin layout: "v" is the key of "м"
  };
  int n = 0;
  for (const auto& c : cases) {
    if (!c.typed.empty()) keys_text(c.typed);
    for (int k : c.keys) keys({k});
    EXPECT_EQ(GETSMO(r, c.current, c.all), c.expected) << "case " << n;
    ++n;
  }
  storage::WorkArea* smo = ws.find("SMO");
  EXPECT_EQ(smo->order(), 1);
}

TEST_F(InsurerPickerTest, ByTableFieldContractsRefuseCodeZero) {
  screen::RecordingDialog d;
  Road r = make(d);
  storage::WorkArea* fns = ws.find("FNS");
  ASSERT_TRUE(fns->go_to(1).ok());
  // Code 0 is refused for a contract; the picker opens again and Esc keeps 7.
  keys_text(cp("б"));
  keys({screen::K_ENTER, screen::K_ESC});
  EXPECT_EQ(GETSMO(r, "FNS"), 7);
  ASSERT_EQ(d.transcript().size(), 1u);
  EXPECT_NE(text::to_utf8(d.transcript()[0]).find("Сообщение|Договор на финансирование ч/з Филиал не заводится"),
            std::string::npos);
  // GETSMOF: a real insurer in SMO follows the financing insurer; a group does not.
  ASSERT_TRUE(fns->lock_record(1).ok());
  keys_text(cp("ме"));
  keys({screen::K_ENTER});
  EXPECT_EQ(GETSMOF(r, "FNS"), kFormRefreshCode);
  EXPECT_EQ(fns->get("SMOFIN")->num(), 5);
  EXPECT_EQ(fns->get("SMO")->num(), 5);
  ASSERT_TRUE(fns->go_to(2).ok());
  ASSERT_TRUE(fns->lock_record(2).ok());
  keys_text(cp("ал"));
  keys({screen::K_ENTER});
  GETSMOF(r, "FNS");
  EXPECT_EQ(fns->get("SMOFIN")->num(), 9);
  EXPECT_EQ(fns->get("SMO")->num(), 98);
}

TEST_F(InsurerPickerTest, ShownNameOrBlanksOrAll) {
  screen::RecordingDialog d;
  Road r = make(d);
  EXPECT_EQ(say_smo_text(r, 7), xbase::padr(cp("Здоровье"), 40));
  EXPECT_EQ(say_smo_text(r, 3), std::string(40, ' '));
  EXPECT_EQ(say_smo_text(r, 3, true), xbase::padr(cp("Все СМО"), 40));
  EXPECT_EQ(say_smo_text(r, 0, true), xbase::padr(cp("Все СМО"), 40));
  storage::WorkArea* smo = ws.find("SMO");
  ASSERT_TRUE(smo->go_to(3).ok());
  say_smo_text(r, 5);
  EXPECT_EQ(smo->recno(), 3u);
}

}  // namespace
}  // namespace lorgis::app
