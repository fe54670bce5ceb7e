// The year menu and year set-up, the key bars, the territory, district and
// МО browsers with their searches, and the statement views of one МО, on
// small tables in a temporary folder.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/mo_browser.h"
#include "app/statement_views.h"
#include "app/territory_browser.h"
#include "app/year_menu.h"
#include "road_fixture.h"
#include "screen/keys.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::app {
namespace {

using testing::RoadFixture;
using testing::Row;
using xbase::Date;
using xbase::Value;

// Drives the menus and browsers without a user: a test fills small tables, queues its keys on the
// headless terminal, calls the browser and then looks at what the run left behind. Report routines
// and hooks note which record a key acted on, a recording dialog keeps the messages, and the
// statement views have their screen copied on F8. The queued keys must include enough Esc to leave
// the lists that were opened. Table text goes in through cp in the program's code page and comes
// back through u8 to be compared with the UTF-8 literals here.
std::string cp(const char* utf8) { return text::from_utf8(utf8); }
// Rows for this layout may give just NPP and NAME; the table helper leaves the remaining fields
// blank.
std::vector<storage::FieldSpec> smo_fields() {
  return {{"NPP", 'N', 2, 0},       {"NAME", 'C', 60, 0},      {"DATE_END", 'D', 8, 0},  {"PRIZN_POP", 'N', 2, 0},
          {"PRIZN_OLD", 'L', 1, 0}, {"SMO_ASSIGN", 'N', 2, 0}, {"END_ASSIGN", 'D', 8, 0}};
}
std::string u8(const std::string& s) { return text::to_utf8(s); }

// --- year menu ---------------------------------------------------------------

class YearMenuTest : public RoadFixture {
 protected:
  // One space is enough content, because the year menu goes by the file names and the tables are
  // not opened.
  void touch(const std::string& name) { std::ofstream(dir + "/" + name).put(' '); }
};

// The current year is offered even without a table. Once its table exists the next year is added,
// as 2026 is in the third case. A name without four digits, another prefix or another extension
// does not count, while upper case does.
TEST_F(YearMenuTest, ItemsFromTheYearTablesPresent) {
  struct Case {
    std::vector<std::string> files;
    int current;
    std::vector<std::string> items;
    // Counted from one: 2 in the third case is the item for 2025.
    int first;
  };
  const std::vector<Case> cases = {
      {{"ved2023.dbf", "ved2024.dbf"}, 2025, {"2023 год", "2024 год", "2025 год"}, 1},
      {{}, 2025, {"2025 год"}, 1},
      {{"ved2024.dbf", "VED2025.DBF"}, 2025, {"2024 год", "2025 год", "2026 год"}, 2},
      {{"ved2024.dbf", "ved20x5.dbf", "par2025.dbf", "ved2024.ntx"}, 2025, {"2024 год", "2025 год"}, 1},
  };
  int n = 0;
  for (const auto& c : cases) {
    // The folder takes n before it is raised, the messages below after it, so folder y0 belongs to
    // "case 1".
    std::string sub = dir + "/y" + std::to_string(n++);
    std::filesystem::create_directory(sub);
    for (const auto& f : c.files) std::ofstream(sub + "/" + f).put(' ');
    YearItems y = year_menu_items(sub + "/", c.current);
    std::vector<std::string> items;
    for (const auto& i : y.items) items.push_back(u8(i));
    EXPECT_EQ(items, c.items) << "case " << n;
    EXPECT_EQ(y.first, c.first) << "case " << n;
  }
}

// With tables for 2023 and 2024 and the current year 2025 the menu opens on its first item, 2023,
// so one Down reaches 2024. Esc gives an empty string, which callers can tell from any year.
TEST_F(YearMenuTest, MenuReturnsTheYearChosenOrNothing) {
  touch("ved2023.dbf");
  touch("ved2024.dbf");
  screen::RecordingDialog d;
  Road r = road(d);
  keys({screen::K_DOWN, screen::K_ENTER});
  EXPECT_EQ(MENUYEAR(r), "2024");
  keys({screen::K_ESC});
  EXPECT_EQ(MENUYEAR(r), "");
}

class YearSetUpTest : public RoadFixture {
 protected:
  // Each row is there for one rule of year_places: place 8 is left out although its dates are
  // open, 13 ended in 2023, 14 starts in 2026, and purpose 40 ended on 1 January 2019. A blank
  // date leaves that side of the period open.
  void places() {
    table("Place", "PLAC",
          {{"PLACE", 'N', 2, 0}, {"COMMENT", 'C', 40, 0}, {"FUNICUM", 'N', 1, 0}, {"DATEBEG", 'D', 8, 0},
           {"DATEEND", 'D', 8, 0}},
          {{1, cp("Поликлиника"), 1},
           {5, cp("Стационар"), 4},
           {8, cp("Не показывается"), 1},
           {10, cp("Параклиника"), 5},
           {13, cp("Закрыто"), 1, Date(), Date::from_ymd(2023, 12, 31)},
           {14, cp("Новое"), 4, Date::from_ymd(2026, 1, 1)},
           {16, cp("Скорая"), 6}},
          {"STR(PLACE,2)"});
    table("PURP", "PURP",
          {{"PLACE", 'N', 2, 0}, {"PURPOSE", 'C', 2, 0}, {"COMMENT", 'C', 60, 0}, {"DATEBEG", 'D', 8, 0},
           {"DATEEND", 'D', 8, 0}},
          {{1, cp("Л "), cp("Лечебная")},
           {1, cp("П "), cp("Профилактика")},
           {10, "1 ", cp("Рентген")},
           {10, "29", cp("Томография")},
           {10, "31", cp("Мазок")},
           {10, "40", cp("Старое"), Date(), Date::from_ymd(2019, 1, 1)}},
          {"STR(PLACE,2) + PURPOSE"});
  }
};

TEST_F(YearSetUpTest, PlacesAndPurposesOfTheYear) {
  places();
  // One call does two things: it fills the place and purpose lists in settings and returns the
  // purposes for the paraclinic menu.
  auto purposes = year_places(settings, ws, 2025);
  std::vector<int> codes;
  for (const auto& p : settings.APLACE) codes.push_back(p.code);
  EXPECT_EQ(codes, (std::vector<int>{1, 5, 10, 16}));
  // APLACE1 runs parallel to APLACE, so index 2 below is place 10. The size is asserted first
  // because the lines after it index into the list.
  ASSERT_EQ(settings.APLACE1.size(), 4u);
  EXPECT_EQ(settings.APLACE1[0].size(), 1u);
  EXPECT_EQ(settings.APLACE1[1].size(), 1u);
  ASSERT_EQ(settings.APLACE1[2].size(), 1u);
  // Codes keep their two-character width, "1 " with its blank, because they are compared with the
  // PURPOSE field and form part of index keys.
  EXPECT_EQ(settings.APLACE1[2][0].purposes, (std::vector<std::string>{"1 ", "29", "31"}));
  EXPECT_EQ(settings.APLACE1[0][0].purposes, (std::vector<std::string>{cp("Л "), cp("П ")}));
  std::vector<std::string> texts;
  for (const auto& p : purposes) texts.push_back(u8(p.text) + "=" + std::to_string(p.code));
  // The menu is sorted by its text, not by code. Code 90 has no row in PURP and is added by
  // year_places, and the texts of 29 and 31 differ from the COMMENT stored in the table.
  EXPECT_EQ(texts, (std::vector<std::string>{"Определение РНК COVID-19=90", "Рентген=1",
                                             "Тестирование на наличие респираторных инфекций, включая вирус гриппа=31",
                                             "Томография (ПЭТ/ОФЭКТ)=29"}));
  EXPECT_EQ(settings.APARPURPOSE.size(), purposes.size());
  // Before 2020 there is no COVID item; place 13 was open then.
  auto old = year_places(settings, ws, 2019);
  // Purposes 1, 29, 31 and 40 make four: an end date of 1 January 2019 still counts for 2019.
  EXPECT_EQ(old.size(), 4u);
  // Places 1, 5, 10, 13 and 16. The second call replaces the lists of the first; added to the four
  // from 2025 they would come to nine.
  EXPECT_EQ(settings.APLACE.size(), 5u);
}

// --- key bars ------------------------------------------------------------------

TEST(KeyBars, ByYear) {
  // The years stand on both sides of the changes. In 2010 finance moves from the МО bar to the
  // territory bar, 2012 alone has 4ПланПМ, from 2013 F7 is the search for an МО, and in 2017 F2
  // disappears.
  struct Case {
    int year;
    const char* territory;
    const char* district;
    const char* mo;
  } cases[] = {
      {2009, "2КоэфТар 3Договор 4ЛПУ 5СрСт-ть 7КоэфТер 8Свод 9Итоги", "3Договор 5СрСт-ть 8Свод 9Итоги",
       "2КоэфТар 3Договор 4Финанс 5План 6Справки 7КоэфТер 8Свод 9Итоги"},
      {2010, "2КоэфТар 3Договор 4Финанс 5СрСт-ть 7КоэфТер 8Свод 9Итоги", "5СрСт-ть 8Свод 9Итоги",
       "2КоэфТар 5План 6Справки 7КоэфТер 8Свод 9Итоги"},
      {2012, "2КоэфТар 3Договор 4Финанс 5СрСт-ть 7КоэфТер 8Свод 9Итоги", "5СрСт-ть 8Свод 9Итоги",
       "2КоэфТар 4ПланПМ 5План 6Справки 7КоэфТер 8Свод 9Итоги"},
      {2013, "2КоэфТар 3Договор 4Финанс 5СрСт-ть 7ПоискМО 8Свод 9Итоги", "5СрСт-ть 7ПоискМО 8Свод 9Итоги",
       "2КоэфТар 5План 6Справки 7ПоискМО 8Свод 9Итоги"},
      {2016, "2КоэфТар 3Договор 4Финанс 5СрСт-ть 7ПоискМО 8Свод 9Итоги", "5СрСт-ть 7ПоискМО 8Свод 9Итоги",
       "2КоэфТар 5План 6Справки 7ПоискМО 8Свод 9Итоги"},
      {2017, "3Договор 4Финанс 5СрСт-ть 7ПоискМО 8Свод 9Итоги", "5СрСт-ть 7ПоискМО 8Свод 9Итоги",
       "5План 6Справки 7ПоискМО 8Свод 9Итоги"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(u8(territory_key_bar(c.year)), c.territory) << c.year;
    EXPECT_EQ(u8(district_key_bar(c.year)), c.district) << c.year;
    EXPECT_EQ(u8(mo_key_bar(c.year)), c.mo) << c.year;
  }
  struct Menu {
    int year;
    std::vector<bool> enabled;
    // The first enabled item, counted from one: with the first two switched off in 2012 the menu
    // opens on 3.
    int first;
  } menus[] = {{2011, {true, true, true, true}, 1}, {2012, {false, false, true, true}, 3},
               {2013, {false, false, true, false}, 3}};
  for (const auto& m : menus) {
    CertificateMenu c = certificate_menu(m.year);
    EXPECT_EQ(c.enabled, m.enabled) << m.year;
    EXPECT_EQ(c.first, m.first) << m.year;
  }
}

// --- the LPU browsers ----------------------------------------------------------

class LpuTest : public RoadFixture {
 protected:
  // Year and month are set before any table exists; the statement rows further down are made for
  // March 2025, and tests that need an older year overwrite CFILEYEAR.
  LpuTest() {
    settings.CFILEYEAR = "2025";
    settings.NSETMONTH = 3;
  }
  // NPPPREV holds the NPP of the parent, 0 for a territory. Territory 1 has districts 10 and 11
  // with the МО below them, territory 2 has its МО directly. Order 1 finds a code, order 2 lists
  // the children of one parent by name, so district 11 shows 102 (Городская) before 101
  // (Центральная). Key counts in the tests depend on this order.
  void tree() {
    table("LPU", "LPU",
          {{"NPP", 'N', 4, 0}, {"NPPPREV", 'N', 4, 0}, {"NAME", 'C', 100, 0}, {"CATEGORY", 'N', 1, 0},
           {"FOMC", 'L', 1, 0}, {"VEDOMST", 'N', 2, 0}},
          {{1, 0, cp("Приозерная территория")},
           {2, 0, cp("Северная территория")},
           {10, 1, cp("Заречный район")},
           {11, 1, cp("Центральный район")},
           {101, 11, cp("Центральная больница"), 3, true},
           {102, 11, cp("Городская поликлиника"), 2, true},
           {103, 10, cp("Заречная больница"), 0, false},
           {201, 2, cp("Северная больница"), 5, true, 3}},
          {"STR(NPP,4)", "STR(NPPPREV,4) + UPPER(NAME)"});
  }
  // F8 reports the МО the list stands on.
  void watch(Road& r) {
    // An entry is the form number and the code of the current LPU record, so "6:101" means form 6
    // run while the list stood on МО 101.
    routines.add_report(std::string(kGetTime), [this](RoutineEnv&, int form) {
      auto v = ws.find("LPU")->get("NPP");
      reports.push_back(std::to_string(form) + ":" + std::to_string(static_cast<int>(v->num())));
      return ReportText{};
    });
    // The Road holds a pointer, so the registry is a member of the fixture and outlives the Road
    // local to the test.
    r.routines = &routines;
  }
  NamedRoutines routines;
  std::vector<std::string> reports;
};

// The answer is true for territory 1, whose children are districts, and false for 11 and 2, whose
// children are МО. A record without children, 101, gives true as well.
TEST_F(LpuTest, DistrictListOrMoList) {
  tree();
  screen::RecordingDialog d;
  Road r = road(d);
  storage::WorkArea* lpu = ws.find("LPU");
  struct Case {
    int code;
    bool districts;
  } cases[] = {{1, true}, {11, false}, {2, false}, {101, true}};
  for (const auto& c : cases) {
    ASSERT_TRUE(lpu->set_order(1).ok());
    // The key must have the width of STR(NPP,4): 11 is sought as two blanks and "11".
    ASSERT_TRUE(lpu->seek_key(xbase::str(static_cast<double>(c.code), 4)).ok());
    ASSERT_TRUE(lpu->found()) << c.code;
    EXPECT_EQ(ISRECURS(r), c.districts) << c.code;
    // ISRECURS has to look at other records for its answer, and the lists call it on their current
    // row, so the position must be the same afterwards.
    EXPECT_EQ(lpu->get("NPP")->num(), c.code) << "the record stays";
  }
}

// SAYCAT reads CATEGORY of the current record: 3 gives "III", 2 gives " II" with a leading blank,
// and both 0 and 5 give the question marks. SAYCAT2 takes the number itself and returns an empty
// text for 7.
TEST_F(LpuTest, LevelTexts) {
  tree();
  screen::RecordingDialog d;
  Road r = road(d);
  storage::WorkArea* lpu = ws.find("LPU");
  ASSERT_TRUE(lpu->set_order(1).ok());
  struct Case {
    int code;
    const char* level;
  } cases[] = {{101, "III"}, {102, " II"}, {103, " ?? "}, {201, " ?? "}};
  for (const auto& c : cases) {
    ASSERT_TRUE(lpu->seek_key(xbase::str(static_cast<double>(c.code), 4)).ok());
    EXPECT_EQ(SAYCAT(r), c.level) << c.code;
  }
  EXPECT_EQ(SAYCAT2(4), "IV");
  EXPECT_EQ(SAYCAT2(7), "");
}

// The level editor: Space steps through the levels, Enter writes, Esc
// leaves the level; an МО locked elsewhere is refused with the message.
TEST_F(LpuTest, LevelEditor) {
  tree();
  screen::RecordingDialog d;
  Road r = road(d);
  storage::WorkArea* lpu = ws.find("LPU");
  ASSERT_TRUE(lpu->set_order(1).ok());
  // An ASSERT inside the lambda leaves only the lambda, so a failed seek is reported but the test
  // goes on.
  auto go = [&](int code) {
    ASSERT_TRUE(lpu->seek_key(xbase::str(static_cast<double>(code), 4)).ok());
    ASSERT_TRUE(lpu->found());
  };
  go(102);
  // МО 102 starts at level 2, so one Space makes it 3 and Enter writes that.
  keys({screen::K_SPACE, screen::K_ENTER});
  EXPECT_TRUE(EDITCAT(r, 5, 10));
  EXPECT_EQ(SAYCAT(r), "III");
  EXPECT_FALSE(lpu->table().is_locked(lpu->recno())) << "the lock ends with the edit";
  // Two steps are made before Esc, so a level written while stepping would show up in the next
  // check.
  keys({screen::K_SPACE, screen::K_SPACE, screen::K_ESC});
  EXPECT_FALSE(EDITCAT(r, 5, 10));
  EXPECT_EQ(SAYCAT(r), "III");
  // The level is written to the table.
  expr::MemvarTable other_vars;
  // A second workspace opens the same file on its own. It reads what has reached the table, and
  // its record lock acts as that of another user.
  storage::Workspace other{&other_vars};
  auto o = other.use(dir + "/LPU.dbf", "LPU", storage::ShareMode::kShared);
  ASSERT_TRUE(o.ok());
  // Both workspaces see the same file, so the record number from the first one finds the same МО
  // in the second.
  ASSERT_TRUE((*o)->go_to(lpu->recno()).ok());
  EXPECT_EQ((*o)->get("CATEGORY")->num(), 3);
  ASSERT_TRUE((*o)->lock_record(lpu->recno()).ok());
  // No keys are queued here: the refusal has to come before the editor waits for one.
  EXPECT_FALSE(EDITCAT(r, 5, 10));
  // A single message also shows that the two earlier edits, the written and the abandoned one,
  // said nothing.
  ASSERT_EQ(d.transcript().size(), 1u);
  EXPECT_NE(lines(d)[0].find("Сообщение|Данные захвачены другим пользователем !"), std::string::npos) << lines(d)[0];
  (void)other.close_all();
}

TEST_F(LpuTest, SearchByNameInTheMoList) {
  tree();
  screen::RecordingDialog d;
  Road r = road(d);
  watch(r);
  // Territory "Приозерная" -> district list -> "Центральный район" -> МО list.
  keys({screen::K_ENTER, screen::K_DOWN, screen::K_ENTER});
  // The МО list opens on 102, first by name, so the report on 101 proves that the typed letters
  // moved it. The names are stored in mixed case and found through the UPPER(NAME) part of the
  // index.
  keys_text(cp("ЦЕН"));
  keys({screen::K_F8});
  // Latin layout letters: "Uj" are "Го" on the same keys.
  keys_text("Uj");
  keys({screen::K_F8});
  // Six letters: the sixth is refused with two beeps.
  keys_text(cp("ЦЕНТРА"));
  // The refused letter leaves the list on 101, where five letters had brought it. Then one Esc
  // each closes the МО, the district and the territory list.
  keys({screen::K_F8, screen::K_ESC, screen::K_ESC, screen::K_ESC});
  // Cleared so that the count of double beeps below covers this run alone.
  term.clear_tones();
  run_territories(r);
  EXPECT_EQ(reports, (std::vector<std::string>{"6:101", "6:102", "6:101"}));
  EXPECT_EQ(term.double_beeps(), 1);
  EXPECT_TRUE(d.transcript().empty());
}

TEST_F(LpuTest, SearchByCode) {
  tree();
  screen::RecordingDialog d;
  Road r = road(d);
  watch(r);
  // From the territory list: МО 102 opens its district's list on it.
  keys({screen::K_F7});
  keys_text("102");
  // One Esc is enough to return to the territories, since the search opens the МО list without the
  // district list in between.
  keys({screen::K_ENTER, screen::K_F8, screen::K_ESC});
  // A territory's code and an unknown code are refused.
  keys({screen::K_F7});
  keys_text("2");
  keys({screen::K_ENTER, screen::K_F7});
  keys_text("999");
  keys({screen::K_ENTER});
  // The list is where it was: F8 on the first territory.
  keys({screen::K_F8, screen::K_ESC});
  run_territories(r);
  // The second entry is form 6 on territory 1: the refused searches for 2 and 999 moved through
  // the table, yet the list came back to its own row.
  EXPECT_EQ(reports, (std::vector<std::string>{"6:102", "6:1"}));
  auto l = lines(d);
  ASSERT_EQ(l.size(), 2u);
  EXPECT_NE(l[0].find("Сообщение|'2' является кодом территории 'Северная территория'"), std::string::npos) << l[0];
  EXPECT_NE(l[1].find("Сообщение|Код '999' не найден в справочнике Lpu.dbf"), std::string::npos) << l[1];
}

TEST_F(LpuTest, SearchByCodeInAnMoListOfAnotherParent) {
  tree();
  screen::RecordingDialog d;
  Road r = road(d);
  watch(r);
  // Northern territory's МО list directly; 101 lies in another district.
  keys({screen::K_DOWN, screen::K_ENTER, screen::K_F7});
  keys_text("101");
  keys({screen::K_ENTER, screen::K_F8, screen::K_ESC, screen::K_ESC});
  run_territories(r);
  // The list stays on 201 after the refusal. The message names the direct parent of 101, which is
  // record 11.
  EXPECT_EQ(reports, (std::vector<std::string>{"6:201"}));
  auto l = lines(d);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_NE(l[0].find("Сообщение|МО с кодом '101' принадлежит территории 'Центральный район'"), std::string::npos)
      << l[0];
}

TEST_F(LpuTest, EnterOnAnMoWithoutLevel) {
  tree();
  screen::RecordingDialog d;
  Road r = road(d);
  // The first rows by name are taken each time: territory 1, district 10, then МО 103, whose
  // CATEGORY is 0. The third Enter therefore gives the message instead of opening the views.
  keys({screen::K_ENTER, screen::K_ENTER, screen::K_ENTER, screen::K_ESC, screen::K_ESC, screen::K_ESC});
  run_territories(r);
  auto l = lines(d);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_NE(l[0].find("Сообщение|Установите категорию ЛПУ !"), std::string::npos) << l[0];
}

TEST_F(LpuTest, KeysOfLaterScreensCallTheirHooks) {
  tree();
  // In 2011 F7 still means the coefficients; from 2013 on it would open the search by code and
  // swallow the keys after it.
  settings.CFILEYEAR = "2011";
  screen::RecordingDialog d;
  Road r = road(d);
  watch(r);
  std::vector<std::string> calls;
  r.hooks.VIEWKOEFTAR = [&](int code, const std::string&) { calls.push_back("koeftar " + std::to_string(code)); };
  r.hooks.VIEWKOEF = [&](int code, int year, const std::string&, int mode) {
    calls.push_back("koef " + std::to_string(code) + " " + std::to_string(year) + " " + std::to_string(mode));
  };
  keys({screen::K_F2, screen::K_F3, screen::K_F7, screen::K_CTRL_F8, screen::K_F9, screen::K_ESC});
  run_territories(r);
  // F2 and F7 end in hooks, F2 with code 0 and F7 with the code of the current territory and the
  // year as a number. The other three keys run report forms 7, 12 and 4 on the same territory.
  EXPECT_EQ(calls, (std::vector<std::string>{"koeftar 0", "koef 1 2011 0"}));
  EXPECT_EQ(reports, (std::vector<std::string>{"7:1", "12:1", "4:1"}));
}

TEST_F(LpuTest, ContractsOfTheTerritoryListFrom2010) {
  tree();
  // Insurer 1 is the only row, so code 98 in the first contract below cannot be found here.
  table("SMO", "SMO", smo_fields(), {{1, cp("СК Медицина")}}, {"STR(NPP,2)"});
  table("FNS", "FNS",
        {{"NPPLPU", 'N', 4, 0}, {"SMOFIN", 'N', 2, 0}, {"SMO", 'N', 3, 0}, {"STAC", 'N', 1, 0}, {"POP", 'N', 1, 0},
         {"YEARBEG", 'N', 4, 0}, {"MONTHBEG", 'N', 2, 0}, {"YEAREND", 'N', 4, 0}, {"MONTHEND", 'N', 2, 0}},
        {{0, 1, 98, 2, 2, 2024, 1}, {0, 1, 1, 0, 0, 2024, 1, 2024, 12}},
        {"STR(NPPLPU,4) + STR(SMO,3) + STR(STAC,1) + STR(POP,1)", "STR(NPPLPU,4) + STR(SMOFIN,2)"});
  screen::RecordingDialog d;
  Road r = road(d);
  watch(r);
  storage::WorkArea* fns = ws.find("FNS");
  // Records are addressed by number, not by list position: in the index SMO 1 sorts before 98, so
  // record 2 would come first.
  ASSERT_TRUE(fns->go_to(1).ok());
  auto row = contract_row(r);
  ASSERT_EQ(row.size(), 8u);
  EXPECT_EQ(u8(row[0]), "СК Медицина");
  // Code 98 takes its text from the settings list, while the second contract, with SMO 1, shows
  // the insurer's name in the same column.
  EXPECT_EQ(row[1], settings.AVIDSMP[2]);
  EXPECT_EQ(u8(row[2]), "ЛПУ");
  EXPECT_EQ(u8(row[3]), "всего");
  EXPECT_EQ(row[4], "2024");
  // The first contract has no end, and the unfilled YEAREND is shown as a zero four characters
  // wide.
  EXPECT_EQ(row[6], "   0");
  ASSERT_TRUE(fns->go_to(2).ok());
  row = contract_row(r);
  EXPECT_EQ(u8(row[1]), "СК Медицина");
  // STAC and POP are both 0 here and 2 in the first contract, which gives the other pair of words.
  EXPECT_EQ(u8(row[2]), "пол-ке");
  EXPECT_EQ(u8(row[3]), "работ");
  // In 2009 F4 of the territory list does nothing: F8 after it reports.
  settings.CFILEYEAR = "2009";
  keys({screen::K_F4, screen::K_F8, screen::K_ESC});
  run_territories(r);
  EXPECT_EQ(reports, (std::vector<std::string>{"6:1"}));
  // From 2010 it shows the contracts; their browser takes the F8.
  settings.CFILEYEAR = "2025";
  // The second Esc is for the territory list, the first closes the contracts.
  keys({screen::K_F4, screen::K_F8, screen::K_ESC, screen::K_ESC});
  run_territories(r);
  // The list of reports is not cleared between the runs, so this is still the one entry from 2009.
  EXPECT_EQ(reports, (std::vector<std::string>{"6:1"}));
  // After the browser closes, FNS must be in order 1, the order in which the helper opened it.
  EXPECT_EQ(ws.find("FNS")->order(), 1);
  EXPECT_TRUE(d.transcript().empty());
}

// --- statement views -----------------------------------------------------------

class ViewsTest : public LpuTest {
 protected:
  // The order of steps matters: the tables are made first, the year's statements are closed again,
  // then the Road is built and opens them itself. Last the current records are placed, because the
  // views take the МО from LPU and the insurer from SMO as they stand.
  void fixture() {
    tree();
    table("SMO", "SMO", smo_fields(), {{1, cp("СК Медицина")}, {2, cp("СК Здоровье")}}, {"STR(NPP,2)"});
    table("Special", "DOC", {{"NPP", 'N', 4, 0}, {"NAME", 'C', 100, 0}, {"TYPED", 'N', 1, 0}},
          {{27, cp("Терапевт участковый")}, {68, cp("Педиатр")}, {201, cp("Хирургия")}}, {"STR(NPP,4)"});
    table("Place", "PLAC",
          {{"PLACE", 'N', 2, 0}, {"COMMENT", 'C', 40, 0}, {"FUNICUM", 'N', 1, 0}, {"DATEBEG", 'D', 8, 0},
           {"DATEEND", 'D', 8, 0}},
          {{1, cp("Поликлиника"), 1}, {5, cp("Стационар"), 4}, {10, cp("Параклиника"), 5}}, {"STR(PLACE,2)"});
    table("PURP", "PURP",
          {{"PLACE", 'N', 2, 0}, {"PURPOSE", 'C', 2, 0}, {"COMMENT", 'C', 60, 0}, {"SOKR", 'C', 4, 0},
           {"DATEBEG", 'D', 8, 0}, {"DATEEND", 'D', 8, 0}},
          {{1, cp("Л "), cp("Лечебная"), cp("Леч")}, {10, "1 ", cp("Рентген"), cp("Рен")}},
          {"STR(PLACE,2) + PURPOSE"});
    const std::vector<storage::FieldSpec> ved = ved_fields();
    const Date tar = Date::from_ymd(2025, 1, 1);
    // Compared with the first row, each other row differs in place, month or insurer. The view
    // opened for March, place 1 and insurer 1 may show only doctor 27, and a wrong scope betrays
    // itself by another doctor's name.
    table("ved2025", "VED", ved,
          {{101, 3, 1, cp("Л "), 1, 27, 100, "", 3, tar, Date(), 0, 0, 0, 0, 120, 0, 0, 0, 49500.0},
           {101, 3, 5, cp("К "), 1, 201, 100, "", 3, tar, Date::from_ymd(2025, 1, 1), 0, 2, 0, 0, 14, 70, 0, 0, 0.0, 0, 0, 9},
           {101, 4, 1, cp("Л "), 1, 68, 100, "", 3, tar, Date(), 0, 0, 0, 0, 85, 0, 0, 0, 36567.0},
           {101, 3, 1, cp("Л "), 2, 68, 100, "", 3, tar, Date(), 0, 0, 0, 0, 7, 0, 0, 0, 700.0}},
          {"STR(NPPLPU,4) + STR(MONTH,2) + STR(PLACE,2) + STR(NPPSMO,2)"});
    table("par2025", "PAR",
          {{"NPPLPU", 'N', 4, 0}, {"MONTH", 'N', 2, 0}, {"PURPOSE", 'C', 2, 0}, {"NPPSMO", 'N', 2, 0},
           {"NPPDOCTOR", 'N', 4, 0}, {"STACIONAR", 'N', 1, 0}, {"VISIT", 'N', 9, 0}, {"SUMMA", 'N', 14, 2},
           {"DATE_TAR", 'D', 8, 0}, {"PENS", 'C', 1, 0}, {"VISIT1", 'N', 9, 0}, {"SUMMA1", 'N', 14, 2}},
          {{101, 3, "1 ", 1, 27, 2, 31, 4300.0, tar}}, {"STR(NPPLPU,4) + STR(MONTH,2) + PURPOSE + STR(NPPSMO,2)"});
    (void)ws.close("VED");
    (void)ws.close("PAR");
    road_ = std::make_unique<Road>(road(dialog));
    // The same call fills the place list in settings that the place menu shows.
    road_->par_purposes = year_places(settings, ws, 2025);
    // The aliases VED and PAR were freed above, so this opens ved2025 and par2025 under them for
    // the run.
    ASSERT_TRUE(open_year_tables(*road_, "2025"));
    ASSERT_TRUE(ws.find("SMO")->go_top().ok());
    // The МО list stands on 101.
    storage::WorkArea* lpu = ws.find("LPU");
    // Order 1 is needed just for the seek by code; switching to order 2 afterwards keeps the
    // record and gives the order of the lists.
    ASSERT_TRUE(lpu->set_order(1).ok());
    ASSERT_TRUE(lpu->seek_key(" 101").ok());
    ASSERT_TRUE(lpu->set_order(2).ok());
    settings.MYPLACE = 1;
    settings.MYPURPOSE = "1 ";
    look();
  }
  // Rows are given by position, so a field moved or inserted here shifts the values in the rows
  // above and in the test that reopens the statements.
  static std::vector<storage::FieldSpec> ved_fields() {
    return {{"NPPLPU", 'N', 4, 0},   {"MONTH", 'N', 2, 0},     {"PLACE", 'N', 2, 0},    {"PURPOSE", 'C', 2, 0},
            {"NPPSMO", 'N', 2, 0},   {"NPPDOCTOR", 'N', 4, 0}, {"PR", 'N', 3, 0},       {"PENS", 'C', 1, 0},
            {"CATEGORY", 'N', 1, 0},
            {"DATE_TAR", 'D', 8, 0}, {"DATE_LECH", 'D', 8, 0}, {"LONG_R", 'N', 2, 0},   {"TYPE_R", 'N', 1, 0},
            {"OBR_VIS", 'N', 1, 0},  {"CNT_VIS", 'N', 2, 0},   {"VISIT", 'N', 9, 0},    {"BED_STAT", 'N', 9, 0},
            {"BED_CARE", 'N', 9, 0}, {"UET_ALL", 'N', 12, 2},  {"SUMMA", 'N', 14, 2},   {"SUMMA_CARE", 'N', 14, 2},
            {"VISIT1", 'N', 9, 0},   {"BED_STAT1", 'N', 9, 0}, {"UET_ALL1", 'N', 12, 2}, {"SUMMA1", 'N', 14, 2}};
  }
  // The screen whenever F8 is pressed in a view.
  void look() {
    // Copies 25 rows of 80 columns, each ended by a line feed, so a test can search the whole text
    // or split it into rows again.
    road_->hooks.SVODLPU = [this] {
      std::string all;
      for (int row = 0; row < 25; ++row) all += text(row, 0, 80) + "\n";
      seen.push_back(all);
    };
  }
  std::vector<std::string> seen;
  screen::RecordingDialog dialog;
  // Declared after dialog, so it is destroyed before the dialog it was built on.
  std::unique_ptr<Road> road_;
};

TEST_F(ViewsTest, ScopeTitleAndHeader) {
  fixture();
  // The scope is the start of the index key with fixed widths: МО " 101", month " 3", place " 1",
  // insurer " 1".
  EXPECT_EQ(ved_scope(*road_), " 101 3 1 1");
  // Here the purpose "1 " stands in place of the place code, and its trailing blank is part of the
  // key.
  EXPECT_EQ(par_scope(*road_), " 101 31  1");
  std::string header = header_row(*road_, 80);
  ASSERT_EQ(header.size(), 80u);
  // The right part is 30 for the insurer, a blank, 9 for the month, 4 for the year and 3 for the
  // ending, 47 in all. The insurer is aligned right, the month left.
  EXPECT_EQ(header.substr(80 - 47), xbase::padl(cp("СК Медицина"), 30) + " " + xbase::padr(cp("Март"), 9) + "2025" + cp("г. "));
  std::string title = u8(view_title(*road_, false));
  EXPECT_EQ(title.rfind("Центральная больница", 0), 0u) << title;
  EXPECT_NE(title.find("/III/"), std::string::npos) << title;
}

TEST_F(ViewsTest, PolyclinicRowsOfTheMonthAndInsurer) {
  fixture();
  // Place menu: "Поликлиника"; the view shows month 3, insurer 1. F8 looks.
  keys({screen::K_ENTER, screen::K_F8, screen::K_ESC});
  run_statement_views(*road_);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].find("Терапевт участковый"), std::string::npos) << seen[0];
  EXPECT_NE(seen[0].find("49500.00"), std::string::npos) << seen[0];
  // The pediatrician has rows in April and for the second insurer, so the name would appear if
  // either part of the scope were lost.
  EXPECT_EQ(seen[0].find("Педиатр"), std::string::npos) << seen[0];
  EXPECT_NE(seen[0].find("Март"), std::string::npos) << seen[0];
}

