// The questions form 4 asks before it reads anything, in their fixed order.
#include <algorithm>
#include <initializer_list>

#include "forms/form4/form4.h"
#include "text/cp866.h"
#include "xbase/numbers.h"

namespace lorgis::forms {

// Always year then a two-digit month, as in "202404", so that plain string comparison orders
// periods correctly.
std::string Form4Setting::period_end() const { return std::to_string(year) + xbase::strzero(NEND, 2, 0); }

namespace {

bool in(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// "~Да|~Нет ": 1 yes, 2 no.
constexpr int kYes = 1;
constexpr int kNo = 2;

// Any result other than button 1 counts as no. The two numbers are the button preselected and the
// answer taken on Esc.
bool ask_yes(screen::UserDialog& d, const std::string& text, int default_button, int esc_answer) {
  return d.ask(text, "~Да|~Нет "_cp, default_button, esc_answer) == kYes;
}

// The extra-financing condition of one year (the last row whose year is
// not later than the year of work holds from then on).
struct ExtraFinancingRule {
  int year;
  // A plain function pointer, so the rules below cannot capture anything and must read all they
  // need from s.
  bool (*holds)(const Form4Setting& s);
};

// Looks for kinds 5 and 14 from the given first month to the end of the period.
bool hospital_kind(const Form4Setting& s, int first) { return s.has_kind(2, first, s.NEND, {5, 14}); }

// Rows must stay in ascending order of year, because extra_financing_asked keeps the last one that
// fits. The rules do not add up: a year's row has to state its whole condition.
const ExtraFinancingRule kExtraFinancing[] = {
    {2015, [](const Form4Setting& s) { return s.VID == 2 && s.NEND >= 11 && s.VIDSTAC != 3; }},
    {2016,
     [](const Form4Setting& s) {
       // A period ending in October is asked for four VIDSTAC values only; from November on, for
       // everything but 8 and 9.
       return in(s.VID, {2, 13}) &&
              ((s.NEND == 10 && in(s.VIDSTAC, {0, 1, 4, 5})) || (s.NEND >= 11 && !in(s.VIDSTAC, {8, 9})));
     }},
    {2017,
     [](const Form4Setting& s) {
       // The set of VIDSTAC values widens with the last month: from April 0, 1 and 4, from August
       // everything but 2, from October all. Below the top level the period must also hold a
       // hospital kind, looked for no earlier than April.
       return in(s.VID, {2, 13}) &&
              (s.NEND >= 10 || (s.NEND >= 8 && s.VIDSTAC != 2) || (s.NEND >= 4 && in(s.VIDSTAC, {0, 1, 4}))) &&
              (s.top() || hospital_kind(s, std::max(4, s.NBEG)));
     }},
    {2018,
     [](const Form4Setting& s) {
       const bool hospital = in(s.VID, {2, 13}) && (s.NEND >= 6 || in(s.VIDSTAC, {0, 1, 4})) &&
                             (s.top() || hospital_kind(s, s.NBEG));
       // The outpatient part concerns February to April, so the period has to overlap those months
       // and the search is clipped to them: January to June looks at months 2 to 4.
       const bool outpatient =
           in(s.VID, {1, 17}) && s.NEND >= 2 && s.NBEG <= 4 && in(s.VIDSTAC, {0, 1}) &&
           (s.top() || s.has_kind(1, std::max(2, s.NBEG), std::min(4, s.NEND), {1, 2}));
       return hospital || outpatient;
     }},
    {2019,
     [](const Form4Setting& s) {
       return in(s.VID, {2, 13}) && (s.NEND >= 6 || in(s.VIDSTAC, {0, 1, 4})) && (s.top() || hospital_kind(s, s.NBEG));
     }},
    {2020,
     [](const Form4Setting& s) {
       // Before August the hospital part is limited to VIDSTAC 0, 1 and 4; the outpatient part
       // starts in November.
       const bool hospital = in(s.VID, {2, 13}) && (s.NEND >= 8 || in(s.VIDSTAC, {0, 1, 4})) &&
                             (s.top() || hospital_kind(s, s.NBEG));
       const bool outpatient = in(s.VID, {1, 13, 18}) && s.NEND >= 11 && in(s.VIDSTAC, {0, 3}) &&
                               (s.top() || s.has_kind(1, std::max(11, s.NBEG), s.NEND, {7}));
       return hospital || outpatient;
     }},
    {2021,
     [](const Form4Setting& s) {
       // As the last row this one also serves all later years, and so it tests the year and the
       // period itself.
       const std::string pe = s.period_end();
       // At the top level VIDSTAC does not matter until 2023 and must be 0 or 3 from then on. The
       // hospital_kind branch ignores VIDSTAC in any year.
       const bool hospital = in(s.VID, {2, 13, 15}) &&
                             ((s.top() && (s.year < 2023 || in(s.VIDSTAC, {0, 3}))) || hospital_kind(s, s.NBEG));
       const bool outpatient_kind =
           in(s.VID, {1, 13, 18}) || (s.VID == 17 && pe >= "202404") || (s.VID == 15 && s.year >= 2022);
       // The places grow with time: 7 alone in 2021, 6 added from 2022, 1 from April 2024. The
       // latest period is tested first because it also satisfies the year test.
       const std::vector<int> places = pe >= "202404" ? std::vector<int>{7, 6, 1}
                                       : s.year >= 2022 ? std::vector<int>{7, 6}
                                                        : std::vector<int>{7};
       const bool outpatient = outpatient_kind && in(s.VIDSTAC, {0, 3}) &&
                               (s.top() || s.has_kind(1, s.NBEG, s.NEND, places));
       return hospital || outpatient;
     }},
};

std::string extra_financing_question(const Form4Setting& s) {
  if (s.year == 2015) return std::string("Запрос|Включать в отчет доп.лек.обеспечение за счет средств НСЗ ФФОМС ?"_cp);
  // The suffix appears only when the period ends in December 2024.
  return std::string("Запрос|Включать данные о доп.финансировании из средств МБТ субъекта"_cp) +
         std::string(s.year == 2024 && s.NEND == 12 ? "/ФФОМС"_cp : "") + " ?";
}

bool resubmission_asked(const Form4Setting& s) {
  // From 2016 VID 3 is left out, from 2020 no VID is. A period ending in January is never asked
  // about, and VIDMZ 1 needs a period of more than one month.
  return ((s.year >= 2016 && s.VID != 3) || s.year >= 2020) && s.NEND != 1 &&
         (s.VIDMZ == 2 || (s.VIDMZ == 1 && s.NBEG != s.NEND));
}

std::string resubmission_text(int vidmz, bool by_default) {
  // The default means opposite things: with VIDMZ 2 the resubmitted volumes are included unless
  // the user says otherwise, with the other value they are left out.
  const std::string_view how = vidmz == 2 ? (by_default ? "включены"_cp : "исключены"_cp)
                               : (by_default ? "не учтены"_cp : "учтены"_cp);
  return "(" + std::string(how) + std::string(" повторно поданные объемы МП, снятые ранее с оплаты по причине превышения МЗ)"_cp);
}

}  // namespace

// Years before 2015 find no rule, and the question is not asked.
bool extra_financing_asked(const Form4Setting& s) {
  const ExtraFinancingRule* rule = nullptr;
  for (const ExtraFinancingRule& r : kExtraFinancing)
    if (r.year <= s.year) rule = &r;
  return rule != nullptr && rule->holds(s);
}

std::string specialists_middle(int vid, int year, const std::string& period_end) {
  // The comparison is strict, so VID 11 gets the longer wording from June 2019. studies_middle
  // repeats this condition, and the two have to change together.
  const bool counted = (vid == 11 && period_end > "201905") || (vid == 12 && year >= 2020);
  return std::string(counted ? ", учитываемые в отчетах по АПМП,"_cp : "");
}

std::string studies_middle(int vid, int year, const std::string& period_end) {
  const bool counted = (vid == 11 && period_end > "201905") || (vid == 12 && year >= 2020);
  return std::string(counted ? " и осмотры, не учитываемые в отчетах по АПМП,"_cp : "");
}

// A question that does not apply leaves its answer at the default of Form4Answers. The order of
// the blocks is the order in which the user sees the questions.
Form4Answers form4_questions(const Form4Setting& s, screen::UserDialog& d) {
  Form4Answers a;
  const std::string pe = s.period_end();
  const bool kinds_1_2_15 = in(s.VID, {1, 2, 15});
  if (s.year >= 2014 && kinds_1_2_15 && !in(s.VIDSTAC, {2, 3, 7, 8}))
    a.no_index = ask_yes(
        d, std::string("Запрос|Показывать суммы без коэффициентов индексации в стационарах всех типов?"_cp), kNo, kNo);
  // PROFIL 2 includes dialysis without asking, and PROFIL 0 skips the question and keeps the
  // default.
  if (pe >= "201610" && kinds_1_2_15) {
    if (s.PROFIL == 2)
      a.dialysis = true;
    else if (s.PROFIL != 0)
      a.dialysis = ask_yes(d, std::string("Запрос|Включать в оплату койки услуги диализа?"_cp), kYes, kYes);
  }
  if (extra_financing_asked(s)) a.extra_fin = ask_yes(d, extra_financing_question(s), kNo, kNo);
  if (resubmission_asked(s)) {
    const std::string text = std::string("Запрос|"_cp) + std::string(s.VIDMZ == 2 ? "Исключить"_cp : "Учитывать"_cp) +
                             std::string(" повторно поданные объемы МП,|снятые ранее с оплаты по причине превышения МЗ?"_cp);
    // The answer is negated: yes departs from the default, no or Esc keeps it. The text is built
    // from the result so that it describes what was chosen.
    a.resubmitted_default = !ask_yes(d, text, kNo, kNo);
    a.resubmitted_text = resubmission_text(s.VIDMZ, a.resubmitted_default);
  }
  // Only a no leads to the choice of one insurer. If none is picked, the answers come back
  // incomplete with abandoned set, so the caller must test that before using the rest.
  if (s.VIDFIN == 1 && !ask_yes(d, std::string("Запрос|Посмотрим финансирование ч/з ВСЕ СМО?"_cp), kYes, kYes)) {
    const std::optional<int> smo = s.pick_insurer();
    if (!smo) {
      a.abandoned = true;
      return a;
    }
    a.smo = *smo;
  }
  if (s.VID == 2 && s.VIDTAR == 2 && !s.VIEWSPEC)
    a.expand_mes = ask_yes(d, std::string("Запрос|Модели по МЭС раскрывать ?"_cp), kYes, kYes);
  if (s.VID == 11 || s.VID == 12) {
    a.specialists = ask_yes(d,
                            std::string("Запрос|Осмотры специалистами"_cp) + specialists_middle(s.VID, s.year, pe) +
                                std::string(" показывать ?"_cp),
                            kNo, kNo);
    // Studies are offered only after a yes to the specialists, for VID 11 from May 2015 and for
    // VID 12 from 2018.
    if (a.specialists && ((s.VID == 11 && pe >= "201505") || (s.VID == 12 && s.year >= 2018)))
      a.studies = ask_yes(d,
                          std::string("Запрос|Исследования"_cp) + studies_middle(s.VID, s.year, pe) +
                              std::string(" показывать?"_cp),
                          kNo, kNo);
  }
  return a;
}

}  // namespace lorgis::forms
