// The result of care.
#include "import/checks/care/result_checks.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>

#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

bool one_of(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// " (Rslt=" + value + " \"name\")", the detail of most result errors.
std::string detail_r(const CheckArgs& a) {
  // PCHRSLT calls the functions that use this detail after it has found the same row in V009, so
  // there is a name to quote.
  RowRef r = v009_row(a.ref, a.rec.n("USL_OK"_f), a.rec.n("RSLT"_f));
  return " (Rslt=" + shown_trimmed(a.rec, "RSLT") + " \"" + std::string(xbase::alltrim(r.raw("RMPNAME"))) + "\")";
}

// --- Dispensary results and health groups -------------------------------

// A result of a dispensary type and the health group it gives. The
// periods are report periods: `from` inclusive, `until` exclusive ("" open).
struct HealthGroup {
  int type;
  // Periods are a year and month in six digits, so comparing them as text gives calendar order:
  // "202405" sorts before "202406".
  std::string_view from, until;
  int level;  // 0 any, 1 first level, 2 second level
  int rslt;
  std::string_view gz;
  bool first_level_only;  // another level is error 586
};
#define GZ(t) std::string_view(t##_cp)
// For type 10 the period and level decide too: result 76 gives group "2" at level 2 from "202405",
// but at level 1 only from "202406".
const HealthGroup kHealthGroups[] = {
    {1, "", "", 0, 17, "1", false},     {1, "", "", 0, 18, "2", false},     {1, "", "", 0, 55, GZ("3а"), false},
    {1, "", "", 0, 56, GZ("3б"), false}, {1, "", "", 0, 53, "2", true},      {1, "", "", 0, 57, GZ("3а"), true},
    {1, "", "", 0, 58, GZ("3б"), true},
    {2, "", "", 0, 21, "1", false},     {2, "", "", 0, 22, "2", false},     {2, "", "", 0, 23, "3", false},
    {2, "", "", 0, 24, "4", false},     {2, "", "", 0, 25, "5", false},
    {3, "", "", 0, 43, "1", false},     {3, "", "", 0, 44, "2", false},     {3, "", "", 0, 73, GZ("3а"), false},
    {3, "", "", 0, 74, GZ("3б"), false},
    {4, "", "", 0, 32, "1", false},     {4, "", "", 0, 33, "2", false},     {4, "", "", 0, 34, "3", false},
    {4, "", "", 0, 35, "4", false},     {4, "", "", 0, 36, "5", false},
    {7, "", "", 0, 47, "1", false},     {7, "", "", 0, 48, "2", false},     {7, "", "", 0, 49, "3", false},
    {7, "", "", 0, 50, "4", false},     {7, "", "", 0, 51, "5", false},
    {10, "202405", "", 1, 75, "1", false}, {10, "202405", "", 1, 78, "2", false}, {10, "202405", "", 1, 79, "3", false},
    {10, "202406", "", 1, 76, "2", false}, {10, "202406", "", 1, 77, "3", false},
    {10, "202405", "", 2, 75, "1", false}, {10, "202405", "", 2, 76, "2", false}, {10, "202405", "", 2, 77, "3", false},
};
#undef GZ

// The error of a result that does not belong to the type.
struct GroupMiss {
  int type;
  std::string_view from, until;
  int level;
  int code;
};
// Read once no row of kHealthGroups fits. A type without a row here, such as 5, gets neither an
// error nor a health group.
const GroupMiss kGroupMisses[] = {
    {1, "", "", 0, 1179},        {2, "", "", 0, 452},           {3, "", "", 0, 574},        {4, "", "", 0, 575},
    {7, "", "", 0, 477},         {10, "202405", "202406", 1, 2121}, {10, "202406", "", 1, 2132}, {10, "202405", "", 2, 2122},
};

// Types 8, 9 and, before "202405", 10 share the results of type 1.
int group_type(int disp_typ, std::string_view period) {
  // In "202404" type 10 becomes 1, so result 17 gives group "1"; in "202405" it stays 10, whose
  // rows do not hold 17, and the result ends in 2121 or 2122.
  if (disp_typ == 8 || disp_typ == 9 || (disp_typ == 10 && period < "202405")) return 1;
  return disp_typ;
}

// A template because HealthGroup and GroupMiss are separate types that share the names type, from,
// until and level; a new table needs the same names.
template <class Row>
bool row_in_scope(const Row& r, int type, std::string_view period, int level) {
  return r.type == type && period >= r.from && (r.until.empty() || period < r.until) && (r.level == 0 || r.level == level);
}

// Stops at the first error. GZ is written only for a result that passed every test, so a rejected
// result leaves the field as it was.
void dispensary_result(CheckArgs& a) {
  const int rslt = a.rec.n("RSLT"_f);
  if (a.loop.disp_role == 1) {
    if (rslt != 0) report(a, Finding::error(421, detail_r(a)));
    return;
  }
  if (a.loop.disp_role != 2) return;
  const std::string& period = a.report_period();
  if (a.rec.n("P_OTK"_f) == 1) {
    report(a, Finding::error(976, detail_r(a)));
    return;
  }
  // These six are the results that kHealthGroups maps to group "1", so a new result for that group
  // belongs here as well.
  if (period >= "202405" && a.rec.n("DS_ONK"_f) == 1 && one_of(rslt, {17, 21, 32, 43, 47, 75})) {
    report(a, Finding::error(2123, detail_r(a)));
    return;
  }
  const int type = group_type(a.loop.disp_typ, period);
  // For choosing rows, a level other than 2 counts as 1. The test for 586 reads the field itself,
  // so result 53 with DISP_LEVEL 0 finds its row and still fails.
  const int level = a.rec.n("DISP_LEVEL"_f) == 2 ? 2 : 1;
  for (const HealthGroup& g : kHealthGroups)
    if (row_in_scope(g, type, period, level) && g.rslt == rslt) {
      if (g.first_level_only && a.rec.n("DISP_LEVEL"_f) != 1) {
        report(a, Finding::error(586, detail_r(a)));
        return;
      }
      (void)a.rec.put("GZ"_f, xbase::Value(std::string(g.gz)));
      return;
    }
  for (const GroupMiss& m : kGroupMisses)
    if (row_in_scope(m, type, period, level)) {
      report(a, Finding::error(m.code, detail_r(a)));
      return;
    }
}

// --- Allowed results of polyclinic visits (RSLTVLD) ----------------------

// The criteria a rule of RSLTVLD may name, with this record's values.
struct Criteria {
  std::string cod_lpu, funicum, cnt_vis, param_ex, pr_d_n;
  std::optional<std::string> value(std::string_view name) const {
    if (name == "COD_LPU") return cod_lpu;
    if (name == "FUNICUM") return funicum;
    if (name == "CNT_VIS") return cnt_vis;
    if (name == "PARAM_EX") return param_ex;
    if (name == "PR_D_N") return pr_d_n;
    // No value means an unknown name, which rule_holds reports; a known criterion with an empty
    // value is an ordinary mismatch or match.
    return std::nullopt;
  }
};

// Whether the value is one of the list's comma-separated items (each
// trimmed).
bool in_list(std::string_view value, std::string_view list) {
  std::size_t start = 0;
  // The bound includes list.size(), so an empty list, or one ending in a comma, still yields an
  // empty item, which an empty value matches. Whole items are compared: "1" is not found in "14,
  // 15".
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    if (xbase::alltrim(list.substr(start, comma - start)) == value) return true;
    start = comma + 1;
  }
  return false;
}

