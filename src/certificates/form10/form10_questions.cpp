// The questions asked before form 10 runs and the title and caption texts
// that follow from the answers.
#include "certificates/form10/form10_questions.h"

#include <algorithm>
#include <initializer_list>

#include "text/cp866.h"

namespace lorgis::certificates {

namespace {

// Settles form 10's options before its run. ask_form10 puts the questions in a fixed order,
// because the answer on paraclinic care feeds the test of whether additional financing is offered.
// That test picks one rule by the report year; the rules combine the kind of care, the months and
// VIDSTAC, and from 2017 may also ask the data probe, so that a question with no data behind it is
// left out. The refusal text and the side captions depend on their arguments alone and can be
// built apart from the questions.
bool one_of(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// The month is padded to two digits, so (2024, 4) gives "202404" and comparing periods as strings
// follows the calendar.
std::string period_of(int year, int month) {
  return std::to_string(year) + (month < 10 ? "0" : "") + std::to_string(month);
}

std::string end_period(const Form10Ask& a) { return period_of(a.year, a.nend); }

// A question with "~Да|~Нет " starting on "Нет"; Esc counts as "Нет".
bool yes(screen::UserDialog& d, const std::string& text) {
  return d.ask(text, "~Да|~Нет "_cp, 2, 2) == 1;
}

// Data of a kind in the months of the report, for form 10.
bool has(const Form10DataProbe& data, int kind, int first, int last, const std::vector<int>& places) {
  // An empty probe counts as no data instead of being called, which would throw.
  return data && data(10, kind, first, last, places);
}

bool offered_2015(const Form10Ask& a) {
  return a.nend >= 11 && one_of(a.vid, {2, 14, 10}) && a.vidstac != 3 && a.vidtar != 8;
}

bool offered_2016(const Form10Ask& a) {
  return one_of(a.vid, {2, 14, 10}) && ((a.nend == 10 && one_of(a.vidstac, {0, 1, 4, 5})) ||
                                        (a.nend >= 11 && !one_of(a.vidstac, {8, 9})));
}

bool offered_2017(const Form10Ask& a, const Form10DataProbe& data) {
  const bool t2 = a.typ == 2;
  // The later the report ends, the more VIDSTAC values qualify: an end in May admits 0, 1 and 4,
  // in August all but 2, from October all. The probe starts no earlier than April, so January to
  // May is probed for April and May only. TYP 2 skips the probe.
  if (one_of(a.vid, {2, 10, 14}) &&
      (a.nend >= 10 || (a.nend >= 8 && a.vidstac != 2) || (a.nend >= 4 && one_of(a.vidstac, {0, 1, 4}))) &&
      (t2 || has(data, 2, std::max(4, a.nbeg), a.nend, {5, 14})))
    return true;
  return one_of(a.vid, {1, 10, 14}) && a.nend >= 10 && one_of(a.vidstac, {0, 1, 4}) &&
         (t2 || has(data, 1, std::max(10, a.nbeg), a.nend, {1, 2}));
}

// The hospital rule of 2018 to 2020 (with its month).
bool hospital_rule(const Form10Ask& a, const Form10DataProbe& data, int month) {
  // From `month` on every VIDSTAC qualifies, before it only 0, 1 and 4. The probe still covers all
  // the report's months, not just those from `month`.
  return one_of(a.vid, {2, 10, 14}) && (a.nend >= month || one_of(a.vidstac, {0, 1, 4})) &&
         (a.typ == 2 || has(data, 2, a.nbeg, a.nend, {5, 14}));
}

bool offered_2018(const Form10Ask& a, const Form10DataProbe& data) {
  // The polyclinic part needs the report to overlap February to April, and only the overlap is
  // probed: January to March asks about February and March.
  return hospital_rule(a, data, 6) ||
         (one_of(a.vid, {1, 10, 14}) && a.nend >= 2 && a.nbeg <= 4 && one_of(a.vidstac, {0, 1, 4}) &&
          (a.typ == 2 || has(data, 1, std::max(2, a.nbeg), std::min(4, a.nend), {1, 2})));
}

bool offered_2020(const Form10Ask& a, bool paraclinic, const Form10DataProbe& data) {
  const bool t2 = a.typ == 2;
  return hospital_rule(a, data, 8) ||
         (one_of(a.vid, {1, 2, 14}) && paraclinic && a.nend >= 4 && one_of(a.vidstac, {0, 3}) &&
          (t2 || has(data, 3, std::max(4, a.nbeg), a.nend, {10}))) ||
         (one_of(a.vid, {1, 10, 14}) && a.nend >= 11 && one_of(a.vidstac, {0, 3}) &&
          (t2 || has(data, 1, std::max(11, a.nbeg), a.nend, {7})));
}

bool offered_from_2021(const Form10Ask& a, bool paraclinic, const Form10DataProbe& data) {
  const bool t2 = a.typ == 2;
  // From 2023 TYP 2 no longer skips the probe when VIDSTAC is 0 or 3; the hospital data must then
  // exist there too.
  if (one_of(a.vid, {2, 10, 14}) &&
      ((t2 && (a.year < 2023 || !one_of(a.vidstac, {0, 3}))) || has(data, 2, a.nbeg, a.nend, {5, 14})))
    return true;
  if (one_of(a.vid, {1, 2, 14}) && paraclinic && one_of(a.vidstac, {0, 3}) &&
      (t2 || has(data, 3, a.nbeg, a.nend, {10})))
    return true;
  // The end period alone picks the places, for all months probed: a report of January to April
  // 2024 looks in place 1 for January as well.
  const std::vector<int> places = end_period(a) >= "202404" ? std::vector<int>{7, 6, 1}
                                  : a.year >= 2022          ? std::vector<int>{7, 6}
                                                            : std::vector<int>{7};
  if (one_of(a.vid, {1, 10, 14}) &&
      (one_of(a.vidstac, {0, 3}) || ((a.year == 2023 || a.year == 2024) && a.nend >= 11 && one_of(a.vidstac, {1, 4}))) &&
      (t2 || has(data, 1, a.nbeg, a.nend, places)))
    return true;
  // This asks about form 6, while has() is fixed to form 10, so the empty probe has to be tested
  // here.
  return a.year == 2024 && one_of(a.vid, {4, 10, 14}) && a.nend >= 11 &&
         (t2 || (data && data(6, 4, a.nbeg, a.nend, {20})));
}

}  // namespace

bool additional_financing_offered(const Form10Ask& a, bool paraclinic, const Form10DataProbe& data) {
  switch (a.year) {
    case 2015: return offered_2015(a);
    case 2016: return offered_2016(a);
    case 2017: return offered_2017(a, data);
    case 2018: return offered_2018(a, data);
    case 2019: return hospital_rule(a, data, 6);
    case 2020: return offered_2020(a, paraclinic, data);
    // Years before 2015 also land here and are never offered the financing.
    default: return a.year > 2020 && offered_from_2021(a, paraclinic, data);
  }
}

Form10Flags ask_form10(screen::UserDialog& dialog, const Form10Ask& a, const Form10DataProbe& data) {
  Form10Flags f;
  // Before 2013 sub-rows are on without a question; later they need a yes.
  f.subrows = a.year < 2013;
  const std::string period = end_period(a);
  if (a.year >= 2013 &&
      ((one_of(a.vid, {1, 14}) && (a.vidatt == 2 || a.year >= 2020)) || (a.vid == 2 && period >= "202004"))) {
    if (a.typ == 0 && a.vidatt == 2 && yes(dialog, std::string("Запрос|Данные по МО-Исполнителям расскрывать?"_cp)))
      f.subrows = true;
    if (a.vid == 14 || (a.vid == 1 && a.year >= 2020) || (a.vid == 2 && period >= "202004" && one_of(a.vidstac, {0, 3})))
      f.paraclinic = yes(dialog, std::string("Запрос|Данные по "_cp) +
                                     std::string(a.year >= 2020 ? "параклинике"_cp : "КТ, МРТ"_cp) +
                                     std::string(" включать в Справку?"_cp));
  }
  // Where the question was not put, the flag still holds its default of true. It must be cleared
  // before the financing test below, which reads it.
  if (a.year >= 2020 && ((a.vid == 2 && !one_of(a.vidstac, {0, 3})) || a.vid == 4 || a.vid == 10))
    f.paraclinic = false;
  if (additional_financing_offered(a, f.paraclinic, data)) {
    const std::string text =
        a.year == 2015 ? std::string("Запрос|Включать в справку доп.лек.обеспечение за счет средств НСЗ ФФОМС ?"_cp)
                       : std::string("Запрос|Включать данные о доп.финансировании из средств МБТ субъекта"_cp) +
                             ((a.year == 2023 || a.year == 2024) && a.nend >= 11 ? "/" + std::string("ФФОМС"_cp) : "") +
                             " ?";
    f.additional = yes(dialog, text);
  }
  if (((a.year >= 2016 && a.vid != 3) || a.year >= 2020) && a.nend != 1 &&
      (a.vidmz == 2 || (a.vidmz == 1 && a.nbeg != a.nend))) {
    const bool answered_yes =
        yes(dialog, std::string("Запрос|"_cp) + std::string(a.vidmz == 2 ? "Исключить"_cp : "Учитывать"_cp) +
                        std::string(" повторно поданные объемы МП,|снятые ранее с оплаты по причине превышения МЗ?"_cp));
    // A yes clears the flag under both wordings, though it means "exclude" for VIDMZ 2 and "count"
    // for VIDMZ 1, so the flag can only be read together with VIDMZ.
    f.resubmitted_rule = !answered_yes;
    const std::string_view state = a.vidmz == 2 ? (answered_yes ? "исключены"_cp : "включены"_cp)
                                                : (answered_yes ? "учтены"_cp : "не учтены"_cp);
    f.resubmitted_title = "(" + std::string(state) +
                          std::string(" повторно поданные объемы МП, снятые ранее с оплаты по причине превышения МЗ)"_cp);
  }
  return f;
}

std::string attachment_refusal(const Form10Ask& a, const std::string& first_attach, const std::string& last_attach) {
  if (a.vidatt <= 1) return {};
  const std::string first = period_of(a.year, a.nbeg);
  // Only the first month is tested. With a window of "200912" to "201012", a report starting in
  // March 2012 is refused, since "201203" is greater; from 2013 the upper bound is ignored. An
  // empty `last_attach` means no end.
  const bool outside = first < first_attach || (a.year < 2013 && !last_attach.empty() && first > last_attach);
  if (!outside) return {};
  static constexpr std::string_view kFrom2013[] = {
      "МО всем гражданам (по перс.учету) "_cp, "МО с учетом МП, оказанной МО-Исполнителями"_cp,
      "МО в качестве МО-И гражданам,не прикрепл.к МО-ФД"_cp, "МО в качестве МО-И гражданам,прикрепл.к МО-ФД"_cp};
  static constexpr std::string_view kBefore2013[] = {
      "МО всем гражданам (по перс.учету)"_cp, "всеми МО области гражданам,прикрепл.к МО-ФД(пилотам)"_cp,
      "МО в качестве МО-И гражданам,прикрепл.к МО-И(не пилотам)"_cp,
      "МО в качестве МО-И гражданам,прикрепл.к МО-ФД(пилотам)"_cp};
  // The clamp keeps the index within the four labels should VIDATT exceed 4; VIDATT 2 gives index
  // 1.
  const int i = std::clamp(a.vidatt, 1, 4) - 1;
  const std::string_view label = a.year >= 2013 ? kFrom2013[i] : kBefore2013[i];
  // The months named are those of the first attachment reports, whatever
  // the installation's window.
  return std::string("Сообщение| Извините, отчет по мед.услугам, оказанным|"_cp) + std::string(label) +
         std::string("|можно посмотреть только с декабря 2009г. по декабрь 2010г."_cp);
}

SideCaptions side_captions(const Form10Ask& a) {
  // The end month decides: a report of January to May 2015 gets these captions, one ending in
  // April does not.
  if (end_period(a) >= "201505" && a.year < 2020 && a.vid == 14 && a.vidatt == 2)
    return {std::string("МО-ФД (МО-Заказчик)"_cp), std::string("МО-Исп для МО-ФД(МО-Зак)"_cp)};
  return {std::string("МО-Фондодержатель"_cp),
          std::string(a.vidatt == 2 ? "МО-Исполнители для МО-ФД"_cp : "МО-Исполнитель"_cp)};
}

}  // namespace lorgis::certificates