// A report may read the rows of other territories under the alias VED and
// open the year's statements anew afterwards: the view then reads the area
// open now, with its scope, never the one closed.
TEST_F(ViewsTest, AReportThatReopensTheStatementsLeavesTheViewWorking) {
  fixture();
  int reports = 0;
  // Replaces the hook set by the fixture: the first F8 plays the report that reopens the
  // statements, the second copies the screen.
  road_->hooks.SVODLPU = [this, &reports] {
    if (++reports > 1) {
      std::string all;
      for (int row = 0; row < 25; ++row) all += text(row, 0, 80) + "\n";
      seen.push_back(all);
      return;
    }
    // The scope is read before closing, because it goes away with the area.
    const auto top = ws.find("VED")->scope_top();
    ASSERT_TRUE(ws.close("VED").ok());
    // The table opened anew holds the month's row as it is now.
    const Date tar = Date::from_ymd(2025, 1, 1);
    // Another file under the same alias, with the same index key, so that the saved scope fits it.
    // The new sum 51234.00 in place of 49500.00 shows which table the view reads.
    storage::WorkArea& a = table("ved2025b", "VED", ved_fields(),
                                 {{101, 3, 1, cp("Л "), 1, 27, 100, "", 3, tar, Date(), 0, 0, 0, 0, 121, 0, 0, 0,
                                   51234.0},
                                  {101, 3, 1, cp("Л "), 1, 68, 100, "", 3, tar, Date(), 0, 0, 0, 0, 9, 0, 0, 0,
                                   6789.0}},
                                 {"STR(NPPLPU,4) + STR(MONTH,2) + STR(PLACE,2) + STR(NPPSMO,2)"});
    // Relations belong to an area, so the new one needs its own before the scope is set and the
    // view moves through it.
    relate_statement_rows(ws, "VED", 2025);
    a.set_scope(top);
    ASSERT_TRUE(a.go_top().ok());
  };
  // Polyclinic, F8 (the table reopened), Down and Up over the rows, F8 looks.
  keys({screen::K_ENTER, screen::K_F8, screen::K_DOWN, screen::K_UP, screen::K_F8, screen::K_ESC});
  run_statement_views(*road_);
  EXPECT_EQ(reports, 2);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].find("Терапевт участковый"), std::string::npos) << seen[0];
  EXPECT_NE(seen[0].find("51234.00"), std::string::npos) << seen[0];
  EXPECT_NE(seen[0].find("6789.00"), std::string::npos) << seen[0];
}

