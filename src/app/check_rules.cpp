// The check rules CHKRULE: their delivered rows, reading them into lists by
// rule name, writing them, and the test whether a listed code holds for a record.

#include "app/check_rules.h"

#include <algorithm>

#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "xbase/strings.h"

namespace lorgis::app {

namespace {

// Periods are YYYYMM text, so comparing strings compares dates, and both ends are included: 202312
// to 202312 accepts just that month. A kind other than R or T ignores the bounds even when they
// are filled. An empty query period fails a row with a first period but passes one that has only a
// last period.
bool in_periods(const CheckRuleRow& r, const CheckRuleQuery& q) {
  if (r.per_kind != 'R' && r.per_kind != 'T') return true;
  std::string_view p = r.per_kind == 'R' ? q.report_period : q.treatment_period;
  if (!r.per_from.empty() && p < r.per_from) return false;
  if (!r.per_to.empty() && p > r.per_to) return false;
  return true;
}

// The arguments follow the field order of CheckRuleRow, and the defaults leave a column
// unrestricted. In row("ONCO_P18", 55, 0, 18) the code is 55, the МО is open and the value is 18.
CheckRuleRow row(std::string rule, int code, int mo = 0, int value = 0, int usl_ok = 0, int for_pom = 0,
                 char per_kind = ' ', std::string from = {}, std::string to = {}, int korr = 0) {
  return {std::move(rule), code, mo, value, usl_ok, for_pom, per_kind, std::move(from), std::move(to), korr};
}

}  // namespace

// Returns row positions sorted by rule, then code. Positions, unlike pointers, stay valid when
// rows reallocates or the whole structure is copied. The row count is the only sign that the index
// is stale, so a row's rule and code must not be changed in place after the first question. The
// initial count of -1 forces the first build.
const std::vector<std::size_t>& CheckRules::by_key() const {
  if (indexed_rows_ == rows.size()) return by_key_;
  by_key_.resize(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) by_key_[i] = i;
  // The sort is stable, so rows with the same rule and code keep their table order.
  std::stable_sort(by_key_.begin(), by_key_.end(), [this](std::size_t x, std::size_t y) {
    return rows[x].rule != rows[y].rule ? rows[x].rule < rows[y].rule : rows[x].code < rows[y].code;
  });
  indexed_rows_ = rows.size();
  return by_key_;
}

// A binary search finds the first row with the rule and code, then the run of equal keys is walked
// until one row passes every test. Rows of a run are therefore alternatives: adding one can only
// widen the rule.
bool CheckRules::holds(std::string_view rule, int code, const CheckRuleQuery& q) const {
  const std::vector<std::size_t>& index = by_key();
  // The 0 is a placeholder; the comparison takes its target from rule and code. It must order rows
  // exactly as by_key() does, or the search could miss the run.
  auto it = std::lower_bound(index.begin(), index.end(), 0, [&](std::size_t x, int) {
    return rows[x].rule != rule ? std::string_view(rows[x].rule) < rule : rows[x].code < code;
  });
  for (; it != index.end() && rows[*it].rule == rule && rows[*it].code == code; ++it) {
    const CheckRuleRow& r = rows[*it];
    // A zero in the row means any, but a zero in the query does not: a row limited to МО 164 fails
    // when the query leaves mo at 0.
    if (r.mo != 0 && r.mo != q.mo) continue;
    if (r.value != 0 && r.value != q.value) continue;
    if (r.usl_ok != 0 && r.usl_ok != q.usl_ok) continue;
    if (r.for_pom != 0 && r.for_pom != q.for_pom) continue;
    // This works one way only: a row with korr set needs a correction file, while a row without it
    // applies to both kinds.
    if (r.korr != 0 && !q.korr) continue;
    if (in_periods(r, q)) return true;
  }
  return false;
}

CheckRules default_check_rules() {
  CheckRules c;
  auto& v = c.rows;
  for (int spc : {2491, 2507, 3054, 3441, 1039, 1040, 1268}) v.push_back(row("ADULT_SPC", spc));
  for (int spc : {1020, 1030, 1068, 1041, 1028}) v.push_back(row("ADULT_SPC", spc, 0, 0, 1, 1));
  v.push_back(row("ADULT_SPC", 1022, 0, 0, 1, 1, 'T', "202403"));
  v.push_back(row("ADULT_SPC", 1149, 0, 0, 1, 1, 'R', "202405"));
  // This adds to the earlier row for 1041, which needs USL_OK 1 and FOR_POM 1. With USL_OK 2,
  // report period 202312 fails both rows, while 202401 passes this one.
  v.push_back(row("ADULT_SPC", 1041, 0, 0, 0, 0, 'R', "202401"));
  v.push_back(row("ADULT_SPC", 1456, 0, 0, 0, 0, 'T', "202408"));
  for (int p : {17, 18, 19, 20, 21, 68, 86}) v.push_back(row("ONCO_PROF", p));
  for (int s : {18, 19, 20, 21, 22, 49, 68}) v.push_back(row("ONCO_PRVS", s));
  for (int mo : {55, 164}) v.push_back(row("ONCO_MO", mo, 0, 0, 0, 0, 'T', "202402"));
  v.push_back(row("ONCO_P18", 55, 0, 18, 0, 0, 'R', "202312", "202312"));
  // Together with the row above, МО 55 with profile 18 passes for 202312 in any file, but for
  // 202311 only in a correction file.
  v.push_back(row("ONCO_P18", 55, 0, 18, 0, 0, 'R', "202311", "202311", 1));
  // Two rows are needed because the periods have a gap: 202409 lies in neither window and is not
  // exempt.
  v.push_back(row("DAY_EXEMPT", 2934, 164, 0, 0, 0, 'R', "202403", "202408"));
  v.push_back(row("DAY_EXEMPT", 2934, 164, 0, 0, 0, 'R', "202410", "202410"));
  v.push_back(row("DISP_MO", 63, 0, 1, 0, 0, 'R', "202405"));
  v.push_back(row("DISP_MO", 63, 0, 9, 0, 0, 'R', "202405"));
  v.push_back(row("DISP_MO", 63, 0, 8));
  v.push_back(row("DISP_MO", 55, 0, 2, 0, 0, 'R', "202303"));
  v.push_back(row("DISP_MO", 55, 0, 7, 0, 0, 'R', "202303"));
  v.push_back(row("DISP_MO", 55, 0, 4, 0, 0, 'R', "202303"));
  v.push_back(row("DISP_MO", 63, 0, 3, 0, 0, 'R', "202409"));
  for (int mo : {66, 171, 635}) v.push_back(row("LDN2_MO", mo, 0, 0, 0, 0, 'T', "202402"));
  v.push_back(row("LDN2_MO", 55, 0, 0, 0, 0, 'T', "202410"));
  for (int mo : {63, 76}) v.push_back(row("FROM_MO", mo));
  for (int mo : {63, 76}) v.push_back(row("MASTER_EXC", mo));
  v.push_back(row("CV19PCR_MO", 55));
  v.push_back(row("NPRDT_MO", 815, 0, 0, 0, 0, 'R', "202304", "202306"));
  for (int spc : {2364, 2365, 3283}) v.push_back(row("OTK2_SPC", spc));
  v.push_back(row("OUT_NO_SPC", 2346));
  v.push_back(row("OUT9_SPC", 2967));
  v.push_back(row("WIN36_SPC", 2365, 0, 8));
  v.push_back(row("WINYR_SPC", 2353));
  for (int mo : {76, 552, 420}) v.push_back(row("TAREX_PL1", mo, 0, 0, 0, 0, 'R', "202412", "202412"));
  for (int mo : {183, 133, 203}) v.push_back(row("TAREX_DNT", mo, 0, 0, 0, 0, 'R', "202412", "202412"));
  for (int mo : {165, 62, 55}) v.push_back(row("TAREX_HSP", mo, 0, 0, 0, 0, 'R', "202412", "202412"));
  for (int mo : {468, 734}) v.push_back(row("TAREX_RHB", mo, 0, 0, 0, 0, 'R', "", "202212"));
  v.push_back(row("KSG_1STDAY", 635, 0, 6, 0, 0, 'R', "201701", "201701"));
  return c;
}

// RULE is ten characters wide and several names, such as CV19PCR_MO, fill it completely, so a new
// name must not be longer.
std::vector<storage::FieldSpec> check_rule_fields() {
  return {{"RULE", 'C', 10, 0},    {"CODE", 'N', 5, 0},     {"NPPLPU", 'N', 4, 0},   {"VALUE", 'N', 2, 0},
          {"USL_OK", 'N', 1, 0},   {"FOR_POM", 'N', 1, 0},  {"PER_KIND", 'C', 1, 0}, {"PER_FROM", 'C', 6, 0},
          {"PER_TO", 'C', 6, 0},   {"KORR", 'N', 1, 0}};
}

// The result holds the table's rows and nothing else. No delivered rows are mixed in, so with an
// empty CHKRULE holds() answers false for every question.
Result<CheckRules> load_check_rules(storage::WorkArea& t) {
  CheckRules c;
  PositionGuard guard(t);
  LORGIS_TRY(t.go_top());
  while (!t.eof()) {
    CheckRuleRow r;
    auto rule = read_text(t, "RULE");
    if (!rule) return rule.take_error();
    // holds() compares names exactly, so padding and case must be removed here.
    r.rule = xbase::upper(xbase::alltrim(*rule));
    r.code = field_num(t, "CODE");
    r.mo = field_num(t, "NPPLPU");
    r.value = field_num(t, "VALUE");
    r.usl_ok = field_num(t, "USL_OK");
    r.for_pom = field_num(t, "FOR_POM");
    std::string kind = xbase::upper(xbase::alltrim(field_text(t, "PER_KIND")));
    // Only the first character counts. A blank column becomes a space, which in_periods() treats
    // as undated.
    r.per_kind = kind.empty() ? ' ' : kind[0];
    r.per_from = std::string(xbase::alltrim(field_text(t, "PER_FROM")));
    r.per_to = std::string(xbase::alltrim(field_text(t, "PER_TO")));
    r.korr = field_num(t, "KORR");
    c.rows.push_back(std::move(r));
    LORGIS_TRY(t.skip());
  }
  LORGIS_TRY(guard.restore());
  return c;
}

// Rows are committed one by one in list order, so a failure leaves the earlier ones in the table.
// Nothing is cleared first.
Status write_check_rules(storage::DbfTable& t, const CheckRules& rules) {
  for (const CheckRuleRow& r : rules.rows) {
    LORGIS_TRY(t.append());
    LORGIS_TRY(t.put("RULE", xbase::Value(r.rule)));
    LORGIS_TRY(t.put("CODE", xbase::Value(r.code)));
    LORGIS_TRY(t.put("NPPLPU", xbase::Value(r.mo)));
    LORGIS_TRY(t.put("VALUE", xbase::Value(r.value)));
    LORGIS_TRY(t.put("USL_OK", xbase::Value(r.usl_ok)));
    LORGIS_TRY(t.put("FOR_POM", xbase::Value(r.for_pom)));
    LORGIS_TRY(t.put("PER_KIND", xbase::Value(std::string(1, r.per_kind))));
    LORGIS_TRY(t.put("PER_FROM", xbase::Value(r.per_from)));
    LORGIS_TRY(t.put("PER_TO", xbase::Value(r.per_to)));
    LORGIS_TRY(t.put("KORR", xbase::Value(r.korr)));
    LORGIS_TRY(t.commit());
  }
  return ok_status();
}

}  // namespace lorgis::app
