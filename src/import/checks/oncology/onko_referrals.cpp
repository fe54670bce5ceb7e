// Referrals of a cancer case (NAPR) and its tumour board (CONS).
#include <string>

#include "app/reference_lookups.h"
#include "import/kit/case_window.h"
#include "import/kit/fragment_reader.h"
#include "import/checks/oncology/onko_case.h"
#include "import/checks/oncology/onko_services.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

constexpr char Q = '"';

std::string named(std::string_view name, std::string_view text) {
  return std::string(name) + "=" + Q + std::string(text) + Q;
}

// A code of a classifier open for the run, sought by its first index.
Result<bool> code_in(CheckArgs& a, std::string_view alias, std::string_view key) {
  return a.ref.classifier_has(alias, key);
}

// `day` is empty when NAPR_DATE is missing or unreadable, but is given for a date outside the
// case. An absent NAPR_MO is no error.
Status check_referral_mo(CheckArgs& a, std::string_view b, const std::string& p, std::optional<xbase::Date> day) {
  const std::string mo = fragment_tag(b, "NAPR_MO");
  if (mo.empty()) return ok_status();
  // The register changes with the report period, and the same choice serves both the lookup and
  // the validity test below.
  const std::string reg = a.report_period() >= "202211" ? "F032" : "F003";
  // Only a six-character code is looked up; any other length counts as unknown at once.
  bool known = mo.size() == 6;
  if (known) {
    auto k = code_in(a, reg, mo);
    if (!k) return k.take_error();
    known = *k;
  }
  if (!known)
    return report(a, Finding::error(1312, std::string("значение поля не найдено в справочнике "_cp) + reg + ".DBF" + " " + p)),
           ok_status();
  // Without a day the validity can't be judged, so a code known to the register is accepted.
  if (!day) return ok_status();
  auto valid = a.ref.mo_register_valid(reg, mo, *day);
  if (!valid) return valid.take_error();
  if (!*valid)
    report(a, Finding::error(1312, std::string("в поле указан код недействующей на дату направления МО в соответствии со справочником "_cp) + reg + " " + p));
  return ok_status();
}

Status check_referral_kind(CheckArgs& a, std::string_view b, const std::string& p) {
  const std::string v = fragment_tag(b, "NAPR_V");
  if (v.empty()) return report(a, Finding::error(1281, p)), ok_status();
  // A text longer than two characters skips the lookup and counts as not found. A shorter one is
  // right-aligned: "3" is sought as a blank and "3".
  auto kind = v.size() <= 2 ? code_in(a, "V028", xbase::padl(v, 2)) : Result<bool>(false);
  if (!kind) return kind.take_error();
  // With an unknown kind the check ends, because the rules for MET_ISSL and NAPR_USL depend on it.
  if (!*kind) return report(a, Finding::error(1313, p)), ok_status();
  const std::string met = fragment_tag(b, "MET_ISSL");
  if (!met.empty()) {
    // MET_ISSL goes with kind 3 in both directions: filled under another kind gives 1282, empty
    // under kind 3 gives 1283.
    if (v != "3") {
      report(a, Finding::error(1282, std::string("поле заполняется, если NAPR_V=3 "_cp) + p));
    } else {
      auto m = met.size() <= 2 ? code_in(a, "V029", xbase::padl(met, 2)) : Result<bool>(false);
      if (!m) return m.take_error();
      if (!*m) report(a, Finding::error(1282, std::string("значение поля не соответствует классификатору V029 "_cp) + p));
    }
  } else if (v == "3") {
    report(a, Finding::error(1283, p));
  }
  const std::string usl = fragment_tag(b, "NAPR_USL");
  if (usl.empty()) {
    // NAPR_USL is required as soon as MET_ISSL is filled, even if MET_ISSL was itself reported
    // above.
    if (!met.empty()) report(a, Finding::error(1285, p));
    return ok_status();
  }
  // The reverse case: a service without a method is refused before V001 is consulted.
  if (met.empty())
    return report(a, Finding::error(1284, std::string("при отсутствии MET_ISSL поле NAPR_USL не заполняется "_cp) + p)),
           ok_status();
  auto ws = a.ref.classifier("V001");
  if (!ws) return ws.take_error();
  auto known = app::FSEEKV001(*(*ws)->find("V001"), usl);
  if (!known) return known.take_error();
  if (!*known) report(a, Finding::error(1284, std::string("значение поля не соответствует классификатору V001 "_cp) + p));
  return ok_status();
}

