// Fields of dispensary records and of ordinary polyclinic visits: group
// (SG), dispensary observation (PR_D_N), refusal (P_OTK), done earlier
// (DISP_OUT) and the result of observation (RES_DOSM).
#include <string>

#include "app/packed_text_numbers.h"
#include "import/checks/dispensary/dispensary_attributes.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using S = std::string;

S value_of(int v) { return std::to_string(v); }

bool type_in(int t, std::initializer_list<int> types) {
  for (int x : types)
    if (x == t) return true;
  return false;
}

// Types 1, 3 and 8 or more: the examinations counted by the year of birth.
bool by_birth_year(int t) { return t == 1 || t == 3 || t >= 8; }

// A non-urgent visit at places 1-2 with the purpose "Л " or a dental visit
// outside the Z diagnoses: where the observation fields belong.
bool treatment_visit(const CheckArgs& a, std::string_view purpose) {
  if (a.ctx.record.LNEOTLOG) return false;
  // The comparison is exact, trailing space included, so callers must pass the purpose untrimmed.
  if (a.loop.place == 1 || a.loop.place == 2) return purpose == "Л "_cp;
  // Only the first letter of the diagnosis counts, and an empty diagnosis passes as being outside
  // Z.
  return a.loop.place == 7 && a.rec.trim("COD_MKB"_f).rfind('Z', 0) != 0;
}

// Subtracts calendar years, not completed ones: born in December 1990 with a case ending in
// January 2024 gives 34, not 33. DDATE_END0 is dereferenced without a test, so it must be set
// before the call.
int years_by_birth_year(const CheckArgs& a) { return a.ctx.record.DDATE_END0->year() - a.rec.date("DATE"_f).year(); }

constexpr std::string_view kPolyclinicOnly = "поле может заполняться в файлах перс.учета по поликлинике "_cp;

}  // namespace

Status PCHSG(CheckArgs& a) {
  if (!a.rec.has("SG"_f)) return ok_status();
  const int sg = a.rec.n("SG"_f);
  if (sg == 0) return ok_status();
  const S detail = "(Sg=" + value_of(sg) + ")";
  const bool kdc = a.ctx.record.LKDC;
  // An LKDC record is excused from the type condition but not from NVID 1.
  if (a.ctx.run.NVID != 1 || (!by_birth_year(a.loop.disp_typ) && !kdc)) {
    report(a, Finding::error(1628, detail));
    return ok_status();
  }
  // The accepted values differ: 1 alone for LKDC, 1 or 2 for the rest. Each failure ends the
  // check, so the age test below sees only an accepted value.
  if (kdc && sg != 1) return report(a, Finding::error(1629, detail)), ok_status();
  if (!kdc && sg != 1 && sg != 2) return report(a, Finding::error(1630, detail)), ok_status();
  if (sg == 1) {
    // Both limits are inclusive: for a case ending in 2024 the birth years 1986 (38) to 2006 (18)
    // pass. Group 2 has no age limit here.
    const int age = years_by_birth_year(a);
    if (age < 18 || age > 38) report(a, Finding::error(430, detail));
  }
  return ok_status();
}

Status PCHPR_D_N(CheckArgs& a, std::string_view purpose, bool tele) {
  if (!a.rec.has("PR_D_N"_f)) return ok_status();
  const int v = a.rec.n("PR_D_N"_f);
  const S own = "(Pr_D_N=" + value_of(v) + ")";
  auto error = [&](int code, const S& prefix = S()) { report(a, Finding::error(code, prefix + own)); };
  const bool disp = polyclinic_dispensary(a);
  const ImportRecord& r = a.ctx.record;
  // This finding does not end the check, so a dispensary record with 0 can get 1653 and 1782
  // together.
  if (a.report_period() < "202401" && tele && a.loop.obr_vis == 0 && v != 1)
    error(1653, "(Obr_Vis=" + value_of(a.loop.obr_vis) + "), ");
  // Zero is itself a fault where the field is due: in a dispensary record, unless P_OTK is 1 or
  // DETAIL is 2, and in an ordinary visit with P_CEL 1.3 that is not LDIAL.
  if (v == 0) {
    if (disp && a.rec.n("P_OTK"_f) != 1 && a.loop.detail != 2) error(1782);
    else if (a.ctx.run.NVID == 1 && a.loop.disp_typ == 0 && a.loop.usl_ok == 3 && !r.LDIAL &&
             a.rec.trim("P_CEL"_f) == "1.3")
      error(1781);
    return ok_status();
  }
  // A filled value belongs to a dispensary record or to a treatment visit under NVID 1; anything
  // else is reported here and skips the value tests.
  if (!disp && !(a.ctx.run.NVID == 1 && treatment_visit(a, purpose))) {
    if (a.ctx.run.NVID != 1) error(962, S(kPolyclinicOnly));
    else error(958);
    return ok_status();
  }
  // One chain, so only the first matching rule is reported and the order decides which. Exclusions
  // come first, then the value sets: 3 passes for a dispensary record but gives 962 for a visit,
  // and 4 the other way round. The obr_vis rules come last and narrow the set further, to 1 alone
  // before period 202208 and to 1 or 2 from then on.
  if (r.LKDC) error(959);
  else if (has_tag(r.CPARAM_EX, "{PRIEMP=1}")) error(960);
  else if (r.LDIAL) error(961);
  else if (r.LEKO_STEP5) error(1377);
  else if (disp && (a.rec.n("P_OTK"_f) == 1 || a.loop.detail == 2)) error(1445);
  else if (!disp && !type_in(v, {1, 2, 4, 6}))
    error(962, S("с отчета за апрель 2018 года поле может принимать значения 0,1,2,4,6 "_cp));
  else if (disp && !type_in(v, {1, 2, 3}))
    error(962, S("с отчета за май 2018 года поле может принимать значения 0,1,2,3 "_cp));
  else if (!disp && a.rec.n("RES_DOSM"_f) != 0 && (v == 4 || v == 6))
    error(1304, "(RES_DOSM=" + value_of(a.rec.n("RES_DOSM"_f)) + "), ");
  else if (a.loop.obr_vis != 0 && a.loop.period < "202208" && v != 1) error(1521);
  else if (a.loop.obr_vis != 0 && a.loop.period >= "202208" && v != 1 && v != 2) error(1910);
  return ok_status();
}

