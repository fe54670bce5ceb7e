// Titles of the report forms from the dialog's choices: where, when and
// under which conditions.
#include "forms/road/report_titles.h"

#include <array>
#include <span>
#include <string_view>

#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "app/reference_lookups.h"
#include "app/statement_views.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::forms {

namespace {

using S = std::string;

// The empty text is tested first because std::stoi throws on it; year 0 then counts as earlier
// than every limit tested below.
int year_of(const TitleSources& s) { return s.settings.CSETYEAR.empty() ? 0 : std::stoi(s.settings.CSETYEAR); }

// The text of a code in a table of texts by code (1-based), "" outside.
std::string coded(std::span<const std::string_view> texts, int code) {
  // The test for at least 1 comes before the cast, which would turn a negative code into a huge
  // index. With three texts, code 3 gives texts[2], while 0 and 4 give an empty text.
  return code >= 1 && static_cast<std::size_t>(code) <= texts.size() ? S(texts[code - 1]) : S();
}

const S kAllTerritories = S("Все территории"_cp);

// The kind of money: 2015 and 2016 named the transfers of the federal fund
// in the first and fourth texts too.
std::string kind_of_money(int year, int code) {
  static const std::array<std::string_view, 9> kTexts = {
      "МП за искл.ВМП,МП сверх БП ОМС,МП из МБТ(НСЗ) ФФОМС"_cp,
      "ВМП"_cp,
      "МП сверх БП ОМС"_cp,
      "МП, вкл.ВМП,МП из МБТ(НСЗ) ФФОМС(за искл.МП сверх БП ОМС)"_cp,
      "МП, вкл.МП из МБТ(НСЗ) ФФОМС(за искл.ВМП,МП сверх БП ОМС)"_cp,
      "МП из НСЗ ФФОМС"_cp,
      "ВМП за искл. ВМП из МБТ ФФОМС"_cp,
      "ВМП из МБТ ФФОМС"_cp,
      "МП из МБТ ФФОМС"_cp};
  // Codes 1 and 4 have a shorter text outside 2015 and 2016; the other seven codes read the same
  // in every year. Code 4 thus takes kTexts[3] in 2015 but the text below in 2014.
  if (year != 2015 && year != 2016) {
    if (code == 1) return S("МП за искл.ВМП,МП сверх БП ОМС"_cp);
    if (code == 4) return S("МП, вкл.ВМП(за искл.МП сверх БП ОМС)"_cp);
  }
  return coded(kTexts, code);
}

std::string attachment(int year, int code) {
  static const std::array<std::string_view, 3> kFrom2013 = {
      "МО c учетом мед.услуг,оказанных всеми МО области гражданам,прикрепленным к МО-ФД"_cp,
      "МО в качестве МО-И гражданам, не прикрепленным к МО-ФД"_cp,
      "МО в качестве МО-И гражданам, прикрепленным к МО-ФД"_cp};
  static const std::array<std::string_view, 3> kBefore2013 = {
      "всеми МО области гражданам,прикрепл.к МО-ФД(пилотам)"_cp,
      "МО в качестве МО-И гражданам,прикрепл.к МО-И(не пилотам)"_cp,
      "МО в качестве МО-И гражданам,прикрепл.к МО-ФД(пилотам)"_cp};
  // The texts begin at code 2, hence the shift by one: code 2 gives the first text and code 4 the
  // third. Code 1 has none, and FTITLECOND leaves the part out for it.
  return coded(year >= 2013 ? std::span<const std::string_view>(kFrom2013) : kBefore2013, code - 1);
}

std::string report_kind(int year, int code) {
  static const std::array<std::string_view, 3> kBefore2014 = {
      ""_cp, "идентифицированные"_cp, "расчетная ведомость и идентифицированные"_cp};
  static const std::array<std::string_view, 2> kFrom2014 = {"по МП, оказанной в отч.периоде"_cp,
                                                           "по МП, оказанной ранее отч.периода"_cp};
  // The codes change meaning in 2014: code 2 is the second text of either table, but code 3 has a
  // text only before 2014. From 2014 on it is the default that adds nothing to the title.
  return year >= 2014 ? coded(kFrom2014, code) : coded(kBefore2014, code);
}

std::string tariff_kind(int vid, int code) {
  struct Text {
    int code;
    std::string_view text;
  };
  static const std::array<Text, 5> kAmbulance = {{{3, "подушевому"_cp},
                                                  {0, "за вызов с ТЛТ и мед.эвак."_cp},
                                                  {8, "за вызов с ТЛТ"_cp},
                                                  {9, "за вызов с мед.эвак."_cp},
                                                  {2, "подушевому+за вызов"_cp}}};
  static const std::array<Text, 5> kOther = {{{0, "прямому тарифу"_cp},
                                              {1, "подушев.тарифу и тарифу для взаиморасчетов"_cp},
                                              {2, "всем тарифам"_cp},
                                              {3, "подушевому тарифу"_cp},
                                              {4, "тарифу для взаиморасчетов"_cp}}};
  // The codes are neither in order nor without gaps, so they are searched for instead of used as
  // an index. The same code reads differently by vid: 0 is a call with two extras for vid 4 and
  // the direct tariff otherwise. A code not listed, such as 1 for vid 4, gives an empty text.
  for (const Text& t : vid == 4 ? std::span<const Text>(kAmbulance) : std::span<const Text>(kOther))
    if (t.code == code) return S(t.text);
  return S();
}

std::string volumes(int code) {
  // Code 2 has no text here because FTITLECOND skips the part for it.
  switch (code) {
    case 0: return S("в рамках МЗ"_cp);
    case 1: return S("сверх МЗ"_cp);
    case 3: return S("по дог.ГПХ"_cp);
    default: return S();
  }
}

Result<S> insurer_name(TitleSources& s, int code) {
  // Without an insurer table the name is empty and not an error, so the title is still built.
  if (!s.insurers) return S();
  return app::SEEKSMO(*s.insurers, code);
}

// The name of a МО node by code ("" when it is not in LPU).
Result<S> node_name(storage::WorkArea& lpu, int code) {
  // The seek moves LPU away from the row the caller stands on; the guard brings it back on each
  // way out, including the error returns.
  app::PositionGuard guard(lpu, 1);
  LORGIS_TRY(guard.status());
  LORGIS_TRY(lpu.seek_key(app::str_n(code, 4)));
  if (!lpu.found()) return S();
  auto name = app::read_text(lpu, "NAME");
  if (!name) return name.take_error();
  return S(xbase::alltrim(*name));
}

// The place of forms 7 to 11 for a row below the top.
Result<S> parent_place(TitleSources& s, int nForm, int parent) {
  // Form 10 names all territories whatever the parent is. Forms 8 and 9 take the territory that
  // SEEKTER finds for the parent, and the remaining forms take the parent's own name in LPU.
  if (nForm == 10) return kAllTerritories;
  if (nForm == 8 || nForm == 9) {
    auto ter = app::SEEKTER(s.LPU, parent);
    if (!ter) return ter.take_error();
    return ter->first;
  }
  return node_name(s.LPU, parent);
}

}  // namespace

