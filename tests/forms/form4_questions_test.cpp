// Form 4's questions: which are asked for a setting, in which order, with
// which default and Esc answer, and what the answers make of the run; and
// its own title lines.
#include <gtest/gtest.h>

#include "forms/form4/form4.h"
#include "text/cp866.h"

namespace lorgis::forms {
namespace {

// A dialog that answers from a script (1, 2, or kEsc for the cancel
// button) and then with the default, recording each question in UTF-8 with
// its default and Esc answer.
constexpr int kEsc = -1;
// `ask` is overridden without a call to the base class, so `asked` is the one record these tests
// compare. A scripted number is returned as the button itself.
class ScriptDialog : public screen::RecordingDialog {
 public:
  explicit ScriptDialog(std::vector<int> script = {}) : script_(std::move(script)) {}
  int ask(std::string_view text, std::string_view, int default_button, int cancel_button) override {
    // Recorded before the answer is chosen, so questions that fall back to the default are listed
    // too. One string holds text, default and Esc button: "(2,2)" at its end means both are button
    // 2. The second argument is dropped.
    asked.push_back(text::to_utf8(text) + " (" + std::to_string(default_button) + "," + std::to_string(cancel_button) +
                    ")");
    // A script that has run out is no error: it need only reach the last answer that matters.
    // Answers left over go unnoticed, which is why some cases also check how many questions came.
    if (next_ >= script_.size()) return default_button;
    const int a = script_[next_++];
    // kEsc is resolved per question, so the same entry gives 2 for the no-index question and 1 for
    // dialysis.
    return a == kEsc ? cancel_button : a;
  }
  std::vector<std::string> asked;

