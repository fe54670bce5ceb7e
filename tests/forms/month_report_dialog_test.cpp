// The МО month report from its dialog headless: the fields each kind of
// care and year offers, the choices kept under form 13 however the window
// is left, Esc building nothing, and a run through to the viewer.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/year_menu.h"
#include "common/golden_bytes.h"
#include "dialog_fixture.h"
#include "forms/month_report/month_report.h"
#include "screen/keys.h"
#include "statement_fixture.h"

namespace lorgis::forms::month_report {
namespace {

namespace sk = screen;
using testing::FieldValues;
using xbase::Value;

// Feeds keys to the month report dialog SVODLPU over small test tables and checks what it saved,
// drew and handed to the viewer. The constructor prepares the dictionaries, an empty REPORT table
// and a temporary folder; a test may then change settings, rows or browser_state before it calls
// run, which rebuilds VED and opens the dialog. Results come back through shot, filled by F12, and
// through shown, first_line and whole, filled by the view callback, so they are read after run.
class MonthDialogTest : public testing::StatementFixture {
 protected:
  MonthDialogTest() {
    wm.set_board(0, 0, 23, 79);
    // F12 copies the terminal's text at the moment the key is handled, so a key list has to put it
    // before the key that closes the window.
    screen.set_key_action(sk::K_F12, [this] { shot = term.text_lines(); });
    operators({{Value(5), Value(text::from_utf8("Иванов"))}});
    // The index key is nine characters wide: operator in 3, mode in 2, year in 4. stored builds
    // its search string to the same widths.
    report = &table("REPORT", "REPORT", testing::report_fields(), {}, {"STR(OPER_ID,3) + STR(MODE,2) + STR(YEAR,4)"});
    EXPECT_TRUE(ws.close("PURP").ok());
    table("PURP", "PURP", {{"PLACE", 'N', 2, 0}, {"PURPOSE", 'C', 2, 0}, {"COMMENT", 'C', 60, 0}},
          {{Value(1), Value(text::from_utf8("Л ")), Value(text::from_utf8("Лечебная цель посещения"))}},
          {"STR(PLACE,2) + PURPOSE"});
    table("PLAC", "PLAC", {{"PLACE", 'N', 2, 0}, {"COMMENT", 'C', 60, 0}},
          {{Value(1), Value(text::from_utf8("Поликлиника"))}}, {"STR(PLACE,2)"});
    settings.CPATHTMP = dir + "/tmp/";
    std::filesystem::create_directories(settings.CPATHTMP);
    // March and place 1 are what run writes into the statement rows, so the report finds them. The
    // layout test overrides both, as it looks at the window alone.
    settings.NSETMONTH = 3;
    settings.MYPLACE = 1;
    on(101);
  }

  // The visits of МО 101 in March, then SVODLPU on the keys.
  void run(std::initializer_list<int> k, int visits = 1) {
    // A test's own rows win; otherwise `visits` equal rows are made. Working on a copy leaves the
    // member as the test set it.
    std::vector<Visit> given = rows;
    if (given.empty()) given.resize(static_cast<std::size_t>(visits), Visit{0, 2, 10.0});
    std::vector<FieldValues> table_rows;
    for (const Visit& v : given)
      table_rows.push_back({{"NPPLPU", Value(101)},
                            {"MONTH", Value(3)},
                            {"PLACE", Value(1)},
                            {"NPPSMO", Value(v.insurer)},
                            {"NPPDOCTOR", Value(10)},
                            {"PURPOSE", Value(text::from_utf8("Л "))},
                            {"PR", Value(100)},
                            {"VISIT", Value(v.visits)},
                            {"SUM_K", Value(v.sum)},
                            {"SMOFIN", Value(" 3_2_ 3")}});
    // The layout test calls run several times in one fixture, so the alias left by the previous
    // pass has to be freed first.
    if (ws.find("VED") != nullptr) {
      EXPECT_TRUE(ws.close("VED").ok());
    }
    // The file is named by CFILEYEAR while the relations are set for CSETYEAR, so a test that
    // changes the year sets both.
    statement_table("ved" + settings.CFILEYEAR, "VED", table_rows);
    app::relate_statement_rows(ws, "VED", std::stoi(settings.CSETYEAR));
    SinkServices services;
    services.folder = settings.CPATHTMP;
    // The file has to be read inside the callback: the tests expect the temporary folder to be
    // empty once SVODLPU returns.
    services.view = [this](const std::string& title, const std::string& file, int format) {
      shown.push_back(text::to_utf8(title) + "|" + file.substr(file.rfind('/') + 1) + "|" + std::to_string(format));
      std::ifstream in(file);
      std::getline(in, first_line);
      whole = lorgis::testing::file_bytes(file);
    };
    keys(k);
    app::Road r = road(dialog);
    // Runs right before the dialog, so the scope, filter and row it leaves are the ones the report
    // meets.
    if (browser_state) browser_state();
    SVODLPU(r, services);
  }