TEST_F(ViewsTest, F7ImportsTheChosenFileThroughTheRegistry) {
  fixture();
  NamedRoutines local;
  std::vector<ImportArgs> calls;
  local.add_import(std::string(kLoadData), [&calls](RoutineEnv&, const ImportArgs& a) {
    calls.push_back(a);
    return true;
  });
  // The Road uses this pointer during the run below, while the local registry is alive.
  road_->routines = &local;
  // The hook answers at once with a chosen path, so the file choice takes no keys from the queue.
  road_->hooks.PFILEMAN = [](const std::string&, const std::string&) { return std::string("/in/N1012503.DBF"); };
  keys({screen::K_ENTER, screen::K_F7, screen::K_ESC});
  run_statement_views(*road_);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].file, "/in/N1012503.DBF");
  // F7 leaves the mode unset; the import routine receives no value rather than a default.
  EXPECT_FALSE(calls[0].mode.has_value());
  EXPECT_EQ(calls[0].packet_kind, 1);
  // The folder of the chosen file is kept with its closing slash.
  EXPECT_EQ(settings.CPATHIMP, "/in/");
}

TEST_F(ViewsTest, MonthAndInsurerKeys) {
  fixture();
  // F5 to April: the pediatrician's row; Esc in the month menu changes nothing.
  keys({screen::K_ENTER, screen::K_F5, screen::K_DOWN, screen::K_ENTER, screen::K_F5, screen::K_ESC, screen::K_F8});
  keys({screen::K_ESC});
  run_statement_views(*road_);
  EXPECT_EQ(settings.NSETMONTH, 4);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].find("Педиатр"), std::string::npos) << seen[0];
  EXPECT_NE(seen[0].find("Апрель"), std::string::npos) << seen[0];
  // F6 to the second insurer in March.
  settings.NSETMONTH = 3;
  keys({screen::K_ENTER, screen::K_F6, screen::K_DOWN, screen::K_ENTER, screen::K_F8, screen::K_ESC});
  run_statement_views(*road_);
  // The chosen insurer is kept as the current record of SMO, not as a setting.
  EXPECT_EQ(ws.find("SMO")->get("NPP")->num(), 2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[1].find("Педиатр"), std::string::npos) << seen[1];
  EXPECT_NE(seen[1].find("СК Здоровье"), std::string::npos) << seen[1];
  // The month and the insurer stay for the next opening.
  EXPECT_EQ(settings.NSETMONTH, 3);
}

