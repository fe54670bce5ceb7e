// Conditions, payment method, kind and form of care, visit purpose.
#include "import/checks/care/care_kind_checks.h"

#include <algorithm>
#include <initializer_list>

#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// A code that changes from a period on: `before` until `from`, `after` from it.
struct CodeSince {
  std::string_view from;
  int before, after;
  // Periods are "YYYYMM" text of equal width, so text order is time order. With {"202403", 1481,
  // 2070}, "202402" gives 1481 and "202403" gives 2070.
  int at(std::string_view period) const { return period >= from ? after : before; }
};

std::string two(int v) { return xbase::str(v, 2, 0); }

bool starts_with_cp(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// --- USL_OK -----------------------------------------------------------

struct Expected {
  int value = 0;
  int code = 0;
};

// The file kind NVID picks the rule. Another NVID returns the zero defaults, and PCHUSL_OK takes
// code 0 as no test.
Expected expected_usl_ok(const CheckArgs& a) {
  switch (a.ctx.run.NVID) {
    case 1:
      return a.loop.place == 6 ? Expected{2, 1497} : Expected{3, 1498};
    case 2:
      return starts_with_cp(a.rec.raw("PURPOSE"_f), "К"_cp) ? Expected{1, 1372} : Expected{2, 1497};
    case 3: {
      // A tag value of 0 counts as no override and leaves the usual 3.
      const int tag = static_cast<int>(tag_value(a.ctx.record.CPARAM_EX, "{USL_OK"));
      return {tag != 0 ? tag : 3, 1589};
    }
    case 4:
      return {4, 1493};
  }
  return {};
}

// --- IDSP -------------------------------------------------------------

int dialysis_service_idsp(const CheckArgs& a) { return a.ctx.record.LDIALKSG ? 33 : 28; }

// The expected payment method; -1: no test.
int expected_idsp(const CheckArgs& a) {
  const ImportRecord& r = a.ctx.record;
  const LoopState& s = a.loop;
  // File kinds 3 and 4 are settled before the conditions of care are looked at. In the switch
  // below the first matching line of a case wins.
  if (a.ctx.run.NVID == 3) return 28;
  if (a.ctx.run.NVID == 4) return a.ctx.run.LMTR || r.LEVAC ? 24 : 36;
  const int over_base = a.rec.n("OVER_BASE"_f);
  switch (s.usl_ok) {
    case 3:
      if (r.LMASTER2 && a.ref.mo_row().flag("MASTER") && !a.ctx.run.LMTR) return 25;
      if (s.disp_typ > 0 || s.obr_vis != 0) return 30;
      return r.LDIAL ? 28 : 29;
    case 1:
      if (s.detail == 3) return dialysis_service_idsp(a);
      if (r.LKSG) return 33;
      // Here 0 is a real expectation, unlike -1: with HMP_ID at 0 and no positive OVER_BASE, an
      // IDSP other than 0 is reported.
      return a.rec.n("HMP_ID"_f) != 0 || over_base > 0 ? 32 : 0;
    case 2: {
      if (s.detail == 3) return dialysis_service_idsp(a);
      if (r.LKSG) return 33;
      if (over_base > 0) return 32;
      const xbase::Date end = r.DDATE_END;
      if (a.rec.n("HMP_ID"_f) != 0 && !end.empty() && end >= xbase::Date::from_ymd(2024, 1, 1)) return 32;
      // Both ends are included: a case that gets this far and ends on 2022-12-31 expects 32, one
      // ending on 2023-01-01 expects 28. An empty end date also falls to 28.
      const bool late2022 = !end.empty() && end >= xbase::Date::from_ymd(2022, 7, 1) && end <= xbase::Date::from_ymd(2022, 12, 31);
      return late2022 ? 32 : 28;
    }
  }
  return -1;
}

// --- VIDPOM -----------------------------------------------------------

// The qualification the kind of care reads: the specialty's {KVAL=}, a
// doctor on the final record of a dispensary case, else the record's KVAL.
std::string qualification(const CheckArgs& a) {
  const std::string& tags = a.ctx.record.CPARAM_EX;
  // The Ф tag outranks the doctor rule, and both outrank KVAL. A record with disp_role 2 and KVAL
  // Ф, but without this tag, therefore reads as В and is not caught by the Ф line of
  // polyclinic_vidpom.
  if (has_tag(tags, "{KVAL=Ф}"_cp)) return std::string("Ф"_cp);
  if (has_tag(tags, "{KVAL=В}"_cp) || a.loop.disp_role == 2) return std::string("В"_cp);
  return a.rec.raw("KVAL"_f).substr(0, 1);
}

// The expected kind of care of a polyclinic record, its error and an
// alternative allowed value (0: none).
struct KindOfCare {
  // `also` starts at -1 because with 0 a VIDPOM of 0 would be accepted beside every expected
  // value.
  int value, code, also = -1;
};

KindOfCare polyclinic_vidpom(const CheckArgs& a) {
  const ImportRecord& r = a.ctx.record;
  const LoopState& s = a.loop;
  const std::string& tags = r.CPARAM_EX;
  const bool disp = s.disp_typ > 0;
  const std::string& month = r.CYM2;
  // The first match returns, so the order decides. The 0 expected here is still compared by
  // PCHVIDPOM, where only a negative value turns the comparison off.
  if (s.detail == 2 || ((s.detail == 1 || s.detail == 4) && a.rec.empty("IDDOCT"_f))) return {0, 1480};
  if (s.place == 6 && has_tag(tags, "{EKO=1}")) return {31, 1487};
  if (s.tele) return {14, 1654};
  if (qualification(a) == "Ф"_cp) return {11, disp ? 1482 : 1485};
  // disp_typ 10 is kept out of the role rule, so without the TERAP tag it goes on to the lines
  // below. Dispensary and other records have separate errors up to 202402 and share 2070 from
  // 202403.
  if (has_tag(tags, "{TERAP=1}") || (s.disp_role == 2 && s.disp_typ != 10))
    return {12, CodeSince{"202403", disp ? 1481 : 1484, 2070}.at(month)};
  if (r.LNEOTLOG) return {12, 1488, 13};
  return {13, CodeSince{"202403", disp ? 1483 : 1486, 2071}.at(month)};
}

// --- FOR_POM ----------------------------------------------------------

// Allowed forms of care (a set of 1..3 as bits) and the error.
struct Forms {
  unsigned allowed = 0;  // bit n: form n allowed; 0 no test
  int code = 0;
};
// form(1) | form(3) is 2 | 8 = 10; bit 0 stays unused. Callers must keep n small and non-negative,
// or the shift is undefined.
constexpr unsigned form(int n) { return 1u << n; }

Forms expected_forms(const CheckArgs& a) {
  const LoopState& s = a.loop;
  const xbase::Date end = a.ctx.record.DDATE_END;
  const bool from_feb22 = !end.empty() && end >= xbase::Date::from_ymd(2022, 2, 1);
  // Form 2 joins the set for cases ending from 2022-02-01; an empty end date counts as earlier.
  // The errors below switch on the same flag, so set and code change together.
  const unsigned round_clock = form(1) | form(3) | (from_feb22 ? form(2) : 0u);
  switch (a.ctx.run.NVID) {
    case 1:
      if (a.ctx.record.LNEOTLOG) return {form(2), 1492};
      return {form(3), s.usl_ok == 2 ? 1499 : 1491};
    case 2:
      if (s.usl_ok == 1) {
        const int over_base = a.rec.n("OVER_BASE"_f);
        if (over_base == 1 || over_base == 2) return {form(3), 560};
        return {round_clock, from_feb22 ? 1911 : 1490};
      }
      return {form(3), 1499};
    case 3:
      if (s.usl_ok == 3) return {form(3), 1563};
      if (s.usl_ok == 1) return {round_clock, from_feb22 ? 1912 : 1635};
      // Other conditions get no further test here, but PCHFOR_POM still holds the value to 1..3.
      return {};
    case 4:
      return {form(1) | form(2), 1500};
  }
  return {};
}

// --- P_CEL ------------------------------------------------------------

const char kDnCodes[] = "1.3, 4.1, 4.2";

// False does not switch the check off: PCHP_CEL then wants P_CEL empty. August 2024 brings in file
// kind 3 and, in kind 1, the LDIAL records.
bool purpose_applies(const CheckArgs& a) {
  const LoopState& s = a.loop;
  if (s.usl_ok != 3 || s.disp_typ != 0) return false;
  const bool from_aug24 = a.ctx.record.CYM2 >= "202408";
  if (a.ctx.run.NVID == 3) return from_aug24;
  if (a.ctx.run.NVID != 1) return false;
  return !a.ctx.record.LDIAL || from_aug24;
}

// The record's own code is echoed when it is one of the three, so the caller's equality test
// passes: "4.1" returns "4.1". A value such as "1.0" gets the whole list, which differs from it
// and whose comma selects the longer message.
std::string dn_purpose(const VisitPurpose& v) {
  if (v.typed == 1) return "1.8";
  for (std::string_view c : {"1.3", "4.1", "4.2"})
    if (v.p_cel == c) return std::string(c);
  return kDnCodes;
}

}  // namespace

