// Forms 7 and 12 run whole on small statement tables: the documents they
// show (byte for byte, code page 866), their no-data messages, and what
// every run leaves behind: the tables untouched, LPU on the user's row, no
// report file of its own, another run's file still there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/golden_bytes.h"
#include "forms/form7_12/forms_7_12.h"
#include "forms_fixture.h"
#include "screen/user_dialog.h"

namespace lorgis::forms {
namespace {

namespace fs = std::filesystem;
using testing::FormsFixture;
using xbase::Value;

using lorgis::testing::file_bytes;

void expect_golden(const std::string& actual, const std::string& name) {
  lorgis::testing::expect_golden_bytes(actual, "forms", name);
}

// The constructor lays down what all these forms share; a test adds contracts or volumes, sets the
// period in `report` and calls run(). The dialog, menu titles and window counters live as long as
// the fixture, so they add up over several runs in one test.
class Forms712 : public FormsFixture {
 protected:
  Forms712() {
    // The closing slash is needed because file names are appended to this path as they are.
    settings.CPATHTMP = dir + "/tmp/";
    fs::create_directories(settings.CPATHTMP);
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // form runs.
    std::ofstream(settings.CPATHTMP + "SVOD9.TXT") << "another run";
    settings.AVIDSMP = {text::from_utf8("Группа 100"), text::from_utf8("Группа 99"), text::from_utf8("Незастрах.")};
    // The place codes used by volumes() come from these lists: 1, 2, 6 and 7 from the first, 5 and
    // 9 from the second. The last two lists are empty. Purposes are two characters, trailing blank
    // included, to match the width of the PURPOSE field.
    settings.APLACE1 = {{place(1, {"Л ", "П "}), place(2, {"Л ", "П "}), place(6, {"Д ", "Н "}), place(7, {"У "})},
                        {place(5, {"К ", "Д "}), place(9, {"К "})},
                        {},
                        {}};
    table("SMO", "SMO",
          {{"NPP", 'N', 2, 0}, {"NAME", 'C', 60, 0}, {"DATE_END", 'D', 8, 0}, {"PRIZN_POP", 'N', 2, 0},
           {"PRIZN_OLD", 'L', 1, 0}, {"SMO_ASSIGN", 'N', 2, 0}, {"END_ASSIGN", 'D', 8, 0}},
          {{Value(1), Value(text::from_utf8("СК Медицина"))}, {Value(2), Value(text::from_utf8("СМК Здоровье"))}},
          {"STR(NPP,2)"});
  }

  static app::PlaceOfCare place(int code, std::initializer_list<const char*> purposes) {
    app::PlaceOfCare p;
    p.code = code;
    for (const char* s : purposes) p.purposes.push_back(text::from_utf8(s));
    return p;
  }

  // {МО, financing insurer, insurer, kind, population, begin year, month, end year, month}
  void contracts(const std::vector<testing::Row>& rows) {
    table("FNS", "FNS",
          {{"NPPLPU", 'N', 4, 0}, {"SMOFIN", 'N', 2, 0}, {"SMO", 'N', 3, 0}, {"STAC", 'N', 1, 0}, {"POP", 'N', 1, 0},
           {"YEARBEG", 'N', 4, 0}, {"MONTHBEG", 'N', 2, 0}, {"YEAREND", 'N', 4, 0}, {"MONTHEND", 'N', 2, 0}},
          rows, {"STR(NPPLPU,4) + STR(SMO,3) + STR(STAC,1) + STR(POP,1)", "STR(NPPLPU,4) + STR(SMOFIN,2)"});
  }
  // As in the tests of form 7's register, an end of 0 and 0 leaves the contract open.
  static testing::Row c(int mo, int fin, int smo, int stac, int pop, int yb, int mb, int ye = 0, int me = 0) {
    return {Value(mo), Value(fin), Value(smo), Value(stac), Value(pop), Value(yb), Value(mb), Value(ye), Value(me)};
  }

