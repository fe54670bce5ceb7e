// Which delivered rows a newly created configuration table gets, by its name.

#include "app/delivered_content.h"

#include "app/accepted_periods.h"
#include "app/certificate_mo_rules.h"
#include "app/check_rules.h"
#include "app/insurers.h"
#include "app/reference_lookups.h"
#include "text/cp866.h"

namespace lorgis::app {

Status write_delivered_content(std::string_view table_name, storage::DbfTable& table) {
  std::string name = text::upper(table_name);
  if (name == "PERRULE") return write_accepted_period_rules(table, default_accepted_period_rules());
  if (name == "MORULE") {
    LORGIS_TRY(write_ksg_rules(table, KsgRules{}));
    return write_certificate_rules(table, CertificateRules{});
  }
  if (name == "CHKRULE") return write_check_rules(table, default_check_rules());
  if (name == "SMORULE") return write_insurer_rules(table, default_insurer_rules());
  if (name == "DEN") return write_print_densities(table);
  return ok_status();
}

}  // namespace lorgis::app