// Long names and large sums on the hospital view: the header, the title
// and the footers of both rows, compared with the screen kept in
// tests/app/golden (LORGIS_UPDATE_GOLDEN=1 writes it anew).
TEST_F(ViewsTest, FooterAndTitleWidthsGolden) {
  fixture();
  // Writes to the current record of the alias, so the caller positions it first. The tables are
  // open shared, hence lock, put, commit and unlock in that order.
  auto set = [&](const char* alias, std::vector<std::pair<const char*, Value>> values) {
    storage::WorkArea* a = ws.find(alias);
    ASSERT_TRUE(a->lock_record(a->recno()).ok());
    for (auto& [field, v] : values) ASSERT_TRUE(a->put(field, v).ok()) << field;
    ASSERT_TRUE(a->commit().ok());
    ASSERT_TRUE(a->unlock_all().ok());
  };
  set("LPU", {{"NAME", Value(cp("Краевая клиническая больница имени профессора А.П.Смирнова"))}});
  ASSERT_TRUE(ws.find("SMO")->go_top().ok());
  set("SMO", {{"NAME", Value(cp("Страховая медицинская компания Заречно-Озерная"))}});
  storage::WorkArea* plac = ws.find("PLAC");
  // The key is STR(PLACE,2), so place 5 is sought with a leading blank.
  ASSERT_TRUE(plac->seek_key(" 5").ok());
  ASSERT_TRUE(plac->found());
  set("PLAC", {{"COMMENT", Value(cp("Стационар круглосуточного пребывания"))}});
  // The settings took their place names from the table when the fixture ran, so the changed name
  // has to be set here too.
  for (auto& p : settings.APLACE)
    if (p.code == 5) p.name = cp("Стационар круглосуточного пребывания");
  storage::WorkArea* ved = ws.find("VED");
  // The appended record is written without a lock call of its own; unlock_all below releases what
  // append holds.
  ASSERT_TRUE(ved->append().ok());
  const std::vector<std::pair<const char*, Value>> row = {
      {"NPPLPU", Value(101)},       {"MONTH", Value(3)},          {"PLACE", Value(5)},
      {"PURPOSE", Value(cp("К "))}, {"NPPSMO", Value(1)},         {"NPPDOCTOR", Value(201)},
      {"PR", Value(100)},           {"CATEGORY", Value(3)},       {"DATE_TAR", Value(Date::from_ymd(2025, 1, 1))},
      {"VISIT", Value(21)},         {"BED_CARE", Value(12)},      {"SUMMA", Value(987654.32)},
      {"SUMMA_CARE", Value(1234.56)}, {"VISIT1", Value(3)},       {"SUMMA1", Value(12345.67)}};
  for (auto& [field, v] : row) ASSERT_TRUE(ved->put(field, v).ok()) << field;
  ASSERT_TRUE(ved->commit().ok());
  ASSERT_TRUE(ved->unlock_all().ok());
  // Place menu: "Стационар..."; both rows looked at.
  keys({screen::K_DOWN, screen::K_ENTER, screen::K_F8, screen::K_DOWN, screen::K_F8, screen::K_ESC});
  run_statement_views(*road_);
  ASSERT_EQ(seen.size(), 2u);
  std::string actual;
  auto lines_of = [](const std::string& screen) {
    std::vector<std::string> l;
    std::size_t at = 0;
    // Takes the text up to each line feed; the copy ends with one, so no part of the screen is
    // lost.
    for (std::size_t nl; (nl = screen.find('\n', at)) != std::string::npos; at = nl + 1)
      l.push_back(screen.substr(at, nl - at));
    return l;
  };
  for (const std::string& screen : seen) {
    auto l = lines_of(screen);
    ASSERT_EQ(l.size(), 25u);
    // Counted from zero: the header, the title and the footer line.
    for (int row : {0, 1, 22}) actual += l[static_cast<std::size_t>(row)] + "\n";
  }
  const std::string path = std::string(LORGIS_SOURCE_DIR) + "/tests/app/golden/statement_view_widths.txt";
  const char* update = std::getenv("LORGIS_UPDATE_GOLDEN");
  // The temporary stream is closed at the end of the statement, before the file is read. With the
  // variable set the comparison is therefore made with what was just written.
  if (update != nullptr && std::string(update) == "1") std::ofstream(path, std::ios::binary) << actual;
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << path;
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(expected.str(), actual);
}

