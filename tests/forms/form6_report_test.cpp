// Form 6's questions and its breakdown tables: the order of the questions
// and their answers; the views a run offers by mode and financing, their
// names with the attachment views' replacements; the tables written
// (golden, code page 866) and gone after the menu, another run's file kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/golden_bytes.h"
#include "forms/form6/form6_columns.h"
#include "forms/form6/form6_questions.h"
#include "forms/form6/form6_report.h"
#include "forms/form6/form6_rows.h"
#include "forms_fixture.h"
#include "screen/user_dialog.h"

namespace lorgis::forms {
namespace {

namespace fs = std::filesystem;

std::string cp(const char* utf8) { return text::from_utf8(utf8); }

// The dialog records code page 866; converting it here lets the expected texts stand as UTF-8
// literals.
std::vector<std::string> transcript(const screen::RecordingDialog& d) {
  std::vector<std::string> out;
  for (const auto& l : d.transcript()) out.push_back(text::to_utf8(l));
  return out;
}

Form6Setup setup(int kind, int year, int nbeg, int nend) {
  Form6Setup s;
  s.c.VID = kind;
  s.year = year;
  s.nbeg = nbeg;
  s.nend = nend;
  s.c.VIDFIN = 1;
  s.c.VIDMZ = 2;
  return s;
}

// Answers are button numbers, and the defaults are 2, 2 and 1. The second dialog gives 1, 1 and 2,
// which reverses all three results. The transcript fixes the order too, and scripted answers are
// matched to questions by position, so a new question in between would shift them.
TEST(Form6Questions, AskedInOrderWithTheirDefaults) {
  app::AppSettings settings;
  settings.CBEGATTACH = "200912";
  settings.CENDATTACH = "201012";
  screen::RecordingDialog d;  // every question takes its default
  const auto a = ask_form6_questions(d, setup(2, 2024, 1, 11), settings, true);
  EXPECT_FALSE(a.extra);
  EXPECT_TRUE(a.no_resubmission);
  EXPECT_TRUE(a.all_insurers);
  EXPECT_EQ(transcript(d),
            (std::vector<std::string>{
                "ask Запрос|Включать данные о доп.финансировании из средств МБТ субъекта/ФФОМС ? [~Да|~Нет ] -> 2",
                "ask Запрос|Исключить повторно поданные объемы МП,|снятые ранее с оплаты по причине превышения МЗ? "
                "[~Да|~Нет ] -> 2",
                "ask Запрос|Посмотрим финансирование ч/з ВСЕ СМО? [~Да|~Нет ] -> 1"}));
  screen::RecordingDialog yes({1, 1, 2});
  const auto b = ask_form6_questions(yes, setup(2, 2024, 1, 11), settings, true);
  EXPECT_TRUE(b.extra);
  EXPECT_FALSE(b.no_resubmission);
  EXPECT_FALSE(b.all_insurers);
  EXPECT_EQ(text::to_utf8(resubmission_title(2, false)),
            "(исключены повторно поданные объемы МП, снятые ранее с оплаты по причине превышения МЗ)");
  EXPECT_EQ(text::to_utf8(resubmission_title(1, true)),
            "(не учтены повторно поданные объемы МП, снятые ранее с оплаты по причине превышения МЗ)");
}

// The window is compared as year and month: November 2009 is refused and December 2009 accepted,
// so its start is inclusive. Views 2 and 3 are bound by it; view 1 is not, and view 4 passes in
// 2013.
TEST(Form6Questions, AttachmentViewOutsideItsWindowIsRefused) {
  app::AppSettings settings;
  settings.CBEGATTACH = "200912";
  settings.CENDATTACH = "201012";
  struct Case {
    int view, year, month;
    bool refused;
  } cases[] = {{2, 2009, 11, true}, {2, 2009, 12, false}, {3, 2011, 1, true}, {4, 2013, 1, false}, {1, 2005, 1, false}};
  for (const Case& c : cases) {
    Form6Setup s = setup(1, c.year, c.month, c.month);
    s.c.VIDATT = c.view;
    EXPECT_EQ(attachment_view_refused(s, settings), c.refused) << c.view << " " << c.year;
  }
  Form6Setup s = setup(1, 2009, 1, 1);
  s.c.VIDATT = 2;
  screen::RecordingDialog d;
  EXPECT_TRUE(ask_form6_questions(d, s, settings, true).refused);
  // The message is the whole transcript, so a refusal ends the dialog before the first question.
  // Its dates are the window from the settings, written out in words.
  EXPECT_EQ(transcript(d), (std::vector<std::string>{
                               "ask Сообщение| Извините, отчет по мед.услугам, оказанным|всеми МО области "
                               "гражданам,прикрепл.к МО-ФД(пилотам)|можно посмотреть только с декабря 2009г. по "
                               "декабрь 2010г. -> 1"}));
}

// Kind 1 is asked in 2016 but not in 2015, and kind 3 not yet in 2016. The months matter as well:
// with vidmz 2 the range 1 to 3 is asked and January alone is not; with vidmz 1 the range 2 to 3
// is asked and March alone is not.
TEST(Form6Questions, ResubmissionAskedFromItsYears) {
  struct Case {
    int kind, year, vidmz, nbeg, nend;
    bool asked;
  } cases[] = {{1, 2016, 2, 1, 3, true},  {3, 2016, 2, 1, 3, false}, {3, 2020, 2, 1, 3, true},
               {1, 2015, 2, 1, 3, false}, {1, 2016, 2, 1, 1, false}, {1, 2016, 1, 3, 3, false},
               {1, 2016, 1, 2, 3, true},  {1, 2016, 0, 1, 3, false}};
  for (const Case& c : cases) {
    Form6Setup s = setup(c.kind, c.year, c.nbeg, c.nend);
    s.c.VIDMZ = c.vidmz;
    EXPECT_EQ(resubmission_asked(s), c.asked) << c.kind << " " << c.year << " " << c.vidmz;
  }
}

// The arguments are mode, financing, view number, attachment view and year. Attachment view 2
// appends to the usual name, while view 4 in 2010 replaces the part after the first comma.
TEST(Form6ViewNames, ByModeFinancingAndAttachmentView) {
  EXPECT_EQ(text::to_utf8(form6_view_name(2, 1, 6, 1, 2020)), "МО, догов.СМО");
  EXPECT_EQ(text::to_utf8(form6_view_name(2, 1, 6, 2, 2010)), "МО, догов.СМО, МО-И для МО-ФД");
  EXPECT_EQ(text::to_utf8(form6_view_name(3, 1, 3, 4, 2010)), "МО, МО-ФД");
  EXPECT_EQ(text::to_utf8(form6_view_name(3, 1, 3, 4, 2013)), "МО, догов.СМО, СМП");  // view 4 counts as 3 from 2013
  EXPECT_EQ(text::to_utf8(form6_view_name(1, 3, 4, 1, 2020)), "территорий, догов.СМО");
}

// The other amounts derive from visits, so totals in the golden file can be checked by hand: 500
// visits give 3500 in column 3 and 2000000 in column 8. Insurer 0 stands for the uninsured and
// gets no number in its name.
Form6Row row(int mo, const char* name, int insurer, const char* key, Cents visits) {
  Form6Row r(40);
  r.mo_code = mo;
  r.name = cp(name);
  r.group_code = "2";
  r.group_label = form6_group(false, 1).label;
  r.insurer_code = insurer;
  r.insurer = insurer == 0 ? cp("Незастрахованные") : cp("СМО ") + std::to_string(insurer);
  r.financing_key = key;
  r.financing_name = cp("Договор ") + key;
  r.add(2, visits);
  r.add(3, visits * 7);
  r.add(8, visits * 4000);
  return r;
}

// Insurer 5 occurs under both institutions and under two financing keys, so a view by insurer has
// rows to merge (100 + 40 = 140 visits) and a view by contract has rows to keep apart. With one_mo
// the second institution is left out.
Form6Gathered gathered(int financing, bool one_mo) {
  Form6Gathered g;
  g.setup = setup(2, 2020, 3, 3);
  g.setup.c.VIDFIN = financing;
  g.title = cp("за март 2020г.");
  g.one_mo = one_mo;
  g.rows = {row(201, "Поликлиника", 3, " 3_1_ 3", 500), row(201, "Поликлиника", 5, " 3_1_ 3", 100)};
  if (!one_mo) g.rows.push_back(row(202, "Амбулатория", 5, " 5_1_ 5", 40));
  return g;
}

std::vector<std::pair<int, std::string>> menu_of(const Form6Gathered& g) {
  std::vector<std::pair<int, std::string>> out;
  for (const Form6View& v : form6_views(g)) out.push_back({v.file, text::to_utf8(v.name)});
  return out;
}

// The number belongs to the view's file, not to its place in the menu, so a view that is not
// offered leaves a gap: 5 is absent under financing 1, and 2 once lter is set.
TEST(Form6ViewNames, TheMenusOfEachModeAndFinancing) {
  using Menu = std::vector<std::pair<int, std::string>>;
  EXPECT_EQ(menu_of(gathered(1, false)), (Menu{{1, "догов.СМО"}, {2, "догов.СМО, МО"}, {3, "МО"},
                                               {4, "догов.СМО, СМП"}, {6, "МО, догов.СМО"}}));
  EXPECT_EQ(menu_of(gathered(1, true)), (Menu{{1, "МО"}, {2, "МО, догов.СМО"}, {3, "МО, догов.СМО, СМП"}}));
  EXPECT_EQ(menu_of(gathered(2, false)), (Menu{{1, "МО"}, {2, "МО, СМП"}, {3, "СМП, МО"}}));
  EXPECT_EQ(menu_of(gathered(3, false)), (Menu{{1, "МО"}, {2, "МО, догов.СМО"}, {3, "МО, догов.СМО, СМП"},
                                               {4, "СМП"}, {5, "СМП, МО"}}));
  Form6Gathered lter = gathered(3, false);
  lter.setup.lter = true;
  EXPECT_EQ(menu_of(lter), (Menu{{1, "территорий"}, {3, "территорий, догов.СМО"}, {4, "СМП"}, {5, "СМП, территорий"}}));
}

class Form6Tables : public testing::FormsFixture {};

TEST_F(Form6Tables, ViewsWrittenShownAndGone) {
  settings.CPATHTMP = dir + "/tmp/";
  fs::create_directories(settings.CPATHTMP);
  // Stands for a file of another run; the clean-up must remove the run's own tables and leave this
  // one.
  std::ofstream(settings.CPATHTMP + "SVOD9.TXT") << "another run";
  std::vector<std::string> menus;
  std::string shown;
  SinkServices services;
  services.folder = settings.CPATHTMP;
  // One entry is used per menu call, and the 0 leaves the menu. The list must end with it, because
  // a further call would read from an empty vector.
  std::vector<int> picks{3, 2, 0};
  services.menu = [&](const std::vector<std::string>& titles) {
    for (const auto& t : titles) menus.push_back(text::to_utf8(t));
    const int pick = picks.front();
    picks.erase(picks.begin());
    return pick;
  };
  services.view = [&](const std::string& title, const std::string& file, int format) {
    // The file has to be read while the view is being shown, since the tables are deleted once the
    // menu ends.
    shown += "== " + title + " (" + std::to_string(format) + ")\r\n" + lorgis::testing::file_bytes(file);
  };
  screen::RecordingDialog dialog;
  ReportContext report;
  {
    // The inner block destroys the sink and the run before the folder is listed below, so files
    // removed on destruction count as gone.
    ReportSink sink(services);
    ReportRun run(settings, ws, dialog, report, sink);
    ASSERT_TRUE(PREPORT6(run, gathered(3, true)).ok());
  }
  // Three menu calls, for the picks 3, 2 and 0, with four titles each make 12.
  EXPECT_EQ(menus.size(), 12u);  // four views, the menu shown until Esc
  EXPECT_EQ(menus.front(), "Сводный отчет в разрезе МО");
  lorgis::testing::expect_golden_bytes(shown, "forms", "form6_views_one_mo.txt");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(settings.CPATHTMP)) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"SVOD9.TXT"});
}

}  // namespace
}  // namespace lorgis::forms