Result<std::string> FTITLELPU(TitleSources& s, int nTyp) {
  // Name, code and parent are all read before the lookups below, which may move LPU off the row
  // being titled.
  app::PositionGuard guard(s.LPU);
  auto name = app::read_text(s.LPU, "NAME");
  if (!name) return name.take_error();
  auto code = app::read_int(s.LPU, "NPP");
  if (!code) return code.take_error();
  auto parent = app::read_int(s.LPU, "NPPPREV");
  if (!parent) return parent.take_error();
  // Type 0 titles the row itself and adds its territory in brackets, as in "name(territory)"; a
  // row at the top, with parent 0, stands without one. Other types title the level above the row.
  if (nTyp == 0) {
    S out(xbase::alltrim(*name));
    if (*parent == 0) return out;
    auto ter = app::SEEKTER(s.LPU, *code);
    if (!ter) return ter.take_error();
    return out + "(" + ter->first + ")";
  }
  if (*parent == 0) return kAllTerritories;
  return node_name(s.LPU, *parent);
}

std::string FTITLEPERIOD(const TitleSources& s, int nQuarter) {
  S out;
  // Quarter 0 means the months of the run: NBEG 1 and NEND 3 give the two month names joined by
  // "-", equal months a single name. Quarter 2 in 2011 gives "2-й квартал 2011 г." and ignores the
  // months.
  if (nQuarter == 0) {
    out = app::month_name(s.report.NBEG);
    if (s.report.NEND != s.report.NBEG) out += "-" + app::month_name(s.report.NEND);
    out += " ";
  } else {
    out = std::to_string(nQuarter) + S("-й квартал "_cp);
  }
  return out + s.settings.CSETYEAR + S(" г."_cp);
}

