/*
 * Decides which questions precede a form 6 run, words them and collects the answers.
 * ask_form6_questions() drives the rest: it first checks the attachment view against the permitted
 * period and, on refusal, tells the user and returns before asking anything. The later questions
 * depend on the setup and the caller's flag, and an answer not asked for keeps its default.
 */
#include "forms/form6_questions.h"

#include "text/cp866.h"

namespace lorgis::forms {

namespace {
const std::string_view kYesNo = "~Да|~Нет "_cp;
}

bool attachment_view_refused(const Form6Setup& s, const app::AppSettings& settings) {
  if (s.c.VIDATT < 2 || s.c.VIDATT > 4) return false;
  const std::string period = s.period_begin();
  // The end bound applies only to years before 2013 and only when it is set; the start bound
  // applies to every year.
  return period < settings.CBEGATTACH || (s.year < 2013 && !settings.CENDATTACH.empty() && period > settings.CENDATTACH);
}

std::string attachment_refusal_message(int view) {
  static const std::string_view labels[] = {"МО всем гражданам (по перс.учету)"_cp,
                                            "всеми МО области гражданам,прикрепл.к МО-ФД(пилотам)"_cp,
                                            "МО в качестве МО-И гражданам,прикрепл.к МО-И(не пилотам)"_cp,
                                            "МО в качестве МО-И гражданам,прикрепл.к МО-ФД(пилотам)"_cp};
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
  // Only the first choice, "Да", counts as consent; any other result means no.
  return d.ask(extra_financing_question(year, nend), kYesNo, 2, 2) == 1;
}

bool resubmission_asked(const Form6Setup& s) {
  const bool years = s.year >= 2020 || (s.year >= 2016 && s.c.VID != kF6Paraclinic);
  // With VIDMZ 1 the report must span several months: months 3 to 3 are not asked about, 1 to 3
  // are.
  return years && s.nend != 1 && (s.c.VIDMZ == 2 || (s.c.VIDMZ == 1 && s.nbeg != s.nend));
}

bool ask_resubmission(screen::UserDialog& d, int vidmz) {
  const std::string q = std::string("Запрос|"_cp) + std::string(vidmz == 2 ? "Исключить"_cp : "Учитывать"_cp) +
                        std::string(" повторно поданные объемы МП,|снятые ранее с оплаты по причине превышения МЗ?"_cp);
  // The result is true when the user did not choose "Да". For vidmz 2 the question is whether to
  // exclude, so true there means the volumes stay included, and resubmission_title() words it that
  // way.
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
  if (attachment_view_refused(s, settings)) {
    d.tell(attachment_refusal_message(s.c.VIDATT));
    a.refused = true;
    return a;
  }
  if (extra_condition) a.extra = ask_extra_financing(d, s.year, s.nend);
  if (resubmission_asked(s)) {
    a.asked_resubmission = true;
    a.no_resubmission = ask_resubmission(d, s.c.VIDMZ);
  }
  if (s.c.VIDFIN == 1) a.all_insurers = ask_all_insurers(d);
  return a;
}

}  // namespace lorgis::forms