  // {МО, month, place, purpose, working key, visits, sum, plain key, visits, sum, bed-days}
  void volumes(const std::vector<testing::Row>& rows) {
    // The index runs by provider, month, place and insurer. Rows made by v() hold eleven values
    // for thirteen fields, so BED_STAT1 and NPPSMO are not given.
    table("VED", "VED",
          {{"NPPLPU", 'N', 4, 0}, {"MONTH", 'N', 2, 0}, {"PLACE", 'N', 2, 0}, {"PURPOSE", 'C', 2, 0},
           {"SMOFIN1", 'C', 10, 0}, {"VISIT1", 'N', 9, 0}, {"SUMMA1", 'N', 14, 2}, {"SMOFIN", 'C', 10, 0},
           {"VISIT", 'N', 9, 0}, {"SUMMA", 'N', 14, 2}, {"BED_STAT", 'N', 9, 0}, {"BED_STAT1", 'N', 9, 0},
           {"NPPSMO", 'N', 2, 0}},
          rows, {"STR(NPPLPU,4) + STR(MONTH,2) + STR(PLACE,2) + STR(NPPSMO,2)"});
  }
  // A row carries two sets of key, visits and sum. The working set comes first in the table and in
  // the arguments, so swapping them would still compile and quietly change the figures.
  static testing::Row v(int mo, int month, int place, const char* purpose, const char* key1, double visit1,
                        double sum1, const char* key, double visit, double sum, double stat = 0) {
    return {Value(mo),           Value(month), Value(place), Value(text::from_utf8(purpose)),
            Value(std::string(key1)), Value(visit1), Value(sum1), Value(std::string(key)),
            Value(visit),        Value(sum),   Value(stat)};
  }

  // Runs a form on the row of `code` and checks what it leaves behind;
  // returns the documents shown, each after a line naming its title and
  // print format.
  std::string run(int code, const std::function<Status(ReportRun&)>& form, std::vector<int> menu = {1, 2, 0}) {
    // The form starts from the LPU row of `code`; its record number is kept right after the move,
    // to check that the form comes back to it.
    on(code);
    const std::uint32_t at = lpu->recno();
    // Takes the bytes of the table files before the run. The listing does not go into subfolders,
    // so the report folder under tmp is checked on its own below.
    std::map<std::string, std::string> before;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.is_regular_file()) before[e.path().filename()] = file_bytes(e.path());
    std::string shown;
    SinkServices services;
    services.folder = settings.CPATHTMP;
    // The list of picks is copied into the callback and used up from the front. With {1, 2, 0} the
    // menu opens both views and is then left; once the list is empty, 0 is returned, so a form
    // that asks again cannot hang the test.
    services.menu = [&, menu](const std::vector<std::string>& titles) mutable {
      // Depth 0 at this moment means the window was already closed while the user is offered a
      // choice. The flag stays set once raised.
      window.seen_shut = window.seen_shut || window.depth == 0;
      for (const std::string& t : titles) menus.push_back(text::to_utf8(t));
      int pick = menu.empty() ? 0 : menu.front();
      if (!menu.empty()) menu.erase(menu.begin());
      return pick;
    };
    services.view = [&](const std::string& title, const std::string& file, int format) {
      window.seen_shut = window.seen_shut || window.depth == 0;
      // The bytes are read while the view is being shown, because the report must be gone from the
      // folder by the time run() ends.
      shown += "== " + title + " (" + std::to_string(format) + ")\r\n" + file_bytes(file);
    };
    {
      // The sink and the run live in an inner block, so both are destroyed before the tables and
      // the report folder are examined.
      ReportSink sink(services);
      ReportRun r(settings, ws, dialog, report, sink);
      r.progress = [&](std::string_view line) { visited.push_back(text::to_utf8(std::string(xbase::rtrim(line)))); };
      r.table_progress = &window;
      Status st = form(r);
      EXPECT_TRUE(st.ok()) << st.error().describe();
    }
    for (const auto& [name, bytes] : before) EXPECT_EQ(file_bytes(dir + "/" + name), bytes) << name << " changed";
    EXPECT_EQ(lpu->recno(), at);
    // The form may switch the index of LPU while it works, but order 2 has to be current again at
    // the end.
    EXPECT_EQ(lpu->order(), 2);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(settings.CPATHTMP)) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"SVOD9.TXT"}) << "only the other run's file stays";
    return shown;
  }

  // A transcript entry holds the title, the text and the answer given, as in "ask ... -> 1". Tests
  // look at back(), since entries of earlier runs stay in the list.
  std::vector<std::string> told() {
    std::vector<std::string> out;
    for (const auto& l : dialog.transcript()) out.push_back(text::to_utf8(l));
    return out;
  }

  screen::RecordingDialog dialog;
  ReportContext report;
  std::vector<std::string> menus;
  // The generator's window: how often it came up, and whether it was
  // down while a menu or a view was shown.
  struct Window : reports::ReportProgress {
    int depth = 0, openings = 0;
    bool seen_shut = false;
    // An opening is counted when the depth goes from 0 to 1, so nested calls count once: open,
    // open, close, close gives openings 1 and depth 0.
    void open() override { openings += depth++ == 0 ? 1 : 0; }
    void tick() override {}
    void close() override { --depth; }
  } window;
};