Result<std::string> FTITLECOND(TitleSources& s, const TitleConditions& c) {
  const int year = year_of(s);
  // Each default is the value that adds no text, so a field left unset leaves its part out, and
  // with nothing set the result is an empty string. The neutral report kind depends on the year: 3
  // from 2014, 1 before. A new condition needs a neutral default as well.
  const int kind = c.report_kind.value_or(year >= 2014 ? 3 : 1), financing = c.financing.value_or(3);
  const int smo = c.smo.value_or(0), population = c.population.value_or(3), vols = c.volumes.value_or(2);
  const int attach = c.attach.value_or(1), reanim = c.reanim_stay.value_or(0);
  const int per_capita = c.mo_per_capita.value_or(-1), tariff = c.tariff_kind.value_or(2);
  const int kind_mp = c.kind_mp.value_or(0), vid = c.vid.value_or(1);
  S t;
  // The first part opens the bracket and later ones follow a comma; the bracket is closed at the
  // end only if something was written.
  auto part = [&](const S& text) { t += (t.empty() ? "(" : ", ") + text; };
  if (kind_mp > 0) part(kind_of_money(year, kind_mp));
  if (attach > 1) part(S("мед.услуги, оказанные "_cp) + attachment(year, attach));
  if ((year < 2014 && kind > 1) || (year >= 2014 && kind < 3)) part(report_kind(year, kind));
  if (financing < 3) {
    S text = S("финансирование "_cp) + S(financing == 1 ? "ч/з СМО"_cp : "ч/з филиал"_cp);
    // The insurer is named only inside the financing part: with financing 3 a chosen insurer does
    // not show in the title.
    if (smo != 0) {
      auto name = insurer_name(s, smo);
      if (!name) return name.take_error();
      text += " " + *name;
    }
    part(text);
  }
  if (per_capita > 0)
    part(S("МО, "_cp) + S(per_capita == 1 ? "участвующие в подушевом финансировании"_cp
                                           : "не участвующие в подушевом финансировании"_cp));
  // The tariff part hangs on mo_per_capita being set at all. With 0 the part about participation
  // is left out, but the tariff is still named; with the default -1 neither appears.
  if (per_capita != -1 && tariff != 2) part(S("оплата МП по "_cp) + tariff_kind(vid, tariff));
  if (population < 3) part(S("население "_cp) + S(population == 1 ? "работающие"_cp : "неработающие"_cp));
  if (vols != 2) part(S("объемы мед.услуг "_cp) + volumes(vols));
  if (reanim > 0) {
    // A stay in intensive care alone goes to a title line of its own.
    t += t.empty() ? ",|(" : ", ";
    // Codes 4 to 9 get this introduction; the others print their entry of ALONG_R alone, code 1
    // being its first entry.
    if (reanim >= 4 && reanim <= 9) t += S("срок преб.в реан. "_cp);
    const auto& lengths = s.settings.ALONG_R;
    if (static_cast<std::size_t>(reanim) <= lengths.size()) t += lengths[reanim - 1];
  }
  if (!t.empty()) t += ")";
  return t;
}

