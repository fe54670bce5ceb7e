// PTITLE1: the title lines of form 4 below the common title of the forms.
#include "forms/form4/form4.h"
#include "text/cp866.h"

namespace lorgis::forms {

namespace {

using S = std::string;

// Joins two independent choices into one bracketed line, and gives an empty string when both are
// 0. VIDFMBA 2 with VIDCATEG 3 gives "(По тарифам для ФМБА III уровня оказания мед.помощи)".
S fmba_category(const Form4TitleChoices& c) {
  if (c.VIDFMBA == 0 && c.VIDCATEG == 0) return {};
  S t;
  if (c.VIDFMBA != 0) t = S("По тарифам для "_cp) + S(c.VIDFMBA == 2 ? "ФМБА"_cp : "всех МО(кроме ФМБА)"_cp);
  static const char* const kLevels[] = {" I", " II", " III", " IV"};
  if (c.VIDCATEG >= 1 && c.VIDCATEG <= 4) {
    // Without a VIDFMBA choice the level still needs an opening phrase to attach to.
    if (t.empty()) t = S("По тарифам для МО"_cp);
    t += S(kLevels[c.VIDCATEG - 1]) + S(" уровня оказания мед.помощи"_cp);
  }
  return "(" + t + ")";
}

S reanimation_stay(const Form4TitleChoices& c) {
  if ((c.VID != 2 && c.VID != 13) || c.VIDLONG_R <= 0 || c.ALONG_R == nullptr) return {};
  // VIDLONG_R counts from 1, so a value equal to the list's size is still valid and picks the last
  // entry.
  if (static_cast<std::size_t>(c.VIDLONG_R) > c.ALONG_R->size()) return {};
  const S& text = (*c.ALONG_R)[static_cast<std::size_t>(c.VIDLONG_R) - 1];
  // The first nine entries are completed by the lead-in; from the tenth on the text stands alone
  // in the brackets.
  if (c.VIDLONG_R <= 9) return S("(со сроком пребывания в реанимации "_cp) + text + ")";
  return "(" + text + ")";
}

S breakdown(const Form4TitleChoices& c) {
  const bool applies = c.VID == 1 || c.VID == 15 || c.VID == 17 || c.VID == 18 ||
                       (c.VID == 2 && c.VIDSTAC != 2 && c.VIDSTAC != 7 && c.VIDSTAC != 8);
  // The range check also protects the kNames lookup below, which uses PROFIL - 1.
  if (c.PROFIL < 1 || c.PROFIL > 5 || !applies) return {};
  static const std::string_view kNames[] = {"профилям МЗ"_cp, "профилям МП (V002)"_cp,
                                            "тарифам ГЛАВФОНД без указания % оплаты"_cp, "КПГ"_cp, "КПГ/КСГ"_cp};
  S t = S("(по "_cp) + S(kNames[c.PROFIL - 1]);
  if (c.VID == 1 && c.PROFIL >= 4)
    t += S(" в стац.при пол-ке и по тарифам ГЛАВФОНД без указания % оплаты в пол-ке"_cp);
  return t + ")";
}

S studies(const Form4TitleChoices& c, const Form4Answers& a) {
  // period_end is compared with a year-and-month value written in six digits, so "201412" sorts
  // before "201505".
  if (!((c.VID == 11 && c.period_end >= "201505") || (c.VID == 12 && c.year >= 2018))) return {};
  return S("(Исследования"_cp) + studies_middle(c.VID, c.year, c.period_end) +
         S(a.studies ? " включены)"_cp : " исключены)"_cp);
}

S extra_financing(const Form4TitleChoices& c, const Form4Answers& a) {
  if (!a.extra_fin) return {};
  if (c.year == 2015) return S("(включая доп.лек.обеспечению за счет средств НСЗ ФФОМС)"_cp);
  return S("(включая доп.фин. из средств МБТ субъекта"_cp) + S(c.year == 2024 && c.NEND == 12 ? "/ФФОМС"_cp : "") +
         ")";
}

}  // namespace

// Each helper returns an empty string when its line does not apply, and add drops it, so the order
// of the calls is the order of the printed lines. Lines are appended to the first sheet, after
// whatever it already holds.
void PTITLE1(std::vector<Sheet>& aText, const Form4TitleChoices& c, const Form4Answers& a) {
  // front() needs at least one sheet to exist.
  if (aText.empty()) aText.emplace_back();
  Sheet& sheet = aText.front();
  auto add = [&](S line) {
    if (!line.empty()) sheet.push_back(std::move(line));
  };
  // The name is tested before it is dereferenced.
  if (c.VID == 13 && c.year == 2014 && c.joined_insurer_name)
    add(S("(включены объемы СМО "_cp) + *c.joined_insurer_name + ")");
  // Any FELD other than 0 or 1 prints neither line.
  if (c.FELD == 0) add(S("(Взрослая сеть)"_cp));
  if (c.FELD == 1) add(S("(Детская сеть)"_cp));
  add(fmba_category(c));
  add(reanimation_stay(c));
  add(breakdown(c));
  add(studies(c, a));
  add(extra_financing(c, a));
  add(S(a.dialysis ? "(в оплату койки включены услуги диализа)"_cp
                   : "(в оплату койки не включены услуги диализа (кроме случаев диализа в ДС))"_cp));
  add(a.resubmitted_text);
}

}  // namespace lorgis::forms
