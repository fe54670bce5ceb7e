// The report dialog headless: the window of each form and year laid out
// from the field table, the choices written back however it is left, the
// create button only with a period, form 8's month, the payment kind a
// kind of care does not offer, and the consequences of leaving a field.
#include "forms/road/report_dialog.h"

#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "forms/road/dialog_fields.h"
#include "screen/keys.h"
#include "screen/menu.h"

namespace lorgis::forms {
namespace {

namespace sk = screen;
using testing::DialogFixture;
using xbase::Value;

class ReportDialogTest : public DialogFixture {
 protected:
  ReportDialogTest() {
    wm.set_board(0, 0, 23, 79);
    screen.set_key_action(sk::K_F12, [this] { shot = term.text_lines(); });
    operators({{Value(5), Value(text::from_utf8("Иванов"))}});
    saved_choices();
    on(1);
  }

  // Runs the dialog of the form; the calls of the dispatcher are counted.
  std::vector<Sheet> run(int form) {
    app::Road r = road(dialog);
    r.par_purposes = {{std::string("Лаборатория"_cp), 20}, {std::string("Рентген"_cp), 30}};
    DialogEnv env;
    env.memory = &memory;
    env.month_now = [this] { return month; };
    env.makedoc = [this](ReportContext& rc, int f, const ReportChoices& c) {
      ++made;
      made_context = rc;
      made_choices = c;
      made_form = f;
      new_sheet(rc).push_back("made");
    };
    return GETTIME(r, form, env);
  }

  // A saved record of operator 5 with the fields given.
  void saved(int form, int year, const std::vector<std::pair<const char*, int>>& fields) {
    ASSERT_TRUE(report->append().ok());
    ASSERT_TRUE(report->put("OPER_ID", Value(5)).ok());
    ASSERT_TRUE(report->put("MODE", Value(form)).ok());
    ASSERT_TRUE(report->put("YEAR", Value(year)).ok());
    for (auto [name, v] : fields) ASSERT_TRUE(report->put(name, Value(v)).ok()) << name;
    ASSERT_TRUE(report->commit().ok());
    ASSERT_TRUE(report->unlock_all().ok());
  }

  // The screen row that holds the text, -1 when none.
  int row_of(const std::string& utf8) const {
    for (std::size_t i = 0; i < shot.size(); ++i)
      if (shot[i].find(utf8) != std::string::npos) return static_cast<int>(i);
    return -1;
  }

  // The labels of the fields the table gives the form in the year.
  std::vector<std::string> table_labels(int form, int year) {
    app::Road r = road(dialog);
    ReportContext rc;
    SavedChoices c;
    DialogState s(r, rc, c);
    s.form = form;
    s.year = year;
    std::vector<std::string> out;
    for (const FieldSpec& f : dialog_fields())
      if (field_present(f, s)) out.push_back(text::to_utf8(sk::strip_tilde(f.label)));
    return out;
  }