struct VisitKind {
  int kind = 0;  // rule kind 1..4; 0 no rules
  bool appeal = false;
  Criteria crit;
};

// The order of the choices is the priority: with both {KDC=1} and {EKO=1} in the tags, the one
// named first is returned. None gives an empty string.
std::string first_tag(std::string_view tags, std::initializer_list<std::string_view> choices) {
  for (std::string_view t : choices)
    if (has_tag(tags, t)) return std::string(t);
  return {};
}

VisitKind visit_kind(const CheckArgs& a) {
  const LoopState& s = a.loop;
  VisitKind v;
  const bool z = a.rec.text("COD_MKB"_f).starts_with("Z");
  const bool single = s.obr_vis == 0;
  const std::string& tags = a.ctx.record.CPARAM_EX;
  if (s.place == 1 || s.place == 2) {
    v.crit.funicum = "1";
    // An appeal is kind 4 whatever its purpose. For a single visit the purpose is tested before
    // LNEOTLOG, so a record with both is kind 1.
    v.kind = !single ? 4 : a.rec.raw("PURPOSE"_f).starts_with("П"_cp) ? 1 : a.ctx.record.LNEOTLOG ? 2 : 3;
  } else if (s.place == 7) {
    v.crit.funicum = "3";
    v.kind = !single ? 4 : z ? 1 : has_tag(tags, "{NEOTLOG=1}") ? 2 : 3;
  }
  v.appeal = !single;
  v.crit.cod_lpu = std::to_string(a.ref.mo);
  const int cnt_visit = a.rec.n("CNT_VISIT"_f);
  // Rules see three values: "0" for a single visit, "1" for an appeal with CNT_VISIT 1, "2" for an
  // appeal with another count, so five visits give "2".
  v.crit.cnt_vis = single ? "0" : cnt_visit == 1 ? "1" : "2";
  // Kinds 1 and 2 leave this empty, so for them a rule that lists tags under PARAM_EX does not
  // hold.
  if (v.kind == 3) v.crit.param_ex = first_tag(tags, {"{KDC=1}", "{TRAUMP=1}", "{PRIEMP=1}", "{EKO=1}"});
  if (v.kind == 4) v.crit.param_ex = first_tag(tags, {"{KDC=1}", "{EKO=1}"});
  v.crit.pr_d_n = num_trim(a.rec.num("PR_D_N"_f));
  return v;
}