Status PCHP_OTK(CheckArgs& a) {
  if (!a.rec.has("P_OTK"_f)) return ok_status();
  const int v = a.rec.n("P_OTK"_f);
  if (v == 0) return ok_status();
  const S detail = "(P_Otk=" + value_of(v) + ")";
  const int t = a.loop.disp_typ;
  // Only the first failure is reported. Value 2 also needs the specialty to be listed under
  // OTK2_SPC. The last branch rejects a refusal combined with DISP_OUT 1 on a component, its code
  // depending on the type: 1431 for type 3, 1789 for type 9, 1112 for types 1 and 8.
  if (!polyclinic_dispensary(a)) report(a, Finding::error(967, detail));
  else if (v != 1 && v != 2) report(a, Finding::error(1458, detail));
  else if (v == 2 && !a.ref.rules.holds("OTK2_SPC", a.loop.cod_spec))
    report(a, Finding::error(a.loop.period >= "202403" ? 2056 : 1459, detail));
  else if (type_in(t, {1, 8, 3, 9}) && a.loop.disp_role == 1 && a.rec.n("DISP_OUT"_f) == 1)
    report(a, Finding::error(t == 3 ? 1431 : t == 9 ? 1789 : 1112, detail));
  return ok_status();
}

Status PCHDISP_OUT(CheckArgs& a) {
  if (!a.rec.has("DISP_OUT"_f)) return ok_status();
  const int v = a.rec.n("DISP_OUT"_f);
  const S detail = "(Disp_Out=" + value_of(v) + ")";
  const int t = a.loop.disp_typ;
  const bool component = polyclinic_dispensary(a) && a.loop.disp_role == 1;
  if (v != 0) {
    // The mark is allowed only on a component of types 1, 3, 8 or 9 and only as 1. After that the
    // specialty can still forbid it, through OUT_NO_SPC, the TERAP tag or level 2; type 9 works
    // the other way and needs its specialty listed in OUT9_SPC.
    if (!component || !type_in(t, {1, 8, 3, 9})) report(a, Finding::error(1788, detail));
    else if (v != 1) report(a, Finding::error(1432, detail));
    else if (a.ref.rules.holds("OUT_NO_SPC", a.loop.cod_spec) || has_tag(a.ctx.record.CPARAM_EX, "{TERAP=1}") ||
             a.rec.n("DISP_LEVEL"_f) == 2 || (t == 9 && !a.ref.rules.holds("OUT9_SPC", a.loop.cod_spec)))
      report(a, Finding::error(1433, detail));
    return ok_status();
  }
  // From here the mark is 0, and the dates are checked for a component that should have carried
  // it. Type 9 is left out, though it may carry the mark.
  if (!component || !type_in(t, {1, 8, 3})) return ok_status();
  // The date of the service is DATE_END from report period 202308 and VISIT_DATE before. If it
  // lies before DATE_POST, the service was done earlier and the missing mark gives 1435; equal or
  // empty dates pass.
  const xbase::Date done = a.rec.date(a.report_period() >= "202308" ? "DATE_END"_f : "VISIT_DATE"_f);
  const xbase::Date start = a.rec.date("DATE_POST"_f);
  if (!done.empty() && !start.empty() && done < start) report(a, Finding::error(1435, detail));
  return ok_status();
}

Status CHRES_DOSM(CheckArgs& a, std::string_view purpose) {
  if (!a.rec.has("RES_DOSM"_f)) return ok_status();
  const int v = a.rec.n("RES_DOSM"_f);
  if (v == 0) return ok_status();
  const S own = "(Res_Dosm=" + value_of(v) + ")";
  const ImportRecord& r = a.ctx.record;
  // Only an ordinary treatment visit under NVID 1 may carry a result, and disp_typ must already be
  // set for the test to hold. Within it the exclusions go before the range, so an LDIAL record
  // with value 5 gets 1305 and not 1306.
  if (a.ctx.run.NVID == 1 && a.loop.disp_typ == 0 && treatment_visit(a, purpose)) {
    if (r.LDIAL) report(a, Finding::error(1305, own));
    else if (r.LEKO_STEP5) report(a, Finding::error(1406, own));
    else if (v > 2) report(a, Finding::error(1306, S("поле может принимать значения 0, 1, 2 "_cp) + own));
  } else if (a.ctx.run.NVID != 1) {
    // A wrong NVID shares code 1306 with the range error above; only the text tells them apart. A
    // record under NVID 1 that is no treatment visit gets 1307.
    report(a, Finding::error(1306, S(kPolyclinicOnly) + own));
  } else {
    report(a, Finding::error(1307, own));
  }
  return ok_status();
}

}  // namespace lorgis::import