// The period is January to March 2008. The contract of insurer 100 starts in February and outlasts
// the period, while that of provider 202 begins in 2009, after it.
TEST_F(Forms712, Form7BeforeTwoThousandTenBothViews) {
  settings.CSETYEAR = "2008";
  contracts({c(101, 1, 1, 0, 0, 2007, 1), c(101, 2, 100, 1, 1, 2008, 2, 2008, 5), c(102, 1, 0, 2, 2, 2008, 1),
             c(201, 2, 2, 0, 2, 2008, 3), c(202, 1, 1, 0, 0, 2009, 1)});
  report.NBEG = 1;
  report.NEND = 3;
  report.LTER = true;
  const std::string shown = run(1, [](ReportRun& r) { return SVOD7(r, 1, 1); });
  expect_golden(shown, "form7_2008_views.txt");
  // Titles are recorded at each showing: two titles, shown for the picks 1, 2 and 0, make six.
  EXPECT_EQ(menus.size(), 6u) << "a menu of the two views, shown until left";
}

// The run starts from a single provider and insurer 2 is chosen in NCODSMO. With one view there is
// nothing to pick, so the default list of picks in run() goes unused.
TEST_F(Forms712, Form7OneMoOffersTheViewByMoOnly) {
  settings.CSETYEAR = "2008";
  contracts({c(101, 1, 1, 0, 0, 2007, 1), c(101, 2, 2, 0, 0, 2008, 3, 2008, 3)});
  report.NBEG = 1;
  report.NEND = 3;
  report.NCODSMO = 2;
  const std::string shown = run(101, [](ReportRun& r) { return SVOD7(r, 0, 0); });
  expect_golden(shown, "form7_2008_one_mo.txt");
  EXPECT_TRUE(menus.empty()) << "one view is shown at once";
}

// These contracts carry provider 0 in place of a code. One ends in February, inside the period,
// and one begins in May, after it; the row of provider 101 stands beside them in the same table.
TEST_F(Forms712, Form7FromTwoThousandTenListsTheContractsForEveryMo) {
  settings.CSETYEAR = "2024";
  contracts({c(0, 1, 1, 2, 2, 2023, 1), c(0, 2, 2, 2, 2, 2023, 1), c(0, 1, 98, 2, 1, 2023, 1, 2024, 2),
             c(0, 2, 1, 0, 0, 2024, 5), c(101, 1, 1, 0, 0, 2023, 1)});
  report.NBEG = 1;
  report.NEND = 3;
  const std::string shown = run(1, [](ReportRun& r) { return SVOD7_2010(r, 1); });
  expect_golden(shown, "form7_2024.txt");
}