TEST_F(ViewsTest, FooterValuesRunOnAndStayInTheLine) {
  // Start columns of the eight values. The fourth is 8 wide from 33 and reaches past 38, where the
  // fifth should begin, so that one has to move on; the last is 10 wide and from 68 just fits a
  // line of 78.
  const std::vector<int> xs = {0, 27, 29, 33, 38, 44, 55, 68};
  std::array<std::string, 8> f;
  f[1] = cp("У");
  f[2] = " 12";
  f[3] = " 1234.56";
  f[4] = "    3";
  f[5] = "01.01.2025";
  f[6] = "  12345.67";
  f[7] = "    100.00";
  const std::string line = footer_line(f, xs, 78);
  ASSERT_EQ(line.size(), 78u);
  for (const auto& v : f) {
    if (!v.empty()) {
      // Only the trimmed value must survive, since the leading blanks may be given up to make
      // room.
      EXPECT_NE(line.find(std::string(xbase::alltrim(v))), std::string::npos) << u8(line);
    }
  }
  EXPECT_EQ(line.substr(33, 8), " 1234.56");
}

TEST_F(ViewsTest, HospitalRowWithBedDaysButNoSums) {
  fixture();
  settings.MYPLACE = 5;
  storage::WorkArea* ved = ws.find("VED");
  // MYPLACE is set first because ved_scope reads it; the scope becomes " 101 3 5 1".
  ved->set_scope(ved_scope(*road_));
  ASSERT_TRUE(ved->go_top().ok());
  ASSERT_FALSE(ved->eof());
  auto f = ved_footer(*road_);
  EXPECT_EQ(u8(f[3]), "К/д стат");
  // 70 is BED_STAT of the row and the 9 in the next slot its BED_STAT1: with SUMMA at zero the
  // footer shows the bed days there.
  EXPECT_EQ(f[4], "   70");
  EXPECT_EQ(f[5], "         9");
  // The treatment date 1 January 2025 is shortened to month and year at the end of the text.
  EXPECT_EQ(u8(std::string(xbase::rtrim(f[0]))), ",в+д/реан,Леч:Янв.2025");
  ved->set_scope(std::nullopt);
}