namespace lorgis::forms {
namespace {

// Neighbouring rows mark the edges of each year's rule. In 2014 nothing is asked even with data
// present; in 2015 the run must reach November; in 2018 months 3 to 5 ask and 5 to 6 do not. From
// 2021 some rows ask because of the all flag although the data test returns false. For kind 4 in
// 2024 VIDPF 3 asks and 8 does not.
TEST(Form6ExtraFinancing, EachYearsRule) {
  struct Case {
    int year, kind, nbeg, nend, vidstac, vidpf;
    bool all, data, asked;
  } cases[] = {
      {2014, 2, 1, 12, 0, 2, true, true, false},  {2015, 2, 1, 11, 0, 2, false, false, true},
      {2015, 2, 1, 10, 0, 2, false, false, false}, {2016, 2, 10, 10, 5, 2, false, false, true},
      {2016, 2, 11, 11, 9, 2, false, false, false}, {2017, 2, 1, 5, 1, 2, false, true, true},
      {2017, 2, 1, 5, 2, 2, true, true, false},   {2017, 1, 10, 10, 1, 2, false, false, false},
      {2017, 16, 10, 10, 0, 2, true, false, true}, {2018, 17, 3, 5, 0, 2, false, true, true},
      {2018, 17, 5, 6, 0, 2, true, true, false},  {2019, 2, 1, 3, 2, 2, true, true, false},
      {2020, 18, 11, 11, 3, 2, false, true, true}, {2021, 15, 1, 1, 1, 2, true, false, true},
      {2023, 2, 1, 1, 1, 2, true, false, false},  {2023, 17, 11, 11, 4, 2, true, false, true},
      {2024, 17, 3, 3, 0, 2, true, false, false}, {2024, 17, 4, 4, 0, 2, true, false, true},
      {2024, 4, 1, 11, 0, 3, false, true, true},  {2024, 4, 1, 11, 0, 8, true, true, false},
  };
  for (const Case& c : cases) {
    Form6Setup s;
    s.year = c.year;
    s.c.VID = c.kind;
    s.nbeg = c.nbeg;
    s.nend = c.nend;
    s.c.VIDSTAC = c.vidstac;
    s.c.VIDPF = c.vidpf;
    const bool data = c.data;
    EXPECT_EQ(form6_extra_financing_asked(s, c.all, [data](int, int, int, const std::vector<int>&) { return data; }),
              c.asked)
        << c.year << " kind " << c.kind << " months " << c.nbeg << "-" << c.nend;
  }
  // The data test is asked for the months and places of the year's rule.
  Form6Setup s;
  s.year = 2018;
  s.c.VID = 19;
  s.nbeg = 1;
  s.nend = 9;
  std::vector<int> seen;
  // Keeps the arguments of the last call. If the data test were never called, seen would stay
  // empty and the comparison would fail.
  form6_extra_financing_asked(s, false, [&](int kind, int first, int last, const std::vector<int>& places) {
    seen = {kind, first, last};
    seen.insert(seen.end(), places.begin(), places.end());
    return true;
  });
  // Kind 19 is looked up as kind 1, at places 1 and 2, and the run's months 1 to 9 are cut down to
  // 2 to 4, the months of the 2018 rule.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 4, 1, 2}));
}

}  // namespace
}  // namespace lorgis::forms
