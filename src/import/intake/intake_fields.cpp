// The working fields a working copy gets behind the received file's own, and
// the correction of those the file brings in another shape.
#include "import/intake/intake_fields.h"

#include <algorithm>

#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using W = WorkingWhen;

// The name and period limit come from string literals, so the view kept in `before` stays valid
// after the table is returned.
WorkingField f(const char* name, char type, int len, int dec, W when, std::string_view before = {}) {
  return {storage::FieldSpec{name, type, len, dec}, when, before};
}

// Only the structure's names are raised to upper case, so `name` must be given in upper case
// already.
bool has(const std::vector<storage::FieldSpec>& s, std::string_view name) {
  return std::any_of(s.begin(), s.end(), [&](const auto& x) { return text::upper(x.name) == name; });
}

// Decides from the period first, then from the file kind or the field's presence. A field the file
// brings itself usually counts as belonging, so that CHECKFIELD can bring it to the working shape.
bool belongs(const WorkingField& w, const std::vector<storage::FieldSpec>& s, const WorkingFieldInput& in,
             const IntakeRules& rules) {
  // Periods are YYYYMM text, so text order is date order. The limit itself is excluded: with
  // "202304", a file of 202303 gets the field and one of 202304 does not. This comes before the
  // presence test, so from 202304 on even a field the file has is left in its own shape.
  if (!w.before.empty() && !(in.cyearmonth < w.before)) return false;
  const bool present = has(s, w.field.name);
  switch (w.when) {
    case W::kAlways: return true;
    case W::kKind1: return in.nvid == 1 || present;
    case W::kKinds12: return in.nvid == 1 || in.nvid == 2 || present;
    case W::kKinds123: return (in.nvid >= 1 && in.nvid <= 3) || present;
    case W::kNotParaclinic: return in.nvid != 3 || present;
    // Presence is not asked here: a file of kind 3 that brings such a field keeps it untouched.
    case W::kOnlyKinds12: return in.nvid == 1 || in.nvid == 2;
    case W::kInterTerritorial: return in.lmtr;
    // Kind, period and МО must all agree. With the default rules that is kind 1, period 202412 and
    // МО 133, 183 or 203.
    case W::kNamedMo:
      return in.nvid == 1 && in.cyearmonth == rules.tar2_period &&
             std::find(rules.tar2_mo.begin(), rules.tar2_mo.end(), in.mo) != rules.tar2_mo.end();
  }
  return false;
}

}  // namespace

// Reads MORULE from top to end and stops at the first read error. Only the МО list can change; the
// period keeps its default.
Result<IntakeRules> load_intake_rules(storage::WorkArea& morule) {
  IntakeRules rules;
  std::vector<int> mo;
  LORGIS_TRY(morule.go_top());
  while (!morule.eof()) {
    auto rule = morule.get("RULE");
    if (!rule.ok()) return rule.take_error();
    if (xbase::alltrim(rule->str()) == "TAR1_T2") {
      auto n = morule.get("NPPLPU");
      if (!n.ok()) return n.take_error();
      mo.push_back(static_cast<int>(n->num()));
    }
    LORGIS_TRY(morule.skip());
  }
  // The rows replace the default list as a whole: a single row with 101 leaves {101}. Without
  // matching rows the default stays, not an empty list.
  if (!mo.empty()) rules.tar2_mo = std::move(mo);
  return rules;
}

