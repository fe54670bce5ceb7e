// The insurance territory and unified number of inter-territorial records,
// the МО of attachment and the financing insurer.
#include <algorithm>

#include "import/checks/patient/policy_checks.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// Checks the territory, unified number, attachment and financing insurer of a record, with LMTR
// choosing the rules. CHOKATOG and PCHUIP act with LMTR set and CHFINANSPF without it, while
// PCHATTACH clears the attachment in the first case and validates it in the second. Broken rules
// go to report; an error Status means that a lookup or a field write failed. The loop's
// fin_insurer and fin_insurer_set must be settled beforehand. import_mode is read after
// unattended() has held, so those two tests must keep their order.
bool unattended_not_mode5(const CheckArgs& a) { return a.ctx.run.unattended() && *a.ctx.run.import_mode != "5"; }

std::string code2(int code) { return xbase::str(code, 2, 0); }

// "(Cod_Smo='NN" + "'" without an SMO row, else ", " + its name.
std::string insurer_detail(const CheckArgs& a, int insurer) {
  // The text is left without its closing bracket, so callers can add to it.
  RowRef smo = a.ref.SMO.find(code2(insurer));
  return "(Cod_Smo='" + code2(insurer) + (smo ? ", " + smo.text("NAME") : std::string("'"));
}

// End of the МО's financing: FIN_END, else the last day of the month
// before DATE_END's month; empty without DATE_END.
xbase::Date financing_end(RowRef mo) {
  const xbase::Date date_end = mo.date("DATE_END");
  if (date_end.empty()) return {};
  // With DATE_END 15 May and no FIN_END the result is 30 April. A FIN_END without DATE_END is
  // ignored above.
  if (!mo.date("FIN_END").empty()) return mo.date("FIN_END");
  return xbase::add_days(xbase::bom(date_end), -1);
}

// The attached МО found by its code: financing, fund holding, ambulance.
Status check_attached_mo(CheckArgs& a, RowRef mo, const std::string& code) {
  // The detail names the МО and its territory; made only for an error.
  auto d = [&] {
    const std::string territory = a.ref.LPU.find(xbase::str(mo.n("NPPPREV"), 4, 0)).text("NAME");
    return "(Attach=" + code + ", " + mo.text("NAME") + ", " + territory + ")";
  };
  const xbase::Date fin_end = financing_end(mo);
  // Financing must cover the whole month in which the case ends: with an end of financing on 20
  // April, a case that ended on 10 April is compared as 30 April and gets 114.
  const xbase::Date last_day = xbase::eom(a.ctx.record.DDATE_END);
  if (!mo.flag("FOMC") || (!fin_end.empty() && last_day > fin_end)) {
    report(a, Finding::error(114, d()));
  } else if (a.ctx.run.NVID != 4) {
    if (!mo.flag("MASTER")) report(a, Finding::error(115, d()));
  } else {
    // SKOR_MP is the fallback; where ambulance_kind is set, its answer for the report period
    // replaces it.
    int kind = mo.n("SKOR_MP");
    if (a.ref.ambulance_kind) {
      auto k = a.ref.ambulance_kind(mo.n("NPP"), a.report_period());
      if (!k) return k.take_error();
      kind = *k;
    }
    if (kind != 2) report(a, Finding::error(368, d()));
  }
  return ok_status();
}

}  // namespace

Status CHOKATOG(CheckArgs& a) {
  if (!a.ctx.run.LMTR || a.rec.empty("OKATOG"_f)) return ok_status();
  const std::string v = a.rec.text("OKATOG"_f);
  const bool digits = v.size() == 11 && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits)
    report(a, Finding::error(1621, std::string(": должно состоять из 11 цифр (OKATOG='"_cp) + v + "')"));
  else if (!a.ref.OKATO.find(v))
    report(a, Finding::error(1621, std::string(": значение не найдено в справочнике OKATO.DBF (OKATOG='"_cp) + v + "')"));
  return ok_status();
}