std::string FDEFP_CEL(const VisitPurpose& v) {
  const xbase::Date d = v.month_start;
  // An empty month makes this false for every date, which turns off the dated tag rules and counts
  // as before 2020 in the `dn` rule near the end.
  const auto since = [&](int y, int m) { return !d.empty() && d >= xbase::Date::from_ymd(y, m, 1); };
  const bool dn = v.pr_d_n != 0 && v.pr_d_n != 3;
  if (v.obr_vis == 0) {
    if (has_tag(v.tags, "{NEOTLOG=1}")) return "1.1";
    if (since(2024, 1) && has_tag(v.tags, "{SCHOOL_DIAB=1}")) return "1.4";
    if (since(2024, 1) && has_tag(v.tags, "{REABIL=2}")) return "3.2";
    if (since(2024, 3) && has_tag(v.tags, "{PSYCHOLOG=1}")) return "1.5";
    if (since(2024, 7) && has_tag(v.tags, "{DN=2}")) return dn_purpose(v);
    const bool preventive = ((v.place == 1 || v.place == 2) && starts_with_cp(v.purpose, "П"_cp)) ||
                            (v.place == 7 && v.diagnosis.starts_with("Z"));
    if (preventive) return has_tag(v.tags, "{CZ=1}") ? "2.3" : v.place == 2 ? "2.5" : "2.6";
    if (dn) return "1.3";
    return v.place == 2 ? "1.2" : "1.0";
  }
  if (!since(2020, 1) && dn) return "1.3";
  if (v.place == 2) return "1.2";
  return v.obr_vis == 2 ? "1.0" : "3.0";
}