// The order of the entries is the order in which missing fields are appended to the copy. The year
// is compared as four-digit text: "2022" gives both varying fields width 1, "2023" widens
// OVER_BASE alone, "2024" both.
std::vector<WorkingField> working_field_table(std::string_view csetyear) {
  const int disp_typ = csetyear >= "2024" ? 2 : 1;
  const int over_base = csetyear >= "2023" ? 2 : 1;
  return {
      f("PR", 'N', 3, 0, W::kAlways),           f("ID_GOSPIT", 'N', 6, 0, W::kAlways),
      f("MUT_FD", 'N', 1, 0, W::kAlways),       f("CATEGORY", 'N', 1, 0, W::kAlways),
      f("DISP_SPEC", 'N', 4, 0, W::kKind1),     f("DISP_TYP", 'N', disp_typ, 0, W::kAlways),
      f("DISP_LEVEL", 'N', 1, 0, W::kKind1),    f("GZ", 'C', 2, 0, W::kKind1),
      f("AGE_DISP", 'N', 5, 2, W::kKind1),      f("DETAIL", 'N', 1, 0, W::kAlways),
      f("DISP_OPLAT", 'N', 1, 0, W::kKind1),    f("DISPPERIOD", 'N', 1, 0, W::kKind1, "202304"),
      f("SUMZAK", 'N', 10, 2, W::kKinds12),     f("SUMGOSP", 'N', 11, 2, W::kKinds12),
      f("N_REG", 'N', 2, 0, W::kInterTerritorial),
      f("OVER_BASE", 'N', over_base, 0, W::kKinds123),
      f("IDC", 'N', 6, 0, W::kKinds12),         f("BED_STAT", 'N', 4, 0, W::kKinds12),
      f("MYKPG", 'N', 3, 0, W::kKinds12),       f("MYKSG", 'N', 3, 0, W::kKinds12),
      f("ID_SLUCH", 'N', 2, 0, W::kAlways),     f("KSG_OPLAT", 'N', 1, 0, W::kKinds12),
      f("KPG_SLUCH", 'N', 3, 0, W::kKinds12),   f("KSG_SLUCH", 'N', 3, 0, W::kKinds12),
      f("BED_PATHOL", 'N', 5, 0, W::kKinds12, "202304"),
      f("KOEFF", 'N', 6, 3, W::kAlways),        f("SUMMA", 'N', 11, 2, W::kAlways),
      f("SUMV2", 'N', 10, 2, W::kKind1),        f("SUMP2", 'N', 10, 2, W::kKind1),
      f("TAR1_T2", 'N', 1, 0, W::kNamedMo),     f("TAR1_S2", 'N', 10, 2, W::kNamedMo),
      f("ATTACH_NXT", 'N', 4, 0, W::kKind1),    f("CATEG2", 'N', 1, 0, W::kAlways, "202304"),
      // The paying specialty of a case: a dialysis stay of a hospital file
      // (or of a polyclinic day hospital) books its services' sums on the
      // bed that carries it, so every kind of file needs these fields, not
      // only the paraclinic one.
      f("KOEF_IDS", 'C', 20, 0, W::kAlways),    f("SPEC1_T", 'N', 1, 0, W::kAlways),
      f("SPEC1_V", 'N', 4, 0, W::kAlways),      f("SPEC1_FLD", 'C', 50, 0, W::kAlways, "202311"),
      f("DIAL", 'N', 1, 0, W::kNotParaclinic),  f("DATE_RUL", 'D', 8, 0, W::kAlways),
      f("LPU_FROM", 'N', 4, 0, W::kAlways),     f("LVL", 'C', 3, 0, W::kOnlyKinds12),
      f("DATE_TAR", 'D', 8, 0, W::kAlways),     f("DATE_TAR_D", 'D', 8, 0, W::kAlways),
      f("TAR1_D", 'D', 8, 0, W::kAlways),       f("TAR2_D", 'D', 8, 0, W::kAlways),
      f("SIZETAR_ID", 'N', 2, 0, W::kAlways),   f("CNT_VISIT", 'N', 2, 0, W::kAlways),
      f("KVAL", 'C', 1, 0, W::kAlways),         f("SUMD1_T", 'N', 1, 0, W::kAlways),
      f("SUMD1_V", 'N', 11, 2, W::kAlways),     f("SUMD1_P", 'N', 11, 2, W::kAlways),
      f("SUMD2_T", 'N', 1, 0, W::kAlways),      f("SUMD2_V", 'N', 11, 2, W::kAlways),
      f("SUMD2_P", 'N', 11, 2, W::kAlways),     f("DZP", 'N', 6, 4, W::kKinds12),
      f("KOEF_PRI", 'N', 4, 2, W::kKinds12, "202311"),
  };
}

// The result is meant to be passed on as the next call's `so_far`: a false once given stays false,
// and no call turns it back to true.
bool CHECKFIELD(bool so_far, std::vector<storage::FieldSpec>& structure, std::string_view name, char type,
                int length, int decimals) {
  for (auto& s : structure) {
    if (s.name != name) continue;
    if (s.type == type && s.length == length && s.decimals == decimals) return so_far;
    // Corrected in place, so the field keeps its position among the received ones. A one-digit
    // OVER_BASE in a 2023 file becomes N 2,0 and the result false.
    s.type = type;
    s.length = length;
    s.decimals = decimals;
    return false;
  }
  structure.push_back({std::string(name), type, length, decimals});
  return false;
}

// Changes `structure` directly. A second run with the same input on the result finds nothing to do
// and returns true.
bool ensure_working_fields(std::vector<storage::FieldSpec>& structure, const WorkingFieldInput& in,
                           const IntakeRules& rules) {
  bool same = true;
  for (const WorkingField& w : working_field_table(in.csetyear)) {
    if (!belongs(w, structure, in, rules)) continue;
    // CHECKFIELD is called for each belonging field even after `same` has turned false, since the
    // remaining fields still have to be added or corrected.
    same = CHECKFIELD(same, structure, w.field.name, w.field.type, w.field.length, w.field.decimals);
  }
  return same;
}

}  // namespace lorgis::import
