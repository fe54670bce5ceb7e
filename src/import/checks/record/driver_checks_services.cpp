// What a record bills: the service list of records that bill none, the
// dispensary kinds of a non-fund-holder МО, place and purpose, and the
// billing fields of records outside billing groups.
#include "import/checks/record/driver_checks.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// Codes of MEDUS_ID on a record of no service-list kind, before "202403",
// by file kind.
constexpr int kServiceListCodes[4] = {1627, 1369, 1370, 1371};

// Dispensary kinds a non-fund-holder МО may not bill, by DISP_TYP.
struct DispensaryKindRule {
  int disp_typ, code;
};
// Several kinds share a code: 1 and 9 both give 449. A kind with no row here, such as 5 or 6,
// passes without a query of the rules.
constexpr DispensaryKindRule kDispensaryKinds[] = {
    {1, 449}, {9, 449}, {8, 1690}, {10, 2055}, {2, 1668}, {7, 1668}, {3, 1691}, {4, 1691},
};

constexpr std::string_view kBillingSentence =
    "Поле запоняется только при оплате МП, оказанной в стационаров всех типов, по КСГ"_cp;

std::string trimmed_number(const RecordView& rec, std::string_view field) {
  return std::string(xbase::alltrim(rec.shown(field)));
}

}  // namespace

Status check_service_list(CheckArgs& a) {
  if (a.loop.service_branch != LoopState::ServiceBranch::kOther || a.rec.empty("MEDUS_ID"_f)) return ok_status();
  // An NVID outside 1 to 4 counts as 1, which keeps the index below inside the four codes: NVID 3
  // gives 1370, NVID 7 gives 1627.
  const int nvid = a.ctx.run.NVID >= 1 && a.ctx.run.NVID <= 4 ? a.ctx.run.NVID : 1;
  // Periods are six-digit year and month texts, so comparing them as text orders them by date.
  // From "202403" the file kind no longer matters.
  const int code = a.loop.period >= "202403" ? 2054 : kServiceListCodes[nvid - 1];
  report(a, Finding::error(code, "(MedUs_Id=" + a.rec.trim("MEDUS_ID"_f) + ")"));
  return ok_status();
}

Status check_dispensary_kind(CheckArgs& a) {
  if (a.loop.disp_typ == 0 || a.ctx.file.LMASTER) return ok_status();
  for (const auto& k : kDispensaryKinds) {
    if (k.disp_typ != a.loop.disp_typ) continue;
    app::CheckRuleQuery q;
    // The DISP_MO rule is asked for this one kind. A kind in the table is refused unless the rule
    // holds for the МО in the report period.
    q.value = k.disp_typ;
    q.report_period = a.report_period();
    if (!a.ref.rules.holds("DISP_MO", a.ctx.run.mo, q)) report(a, Finding::error(k.code));
  }
  return ok_status();
}

Status check_place_purpose(CheckArgs& a) {
  LoopState& s = a.loop;
  if (!s.place_usable) return ok_status();
  const std::string purpose = a.rec.raw("PURPOSE"_f);
  const std::string trimmed(xbase::alltrim(purpose));
  bool known;
  if (s.place == 1 || s.place == 2) {
    // Places 1 and 2 take just these three letters and never consult PURP.
    known = trimmed == "Л"_cp || trimmed == "Д"_cp || trimmed == "П"_cp;
    if (known) {
      // Д is billed as Л: the loop state gets Л padded to two characters, while the record itself
      // is rewritten only under LMTR. Without it the two differ from here on.
      s.purpose = xbase::padr(trimmed == "Д"_cp ? std::string("Л"_cp) : trimmed, 2);
      if (a.ctx.run.LMTR && trimmed == "Д"_cp) LORGIS_TRY(a.rec.put("PURPOSE"_f, xbase::Value(s.purpose)));
    }
  } else {
    // The key is the place right-aligned in two characters, then the purpose padded to two: place
    // 7 with purpose К looks up " 7К ".
    known = static_cast<bool>(a.ref.PURP.find(xbase::str(s.place, 2, 0) + xbase::padr(purpose, 2)));
    if (known) s.purpose = xbase::padr(purpose, 2);
  }
  if (!known) {
    report(a, Finding::error(75, "(Place=" + a.rec.shown("PLACE"_f) + ", Purpose=" + purpose + ")"));
    // The place is withdrawn along with the purpose, and s.purpose keeps its earlier value, so
    // code after this must test place_usable first.
    s.place_usable = false;
  }
  return ok_status();
}

Status check_billing_fields(CheckArgs& a) {
  RecordView& rec = a.rec;
  if (a.hospital_type()) {
    // Both bounds are inclusive: detail 3 in "202207" to "202212" escapes the two errors below, in
    // "202301" it does not.
    const bool dialysis_outside_2022 = a.loop.detail == 3 && !(a.loop.period >= "202207" && a.loop.period <= "202212");
    if (!a.ctx.record.DDATE_END->empty() && a.loop.stac_id != 0 && dialysis_outside_2022) {
      if (!rec.empty("KZ"_f)) report(a, Finding::error(1224, "(KZ='" + trimmed_number(rec, "KZ") + "')"));
      if (!rec.empty("KOEF_UP"_f)) report(a, Finding::error(1396, "(Koef_Up='" + trimmed_number(rec, "KOEF_UP") + "')"));
    }
    return ok_status();
  }
  // One filled field is enough to clear both, and the single message names both old values.
  if (!rec.empty("KPG"_f) || !rec.empty("KSG"_f)) {
    report(a, Finding::correction(std::string("Очищены поля KPG и(или) KSG (было KPG="_cp) + rec.shown("KPG"_f) +
                                  ", KSG=" + rec.shown("KSG"_f) + "). " +
                                  std::string("Поля запоняются только при оплате МП, оказанной в стационаров всех типов, по КСГ"_cp)));
    // The report has to come before these writes, since its text is built from the values they
    // erase.
    LORGIS_TRY(rec.put("KPG"_f, xbase::Value(0)));
    LORGIS_TRY(rec.put("KSG"_f, xbase::Value(0)));
  }
  struct Cleared {
    std::string_view field, label;
    bool trim;
  };
  for (const Cleared c : {Cleared{"MODEL_ID", "MODEL_ID", false}, Cleared{"KZ", "KZ", true},
                          Cleared{"KOEF_UP", "Koef_Up", true}}) {
    if (rec.empty(c.field)) continue;
    // The old value is copied before the field is zeroed, so that the correction can still quote
    // it.
    const std::string value = c.trim ? trimmed_number(rec, c.field) : rec.shown(c.field);
    report(a, Finding::correction(cleared_line("", c.label, value) + ". " + std::string(kBillingSentence)));
    LORGIS_TRY(rec.put(c.field, xbase::Value(0)));
  }
  return ok_status();
}

}  // namespace lorgis::import