bool rule_valid(RowRef r, xbase::Date d) {
  const xbase::Date beg = r.date("DATE_BEG"), end = r.date("DATE_END");
  // With no end date on the record a rule fits if it has no begin date either; its end date is not
  // looked at. Otherwise both bounds are inclusive.
  if (d.empty()) return beg.empty();
  return (beg.empty() || beg <= d) && (end.empty() || d <= end);
}

// Whether every condition of the rule holds; an unknown criterion is
// reported and never holds.
bool rule_holds(CheckArgs& a, RowRef r, const VisitKind& v) {
  static constexpr std::array<std::string_view, 5> kConds{"COND1", "COND2", "COND3", "COND4", "COND5"};
  bool holds = true;
  for (std::string_view field : kConds) {
    // The views cut below point into this string, so it must live for the whole pass of the loop.
    const std::string stored = r.raw(field);
    const std::string_view cond = xbase::alltrim(stored);
    // Conditions are filled from COND1 on; the first blank one ends the rule, and a rule with none
    // holds.
    if (cond.empty()) break;
    // Split at the first "=", since a value can contain more of them: "PARAM_EX={KDC=1}" gives the
    // name PARAM_EX and the list {KDC=1}.
    const std::size_t eq = cond.find('=');
    const std::string_view name = xbase::alltrim(cond.substr(0, eq));
    const std::string_view list = eq == std::string_view::npos ? std::string_view() : xbase::alltrim(cond.substr(eq + 1));
    const std::optional<std::string> value = v.crit.value(name);
    if (!value) {
      report(a, Finding::error(1040, std::string("неучтенное "_cp) + "\"" + std::string("Имя_критерия"_cp) + "\" <" + std::string(name) +
                                         "> " + (v.appeal ? "(CNT_VISIT=" + num_trim(a.rec.num("CNT_VISIT"_f)) + ", " : "(") +
                                         "PR_D_N=" + v.crit.pr_d_n + ")"));
      holds = false;
      continue;
    }
    // A known criterion without a list sets no limit. A failed condition does not end the loop, so
    // that unknown names further on are still reported.
    if (!list.empty() && !in_list(*value, list)) holds = false;
  }
  return holds;
}

void allowed_results(CheckArgs& a) {
  const VisitKind v = visit_kind(a);
  if (v.kind == 0) return;
  const TableCopy& rules = a.ref.RSLTVLD;
  const int rslt = a.rec.n("RSLT"_f);
  for (std::size_t i = 0; i < rules.size(); ++i) {
    RowRef r = rules.row(i);
    // rule_holds comes last because it can report 1040; a rule of another kind or date must not
    // raise that error.
    if (r.n("TYP") != v.kind || !rule_valid(r, a.ctx.record.DDATE_END) || !rule_holds(a, r, v)) continue;
    if (!in_list(std::to_string(rslt), r.raw("RSLT")))
      report(a, Finding::error(921, detail_r(a) + (v.appeal ? ", (CNT_VISIT=" + num_trim(a.rec.num("CNT_VISIT"_f)) + ")" : "") +
                                        (rslt == 14 ? ", (PR_D_N=" + v.crit.pr_d_n + ")" : "")));
    // The first rule that fits decides, even when the result is not in its list, so the order of
    // the rows in RSLTVLD matters.
    return;
  }
  report(a, Finding::error(1040, (v.appeal ? "CNT_VISIT=" + num_trim(a.rec.num("CNT_VISIT"_f)) + ", " : "") + "PR_D_N=" + v.crit.pr_d_n));
}

// --- Results by kind of record ------------------------------------------