  sk::RecordingDialog dialog;
  DialogMemory memory;
  std::vector<std::string> shot;
  int month = 6;
  int made = 0, made_form = 0;
  ReportContext made_context;
  ReportChoices made_choices;
};

struct LayoutCase {
  int form, year;
  const char* title;
  std::vector<const char*> some_labels;   // that must be there
  std::vector<const char*> absent_labels;  // that must not
};

// Every field the table gives a form stands one per row from row 4 of the
// window (a two-row field takes two), in the table's order, and the create
// button on the row after them.
TEST_F(ReportDialogTest, WindowsAreLaidOutFromTheFieldTable) {
  const LayoutCase cases[] = {
      {1, 2024, "Средняя стоимость по территории", {"Выборка", "Вид мед.помощи", "Финансирование"}, {"Население"}},
      {1, 2019, "Средняя стоимость по территории", {"Население"}, {}},
      {4, 2024, "Итоги", {"Вид МП", "Оплата МП по тар.", "Вид сети", "Спец.(проф.коек)"}, {"Вид паракл.пом."}},
      {6, 2012, "Сводный отчет", {"Вид паракл.пом.", "МП оплачена по", "Срок преб.в реан."}, {"Вид МП"}},
      {7, 2024, "Реестр договоров финасирования", {"Финанс.СМО"}, {"Выборка"}},
      {7, 2009, "Реестр договоров финасирования", {"Выборка", "Финанс.СМО"}, {}},
      {12, 2024, "Объемы", {"Выборка", "Вид мед.помощи"}, {"Финансирование"}},
      {9, 2009, "Справка об оплате мед.услуг",
       {"Вкл.доплату за п/о неидент.Iкварт?  да", "Договора по СМО объединять ?        нет"}, {}},
  };
  for (const LayoutCase& k : cases) {
    SCOPED_TRACE(std::to_string(k.form) + " " + std::to_string(k.year));
    settings.CSETYEAR = std::to_string(k.year);
    shot.clear();
    keys({sk::K_F12, sk::K_ESC});
    run(k.form);
    ASSERT_FALSE(shot.empty());
    const int title = row_of(k.title);
    ASSERT_GE(title, 0);
    const std::vector<std::string> labels = table_labels(k.form, k.year);
    int expected_row = title + 4;
    for (const std::string& label : labels) {
      const int row = row_of(label);
      EXPECT_GE(row, expected_row) << label;
      expected_row = row + 1;
    }
    EXPECT_EQ(row_of("Создание"), labels.empty() ? title + 5 : expected_row);
    for (const char* l : k.some_labels) EXPECT_GE(row_of(l), 0) << l;
    for (const char* l : k.absent_labels) EXPECT_LT(row_of(l), 0) << l;
    EXPECT_GE(row_of("За период"), 0);
  }
}

TEST_F(ReportDialogTest, EscOnFirstUseLeavesARecordOfTheDefaults) {
  keys({sk::K_ESC});
  EXPECT_TRUE(run(4).empty());
  EXPECT_EQ(made, 0);
  EXPECT_EQ(record_count(), 1u);
  EXPECT_EQ(stored(5, 4, 2024, "VIDOTH"), 3);
  EXPECT_EQ(stored(5, 4, 2024, "FELD"), 2);
  EXPECT_EQ(stored(5, 4, 2024, "VIDPOP"), 3);
}

// With no quarter and no last month the button is skipped: Up from the
// first field wraps past it to the last field, Enter there moves on, not
// making the report. With a quarter it is reachable.
TEST_F(ReportDialogTest, CreateNeedsAPeriod) {
  keys({sk::K_UP, sk::K_ENTER, sk::K_ESC});
  run(12);
  EXPECT_EQ(made, 0);
  keys({sk::K_SPACE, sk::K_UP, sk::K_ENTER});
  auto text = run(12);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(made_form, 12);
  EXPECT_EQ(made_choices.KVART, 1);
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(stored(5, 12, 2024, "KVART"), 1);
}

// A free period typed in: the months reach the dispatcher and the record.
TEST_F(ReportDialogTest, FreePeriodReachesTheDispatcher) {
  keys({sk::K_DOWN});
  keys_text("03");
  keys({sk::K_ENTER});
  keys_text("05");
  keys({sk::K_ENTER, sk::K_DOWN, sk::K_DOWN, sk::K_DOWN, sk::K_ENTER});
  run(1);
  ASSERT_EQ(made, 1);
  EXPECT_EQ(made_context.NBEG, 3);
  EXPECT_EQ(made_context.NEND, 5);
  EXPECT_EQ(stored(5, 1, 2024, "BEG"), 3);
  EXPECT_EQ(stored(5, 1, 2024, "END"), 5);
}

// Form 8 starts on the previous month whatever was saved; in January on
// December.
TEST_F(ReportDialogTest, FormEightStartsOnThePreviousMonth) {
  for (auto [now, expected] : {std::pair{6, 5}, std::pair{1, 12}}) {
    month = now;
    made = 0;
    keys({sk::K_UP, sk::K_ENTER});
    run(8);
    ASSERT_EQ(made, 1) << now;
    EXPECT_EQ(made_context.NBEG, expected);
    EXPECT_EQ(made_context.NEND, expected);
  }
}

// From 2021 no population field: all population, whatever was saved.
TEST_F(ReportDialogTest, NoPopulationFieldFrom2021) {
  settings.CSETYEAR = "2021";
  saved(1, 2021, {{"KVART", 2}, {"VIDPOP", 1}});
  keys({sk::K_F12, sk::K_UP, sk::K_ENTER});
  run(1);
  EXPECT_LT(row_of("Население"), 0);
  ASSERT_EQ(made, 1);
  EXPECT_EQ(made_choices.VIDPOP, 3);
}

// A saved tariff-payment kind the saved kind of care does not offer becomes
// the last kind offered.
TEST_F(ReportDialogTest, SavedPaymentKindNotOfferedIsReplaced) {
  saved(6, 2024, {{"VID", 13}, {"VIDPF", 4}});
  keys({sk::K_F12, sk::K_ESC});
  run(6);
  EXPECT_GE(row_of("прям.+подуш.+д/взаим."), 0);
  EXPECT_EQ(stored(5, 6, 2024, "VIDPF"), 2);
}

// Form 7 shows "Все СМО" beside its insurer button; the picker's choice
// replaces it.
TEST_F(ReportDialogTest, FormSevenShowsTheChosenInsurer) {
  insurers({{Value(5), Value(text::from_utf8("Согаз-Мед"))}});
  std::vector<std::string> first;
  screen.set_key_action(sk::K_F11, [&] { first = term.text_lines(); });
  keys({sk::K_F11, sk::K_UP, sk::K_ENTER, sk::K_ENTER, sk::K_F12, sk::K_ESC});
  run(7);
  auto row_in = [](const std::vector<std::string>& lines, const std::string& t) {
    for (const std::string& l : lines)
      if (l.find(t) != std::string::npos) return l;
    return std::string();
  };
  const std::string before = row_in(first, "Финанс.СМО");
  EXPECT_NE(before.find("Все СМО"), std::string::npos) << before;
  const std::string after = row_in(shot, "Финанс.СМО");
  EXPECT_NE(after.find("Согаз-Мед"), std::string::npos) << after;
}

// Form 2 takes its kind of care from the current speciality.
TEST_F(ReportDialogTest, FormTwoKindFollowsTheSpeciality) {
  specialities({{Value(1), Value(text::from_utf8("Терапевт")), Value(0), Value(1)},
                {Value(40), Value(text::from_utf8("Стоматолог")), Value(0), Value(3)}});
  memory.speciality = 40;
  keys({sk::K_F12, sk::K_SPACE, sk::K_UP, sk::K_ENTER});
  run(2);
  EXPECT_GE(row_of("стоматология"), 0);
  EXPECT_GE(row_of("Стоматолог"), 0);
  ASSERT_EQ(made, 1);
  EXPECT_EQ(made_choices.VID, 8);
}

// Leaving form 2's kind of care puts the first speciality of that kind in
// place; the dialog opens with it and its kind the next time.
TEST_F(ReportDialogTest, FormTwoKeepsTheSpecialityItsKindChose) {
  specialities({{Value(1), Value(text::from_utf8("Терапевт")), Value(0), Value(1)},
                {Value(40), Value(text::from_utf8("Стоматолог")), Value(0), Value(3)}});
  memory.speciality = 1;
  app::Road r = road(dialog);
  ReportContext rc;
  SavedChoices c;
  DialogState s(r, rc, c);
  s.form = 2;
  s.year = 2024;
  s.search = &memory.search;
  s.speciality = &memory.speciality;
  const FieldSpec* kind = nullptr;
  for (const FieldSpec& f : dialog_fields())
    if (f.member == Member(&ReportChoices::VID) && (f.forms & forms_of({2})) != 0) kind = &f;
  ASSERT_NE(kind, nullptr);
  ASSERT_TRUE(kind->on_leave);
  c.VID = 8;
  (void)kind->on_leave(s);
  EXPECT_EQ(memory.speciality, 40);
  keys({sk::K_F12, sk::K_SPACE, sk::K_UP, sk::K_ENTER});
  run(2);
  EXPECT_GE(row_of("стоматология"), 0);
  EXPECT_GE(row_of("Стоматолог"), 0);
  ASSERT_EQ(made, 1);
  EXPECT_EQ(made_choices.VID, 8);
}

// Form 10 from the МО list as a user starts it on a fresh installation:
// Space takes the first quarter, Up wraps to "Создание", Enter makes it.
TEST_F(ReportDialogTest, FormTenFromAFreshStart) {
  for (const char* year : {"2015", "2024"}) {
    SCOPED_TRACE(year);
    settings.CSETYEAR = year;
    made = 0;
    keys({sk::K_SPACE, sk::K_UP, sk::K_ENTER});
    run(10);
    ASSERT_EQ(made, 1);
    EXPECT_EQ(made_form, 10);
    EXPECT_EQ(made_choices.KVART, 1);
  }
}

struct ConsequenceCase {
  const char* name;
  int vid, vidstac, profil, vidtar, vidatt;
  int year;
  int want_profil, want_vidstac, want_vidtar, want_vidatt;
  bool want_viewspec;
};

// Leaving the kind of care of form 4.
TEST_F(ReportDialogTest, FormFourKindOfCareConsequences) {
  const ConsequenceCase cases[] = {
      {"hospital with high-tech resets the breakdown", 2, 2, 3, 1, 1, 2024, 0, 2, 1, 1, true},
      {"hospital keeps another breakdown", 2, 0, 3, 1, 1, 2024, 3, 0, 1, 1, true},
      {"dispensary", 11, 3, 2, 4, 3, 2024, 0, 0, 1, 1, false},
      {"outpatient sums", 17, 1, 0, 1, 3, 2024, 3, 0, 1, 3, false},
      {"paraclinic above 2", 3, 3, 4, 4, 2, 2024, 0, 3, 1, 1, false},
      {"paraclinic in 2013 keeps the programme", 3, 0, 1, 4, 2, 2013, 1, 0, 4, 1, false},
      {"outpatient from 2015 keeps the source", 1, 3, 1, 4, 2, 2016, 1, 3, 4, 2, false},
      {"outpatient before 2015 drops the source", 1, 3, 1, 4, 2, 2014, 1, 0, 4, 2, false},
  };
  const FieldSpec* kind = nullptr;
  app::Road r = road(dialog);
  ReportContext rc;
  SavedChoices c;
  DialogState s(r, rc, c);
  s.form = 4;
  for (const FieldSpec& f : dialog_fields())
    if (f.member == Member(&ReportChoices::VID) && (f.forms & forms_of({4})) != 0) kind = &f;
  ASSERT_NE(kind, nullptr);
  for (const ConsequenceCase& k : cases) {
    SCOPED_TRACE(k.name);
    s.year = k.year;
    c.VID = k.vid;
    c.VIDSTAC = k.vidstac;
    c.PROFIL = k.profil;
    c.VIDTAR = k.vidtar;
    c.VIDATT = k.vidatt;
    c.VIEWSPEC = !k.want_viewspec;
    ASSERT_TRUE(kind->on_leave(s));
    EXPECT_EQ(c.PROFIL, k.want_profil);
    EXPECT_EQ(c.VIDSTAC, k.want_vidstac);
    EXPECT_EQ(c.VIDTAR, k.want_vidtar);
    EXPECT_EQ(c.VIDATT, k.want_vidatt);
    EXPECT_EQ(c.VIEWSPEC, k.want_viewspec);
  }
}

// The source of money is refused where the kind of care has no such
// source, and the breakdown follows the kind.
TEST_F(ReportDialogTest, SourceAndBreakdownRules) {
  app::Road r = road(dialog);
  ReportContext rc;
  SavedChoices c;
  DialogState s(r, rc, c);
  s.form = 4;
  s.year = 2024;
  auto field = [&](const char* label) -> const FieldSpec& {
    for (const FieldSpec& f : dialog_fields())
      if (text::to_utf8(sk::strip_tilde(f.label)) == label && field_present(f, s)) return f;
    throw std::runtime_error(label);
  };
  const FieldSpec& source = field("Вид МП");
  c.VID = 15;
  c.VIDSTAC = 2;
  EXPECT_TRUE(source.on_leave(s));
  s.year = 2022;
  EXPECT_FALSE(source.on_leave(s));
  c.VIDSTAC = 4;
  EXPECT_FALSE(source.on_leave(s));
  s.year = 2024;
  c.VID = 1;
  c.VIDSTAC = 3;
  c.VIDATT = 4;
  EXPECT_TRUE(source.on_leave(s));
  EXPECT_EQ(c.VIDATT, 1);
  c.VIDSTAC = 2;
  EXPECT_FALSE(source.on_leave(s));
  const FieldSpec& breakdown = field("Спец.(проф.коек)");
  c.VID = 17;
  c.PROFIL = 5;
  EXPECT_TRUE(breakdown.on_leave(s));
  EXPECT_EQ(c.PROFIL, 3);
}

}  // namespace
}  // namespace lorgis::forms
