// The configuration table of rules that name individual МО.
#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "app/reference_lookups.h"

namespace lorgis::app {

namespace {
constexpr std::string_view kKoefUp2 = "KOEF_UP2";
}  // namespace

std::vector<storage::FieldSpec> mo_rule_fields() {
  return {{"RULE", 'C', 10, 0}, {"NPPLPU", 'N', 4, 0}, {"NPPLPU2", 'N', 4, 0}, {"PER_FROM", 'C', 6, 0}, {"PER_TO", 'C', 6, 0}};
}

Result<KsgRules> load_ksg_rules(storage::WorkArea& morule) {
  KsgRules rules;
  rules.koef_up2_mo.clear();
  PositionGuard guard(morule);
  LORGIS_TRY(morule.go_top());
  while (!morule.eof()) {
    auto rule = read_text(morule, "RULE");
    if (!rule) return rule.take_error();
    if (xbase::upper(xbase::alltrim(*rule)) == kKoefUp2) {
      auto mo = read_int(morule, "NPPLPU");
      if (!mo) return mo.take_error();
      rules.koef_up2_mo.push_back(*mo);
    }
    LORGIS_TRY(morule.skip());
  }
  LORGIS_TRY(guard.restore());
  return rules;
}

Status write_ksg_rules(storage::DbfTable& morule, const KsgRules& rules) {
  for (int mo : rules.koef_up2_mo) {
    LORGIS_TRY(morule.append());
    LORGIS_TRY(morule.put("RULE", xbase::Value(kKoefUp2)));
    LORGIS_TRY(morule.put("NPPLPU", xbase::Value(mo)));
    LORGIS_TRY(morule.commit());
  }
  return ok_status();
}

}  // namespace lorgis::app