  // Reads one saved choice of operator 5 under mode 13. A missing record gives -1, so comparing
  // with 0 also proves that the record exists.
  int stored(const char* field) {
    EXPECT_TRUE(report->set_order(1).ok());
    // For 2024 this is "  5" + "13" + "2024", giving "  5132024".
    const std::string key = xbase::str(5, 3, 0) + xbase::str(13, 2, 0) + settings.CSETYEAR;
    if (!report->seek_key(key).ok() || !report->found()) return -1;
    auto v = report->get(field);
    return v.ok() ? static_cast<int>(v->num()) : -1;
  }

  // Searches the last F12 copy, not the live terminal. Without a copy it answers false, so a check
  // of absence needs its own check that shot is filled.
  bool on_screen(const std::string& utf8) const {
    for (const auto& l : shot)
      if (l.find(utf8) != std::string::npos) return true;
    return false;
  }
  // Two missing labels both give -1, which the "+ 1" comparison of the layout test refuses.
  int row_of(const std::string& utf8) const {
    for (std::size_t i = 0; i < shot.size(); ++i)
      if (shot[i].find(utf8) != std::string::npos) return static_cast<int>(i);
    return -1;
  }

  sk::RecordingDialog dialog;
  storage::WorkArea* report = nullptr;
  std::vector<std::string> shot, shown;
  // Both hold the report file's own encoding, so Cyrillic text has to be converted on one side
  // before comparing.
  std::string first_line, whole;
  // The statement rows of МО 101, March, place 1; none: `visits` rows of
  // two visits and 10.00 each, without an insurer.
  struct Visit {
    int insurer, visits;
    double sum;
  };
  std::vector<Visit> rows;
  // What the statement view set on the tables before its F8.
  std::function<void()> browser_state;
};

// REPORT starts empty here, so the stored values are those the window offers when nothing was
// saved before.
TEST_F(MonthDialogTest, EscSavesTheChoicesUnderForm13AndBuildsNothing) {
  run({sk::K_ESC});
  EXPECT_EQ(stored("MODE"), 13);
  EXPECT_EQ(stored("VIDSMP"), 2);
  EXPECT_EQ(stored("VIDDOG"), 2);
  EXPECT_EQ(stored("VIDOTH"), 3);
  EXPECT_EQ(stored("VIDMZ"), 0);
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(dialog.transcript().empty()) << "no notice, no message";
  EXPECT_TRUE(std::filesystem::is_empty(settings.CPATHTMP));
}

TEST_F(MonthDialogTest, TheCreateButtonBuildsTheReportIntoTheViewer) {
  // Up from the field the window opens on reaches the create button, and Enter presses it.
  run({sk::K_UP, sk::K_ENTER});
  ASSERT_EQ(shown.size(), 1u) << (dialog.transcript().empty() ? "" : text::to_utf8(dialog.transcript().back()));
  EXPECT_EQ(shown[0], "Отчет|SVOD.TXT|5");
  // rfind from position 0 can match at the very start alone, so this tests a prefix.
  EXPECT_EQ(first_line.rfind(text::from_utf8("Отчет по МО : Больница"), 0), 0u);
  EXPECT_TRUE(std::filesystem::is_empty(settings.CPATHTMP)) << "no report file remains";
}

// The statement view shows one insurer of the МО, month and place; its F8
// reports every row of them, split by insurer only when asked, and the view
// gets its scope, filter, row and selected area back.
TEST_F(MonthDialogTest, TheReportReadsEveryInsurerWhateverTheViewShows) {
  std::uint32_t row = 0;
  int selected = 0;
  browser_state = [&] {
    storage::WorkArea* ved = ws.find("VED");
    ASSERT_TRUE(ved->set_order(1).ok());
    // The key reads МО 101, month 3, place 1, insurer 1. A report that kept this scope, or the
    // filter hiding row 3, would total 20.00 instead of 27.50.
    ved->set_scope(" 101 3 1 1");
    ved->set_filter([](storage::WorkArea& a) { return a.recno() != 3; });
    ASSERT_TRUE(ved->go_top().ok());
    // One step past the top gives a position that a plain go_top after the report would not
    // restore.
    ASSERT_TRUE(ved->skip(1).ok());
    row = ved->recno();
    ws.select("VED");
    selected = ws.selected();
  };
  // Five visits of insurer 1 (rows 1, 2), one of insurer 2 (row 3): the
  // sums 10.00 + 10.00 + 7.50.
  rows = {{1, 3, 10.0}, {1, 2, 10.0}, {2, 1, 7.5}};
  run({sk::K_UP, sk::K_ENTER});
  ASSERT_EQ(shown.size(), 1u) << (dialog.transcript().empty() ? "" : text::to_utf8(dialog.transcript().back()));
  EXPECT_NE(whole.find("27.50"), std::string::npos) << text::to_utf8(whole);
  storage::WorkArea* ved = ws.find("VED");
  EXPECT_EQ(ved->scope_top(), std::optional<std::string>(" 101 3 1 1"));
  EXPECT_EQ(ved->scope_bottom(), std::optional<std::string>(" 101 3 1 1"));
  ASSERT_TRUE(ved->filter());
  EXPECT_EQ(ved->recno(), row);
  EXPECT_EQ(ws.selected(), selected);
}

// VIDOTH and VIDEXT are saved as 1 and end as 3 and 0, while VIDFIN stays 3; this separates the
// choices that are restored from those the dialog sets anew.
TEST_F(MonthDialogTest, SavedChoicesComeBackButTheReportKindDoesNot) {
  ASSERT_TRUE(report->append().ok());
  for (auto [name, v] : std::vector<std::pair<const char*, int>>{
           {"OPER_ID", 5}, {"MODE", 13}, {"YEAR", 2024}, {"VIDFIN", 3}, {"VIDSMP", 1}, {"VIDOTH", 1}, {"VIDEXT", 1}})
    ASSERT_TRUE(report->put(name, Value(v)).ok());
  ASSERT_TRUE(report->commit().ok());
  ASSERT_TRUE(report->unlock_all().ok());
  // The setting is on but the place is still 1, so VIDEXT is dropped because of the kind of care.
  settings.LEXTMAIN = true;
  run({sk::K_F12, sk::K_ESC});
  EXPECT_TRUE(on_screen("общее"));
  EXPECT_TRUE(on_screen("раскрывать"));
  EXPECT_TRUE(on_screen("по р/вед"));
  EXPECT_EQ(stored("VIDOTH"), 3);
  EXPECT_EQ(stored("VIDEXT"), 0) << "out-of-region patients only in a hospital report";
  EXPECT_EQ(stored("VIDFIN"), 3);
}

struct LayoutCase {
  int place;
  const char* year;
  bool lextmain;
  int month;
  std::vector<const char*> present, absent;
};

TEST_F(MonthDialogTest, FieldsOfEachKindAndYear) {
  // Place 1 in month 3 shows the effect of the year by itself: 2024 offers "Объемы мед.услуг" and
  // 2010 does not.
  const LayoutCase cases[] = {
      {1, "2024", false, 3, {"Вид отчета", "Объемы мед.услуг", "Финансирование", "СМП", "Договора по фин."},
       {"За период", "Выборка", "Иногородние", "Оплата мед.услуг", "МП оплачена по"}},
      {4, "2024", true, 3, {"Иногородние", "Др.рег.,безадр."}, {"За период", "Оплата мед.услуг"}},
      {10, "2024", false, 3, {"За период", " С ", "По ", "Выборка", "Уровень оказ.МП"}, {"Иногородние"}},
      {1, "2012", false, 5, {"МП оплачена по", "Объемы мед.услуг"}, {"Вид отчета"}},
      {1, "2006", false, 6, {"Оплата мед.услуг"}, {"Объемы мед.услуг", "МП оплачена по", "Вид отчета"}},
      {1, "2010", false, 3, {"Вид отчета"}, {"Объемы мед.услуг"}},
  };
  for (const LayoutCase& k : cases) {
    SCOPED_TRACE(std::to_string(k.place) + " " + k.year);
    settings.CSETYEAR = settings.CFILEYEAR = k.year;
    settings.MYPLACE = k.place;
    settings.LEXTMAIN = k.lextmain;
    settings.NSETMONTH = k.month;
    // Without this a window that failed to draw could pass on the previous case's text.
    shot.clear();
    run({sk::K_F12, sk::K_ESC});
    ASSERT_FALSE(shot.empty());
    EXPECT_TRUE(on_screen("Отчет"));
    EXPECT_TRUE(on_screen("Создание"));
    for (const char* label : k.present) EXPECT_TRUE(on_screen(label)) << label;
    for (const char* label : k.absent) EXPECT_FALSE(on_screen(label)) << label;
    if (k.lextmain) {
      EXPECT_EQ(row_of("Др.рег.,безадр."), row_of("Иногородние") + 1);
    }
    EXPECT_TRUE(shown.empty());
  }
}

}  // namespace
}  // namespace lorgis::forms::month_report