Status PCHUIP(CheckArgs& a) {
  // A table without the UIP field passes; the error is for a field that exists and is empty.
  if (!a.ctx.run.LMTR || !a.rec.has("UIP"_f) || !a.rec.empty("UIP"_f)) return ok_status();
  const std::string okato = a.rec.trim("OKATO_OMS"_f), series = a.rec.trim("SPOLIC"_f), number = a.rec.trim("NUMBER"_f);
  for (const ReferenceData::UipExempt& e : a.ref.uip_empty_exempt)
    if (e.okato == okato && e.series == series && e.number == number) return ok_status();
  report(a, Finding::error(a.report_period() < "202301" ? 780 : 1955));
  return ok_status();
}

Status PCHATTACH(CheckArgs& a) {
  if (!a.loop.period_usable || a.rec.empty("ATTACH"_f)) return ok_status();
  const std::string code = num_trim(a.rec.num("ATTACH"_f));
  if (a.ctx.run.LMTR) {
    // The old code was read into the text above, so the message can still show it after the field
    // is set to 0.
    report(a, Finding::correction(std::string("Очищено поле 'Код МО прикрепления' (было Attach='"_cp) + code + "'): " +
                                  std::string("Застрахованные на терр.других субъектов РФ не м.б. прикреплены к МО Зар.Обл.."_cp)));
    return a.rec.put("ATTACH"_f, xbase::Value(0.0));
  }
  // A malformed insurer code (261) rejected the record already.
  if (!unattended_not_mode5(a) || !a.loop.fin_insurer_set) return ok_status();
  const std::string d = "(Attach=" + code + ")";
  const int attach = a.rec.n("ATTACH"_f);
  if (a.loop.fin_insurer == 0 && a.rec.text("NUMBER"_f) == "-1") {
    report(a, Finding::error(113, d));
  } else if (a.ref.lpu_parents.count(attach)) {
    report(a, Finding::error(240, d));
  } else if (RowRef mo = a.ref.LPU.find(xbase::str(attach, 4, 0)); !mo) {
    report(a, Finding::error(116, d));
  } else {
    return check_attached_mo(a, mo, code);
  }
  return ok_status();
}

Status CHFINANSPF(CheckArgs& a) {
  if (a.ctx.run.LMTR || !a.loop.fin_insurer_set || !a.ref.financing_keys) return ok_status();
  const int insurer = a.loop.fin_insurer;
  // Both blocks below may need the keys, so they are fetched on first demand and kept. get_keys
  // must succeed before keys is dereferenced.
  std::optional<std::array<std::string, 2>> keys;
  auto get_keys = [&]() -> Status {
    if (keys) return ok_status();
    auto k = a.ref.financing_keys(insurer, a.loop.repr_sign);
    if (!k) return k.take_error();
    keys = *k;
    return ok_status();
  };
  // Depends on AERR still being empty, so findings of earlier checks can switch this rule off.
  if (unattended_not_mode5(a) && a.ctx.record.AERR.empty() && (a.rec.n("MUT_FD"_f) == 1 || a.ctx.run.NVID == 4) &&
      !a.rec.empty("ATTACH"_f)) {
    LORGIS_TRY(get_keys());
    // The raw value keeps its trailing blank, so the comparison needs "1 " and would fail on a
    // trimmed "1".
    const std::string& key = a.rec.raw("COD_SMO"_f) == "1 " ? (*keys)[0] : (*keys)[1];
    if (key == "-1")
      report(a, Finding::error(326, insurer_detail(a, insurer) + (a.ref.SMO.find(code2(insurer)) ? ")" : "")));
  }
  if (a.ctx.run.packet_kind == 2) {
    LORGIS_TRY(get_keys());
    // The first two characters are compared as a number, so "07" matches insurer 7. One matching
    // key of the two is enough to pass.
    auto starts = [&](const std::string& k) { return xbase::val(k.substr(0, 2)).value == a.ctx.run.insurer; };
    if (!starts((*keys)[0]) && !starts((*keys)[1]))
      report(a, Finding::error(411, insurer_detail(a, insurer) + std::string(", код СМО финансирования "_cp) +
                                        (*keys)[0].substr(0, 2) + ")"));
  }
  return ok_status();
}

}  // namespace lorgis::import
