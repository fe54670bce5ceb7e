// Form 6's questions before gathering: the attachment view, the extra
// financing by year, the resubmitted volumes and the insurers shown.
#include "forms/form6/form6_questions.h"

#include <algorithm>

#include "text/cp866.h"

namespace lorgis::forms {

namespace {

// The first button is yes, so an answer of 1 means yes wherever this list is used.
const std::string_view kYesNo = "~Да|~Нет "_cp;

bool in(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// What every year's rule reads.
struct ExtraRule {
  // Held by reference: the rule object must not outlive the call that builds it.
  const Form6Setup& s;
  bool all;
  const ExtraDataTest& test;
  int kind() const { return s.c.VID; }
  int stac() const { return s.c.VIDSTAC; }
  bool tested(int kind, int first, int last, const std::vector<int>& places) const {
    // A test that was not supplied counts as no data found.
    return test && test(kind, first, last, places);
  }
  bool data(int kind, int first, int last, const std::vector<int>& places) const {
    // With all territories the data are taken as present and the test is not run.
    return all || tested(kind, first, last, places);
  }
};

bool extra_2015(const ExtraRule& r) {
  return r.kind() == 2 && r.s.nend >= 11 && r.stac() != 3 && r.s.c.VIDTAR != 8;
}

bool extra_2016(const ExtraRule& r) {
  const int e = r.s.nend;
  // A run ending in October asks for four kinds of stay only; from November on all but 8 and 9
  // qualify.
  return r.kind() == 2 && ((e == 10 && in(r.stac(), {0, 1, 4, 5})) || (e >= 11 && !in(r.stac(), {8, 9})));
}

bool extra_2017(const ExtraRule& r) {
  const int b = r.s.nbeg, e = r.s.nend;
  // The later the run ends, the more kinds of stay qualify. The data are looked for from April at
  // the earliest, so a run of months 2 to 9 tests months 4 to 9.
  const bool hospital = r.kind() == 2 &&
                        (e >= 10 || (e >= 8 && e <= 9 && r.stac() != 2) || (e >= 4 && e <= 7 && in(r.stac(), {0, 1, 4}))) &&
                        r.data(2, std::max(4, b), e, {5, 14});
  const bool outpatient = in(r.kind(), {1, 16}) && e >= 10 && r.stac() <= 1 && r.data(1, std::max(10, b), e, {1, 2});
  return hospital || outpatient;
}

bool extra_2018(const ExtraRule& r) {
  const int b = r.s.nbeg, e = r.s.nend;
  const bool hospital = r.kind() == 2 && (e >= 6 || in(r.stac(), {0, 1, 4})) && r.data(2, b, e, {5, 14});
  // Only February to April count for outpatient care. The run must overlap them, and the test is
  // cut to the overlap: months 1 to 6 test 2 to 4.
  const bool outpatient = in(r.kind(), {1, 16, 17, 19}) && e >= 2 && b <= 4 && r.stac() <= 1 &&
                          r.data(1, std::max(2, b), std::min(4, e), {1, 2});
  return hospital || outpatient;
}

bool extra_2019(const ExtraRule& r) {
  return r.kind() == 2 && (r.s.nend >= 6 || in(r.stac(), {0, 1, 4})) && r.data(2, r.s.nbeg, r.s.nend, {5, 14});
}

bool extra_2020(const ExtraRule& r) {
  const int b = r.s.nbeg, e = r.s.nend;
  const bool hospital = r.kind() == 2 && (e >= 8 || in(r.stac(), {0, 1, 4})) && r.data(2, b, e, {5, 14});
  const bool outpatient =
      in(r.kind(), {1, 16, 18, 19}) && e >= 11 && in(r.stac(), {0, 3}) && r.data(1, std::max(11, b), e, {7});
  return hospital || outpatient;
}

bool extra_from_2021(const ExtraRule& r) {
  const int y = r.s.year, b = r.s.nbeg, e = r.s.nend;
  const std::string end = r.s.period_end();
  // From 2023 the all-territories flag suffices only for stays 0 and 3. For the others, data must
  // actually be found, and that test is tried even when the flag is set.
  const bool hospital = in(r.kind(), {2, 15}) &&
                        ((r.all && (y < 2023 || in(r.stac(), {0, 3}))) || r.tested(2, b, e, {5, 14}));
  // Kind 17 joins for runs of 2023 ending in November or later and for runs ending in April 2024
  // or later; one ending in March 2024 does not qualify.
  const bool kind_ok = in(r.kind(), {1, 16, 18, 19}) || (r.kind() == 15 && y >= 2022) ||
                       (r.kind() == 17 && (end >= "202404" || (y == 2023 && e >= 11)));
  const bool late = (y == 2023 || y == 2024) && e >= 11;
  const bool stac_ok = in(r.stac(), {0, 3}) || (late && in(r.stac(), {1, 4}));
  // The places searched widen with time: 7 alone in 2021, 6 added from 2022, and 1 for runs ending
  // in April 2024 or later.
  const std::vector<int> places = end >= "202404" ? std::vector<int>{7, 6, 1}
                                  : y >= 2022     ? std::vector<int>{7, 6}
                                                  : std::vector<int>{7};
  const bool outpatient = kind_ok && stac_ok && r.data(1, b, e, places);
  const bool ambulance =
      r.kind() == 4 && y == 2024 && e >= 11 && in(r.s.c.VIDPF, {2, 3}) && r.data(4, b, e, {20});
  return hospital || outpatient || ambulance;
}

// The rule of each year (the last row whose year is not later than the run's).
struct ExtraYear {
  int from;
  bool (*rule)(const ExtraRule&);
};
// Rows must stay in ascending order of year because the last match wins. Year 2023 takes the 2021
// rule, and a year before 2015 finds none, so nothing is asked.
const ExtraYear kExtraYears[] = {{2015, extra_2015}, {2016, extra_2016}, {2017, extra_2017}, {2018, extra_2018},
                                 {2019, extra_2019}, {2020, extra_2020}, {2021, extra_from_2021}};

}  // namespace

bool form6_extra_financing_asked(const Form6Setup& s, bool all_territories, const ExtraDataTest& data_test) {
  bool (*rule)(const ExtraRule&) = nullptr;
  for (const ExtraYear& y : kExtraYears)
    if (s.year >= y.from) rule = y.rule;
  return rule != nullptr && rule(ExtraRule{s, all_territories, data_test});
}

bool attachment_view_refused(const Form6Setup& s, const app::AppSettings& settings) {
  if (s.c.VIDATT < 2 || s.c.VIDATT > 4) return false;
  const std::string period = s.period_begin();
  // The first month of the run decides. The upper limit applies only before 2013 and only when it
  // is set; later years are checked against the lower limit alone.
  return period < settings.CBEGATTACH || (s.year < 2013 && !settings.CENDATTACH.empty() && period > settings.CENDATTACH);
}

std::string attachment_refusal_message(int view) {
  static const std::string_view labels[] = {"МО всем гражданам (по перс.учету)"_cp,
                                            "всеми МО области гражданам,прикрепл.к МО-ФД(пилотам)"_cp,
                                            "МО в качестве МО-И гражданам,прикрепл.к МО-И(не пилотам)"_cp,
                                            "МО в качестве МО-И гражданам,прикрепл.к МО-ФД(пилотам)"_cp};
  // A view outside 1 to 4 gives an empty label instead of reading past the array.
  const std::string_view label = view >= 1 && view <= 4 ? labels[view - 1] : std::string_view();
  return std::string("Сообщение| Извините, отчет по мед.услугам, оказанным|"_cp) + std::string(label) +
         std::string("|можно посмотреть только с декабря 2009г. по декабрь 2010г."_cp);
}

std::string extra_financing_question(int year, int nend) {
  if (year == 2015) return std::string("Запрос|Включать в отчет доп.лек.обеспечение за счет средств НСЗ ФФОМС ?"_cp);
  std::string q("Запрос|Включать данные о доп.финансировании из средств МБТ субъекта"_cp);
  if (year == 2024 && nend >= 11) q += "/ФФОМС"_cp;
  return q + " ?";
}

bool ask_extra_financing(screen::UserDialog& d, int year, int nend) {
  return d.ask(extra_financing_question(year, nend), kYesNo, 2, 2) == 1;
}

bool resubmission_asked(const Form6Setup& s) {
  // Paraclinic care is asked about only from 2020, the other kinds already from 2016.
  const bool years = s.year >= 2020 || (s.year >= 2016 && s.c.VID != kF6Paraclinic);
  // A run ending in January is never asked. With VIDMZ 1 the run must also span more than one
  // month.
  return years && s.nend != 1 && (s.c.VIDMZ == 2 || (s.c.VIDMZ == 1 && s.nbeg != s.nend));
}

bool ask_resubmission(screen::UserDialog& d, int vidmz) {
  const std::string q = std::string("Запрос|"_cp) + std::string(vidmz == 2 ? "Исключить"_cp : "Учитывать"_cp) +
                        std::string(" повторно поданные объемы МП,|снятые ранее с оплаты по причине превышения МЗ?"_cp);
  // The result is true for any answer but yes. Its meaning follows the question: with vidmz 2,
  // answering yes to "Исключить" returns false, and resubmission_title then says "исключены".
  return d.ask(q, kYesNo, 2, 2) != 1;
}

std::string resubmission_title(int vidmz, bool no_resubmission) {
  std::string_view word;
  if (vidmz == 2) word = no_resubmission ? "включены"_cp : "исключены"_cp;
  else word = no_resubmission ? "не учтены"_cp : "учтены"_cp;
  return "(" + std::string(word) +
         std::string(" повторно поданные объемы МП, снятые ранее с оплаты по причине превышения МЗ)"_cp);
}

bool ask_all_insurers(screen::UserDialog& d) {
  return d.ask("Запрос|Посмотрим финансирование ч/з ВСЕ СМО?"_cp, kYesNo, 1, 1) == 1;
}

Form6Answers ask_form6_questions(screen::UserDialog& d, const Form6Setup& s, const app::AppSettings& settings,
                                 bool extra_condition) {
  Form6Answers a;
  // A refusal ends the dialogue at once: no question follows, and the other answers keep their
  // defaults.
  if (attachment_view_refused(s, settings)) {
    d.tell(attachment_refusal_message(s.c.VIDATT));
    a.refused = true;
    return a;
  }
  if (extra_condition) a.extra = ask_extra_financing(d, s.year, s.nend);
  if (resubmission_asked(s)) {
    // Recorded separately, because no_resubmission alone cannot tell an answer from a question
    // that was not put.
    a.asked_resubmission = true;
    a.no_resubmission = ask_resubmission(d, s.c.VIDMZ);
  }
  if (s.c.VIDFIN == 1) a.all_insurers = ask_all_insurers(d);
  return a;
}

}  // namespace lorgis::forms
