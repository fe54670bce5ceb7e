// Insurers: names, the population attribute by date, take-over chains and
// the readable form of a financing key.
//
// Tables: SMO (index 1 STR(NPP,2)), SMOHIST (STR(NPP,2) + DTOS(DATE_BEG),
// window DATE_BEG <= date <= DATE_END with the end required). An empty
// DATE_END of an insurer counts as lying before every date: the tests
// "end empty or before" below are the system's own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_settings.h"
#include "platform/result.h"
#include "storage/workarea.h"
#include "xbase/value.h"

namespace lorgis::app {

// Insurer-specific rules of the fund, with the delivered values.
struct InsurerRules {
  // Insurers whose insured are followed along the take-over chain even
  // while they still work (the merged insurers).
  int chain_from = 46, chain_to = 51;
  // History: these requested insurers count as working population (1) in these years.
  int working_from = 42, working_to = 45, working_year_from = 2011, working_year_to = 2017;
  // History: this requested insurer counts as all population (2) from this year.
  int all_insurer = 1, all_year_from = 2019;
  // Pensioners (flag "D") are financed with the working key: insurers and first day.
  struct PensRule {
    int from_code, to_code;
    xbase::Date from;
  };
  std::vector<PensRule> pens_rules;
};
InsurerRules default_insurer_rules();

struct InsurerTables {
  storage::WorkArea& SMO;
  storage::WorkArea* SMOHIST = nullptr;  // optional: no history when absent
};

// Trimmed name; the code in two places when missing; "Незастрахованные"
// for 0 with the flag. SMO stays where it is.
Result<std::string> SEEKSMO(InsurerTables& t, int nCode, bool lZeroUninsured = false);
// Population attribute of an insurer on a date.
Result<int> SEEKSMOHIST(InsurerTables& t, const InsurerRules& rules, int nInsurer, xbase::Date dDate, int nDefault,
                        int nRequestedInsurer);
Result<bool> FPRIZN_OLD(InsurerTables& t, const InsurerRules& rules, int nInsurer, xbase::Date dDate, int nPop,
                        int nRequestedInsurer);
// The insurer that finally holds the insured on a date.
Result<int> FSMO_ASSIGN(InsurerTables& t, const InsurerRules& rules, int nInsurer, xbase::Date dDate);
// Readable form of a financing key.
Result<std::string> SEEKSMOFIN(InsurerTables& t, const AppSettings& settings, std::string_view cKey);

// One insurer row as the lookups read it.
struct SmoRow {
  int code = 0;
  std::string name;
  xbase::Date date_end;
  int prizn_pop = 0;
  bool prizn_old = false;
  int smo_assign = 0;
  xbase::Date end_assign;
};
// Reads the row of an insurer (SMO is moved; callers guard it).
Result<std::optional<SmoRow>> read_smo(storage::WorkArea& smo, int code);
// "End empty or before the date", with the system's reading of an empty end.
inline bool ended_before(xbase::Date end, xbase::Date date) { return end.empty() || end < date; }

}  // namespace lorgis::app