// The result test of a hospital, paraclinic or ambulance record, or of a
// visit of an appeal; false when none applies.
bool kind_result(CheckArgs& a, int rslt) {
  const ImportRecord& r = a.ctx.record;
  const LoopState& s = a.loop;
  const int nvid = a.ctx.run.NVID;
  // Returns true even when nothing is wrong: the branch applied, so PCHRSLT must not go on to the
  // outpatient tests.
  auto fail = [&](bool bad, int code) {
    if (bad) report(a, Finding::error(code, detail_r(a)));
    return true;
  };
  if (s.detail == 3) return fail(true, 813);
  if (s.obr_vis == 2) return fail(true, 893);
  const bool hmp = r.LHMP && a.hospital_type();
  // Of the results below 6 this leaves 1, 2, 3 and 5.
  if (hmp || (r.LDIALSLUCH && s.usl_ok == 2)) return fail(rslt == 4 || rslt >= 6, hmp ? 670 : 1362);
  if (r.LKSG && s.usl_ok == 1 && rslt == 9 && r.CYM2 >= "202211") {
    // The text range works because the group numbers have a fixed width: "st19.095" lies inside,
    // "st19.103" outside.
    const bool exempt = r.CKSG_NUM2 >= "st19.090" && r.CKSG_NUM2 <= "st19.102" && a.rec.n("BED_STAT"_f) == 30;
    return fail(!exempt, 1917);
  }
  if (nvid == 3 && s.usl_ok == 3) return fail(rslt != 4, 1539);
  if (nvid == 3 && s.usl_ok == 1) return fail(rslt != 9, 1590);
  if (nvid == 4) {
    if (rslt == 16) return fail(true, 772);
    if (r.LTLT) return fail(!((rslt >= 3 && rslt <= 6) || rslt == 17), 773);
    if (r.LEVAC) return fail(!one_of(rslt, {1, 3, 5, 6, 11, 12}), 863);
    // Other records of this kind take any result of V009 except 16.
    return true;
  }
  return false;
}

void other_outpatient_result(CheckArgs& a, int rslt) {
  if (rslt >= 16) {
    report(a, Finding::error(474, detail_r(a)));
    return;
  }
  const int ishod = a.rec.n("ISHOD"_f);
  // The detail shows both codes with 300 added: outcome 6 with result 4 reads "Ishod=306,
  // Rslt=304".
  if (ishod == 6 && !one_of(rslt, {1, 5, 8, 14, 15}))
    report(a, Finding::error(1762, "(Ishod=" + xbase::str(300 + ishod, 3, 0) + ", Rslt=" + xbase::str(300 + rslt, 3, 0) + ")"));
}

}  // namespace

RowRef v009_row(const ReferenceData& ref, int usl_ok, int rslt) {
  // The key is two right-aligned numbers of widths 2 and 3: conditions 3 with result 1 give " 3
  // 1".
  return ref.V009.find(xbase::str(usl_ok, 2, 0) + xbase::str(rslt, 3, 0));
}

std::string FDEFRSLT(const CheckArgs& a) {
  std::string out = "(Rslt=" + shown_trimmed(a.rec, "RSLT");
  // Other checks may ask before the result is known to be in V009, so the name is left out when
  // the row is missing.
  if (RowRef r = v009_row(a.ref, a.rec.n("USL_OK"_f), a.rec.n("RSLT"_f)))
    out += " - \"" + std::string(xbase::alltrim(r.raw("RMPNAME"))) + "\"";
  return out + ")";
}

Status PCHRSLT(CheckArgs& a) {
  const LoopState& s = a.loop;
  const int usl_ok = a.rec.n("USL_OK"_f);
  if (a.rec.empty("RSLT"_f)) {
    // With detail 3 or obr_vis 2 the result has to be empty, since kind_result rejects one that is
    // given (813, 893).
    const bool exempt = a.ctx.run.NVID == 2 || s.disp_typ > 0 || s.detail == 3 || s.obr_vis == 2;
    if (!exempt) report(a, Finding::error(296));
    return ok_status();
  }
  // Without conditions of care there is no V009 key to look up, so the result goes untested.
  if (usl_ok == 0) return ok_status();
  const int rslt = a.rec.n("RSLT"_f);
  if (!v009_row(a.ref, usl_ok, rslt)) {
    report(a, Finding::error(297, " \"" + num_trim(a.rec.num("USL_OK"_f)) + "\" (Rslt=" + shown_trimmed(a.rec, "RSLT") + ")"));
    return ok_status();
  }
  // Must come after the V009 test, because its details quote the row's name, and before the
  // outpatient tests, which it can replace.
  if (kind_result(a, rslt)) return ok_status();
  if (a.ctx.run.NVID != 1 || s.usl_ok != 3) return ok_status();
  if (s.disp_typ > 0) {
    dispensary_result(a);
    return ok_status();
  }
  // LDIAL records skip the RSLTVLD rules even at places 1, 2 and 7 and get the plain limits
  // instead.
  if (!a.ctx.record.LDIAL && (s.place == 1 || s.place == 2 || s.place == 7))
    allowed_results(a);
  else
    other_outpatient_result(a, rslt);
  return ok_status();
}

}  // namespace lorgis::import
