// The drug administration mode of a billing-group bed (PDRUG_MODE).
#include "app/reference_lookups.h"
#include "import/checks/tariffs/tariff_checks.h"

namespace lorgis::import {

namespace {

// The tags of the record's billing group (PARAM_EX), "" without one.
Result<std::string> group_tags(CheckArgs& a) {
  const int ksg = a.rec.n("KSG"_f);
  // Without a group number, a loaded KSG table or an end date there is no row to ask for. The
  // empty text then means no {DRUG_MODE} in refusal, so a value other than 0 is refused there.
  if (ksg == 0 || a.ref.KSG == nullptr || a.ctx.record.DDATE_END->empty()) return std::string();
  auto tags = a.ref.ksg_row(a.rec.raw("PURPOSE"_f), ksg, a.ctx.record.DDATE_END, 6);
  if (!tags) return tags.take_error();
  return tags->is_string() ? tags->str() : std::string();
}

// The text of the refusal of a value, "" when the value is right.
std::string_view refusal(std::string_view tags, int value, bool sh9003, std::string_view period) {
  // From 202404 only 0 passes, and the tags are not looked at; this is why PDRUG_MODE may leave
  // them empty for those months.
  if (period >= "202404")
    return value == 0 ? std::string_view() : "поле может заполняться на койках КС или ДС только для мед. услуг, оказанных до апреля 2024 года (DATE_Z_2<01.04.2024  (DATE_VIPIS в файле формата DBF))"_cp;
  // The first test that fails gives the text. With {DRUG_MODE} alone 1 and 2 pass; with
  // {DRUG_MODE=3} beside it 3 passes too, and 4 is refused either way.
  const bool named = has_tag(tags, "{DRUG_MODE}"), three = has_tag(tags, "{DRUG_MODE=3}");
  if (named && value == 0)
    return "на койке определена КСГ, для которой следует обязательно указывать сведения о соблюдении режима введения лек.препаратов (в поле PARAM_EX спр.KSG.DBF есть параметр {DRUG_MODE})"_cp;
  if (!named && value != 0)
    return "поле заполняется на койках КС или ДС только тогда, когда на койке определяется КСГ, для которой следует обязательно указывать сведения о соблюдении режима введения лек.препаратов (в поле PARAM_EX спр.KSG.DBF есть параметр {DRUG_MODE})"_cp;
  if (named && value > 2 && !three)
    return "поле может принимать значения 1, 2 , т.к. на койке определена КСГ, для которой в поле PARAM_EX спр.KSG.DBF есть параметр {DRUG_MODE} и отсутсутствует параметр {DRUG_MODE=3}"_cp;
  if (named && value > 3 && three)
    return "поле может принимать значения 1, 2, 3 , т.к. на койке определена КСГ, для которой в поле PARAM_EX спр.KSG.DBF есть параметры {DRUG_MODE} и {DRUG_MODE=3}"_cp;
  // Reached only with a value already in range: sh9003 narrows it to 1, so a 2 that the group
  // allows is still refused.
  if (named && value != 1 && sh9003)
    return "при указании в CRIT_EX схемы \"sh9003\" в поле д.б. указано значения 1"_cp;
  return {};
}

}  // namespace

Status PDRUG_MODE(CheckArgs& a) {
  const int value = a.rec.n("DRUG_MODE"_f);
  std::string tags;
  // The group is looked up only for months whose rules need its tags, which also spares later
  // months a lookup that could fail.
  if (a.loop.period < "202404") {
    auto t = group_tags(a);
    if (!t) return t.take_error();
    tags = std::move(*t);
  }
  const bool sh9003 = a.rec.raw("CRIT_EX"_f).find("sh9003") != std::string::npos;
  const std::string_view text = refusal(tags, value, sh9003, a.loop.period);
  if (!text.empty()) report(a, Finding::error(1412, std::string(text) + " (Drug_Mode=" + num_trim(value) + ")"));
  return ok_status();
}

}  // namespace lorgis::import