Status PCHUSL_OK(CheckArgs& a) {
  const Expected e = expected_usl_ok(a);
  if (e.code != 0 && a.rec.n("USL_OK"_f) != e.value)
    report(a, Finding::error(e.code, "(Usl_Ok=" + shown_trimmed(a.rec, "USL_OK") + ")"));
  return ok_status();
}

Status PCHIDSP(CheckArgs& a) {
  const int expected = expected_idsp(a);
  if (expected < 0 || a.rec.n("IDSP"_f) == expected) return ok_status();
  std::string detail = "IdSp=\"" + num_trim(a.rec.num("IDSP"_f)) + "\", " + std::string("д.б. "_cp) + "\"" + two(expected);
  if (a.ctx.run.NVID == 1 || a.ctx.run.NVID == 2) detail += "\" (USL_OK=" + shown_trimmed(a.rec, "USL_OK") + ")";
  report(a, Finding::error(1411, detail));
  return ok_status();
}

Status PCHVIDPOM(CheckArgs& a) {
  const int nvid = a.ctx.run.NVID;
  const int usl_ok = a.loop.usl_ok;
  // A value of -1 leaves only the test for emptiness: file kind 3 with conditions 2 accepts any
  // filled VIDPOM and reports an empty one as 567.
  KindOfCare k{-1, 0};
  if (a.ctx.record.LHMP)
    k = {32, 327};
  else if (nvid == 2)
    k = {31, 1477};
  else if (nvid == 3)
    k = usl_ok == 3 ? KindOfCare{13, 1543} : usl_ok == 1 ? KindOfCare{31, 1592} : KindOfCare{-1, 0};
  else if (nvid == 4)
    k = has_tag(a.ctx.record.CPARAM_EX, "{TERAP=1}") ? KindOfCare{2, 1476} : KindOfCare{21, 1475};
  else if (nvid == 1)
    k = polyclinic_vidpom(a);
  const int value = a.rec.n("VIDPOM"_f);
  const bool empty = a.rec.empty("VIDPOM"_f);
  const bool mismatch = k.value >= 0 ? value != k.value && value != k.also : empty;
  if (!mismatch) return ok_status();
  report(a, Finding::error(empty ? 567 : k.code, " (VidPom=" + shown_trimmed(a.rec, "VIDPOM") + ")"));
  return ok_status();
}

Status PCHFOR_POM(CheckArgs& a) {
  const int value = a.rec.n("FOR_POM"_f);
  const std::string detail = "(For_Pom='" + num_trim(a.rec.num("FOR_POM"_f)) + "')";
  // The range test has to come first, since the value becomes a shift count in form() below.
  if (value < 1 || value > 3) {
    report(a, Finding::error(515, detail));
    return ok_status();
  }
  const Forms f = expected_forms(a);
  if (f.allowed != 0 && (f.allowed & form(value)) == 0) report(a, Finding::error(f.code, detail));
  return ok_status();
}

Status PCHP_CEL(CheckArgs& a) {
  const std::string value = a.rec.trim("P_CEL"_f);
  const std::string p = "P_Cel='" + value + "'";
  if (!purpose_applies(a)) {
    if (!value.empty()) report(a, Finding::error(CodeSince{"202408", 1308, 2169}.at(a.ctx.record.CYM2.get()), "(" + p + ")"));
    return ok_status();
  }
  const std::string cod_mkb = a.rec.text("COD_MKB"_f);
  const std::string purpose = a.rec.raw("PURPOSE"_f);
  const std::string month = a.ctx.record.CYM2;
  // VisitPurpose holds views, so the strings above are named locals that outlive the call. Month
  // "202408" becomes 1 August 2024; a month that is not six characters long gives an empty date.
  VisitPurpose v{a.loop.place, purpose, cod_mkb, a.loop.obr_vis, a.rec.n("PR_D_N"_f), a.ctx.record.CPARAM_EX,
                 month.size() == 6 ? xbase::stod(month + "01") : xbase::Date(), value, a.loop.doc.n("TYPED")};
  const std::string expected = FDEFP_CEL(v);
  if (value == expected) return ok_status();
  const bool several = expected.find(',') != std::string::npos;
  report(a, Finding::error(1183, "(" + p + ", " + std::string("д.б. "_cp) +
                                     (several ? std::string("указано одно из значений '"_cp) : std::string("'")) +
                                     expected + "')"));
  return ok_status();
}

}  // namespace lorgis::import
