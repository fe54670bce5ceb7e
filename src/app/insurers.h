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
#include "storage/dbf.h"
#include "storage/workarea.h"
#include "xbase/value.h"

namespace lorgis::app {

// Insurer-specific rules of the fund. They are data: rows of the
// configuration table SMORULE, whose delivered content is
// default_insurer_rules().
//
//   SMORULE field   type   meaning
//   RULE            C 10   CHAIN, WORKING, ALL_POP, PENS or JOINED (below)
//   SMO_FROM        N 3    first insurer code of the rule (groups 96..100 fit)
//   SMO_TO          N 3    last insurer code of the rule
//   YEAR_FROM       N 4    WORKING, ALL_POP: first year
//   YEAR_TO         N 4    WORKING: last year
//   DATE_FROM       D 8    PENS: first day
struct InsurerRules {
  struct Range {
    int from_code = 0, to_code = 0;
    bool has(int code) const { return code >= from_code && code <= to_code; }
  };
  struct YearRule {
    Range insurers;
    int year_from = 0, year_to = 9999;
  };
  struct PensRule {
    Range insurers;
    xbase::Date from;
  };
  // CHAIN: insurers whose insured are followed along the take-over chain
  // even while they still work (the merged insurers).
  std::vector<Range> chain;
  // WORKING: these requested insurers count as working population (1) in
  // the years, when they have a history.
  std::vector<YearRule> working;
  // ALL_POP: these requested insurers count as all population (2) from the year.
  std::vector<YearRule> all_pop;
  // PENS: pensioners (flag "D") of these insurers are financed with the
  // working key from the day.
  std::vector<PensRule> pens;
  // JOINED: with insurer SMO_FROM chosen, the volumes of insurer SMO_TO
  // count as its own in form 4's volumes table (one row a direction).
  std::vector<Range> joined;

  bool in_chain(int code) const;
  // The insurer joined to the chosen one; 0 none.
  int joined_with(int code) const;
};
InsurerRules default_insurer_rules();
std::vector<storage::FieldSpec> insurer_rule_fields();
// Reads SMORULE (position and order kept).
Result<InsurerRules> load_insurer_rules(storage::WorkArea& smorule);
// Writes the rules into an empty SMORULE (the delivered content when created).
Status write_insurer_rules(storage::DbfTable& smorule, const InsurerRules& rules);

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
// Whether the insurer counts as a former one on the date: it ended before the
// date and is flagged old, or (from March 2009) its population attribute then
// is neither nPop nor 2 nor -1.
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