TEST_F(ViewsTest, ParaclinicFirstThenPolyclinicInsideEscEndsBoth) {
  fixture();
  int reports = 0;
  road_->hooks.SVODLPU = [&reports] { ++reports; };
  // Place 10 ("Параклиника", third item), purpose "Рентген": the PAR view
  // runs first; F4 to place 1 runs the VED view inside it; its Esc ends both.
  keys({screen::K_DOWN, screen::K_DOWN, screen::K_ENTER, screen::K_ENTER});
  keys({screen::K_F4, screen::K_ENTER, screen::K_ESC});
  // These two keys must stay unread. If the Esc before them closed only the inner view, the outer
  // one would take the F8 and count a report.
  keys({screen::K_F8, screen::K_ESC});
  run_statement_views(*road_);
  EXPECT_EQ(term.pending_keys(), 2u);
  EXPECT_EQ(reports, 0);
  EXPECT_EQ(settings.MYPLACE, 1);
}

TEST_F(ViewsTest, PurposeNinetyCannotBeChosen) {
  fixture();
  // Asserted because front() on an empty list is undefined.
  ASSERT_FALSE(road_->par_purposes.empty());
  EXPECT_EQ(road_->par_purposes.front().code, 90);
  // The COVID item stands first; Enter on it does nothing, Down Enter
  // chooses the next one.
  settings.MYPLACE = 1;
  // Two Downs reach place 10, the third item. Home goes to the first purpose whichever one the
  // list opened on.
  keys({screen::K_DOWN, screen::K_DOWN, screen::K_ENTER, screen::K_HOME, screen::K_ENTER, screen::K_ESC});
  EXPECT_TRUE(CHOICEPLACE(*road_));
  EXPECT_EQ(settings.MYPLACE, 10);
  EXPECT_NE(settings.MYPURPOSE, "90");
}

}  // namespace
}  // namespace lorgis::app