 private:
  std::vector<int> script_;
  std::size_t next_ = 0;
};

// Fields not set here keep the defaults of Form4Setting; a case changes just those it is about.
Form4Setting setting(int year, int vid, int nbeg, int nend) {
  Form4Setting s;
  s.year = year;
  s.VID = vid;
  s.NBEG = nbeg;
  s.NEND = nend;
  s.TYP = 0;  // below the top unless a case says otherwise
  // Goes with TYP 0. The cases at the top change the two together, to TYP 1 and parent 0.
  s.highlighted_parent = 5;
  return s;
}

const std::string kNoIndex = "Запрос|Показывать суммы без коэффициентов индексации в стационарах всех типов? (2,2)";
const std::string kDialysis = "Запрос|Включать в оплату койки услуги диализа? (1,1)";
const std::string kAllSmo = "Запрос|Посмотрим финансирование ч/з ВСЕ СМО? (1,1)";

struct SequenceCase {
  const char* what;
  Form4Setting s;
  // The complete list in order: an extra, absent or swapped question fails the case.
  std::vector<std::string> asked;
};

TEST(Form4Questions, SequencesByTheSetting) {
  // Takes the setting by value and returns the changed copy, so a case can be written inside the
  // initializer list. `change` is auto because each lambda has a type of its own.
  auto with = [](Form4Setting s, auto change) {
    change(s);
    return s;
  };
  const std::vector<SequenceCase> cases = {
      {"2013 polyclinic: nothing to ask", setting(2013, 1, 1, 3), {}},
      {"2014 polyclinic: the no-index question only", setting(2014, 1, 1, 3), {kNoIndex}},
      {"VIDSTAC 3 asks no no-index question", with(setting(2014, 2, 1, 3), [](auto& s) { s.VIDSTAC = 3; }), {}},
      {"PROFIL 0 from 201610: dialysis not asked", setting(2016, 1, 10, 10), {kNoIndex}},
      {"PROFIL 1 from 201610: dialysis asked",
       with(setting(2016, 1, 10, 10), [](auto& s) { s.PROFIL = 1; }),
       {kNoIndex, kDialysis}},
      {"PROFIL 2: dialysis answered without asking",
       with(setting(2017, 15, 1, 1), [](auto& s) { s.PROFIL = 2; }),
       {kNoIndex}},
      {"before 201610 no dialysis question", with(setting(2016, 2, 9, 9), [](auto& s) { s.PROFIL = 3; }), {kNoIndex}},
      {"2015 hospital in November: the extra drug question",
       setting(2015, 2, 11, 11),
       {kNoIndex, "Запрос|Включать в отчет доп.лек.обеспечение за счет средств НСЗ ФФОМС ? (2,2)"}},
      {"2024 December: the МБТ question with /ФФОМС",
       with(setting(2024, 2, 12, 12), [](auto& s) {
         // Put at the top because no has_kind is given here; below the top the question can depend
         // on its answer, as the 2017 pair in ExtraFinancingByYear shows.
         s.TYP = 1;
         s.highlighted_parent = 0;
       }),
       {kNoIndex, "Запрос|Включать данные о доп.финансировании из средств МБТ субъекта/ФФОМС ? (2,2)"}},
      {"VIDMZ 2 over two months: exclude resubmitted",
       with(setting(2016, 3, 1, 2), [](auto& s) { s.VIDMZ = 2; }),
       {}},
      {"VIDMZ 2 from 2020 for paraclinic",
       with(setting(2020, 3, 1, 2), [](auto& s) { s.VIDMZ = 2; }),
       {"Запрос|Исключить повторно поданные объемы МП,|снятые ранее с оплаты по причине превышения МЗ? (2,2)"}},
      {"VIDMZ 1 in one month: never asked", with(setting(2018, 17, 3, 3), [](auto& s) { s.VIDMZ = 1; }), {}},
      {"VIDMZ 1 over two months",
       with(setting(2018, 17, 2, 3), [](auto& s) { s.VIDMZ = 1; }),
       {"Запрос|Учитывать повторно поданные объемы МП,|снятые ранее с оплаты по причине превышения МЗ? (2,2)"}},
      {"January only: never asked", with(setting(2018, 17, 1, 1), [](auto& s) { s.VIDMZ = 2; }), {}},
      {"VIDFIN 1 asks about the insurers", with(setting(2012, 3, 1, 1), [](auto& s) { s.VIDFIN = 1; }), {kAllSmo}},
      {"МЭС models",
       with(setting(2012, 2, 1, 1), [](auto& s) { s.VIDTAR = 2; }),
       {"Запрос|Модели по МЭС раскрывать ? (1,1)"}},
      {"МЭС models not asked with VIEWSPEC",
       with(setting(2012, 2, 1, 1), [](auto& s) {
         // Same setting as the case before, so VIEWSPEC alone accounts for the question going
         // away.
         s.VIDTAR = 2;
         s.VIEWSPEC = true;
       }),
       {}},
      {"dispensarisation 2019: the short specialist question",
       setting(2019, 11, 5, 5),
       {"Запрос|Осмотры специалистами показывать ? (2,2)"}},
      {"examinations 2020: the long one", setting(2020, 12, 1, 1),
       {"Запрос|Осмотры специалистами, учитываемые в отчетах по АПМП, показывать ? (2,2)"}},
  };
  for (const SequenceCase& c : cases) {
    // With an empty script every question gets its default. The specialists question therefore
    // gets 2, "Нет", and the studies question that "Да" would open stays out of the 2019 and 2020
    // lists; the insurers question gets 1 and needs no picker.
    ScriptDialog d;
    const Form4Answers a = form4_questions(c.s, d);
    EXPECT_EQ(d.asked, c.asked) << c.what;
    EXPECT_FALSE(a.abandoned) << c.what;
  }
}

TEST(Form4Questions, AnswersAndTheirEffects) {
  // The script's first answer must land on the specialists question, so this setting has to be one
  // that asks nothing before it.
  Form4Setting s = setting(2020, 11, 1, 6);
  // Specialists "Да" opens the studies question.
  {
    ScriptDialog d({1, 1});
    const Form4Answers a = form4_questions(s, d);
    // ASSERT, not EXPECT, since the next line reads the second element.
    ASSERT_EQ(d.asked.size(), 2u);
    EXPECT_EQ(d.asked[1], "Запрос|Исследования и осмотры, не учитываемые в отчетах по АПМП, показывать? (2,2)");
    EXPECT_TRUE(a.specialists);
    EXPECT_TRUE(a.studies);
  }
  // Esc on specialists answers "Нет" and skips the studies.
  {
    ScriptDialog d({kEsc});
    const Form4Answers a = form4_questions(s, d);
    EXPECT_EQ(d.asked.size(), 1u);
    EXPECT_FALSE(a.specialists);
  }
  // Dialysis: the default and Esc include it.
  Form4Setting h = setting(2017, 2, 1, 1);
  // From 201610 a PROFIL of 0 asks no dialysis question; with 4 the run asks no-index first and
  // dialysis second, the order both scripts below rely on.
  h.PROFIL = 4;
  {
    // The two Esc answers differ: button 2 leaves no_index false, button 1 leaves dialysis true.
    ScriptDialog d({kEsc, kEsc});
    const Form4Answers a = form4_questions(h, d);
    EXPECT_FALSE(a.no_index);
    EXPECT_TRUE(a.dialysis);
  }
  {
    // Both answers are the opposite of the defaults, which shows that the buttons are read and not
    // merely the defaults returned.
    ScriptDialog d({1, 2});
    const Form4Answers a = form4_questions(h, d);
    EXPECT_TRUE(a.no_index);
    EXPECT_FALSE(a.dialysis);
  }
  // The resubmission text, by default and after "Да".
  Form4Setting r = setting(2016, 1, 2, 3);
  r.VIDMZ = 2;
  // The lone scripted 1 below must reach the resubmission question, so no no-index question may
  // come ahead of it with this VIDSTAC.
  r.VIDSTAC = 2;
  {
    ScriptDialog d;
    EXPECT_EQ(text::to_utf8(form4_questions(r, d).resubmitted_text),
              "(включены повторно поданные объемы МП, снятые ранее с оплаты по причине превышения МЗ)");
  }
  {
    // For VIDMZ 2 the question is whether to exclude, so "Да" turns "включены" into "исключены"
    // and clears resubmitted_default.
    ScriptDialog d({1});
    const Form4Answers a = form4_questions(r, d);
    EXPECT_FALSE(a.resubmitted_default);
    EXPECT_EQ(text::to_utf8(a.resubmitted_text),
              "(исключены повторно поданные объемы МП, снятые ранее с оплаты по причине превышения МЗ)");
  }
  // VIDMZ 1 asks the reverse, whether to count the volumes, so the same button 1 now gives
  // "учтены".
  r.VIDMZ = 1;
  {
    ScriptDialog d({1});
    EXPECT_EQ(text::to_utf8(form4_questions(r, d).resubmitted_text),
              "(учтены повторно поданные объемы МП, снятые ранее с оплаты по причине превышения МЗ)");
  }
}

TEST(Form4Questions, TheInsurerPicker) {
  Form4Setting s = setting(2012, 3, 1, 1);
  s.VIDFIN = 1;
  // Shared by the three blocks below, which must stay in this order: the first call of the picker
  // returns 57, later calls return nothing.
  int picked = 0;
  s.pick_insurer = [&]() -> std::optional<int> {
    ++picked;
    return picked == 1 ? std::optional<int>(57) : std::nullopt;
  };
  {
    ScriptDialog d({kEsc});
    EXPECT_EQ(form4_questions(s, d).smo, 0) << "Esc answers all insurers, no picker";
    EXPECT_EQ(picked, 0);
  }
  {
    // Button 2 declines "all insurers" and opens the picker for the first time.
    ScriptDialog d({2});
    EXPECT_EQ(form4_questions(s, d).smo, 57);
  }
  {
    ScriptDialog d({2});
    EXPECT_TRUE(form4_questions(s, d).abandoned) << "Esc in the picker abandons the report";
  }
}

TEST(Form4Questions, ExtraFinancingByYear) {
  // `top` is kept apart from the setting and applied in the loop; `has` is what has_kind will
  // answer.
  struct Case {
    const char* what;
    Form4Setting s;
    bool top;
    bool has;
    bool asked;
  };
  auto at = [](int year, int vid, int nbeg, int nend, int vidstac) {
    Form4Setting s = setting(year, vid, nbeg, nend);
    s.VIDSTAC = vidstac;
    return s;
  };
  // Neighbouring cases pin the limits by changing little: October against November 2015, April
  // against March 2024, and the 2017 pair, where `has` alone decides.
  const std::vector<Case> cases = {
      {"2014 never", at(2014, 2, 12, 12, 0), true, true, false},
      {"2015 from November", at(2015, 2, 11, 11, 0), false, false, true},
      {"2015 October no", at(2015, 2, 10, 10, 0), true, true, false},
      {"2016 October, VIDSTAC 5", at(2016, 13, 10, 10, 5), false, false, true},
      {"2016 November, VIDSTAC 8", at(2016, 2, 11, 11, 8), true, true, false},
      {"2017 below the top with kind 2", at(2017, 2, 1, 10, 0), false, true, true},
      {"2017 below the top without", at(2017, 2, 1, 10, 0), false, false, false},
      {"2018 polyclinic February to April", at(2018, 1, 2, 4, 1), true, false, true},
      {"2018 polyclinic from May", at(2018, 1, 5, 6, 1), true, false, false},
      {"2020 dental in November", at(2020, 18, 11, 12, 3), false, true, true},
      {"2021 hospital at the top", at(2021, 15, 1, 1, 2), true, false, true},
      {"2023 hospital at the top with VIDSTAC 2", at(2023, 15, 1, 1, 2), true, false, false},
      {"2024 outpatient form 17 from April", at(2024, 17, 4, 4, 0), true, false, true},
      {"2024 outpatient form 17 in March", at(2024, 17, 3, 3, 0), true, false, false},
  };
  // A copy, because the loop completes the setting before use.
  for (Case c : cases) {
    c.s.TYP = c.top ? 1 : 0;
    c.s.highlighted_parent = c.top ? 0 : 5;
    const bool has = c.has;
    // The arguments are ignored, so this table does not check which kinds, months or places are
    // looked up; the places have a test of their own below.
    c.s.has_kind = [has](int, int, int, const std::vector<int>&) { return has; };
    EXPECT_EQ(extra_financing_asked(c.s), c.asked) << c.what;
  }
}

TEST(Form4Questions, PlacesOfTheOutpatientKindFromApril2024) {
  Form4Setting s = setting(2024, 1, 4, 5);
  s.TYP = 0;
  std::vector<int> seen;
  s.has_kind = [&](int kind, int, int, const std::vector<int>& places) {
    // has_kind may be called for other kinds as well; without this condition their places would
    // overwrite the ones being checked.
    if (kind == 1) seen = places;
    return false;
  };
  (void)extra_financing_asked(s);
  EXPECT_EQ(seen, (std::vector<int>{7, 6, 1}));
  // March alone, one month before the limit: place 1 drops out of the list. The new call must
  // overwrite `seen`, or the old three places would fail the check.
  s.NEND = 3;
  s.NBEG = 3;
  (void)extra_financing_asked(s);
  EXPECT_EQ(seen, (std::vector<int>{7, 6}));
}

std::vector<std::string> title(const Form4TitleChoices& c, const Form4Answers& a) {
  std::vector<Sheet> text;
  // The sheet list goes in empty, so PTITLE1 has to add the first sheet before front() is read.
  PTITLE1(text, c, a);
  std::vector<std::string> out;
  for (const std::string& line : text.front()) out.push_back(text::to_utf8(line));
  return out;
}

TEST(Form4Title, LinesInOrder) {
  // VIDLONG_R counts from 1 in this list: 2 gives "2 суток", 10 gives the last entry. The choices
  // hold a pointer to it, so it must outlive each title call.
  const std::vector<std::string> along = {text::from_utf8("1 сутки"), text::from_utf8("2 суток"),
                                          text::from_utf8("3"), "4", "5", "6", "7", "8", "9",
                                          text::from_utf8("Без реанимации")};
  Form4TitleChoices c;
  c.VID = 2;
  c.year = 2024;
  c.NEND = 12;
  c.period_end = "202412";
  c.FELD = 1;
  c.VIDFMBA = 2;
  c.VIDCATEG = 3;
  c.VIDLONG_R = 2;
  c.PROFIL = 5;
  c.ALONG_R = &along;
  Form4Answers a;
  a.extra_fin = true;
  a.dialysis = true;
  // Arrives as a finished line and is expected in the title unchanged.
  a.resubmitted_text = text::from_utf8("(включены повторно)");
  EXPECT_EQ(title(c, a), (std::vector<std::string>{"(Детская сеть)",
                                                   "(По тарифам для ФМБА III уровня оказания мед.помощи)",
                                                   "(со сроком пребывания в реанимации 2 суток)",
                                                   "(по КПГ/КСГ)",
                                                   "(включая доп.фин. из средств МБТ субъекта/ФФОМС)",
                                                   "(в оплату койки включены услуги диализа)",
                                                   "(включены повторно)"}));
  // Starts afresh so that no choice of the previous case leaks into this one.
  c = Form4TitleChoices{};
  c.VID = 1;
  c.PROFIL = 4;
  c.VIDCATEG = 1;
  // Set although VID 1 must print no such line; the expected list proves it is left out.
  c.VIDLONG_R = 10;
  c.ALONG_R = &along;
  EXPECT_EQ(title(c, Form4Answers{}),
            (std::vector<std::string>{"(По тарифам для МО I уровня оказания мед.помощи)",
                                      "(по КПГ в стац.при пол-ке и по тарифам ГЛАВФОНД без указания % оплаты в пол-ке)",
                                      "(в оплату койки не включены услуги диализа (кроме случаев диализа в ДС))"}))
      << "the stay in reanimation is a hospital line";
  c = Form4TitleChoices{};
  c.VID = 12;
  c.year = 2020;
  c.period_end = "202006";
  c.VIDFMBA = 1;
  Form4Answers studies;
  studies.studies = true;
  EXPECT_EQ(title(c, studies),
            (std::vector<std::string>{"(По тарифам для всех МО(кроме ФМБА))",
                                      "(Исследования и осмотры, не учитываемые в отчетах по АПМП, включены)",
                                      "(в оплату койки не включены услуги диализа (кроме случаев диализа в ДС))"}));
  c = Form4TitleChoices{};
  c.VID = 13;
  c.year = 2014;
  c.joined_insurer_name = text::from_utf8("Альфа");
  c.PROFIL = 1;
  c.VIDLONG_R = 10;
  c.ALONG_R = &along;
  const auto lines = title(c, Form4Answers{});
  // Only the first two lines are pinned here. The last stay entry stands alone in brackets,
  // without the "со сроком пребывания" wording.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "(включены объемы СМО Альфа)");
  EXPECT_EQ(lines[1], "(Без реанимации)");
}

}  // namespace
}  // namespace lorgis::forms
