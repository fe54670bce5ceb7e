// The МО month report from its dialog headless: the fields each kind of
// care and year offers, the choices kept under form 13 however the window
// is left, Esc building nothing, and a run through to the viewer.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/year_menu.h"
#include "dialog_fixture.h"
#include "forms/month_report.h"
#include "screen/keys.h"
#include "statement_fixture.h"

namespace lorgis::forms::month_report {
namespace {

namespace sk = screen;
using testing::FieldValues;
using xbase::Value;

class MonthDialogTest : public testing::StatementFixture {
 protected:
  MonthDialogTest() {
    wm.set_board(0, 0, 23, 79);
    screen.set_key_action(sk::K_F12, [this] { shot = term.text_lines(); });
    operators({{Value(5), Value(text::from_utf8("Иванов"))}});
    report = &table("REPORT", "REPORT", testing::report_fields(), {}, {"STR(OPER_ID,3) + STR(MODE,2) + STR(YEAR,4)"});
    EXPECT_TRUE(ws.close("PURP").ok());
    table("PURP", "PURP", {{"PLACE", 'N', 2, 0}, {"PURPOSE", 'C', 2, 0}, {"COMMENT", 'C', 60, 0}},
          {{Value(1), Value(text::from_utf8("Л ")), Value(text::from_utf8("Лечебная цель посещения"))}},
          {"STR(PLACE,2) + PURPOSE"});
    table("PLAC", "PLAC", {{"PLACE", 'N', 2, 0}, {"COMMENT", 'C', 60, 0}},
          {{Value(1), Value(text::from_utf8("Поликлиника"))}}, {"STR(PLACE,2)"});
    settings.CPATHTMP = dir + "/tmp/";
    std::filesystem::create_directories(settings.CPATHTMP);
    settings.NSETMONTH = 3;
    settings.MYPLACE = 1;
    on(101);
  }

  // One visit of МО 101 in March, then SVODLPU on the keys.
  void run(std::initializer_list<int> k, int visits = 1) {
    std::vector<FieldValues> rows;
    for (int i = 0; i < visits; ++i)
      rows.push_back({{"NPPLPU", Value(101)},
                      {"MONTH", Value(3)},
                      {"PLACE", Value(1)},
                      {"NPPDOCTOR", Value(10)},
                      {"PURPOSE", Value(text::from_utf8("Л "))},
                      {"PR", Value(100)},
                      {"VISIT", Value(2)},
                      {"SUM_K", Value(10.0)},
                      {"SMOFIN", Value(" 3_2_ 3")}});
    if (ws.find("VED") != nullptr) {
      EXPECT_TRUE(ws.close("VED").ok());
    }
    statement_table("ved" + settings.CFILEYEAR, "VED", rows);
    app::relate_statement_rows(ws, "VED", std::stoi(settings.CSETYEAR));
    SinkServices services;
    services.folder = settings.CPATHTMP;
    services.view = [this](const std::string& title, const std::string& file, int format) {
      shown.push_back(text::to_utf8(title) + "|" + file.substr(file.rfind('/') + 1) + "|" + std::to_string(format));
      std::ifstream in(file);
      std::getline(in, first_line);
    };
    keys(k);
    app::Road r = road(dialog);
    SVODLPU(r, services);
  }

  int stored(const char* field) {
    EXPECT_TRUE(report->set_order(1).ok());
    const std::string key = xbase::str(5, 3, 0) + xbase::str(13, 2, 0) + settings.CSETYEAR;
    if (!report->seek_key(key).ok() || !report->found()) return -1;
    auto v = report->get(field);
    return v.ok() ? static_cast<int>(v->num()) : -1;
  }

  bool on_screen(const std::string& utf8) const {
    for (const auto& l : shot)
      if (l.find(utf8) != std::string::npos) return true;
    return false;
  }
  int row_of(const std::string& utf8) const {
    for (std::size_t i = 0; i < shot.size(); ++i)
      if (shot[i].find(utf8) != std::string::npos) return static_cast<int>(i);
    return -1;
  }

  sk::RecordingDialog dialog;
  storage::WorkArea* report = nullptr;
  std::vector<std::string> shot, shown;
  std::string first_line;
};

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
  run({sk::K_UP, sk::K_ENTER});
  ASSERT_EQ(shown.size(), 1u) << (dialog.transcript().empty() ? "" : text::to_utf8(dialog.transcript().back()));
  EXPECT_EQ(shown[0], "Отчет|SVOD.TXT|5");
  EXPECT_EQ(first_line.rfind(text::from_utf8("Отчет по МО : Больница"), 0), 0u);
  EXPECT_TRUE(std::filesystem::is_empty(settings.CPATHTMP)) << "no report file remains";
}

TEST_F(MonthDialogTest, SavedChoicesComeBackButTheReportKindDoesNot) {
  ASSERT_TRUE(report->append().ok());
  for (auto [name, v] : std::vector<std::pair<const char*, int>>{
           {"OPER_ID", 5}, {"MODE", 13}, {"YEAR", 2024}, {"VIDFIN", 3}, {"VIDSMP", 1}, {"VIDOTH", 1}, {"VIDEXT", 1}})
    ASSERT_TRUE(report->put(name, Value(v)).ok());
  ASSERT_TRUE(report->commit().ok());
  ASSERT_TRUE(report->unlock_all().ok());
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