// Whatever can fail is worked out before aText is touched, so an error leaves the sheets as they
// were. The three lines go after those the first sheet already holds.
Status PTITLE(TitleSources& s, std::vector<Sheet>& aText, const TitleChoices& c) {
  auto place = FTITLELPU(s, c.typ);
  if (!place) return place.take_error();
  S conditions;
  // The pensioners' line stands in place of all other conditions; of c.conditions just the insurer
  // is used.
  if (c.pensioners) {
    auto name = insurer_name(s, c.conditions.smo.value_or(0));
    if (!name) return name.take_error();
    conditions = S("(По застрах.нераб.пенсионерам,фин-ние ч/з СМО "_cp) + *name + ")";
  } else {
    // Cleared in a copy, so the caller's choices stay whole. Without vid the tariff is worded from
    // the general table, as for vid 1.
    TitleConditions k = c.conditions;
    k.reanim_stay.reset();
    k.vid.reset();
    auto text = FTITLECOND(s, k);
    if (!text) return text.take_error();
    conditions = *text;
  }
  if (aText.empty()) aText.emplace_back();
  Sheet& sheet = aText.front();
  sheet.push_back(*place);
  sheet.push_back(FTITLEPERIOD(s, c.quarter));
  // Pushed even when empty, so the title takes three lines whatever was chosen.
  sheet.push_back(conditions);
  return ok_status();
}

Result<std::string> FTITLE1(TitleSources& s, int nQuarter, int nTyp, const TitleConditions& c) {
  auto place = FTITLELPU(s, nTyp);
  if (!place) return place.take_error();
  auto conditions = FTITLECOND(s, c);
  if (!conditions) return conditions.take_error();
  // The "|" marks a line break. It is written even if there are no conditions, and the title then
  // ends in ",|".
  return *place + ", " + FTITLEPERIOD(s, nQuarter) + ",|" + *conditions;
}

Result<std::string> FTITLE2(TitleSources& s, int nQuarter, int nTyp, int nForm, const TitleConditions& c) {
  S place;
  // Form 7 from 2010 on has no place, and its title begins with the period.
  if (!(nForm == 7 && year_of(s) >= 2010)) {
    if (nTyp == 0) {
      auto p = FTITLELPU(s, 0);
      if (!p) return p.take_error();
      place = *p;
    } else {
      auto parent = app::read_int(s.LPU, "NPPPREV");
      if (!parent) return parent.take_error();
      if (*parent == 0) {
        place = kAllTerritories;
      } else {
        // parent_place may move LPU while it looks up the parent, so the row is held until the
        // name has been copied.
        app::PositionGuard guard(s.LPU);
        auto p = parent_place(s, nForm, *parent);
        if (!p) return p.take_error();
        place = *p;
      }
    }
    place += ", ";
  }
  S out = place + FTITLEPERIOD(s, nQuarter);
  // Form 7 ends here without the conditions in c. It names the insurer of the run instead, and
  // NCODSMO 0 adds nothing.
  if (nForm == 7) {
    if (s.report.NCODSMO != 0) {
      auto name = insurer_name(s, s.report.NCODSMO);
      if (!name) return name.take_error();
      out += S(",| СМО "_cp) + *name;
    }
    return out;
  }
  // Financing, insurer, population, stay in intensive care and vid are not carried over, so they
  // fall back to their defaults and give no text in this title. The tariff is worded as for vid 1.
  TitleConditions k;
  k.report_kind = c.report_kind;
  k.volumes = c.volumes;
  k.attach = c.attach;
  k.mo_per_capita = c.mo_per_capita;
  k.tariff_kind = c.tariff_kind;
  k.kind_mp = c.kind_mp;
  auto conditions = FTITLECOND(s, k);
  if (!conditions) return conditions.take_error();
  return out + ",|" + *conditions;
}

}  // namespace lorgis::forms
