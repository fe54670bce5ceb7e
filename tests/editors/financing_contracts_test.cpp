/*
 * Checks that a financing contract cannot begin in a month another contract already covers, first
 * in the plain search, then in the message built from it, and last in the editor as an operator
 * uses it. The editor tests seed FNS, queue the keys, open the contract view and compare the
 * contracts left in the table with the texts the dialog recorded. Keys are queued before the view
 * opens and end with the Esc that leaves it.
 */
#include "editors/financing_contracts.h"

#include <gtest/gtest.h>

#include "app/mo_browser.h"
#include "editors_fixture.h"
#include "screen/keys.h"
#include "text/cp866.h"

namespace lorgis::editors {
namespace {

using lorgis::text::str;

TEST(FinancingContractsTest, AContractMayNotBeginInsideAnother) {
  // МО 101, financing insurer 3, insurer 3: whole МО, all population, 2005/01 open;
  // polyclinic, working, 2003/01 - 2004/06.
  const std::vector<Contract> others = {{1, 101, 3, 3, 2, 2, 2005, 1, 0, 0}, {2, 101, 3, 3, 0, 0, 2003, 1, 2004, 6}};
  struct Case {
    Contract c;
    std::uint32_t expected;  // 0: none
  };
  // A contract is found only if insurer, scope, population and month all meet. The value 2 for
  // scope or population covers both 0 and 1, and an end of 0/0 means open. Around the second
  // contract, 2004/06 is its last month and still counts, while 2004/07 lies between its end and
  // the open one from 2005/01.
  const Case cases[] = {
      {{0, 101, 3, 3, 0, 0, 2006, 3, 0, 0}, 1},  // inside the open, all-covering one
      {{0, 101, 3, 3, 1, 1, 2004, 6, 0, 0}, 0},  // hospital: the 2003 one is polyclinic only
      {{0, 101, 3, 3, 0, 1, 2004, 6, 0, 0}, 0},  // non-working: the 2003 one is for the working
      {{0, 101, 3, 3, 0, 0, 2004, 6, 0, 0}, 2},  // its last month
      {{0, 101, 3, 3, 0, 0, 2004, 7, 0, 0}, 0},  // after it, before the open one
      {{0, 101, 3, 4, 0, 0, 2006, 3, 0, 0}, 0},  // another insurer
      {{1, 101, 3, 3, 2, 2, 2006, 3, 0, 0}, 0},  // the contract itself, edited
  };
  for (const Case& c : cases) {
    // Record number 0 marks a contract not stored yet. A stored one is searched for under its own
    // number and must not find itself, as the last case with record 1 shows.
    const auto found = covering_contract(others, c.c);
    EXPECT_EQ(found ? found->recno : 0u, c.expected) << c.c.year_beg << "/" << c.c.month_beg << " scope " << c.c.stac;
  }
}

class PostbegTest : public testing::EditorsFixture {};

TEST_F(PostbegTest, TheMessageNamesTheContractThatCoversTheBegin) {
  dict_table("SMO", {{3, str("Капитал-полис"_cp)}});
  dict_table("FNS", {{101, 3, 3, 2, 2, 2005, 1, 2007, 12}});
  screen::RecordingDialog d;
  app::Road r = road(d);
  // 2006/03 lies within 2005/01 to 2007/12. The second call begins in 2008/01, the month after the
  // end, and gets an empty text, which means no conflict.
  auto text = POSTBEG(r, {0, 101, 3, 3, 0, 0, 2006, 3, 0, 0});
  ASSERT_TRUE(text.ok()) << text.error().describe();
  EXPECT_EQ(text::to_utf8(*text),
            "Сообщение|С СМО Капитал-полис|уже заключен договор на финансирование|по ЛПУ,население  всего,СМП "
            "Капитал-полис|начало финансирования : год 2005 месяц 1|оконч. финансирования : год 2007 месяц 12");
  auto none = POSTBEG(r, {0, 101, 3, 3, 0, 0, 2008, 1, 0, 0});
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

// The contract editor on the contract view of МО 101, year of work 2024,
// month 3.
class EditfnsTest : public testing::EditorsFixture {
 protected:
  void SetUp() override {
    editor_operator();
    // The month of work is set here, while the year 2024 comes from the base fixture; a contract
    // added with F2 begins in 2024/3 because of them.
    settings.NSETMONTH = 3;
    settings.AVIDSMP = {str("финанс.СМО"_cp), str("всех СМО"_cp), str("всех СМО+незастрах."_cp),
                        str("недейств.СМО+незастр."_cp), str("действ.СМО"_cp)};
    dict_table("SMO", {{3, str("Капитал-полис"_cp)}, {5, str("СК Здоровье"_cp)}});
  }
  void run(screen::RecordingDialog& d) {
    // The view passes its keys on to EDITFNS together with the browser. The call returns once the
    // queued keys have left the view, so a test's last key has to be Esc.
    app::Road r = road(d);
    r.browser_env.workspace = &ws;
    app::show_contracts(r, 101, str("Финансирование"_cp),
                        [&r](int key, screen::TableBrowser& b) { EDITFNS(r, 101, key, b); });
  }
  // Live contracts as "SMOFIN:SMO:STAC:POP:YEARBEG/MONTHBEG-YEAREND/MONTHEND".
  std::vector<std::string> live() {
    storage::WorkArea& f = *ws.find("FNS");
    std::vector<std::string> out;
    // Contracts are listed in record order, not in the order of the view, and deleted ones are
    // left out, so an added contract comes last.
    for (std::uint32_t r = 1; r <= *f.last_rec(); ++r) {
      EXPECT_TRUE(f.go_to(r).ok());
      if (f.deleted()) continue;
      const Contract c = current_contract(f);
      out.push_back(std::to_string(c.smofin) + ":" + std::to_string(c.smo) + ":" + std::to_string(c.stac) + ":" +
                    std::to_string(c.pop) + ":" + std::to_string(c.year_beg) + "/" + std::to_string(c.month_beg) +
                    "-" + std::to_string(c.year_end) + "/" + std::to_string(c.month_end));
    }
    return out;
  }
  static bool said(const screen::RecordingDialog& d, const std::string& what) {
    for (const auto& l : lines(d))
      if (l.find(what) != std::string::npos) return true;
    return false;
  }
  // The form's fields: insurer button, group, scope, population, begin
  // year and month, end year and month.
  void to_field(int n) {
    // Fields are counted from the insurer button as 0: four Downs reach the begin year and six the
    // end year.
    for (int i = 0; i < n; ++i) keys({screen::K_DOWN});
  }
  void type_into(int n, const char* digits) {
    to_field(n);
    // Ctrl-Y empties the field first, so that the digits replace the old value.
    keys({screen::K_CTRL_Y});
    keys_text(digits);
  }
};

TEST_F(EditfnsTest, F2AddsAContractOfTheMonthOfWork) {
  dict_table("FNS", {{101, 3, 3, 0, 0, 2010, 1}});
  screen::RecordingDialog d;
  // The insurer picker: "СК З" finds insurer 5.
  keys({screen::K_F2, screen::K_ENTER});
  keys_text(str("СК З"_cp));
  keys({screen::K_ENTER, screen::K_F10, screen::K_ESC});
  run(d);
  // Picking insurer 5 sets both the financing insurer and the insurer. Scope 2 and population 0
  // are what the form offers when nothing else is entered.
  EXPECT_EQ(live(), (std::vector<std::string>{"3:3:0:0:2010/1-0/0", "5:5:2:0:2024/3-0/0"}));
  storage::WorkArea& f = *ws.find("FNS");
  ASSERT_TRUE(f.go_to(2).ok());
  EXPECT_EQ(app::field_num(f, "NPPLPU"), 101);
  EXPECT_EQ(app::field_num(f, "NPPOPER"), 1) << "stamped";
}

TEST_F(EditfnsTest, AnAddedContractThatOverlapsIsDeleted) {
  dict_table("FNS", {{101, 5, 5, 2, 2, 2020, 1}});
  screen::RecordingDialog d;
  keys({screen::K_F2, screen::K_ENTER});
  keys_text(str("СК З"_cp));
  keys({screen::K_ENTER, screen::K_F10, screen::K_ESC});
  run(d);
  // The new contract would begin in 2024/3, inside the open one of the same insurer from 2020/1.
  // The record is in the table before the check, so it is marked deleted again and live() skips
  // it.
  EXPECT_EQ(live(), (std::vector<std::string>{"5:5:2:2:2020/1-0/0"}));
  EXPECT_TRUE(said(d, "Сообщение|С СМО СК Здоровье|уже заключен договор на финансирование|по ЛПУ,население  всего"));
}

TEST_F(EditfnsTest, AnEditThatOverlapsIsShownAgainAndEscKeepsTheContract) {
  dict_table("FNS", {{101, 5, 5, 0, 0, 2020, 1, 2021, 12}, {101, 5, 5, 2, 2, 2023, 1}});
  screen::RecordingDialog d;
  keys({screen::K_F4});
  // The begin moves from 2020/1 to 2023/1, the first month of the second contract, which covers
  // every scope and population.
  type_into(4, "2023");
  keys({screen::K_F10});
  keys({screen::K_ESC});  // the form shown again, left
  keys({screen::K_ESC});
  run(d);
  EXPECT_TRUE(said(d, "уже заключен договор на финансирование"));
  EXPECT_EQ(live(), (std::vector<std::string>{"5:5:0:0:2020/1-2021/12", "5:5:2:2:2023/1-0/0"}));
  storage::WorkArea& f = *ws.find("FNS");
  ASSERT_TRUE(f.go_to(1).ok());
  EXPECT_EQ(app::field_num(f, "NPPOPER"), 0) << "nothing changed, no stamp";
  // An end moved within the free months is kept and stamped.
  screen::RecordingDialog d2;
  keys({screen::K_F4});
  // The end moves from 2021/12 to 2022/12, the last month before the second contract begins in
  // 2023/1.
  type_into(6, "2022");
  keys({screen::K_F10, screen::K_ESC});
  run(d2);
  EXPECT_FALSE(said(d2, "уже заключен договор"));
  EXPECT_EQ(live(), (std::vector<std::string>{"5:5:0:0:2020/1-2022/12", "5:5:2:2:2023/1-0/0"}));
  ASSERT_TRUE(f.go_to(1).ok());
  EXPECT_EQ(app::field_num(f, "NPPOPER"), 1);
}

TEST_F(EditfnsTest, F3DeletesTheCurrentContract) {
  dict_table("FNS", {{101, 5, 5, 0, 0, 2020, 1, 2021, 12}, {101, 3, 3, 2, 2, 2023, 1}, {102, 3, 3, 2, 2, 2023, 1}});
  screen::RecordingDialog d;
  keys({screen::K_F3, screen::K_ESC});
  run(d);
  // The view shows МО 101 in financing-insurer order: insurer 3 first.
  EXPECT_EQ(live(), (std::vector<std::string>{"5:5:0:0:2020/1-2021/12", "3:3:2:2:2023/1-0/0"}));
}

}  // namespace
}  // namespace lorgis::editors