Status check_referral(CheckArgs& a, std::string_view b) {
  const std::string p = "(" + named("Napr", b) + ")";
  const std::string date = fragment_tag(b, "NAPR_DATE");
  // Stays empty for a missing or unreadable date, which tells check_referral_mo to skip the
  // validity on the day.
  std::optional<xbase::Date> day;
  if (date.empty()) {
    report(a, Finding::error(1279, p));
  } else {
    day = fragment_date(date);
    // A readable date outside the case is reported but stays in `day`, so the МО is still judged
    // on it. The explaining sentence is added only for such a date.
    if (!day || !within_case(a, *day))
      report(a, Finding::error(1278, (day ? std::string("дата направления  д.б. не больше даты окончания лечения случая (даты посещения) и не меньше даты начала лечения случая (даты посещения) "_cp) : std::string()) + p));
  }
  LORGIS_TRY(check_referral_mo(a, b, p, day));
  return check_referral_kind(a, b, p);
}

// Wider than the test for a missing board in PCHCONS: DS_ONK 1 is enough here, while there it
// counts only together with LHMP.
bool cancer(const CheckArgs& a) { return a.rec.n("DS_ONK"_f) == 1 || a.ctx.record.LDS_ONKO; }

bool purpose_123(const std::string& p) { return p == "1" || p == "2" || p == "3"; }

Status check_board(CheckArgs& a, std::string_view b) {
  const std::string k = "(" + named("Cons", b) + ")";
  auto pr = FCHTAG1(a, {"Cons", b, "PR_CONS", 1, "N019", 2, "ID_CONS", 1333, 1334});
  if (!pr) return pr.take_error();
  // Empty for a missing as well as a wrong PR_CONS; both are reported already, and the date rules
  // can't be applied without the purpose.
  if (pr->empty()) return ok_status();
  // This finding does not end the check; the date is still tested against the purpose.
  if (a.loop.period >= "202404" && a.loop.cod_spec == 3141 && !purpose_123(*pr)) report(a, Finding::error(2107, k));
  const std::string date = fragment_tag(b, "DT_CONS");
  if (date.empty()) {
    // The date belongs to purposes 1 to 3 only: there its absence gives 1423, and under another
    // valid purpose its presence gives 1378.
    if (purpose_123(*pr)) report(a, Finding::error(1423, k));
    return ok_status();
  }
  if (!purpose_123(*pr)) return report(a, Finding::error(1378, k)), ok_status();
  const auto d = fragment_date(date);
  // The last day of the case and the whole of 2017 are allowed; 31.12.2016 is refused.
  if (!d || *d > fragment_case_end(a, "202204") || xbase::year(*d) < 2017)
    report(a, Finding::error(1335, (d ? std::string("дата проведении консилиума д.б. не позднее даты окончания лечения случая (даты посещения) и не ранее 2017 года "_cp) : std::string()) + k));
  return ok_status();
}

}  // namespace

Status PCHNAPR(CheckArgs& a) {
  const std::string text = a.rec.text("NAPR"_f);
  if (text.empty()) return ok_status();
  const std::string n = named("Napr", text);
  // Referrals need a cancer case or a suspicion and may not stand in a dispensary record. Either
  // fault gives the same finding, and the elements are not read.
  if (!cancer(a) || a.loop.disp_typ != 0)
    return report(a, Finding::error(1581, "(Ds_Onk=" + shown_trimmed(a.rec, "DS_ONK") + ", " + n + ")")), ok_status();
  const Elements els = read_elements(text, "NAPR");
  // A filled field must read as fine NAPR elements; otherwise one finding covers the whole text.
  if (!els.fine()) return report(a, Finding::error(1286, "(" + n + ")")), ok_status();
  for (std::string_view b : els.items) LORGIS_TRY(check_referral(a, b));
  return ok_status();
}

Status PCHCONS(CheckArgs& a) {
  const std::string text = a.rec.text("CONS"_f);
  if (text.empty()) {
    // An empty field is an error only outside dispensary records, and for a suspicion only with
    // LHMP. DS_ONK 1 alone may have a board but need not.
    const bool suspicion_hmp = a.rec.n("DS_ONK"_f) == 1 && a.ctx.record.LHMP;
    if (a.loop.disp_typ == 0 && (suspicion_hmp || a.ctx.record.LDS_ONKO))
      report(a, Finding::error(1567, "(Ds_Onk=" + shown_trimmed(a.rec, "DS_ONK") + ")"));
    return ok_status();
  }
  const std::string c = named("Cons", text);
  // The dispensary test comes first, so a board in such a record gives 1341 whatever its
  // diagnosis.
  if (a.loop.disp_typ != 0) return report(a, Finding::error(1341, "(" + c + ")")), ok_status();
  if (!cancer(a)) return report(a, Finding::error(1566, "(Ds_Onk=" + shown_trimmed(a.rec, "DS_ONK") + ", " + c + ")")), ok_status();
  const Elements els = read_elements(text, "CONS");
  if (!els.fine()) return report(a, Finding::error(1332, "(" + c + ")")), ok_status();
  for (std::string_view b : els.items) LORGIS_TRY(check_board(a, b));
  return ok_status();
}

}  // namespace lorgis::import
