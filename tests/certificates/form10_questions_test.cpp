// The questions of form 10 in order with scripted answers, the offer of
// the additional financing by year, the attachment window and the side
// captions.
#include <gtest/gtest.h>

#include "certificates/form10/form10_questions.h"
#include "text/cp866.h"

namespace lorgis::certificates {
namespace {

// One scripted run of ask_form10: the answers are handed to the dialog in the order the questions
// come, so the list follows the order of asked. Answer 1 takes the first button, "Да", 2 takes
// "Нет", and 0 stands for Esc.
struct QuestionCase {
  const char* name;
  Form10Ask ask;
  std::vector<int> answers;
  std::vector<std::string> asked;  // the questions, in order
  // The flags expected after the run. A question that is not asked leaves its flag at a default,
  // so these values also pin the defaults: resubmitted_rule is true in each case here that never
  // asks about it.
  bool subrows, paraclinic, additional, resubmitted_rule;
};

using lorgis::text::str;

TEST(Form10Questions, AreAskedInOrderAndDecideTheRun) {
  const std::string subrows = str("Запрос|Данные по МО-Исполнителям расскрывать?"_cp);
  // In the first case answers 1, 2, 1 give subrows true, paraclinic false and additional true. The
  // last question changes its sense with vidmz: with 1 it offers to count the volumes, and "Да"
  // turns resubmitted_rule off; with 2 it offers to exclude them, and Esc leaves the rule on.
  const QuestionCase cases[] = {
      {"fund-holders of 2015 with all kinds of care",
       {.year = 2015, .nbeg = 11, .nend = 11, .typ = 0, .vid = 14, .vidatt = 2},
       {1, 2, 1},
       {subrows, str("Запрос|Данные по КТ, МРТ включать в Справку?"_cp),
        str("Запрос|Включать в справку доп.лек.обеспечение за счет средств НСЗ ФФОМС ?"_cp)},
       true, false, true, true},
      {"the polyclinic of 2020 counting volumes submitted again",
       {.year = 2020, .nbeg = 1, .nend = 3, .typ = 1, .vid = 1, .vidatt = 1, .vidmz = 1},
       {2, 1},
       {str("Запрос|Данные по параклинике включать в Справку?"_cp),
        str("Запрос|Учитывать повторно поданные объемы МП,|снятые ранее с оплаты по причине превышения МЗ?"_cp)},
       false, false, false, false},
      {"Esc keeps the defaults",
       {.year = 2020, .nbeg = 1, .nend = 3, .typ = 0, .vid = 1, .vidatt = 2, .vidmz = 2},
       {0, 0, 0},
       {subrows, str("Запрос|Данные по параклинике включать в Справку?"_cp),
        str("Запрос|Исключить повторно поданные объемы МП,|снятые ранее с оплаты по причине превышения МЗ?"_cp)},
       false, false, false, true},
      {"nothing asked before 2013", {.year = 2012, .nbeg = 1, .nend = 3, .vid = 1, .vidatt = 2}, {}, {}, true, true,
       false, true},
      {"the ambulance of 2020 has no paraclinic care", {.year = 2020, .nbeg = 1, .nend = 3, .vid = 4}, {}, {}, false,
       false, false, true},
      {"the additional financing of 2023 names the federal fund",
       {.year = 2023, .nbeg = 11, .nend = 11, .typ = 2, .vid = 14, .vidatt = 1, .vidstac = 1},
       {1, 1},
       {str("Запрос|Данные по параклинике включать в Справку?"_cp),
        str("Запрос|Включать данные о доп.финансировании из средств МБТ субъекта/ФФОМС ?"_cp)},
       false, true, true, true},
  };
  for (const QuestionCase& c : cases) {
    SCOPED_TRACE(c.name);
    screen::RecordingDialog dialog(c.answers);
    const Form10Flags f = ask_form10(dialog, c.ask, {});
    // Must stop the case on a mismatch, because the loop below indexes the transcript by the
    // positions of asked. It also catches a question too many.
    ASSERT_EQ(dialog.transcript().size(), c.asked.size());
    // A transcript entry reads "ask <question> [buttons] -> answer". Matching from position 0 up
    // to " [" compares the whole question without tying the test to the buttons or the answer.
    for (std::size_t i = 0; i < c.asked.size(); ++i)
      EXPECT_EQ(dialog.transcript()[i].rfind("ask " + c.asked[i] + " [", 0), 0u) << dialog.transcript()[i];
    EXPECT_EQ(f.subrows, c.subrows);
    EXPECT_EQ(f.paraclinic, c.paraclinic);
    EXPECT_EQ(f.additional, c.additional);
    EXPECT_EQ(f.resubmitted_rule, c.resubmitted_rule);
  }
}

// The same answer reads differently under each vidmz: 1 means excluded under vidmz 2 but counted
// under vidmz 1. The single scripted answer has to reach this question, so the request must not
// raise an earlier one that would use it up.
TEST(Form10Questions, TheTitleSaysHowVolumesSubmittedAgainCount) {
  struct Case {
    int vidmz, answer;
    std::string_view state;
  };
  for (const Case& c : {Case{2, 1, "исключены"_cp}, Case{2, 2, "включены"_cp}, Case{1, 1, "учтены"_cp},
                        Case{1, 2, "не учтены"_cp}}) {
    screen::RecordingDialog dialog({c.answer});
    const Form10Flags f = ask_form10(dialog, {.year = 2017, .nbeg = 1, .nend = 2, .vid = 2, .vidmz = c.vidmz}, {});
    EXPECT_EQ(f.resubmitted_title,
              "(" + std::string(c.state) + str(" повторно поданные объемы МП, снятые ранее с оплаты по причине превышения МЗ)"_cp));
  }
}

// One call of the data probe as recorded: {10, 1, 10, 12, {1, 2}} asks for form 10, kind 1, months
// 10 to 12, places 1 and 2.
struct Probe {
  int form, kind, first, last;
  std::vector<int> places;
};

TEST(Form10Questions, TheAdditionalFinancingIsOfferedByYear) {
  struct Case {
    const char* name;
    Form10Ask ask;
    // What the probe returns to every call within the case.
    bool data;
    bool offered;
    // The calls expected, in order. An empty list means the offer is decided without looking at
    // data, as for 2015 and 2016.
    std::vector<Probe> probes;
    // Last, with a default, so that cases can omit it. In April 2024 true makes the probe ask for
    // kind 3, place 10, and data found there ends the search; false sends it to kind 1, places 7,
    // 6, 1.
    bool paraclinic = true;
  };
  // The months probed can be narrower than those of the report: 2017 asks for 1 to 12 but probes
  // 10 to 12, and 2018 asks for 1 to 6 but probes 2 to 4. The two 2017 cases differ only in data,
  // which alone turns the offer on or off.
  const Case cases[] = {
      {"2015 from November", {.year = 2015, .nbeg = 11, .nend = 11, .vid = 2}, false, true, {}},
      {"2015 not for care over the base", {.year = 2015, .nbeg = 11, .nend = 11, .vid = 2, .vidstac = 3}, false, false,
       {}},
      {"2015 before November", {.year = 2015, .nbeg = 1, .nend = 10, .vid = 10}, false, false, {}},
      {"2016 October for group A", {.year = 2016, .nbeg = 10, .nend = 10, .vid = 14, .vidstac = 5}, false, true, {}},
      {"2016 October not for high-tech", {.year = 2016, .nbeg = 10, .nend = 10, .vid = 14, .vidstac = 2}, false,
       false, {}},
      {"2017 polyclinic data from October",
       {.year = 2017, .nbeg = 1, .nend = 12, .vid = 1},
       true,
       true,
       {{10, 1, 10, 12, {1, 2}}}},
      {"2017 polyclinic without data", {.year = 2017, .nbeg = 1, .nend = 12, .vid = 1}, false, false,
       {{10, 1, 10, 12, {1, 2}}}},
      {"2018 polyclinic of the first months",
       {.year = 2018, .nbeg = 1, .nend = 6, .vid = 1},
       true,
       true,
       {{10, 1, 2, 4, {1, 2}}}},
      {"2019 all insurers need no data", {.year = 2019, .nbeg = 1, .nend = 6, .typ = 2, .vid = 2}, false, true, {}},
      {"2024 polyclinic places from April", {.year = 2024, .nbeg = 4, .nend = 4, .vid = 1}, true, true,
       {{10, 1, 4, 4, {7, 6, 1}}}, false},
      {"2024 paraclinic data first", {.year = 2024, .nbeg = 4, .nend = 4, .vid = 1}, true, true,
       {{10, 3, 4, 4, {10}}}},
      {"2024 ambulance from November",
       {.year = 2024, .nbeg = 11, .nend = 11, .vid = 4},
       true,
       true,
       {{6, 4, 11, 11, {20}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Probe> probes;
    // Records the call before answering, and holds probes and c by reference, so it is valid only
    // within this pass of the loop.
    const Form10DataProbe data = [&](int form, int kind, int first, int last, const std::vector<int>& places) {
      probes.push_back({form, kind, first, last, places});
      return c.data;
    };
    EXPECT_EQ(additional_financing_offered(c.ask, c.paraclinic, data), c.offered);
    // Guards the indexing below, and for cases with no expected probes proves that none was made.
    ASSERT_EQ(probes.size(), c.probes.size());
    for (std::size_t i = 0; i < probes.size(); ++i) {
      EXPECT_EQ(probes[i].form, c.probes[i].form);
      EXPECT_EQ(probes[i].kind, c.probes[i].kind);
      EXPECT_EQ(probes[i].first, c.probes[i].first);
      EXPECT_EQ(probes[i].last, c.probes[i].last);
      // Compares order too: {7, 6, 1} does not equal {1, 6, 7}.
      EXPECT_EQ(probes[i].places, c.probes[i].places);
    }
  }
}

TEST(Form10Questions, AnAttachmentReportRunsOnlyInItsMonths) {
  // The window is given as year and month, both ends as "YYYYMM". November 2009 falls one month
  // before it, so the text of the refusal comes back; an empty string means the report may run.
  const std::string refusal = attachment_refusal({.year = 2009, .nbeg = 11, .vidatt = 2}, "200912", "201012");
  EXPECT_EQ(refusal, str("Сообщение| Извините, отчет по мед.услугам, оказанным|всеми МО области гражданам,прикрепл.к "
                       "МО-ФД(пилотам)|можно посмотреть только с декабря 2009г. по декабрь 2010г."_cp));
  EXPECT_EQ(attachment_refusal({.year = 2010, .nbeg = 3, .vidatt = 2}, "200912", "201012"), "");
  EXPECT_NE(attachment_refusal({.year = 2011, .nbeg = 2, .vidatt = 3}, "200912", "201012"), "");
  // February 2014 is also past the window's end, yet it is accepted, unlike February 2011 above:
  // the later year is no longer held to the window.
  EXPECT_EQ(attachment_refusal({.year = 2014, .nbeg = 2, .vidatt = 3}, "200912", "201012"), "");
  // With vidatt 1 the window is not applied, even to a month before it.
  EXPECT_EQ(attachment_refusal({.year = 2009, .nbeg = 1, .vidatt = 1}, "200912", "201012"), "");
}

TEST(Form10Questions, SideCaptionsOfAllKindsOfCareFromMay2015) {
  SideCaptions s = side_captions({.year = 2015, .nend = 5, .vid = 14, .vidatt = 2});
  EXPECT_EQ(s.fund_holder, str("МО-ФД (МО-Заказчик)"_cp));
  EXPECT_EQ(s.executor, str("МО-Исп для МО-ФД(МО-Зак)"_cp));
  // Only the last month differs from the request above, so nend decides: April 2015 still gets the
  // older captions.
  s = side_captions({.year = 2015, .nend = 4, .vid = 14, .vidatt = 2});
  EXPECT_EQ(s.fund_holder, str("МО-Фондодержатель"_cp));
  EXPECT_EQ(s.executor, str("МО-Исполнители для МО-ФД"_cp));
  // A date after May 2015 is not enough: with vidatt 1 the executor keeps the plain caption.
  EXPECT_EQ(side_captions({.year = 2020, .nend = 5, .vid = 14, .vidatt = 1}).executor, str("МО-Исполнитель"_cp));
}

}  // namespace
}  // namespace lorgis::certificates