// The one contract begins in May, past the first quarter. Nothing is shown, so run() returns an
// empty string and the message is the last entry of the transcript.
TEST_F(Forms712, Form7WithoutContractsSaysSo) {
  settings.CSETYEAR = "2024";
  contracts({c(0, 2, 1, 0, 0, 2024, 5)});
  report.NBEG = 1;
  report.NEND = 3;
  EXPECT_EQ(run(1, [](ReportRun& r) { return SVOD7_2010(r, 1); }), "");
  ASSERT_FALSE(told().empty());
  EXPECT_EQ(told().back(), "ask Сообщение| Нет данных по выбранным критериям|1-й квартал 2024 г. -> 1");
}

class Form12Run : public Forms712 {
 protected:
  Form12Run() {
    settings.CSETYEAR = "2024";
    // The contract table is empty but present.
    contracts({});
    // Only the first row fills the working set, with 3 visits against 4 in the plain set. Places 5
    // and 9 occur for provider 201 alone, with 40 and 9 bed-days in February. Two rows have the
    // key "-1".
    volumes({v(101, 1, 1, "Л ", " 1_0_  1", 3, 10, " 1_1_  1", 4, 10),
             v(101, 1, 2, "П ", "", 0, 0, "-1", 2, 5),
             v(101, 2, 6, "Д ", "", 0, 0, " 2_2_  2", 5, 1),
             v(101, 3, 7, "У ", "", 0, 0, " 1_1_  1", 8, 1),
             v(102, 1, 1, "Л ", "", 0, 0, " 1_1_  1", 7, 0),
             v(201, 2, 5, "К ", "", 0, 0, " 2_2_  2", 6, 0, 40),
             v(201, 2, 9, "К ", "", 0, 0, " 1_1_  1", 2, 0, 9),
             v(201, 3, 5, "Д ", "", 0, 0, " 1_1_  1", 12, 0),
             v(202, 1, 1, "Л ", "", 0, 0, " 2_2_  2", 9, 3),
             v(202, 2, 7, "У ", "", 0, 0, "-1", 1, 1)});
    report.NBEG = 1;
    report.NEND = 3;
  }
};

TEST_F(Form12Run, PolyclinicBothViews) {
  report.LTER = true;
  const std::string shown = run(1, [](ReportRun& r) { return SVOD12(r, 1, 1, 1); });
  expect_golden(shown, "form12_polyclinic.txt");
  // One window stands while both views are made and offered.
  EXPECT_EQ(window.openings, 1);
  // Both conditions matter: a single opening shows the window was not closed and raised again
  // between the views, and seen_shut shows it was up whenever a menu or a view appeared.
  EXPECT_FALSE(window.seen_shut);
  EXPECT_EQ(window.depth, 0);
}

// Vid 2 takes the hospital side, and the run starts from row 2 of LPU with the default picks, so
// both views go into the expected document.
TEST_F(Form12Run, HospitalBothViews) {
  const std::string shown = run(2, [](ReportRun& r) { return SVOD12(r, 0, 0, 2); });
  expect_golden(shown, "form12_hospital.txt");
}

TEST_F(Form12Run, NoDataMessages) {
  // The first case expects the message although the table has a row for provider 102, with 7
  // visits and a sum of 0. Provider 101 has volumes at places 1, 2, 6 and 7, none of which make
  // data for vid 3.
  struct Case {
    int row, vid;
    const char* text;
  } cases[] = {
      {102, 1, "Сообщение|Поликлиника : нет данных по выбранным критериям|Аптека(Город), 1-й квартал 2024 г.,|"},
      {102, 2, "Сообщение|Стационар : нет данных по выбранным критериям|Аптека(Город), 1-й квартал 2024 г.,|"},
      {101, 3, "Сообщение|Параклиника : нет данных по выбранным критериям|Больница(Город), 1-й квартал 2024 г.,|"},
  };
  for (const Case& k : cases) {
    // An empty result means no view was opened. The dialog is shared by the three turns, so the
    // message just given is the last one told.
    EXPECT_EQ(run(k.row, [&](ReportRun& r) { return SVOD12(r, 1, 0, k.vid); }), "") << k.vid;
    ASSERT_FALSE(told().empty());
    EXPECT_EQ(told().back(), "ask " + std::string(k.text) + " -> 1");
  }
}

}  // namespace
}  // namespace lorgis::forms
