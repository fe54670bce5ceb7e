// The accepted-period table of one import: the treatment periods an МО may
// submit in the reporting month, built once per file by FPERIOD2.
//
// The fund's fixed exceptions (late submissions allowed for some months,
// files kinds and МО, and the conditions those records must meet) are data:
// the configuration table PERRULE, whose delivered content is
// default_accepted_period_rules().
//
//   PERRULE field   type   meaning
//   NPP             N 4    order of the rules (the first matching rule wins)
//   KIND            N 1    1 late months allowed, 2 conditions of late records
//   VID             N 1    file kind: 1 polyclinic, 2 hospital, 3 paraclinic, 4 ambulance
//   NPPLPU          N 4    МО of the file, 0 any МО
//   PERIOD          C 6    reporting month YYYYMM
//   ADD_PER         C 6    kind 1: the month allowed; blank: every earlier month of the year
//   USL_OK          N 1    kind 2: required care condition
//   VIDPOM          N 2    kind 2: required care kind
//   OVER_BASE       N 1    kind 2: required over-base flag
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "storage/dbf.h"
#include "storage/workarea.h"

namespace lorgis::app {

// One accepted period (slots in the system's order).
struct AcceptedPeriod {
  std::string period;      // YYYYMM
  bool used = false;       // a record of the period was taken
  int kind = 0;            // 0 reporting month or late, 1 earlier month, 2 re-sent, 3 re-sent replacing deleted
  int usl_ok = 0;          // required care condition, 0 any
  int vidpom = 0;          // required care kind, 0 any
  int over_base = 9;       // 0 or 1, 9 any
  std::string substitute;  // substitute period, empty: none
  int reserved = 0;
  friend bool operator==(const AcceptedPeriod&, const AcceptedPeriod&) = default;
};

struct LatePeriodRule {
  int vid = 0;
  int mo = 0;  // 0 any МО
  std::string period;
  std::string add;  // empty: every earlier month of the year
};
struct LateConditionRule {
  int vid = 0;
  int mo = 0;
  std::string period;
  int usl_ok = 0, vidpom = 0, over_base = 0;
};
struct AcceptedPeriodRules {
  std::vector<LatePeriodRule> late;
  std::vector<LateConditionRule> conditions;
};

AcceptedPeriodRules default_accepted_period_rules();
std::vector<storage::FieldSpec> accepted_period_rule_fields();
// Reads PERRULE in the order of NPP; position and order are kept.
Result<AcceptedPeriodRules> load_accepted_period_rules(storage::WorkArea& perrule);
// Appends the rules to an empty PERRULE (the delivered content when created).
Status write_accepted_period_rules(storage::DbfTable& perrule, const AcceptedPeriodRules& rules);

// What FPERIOD2 reads of the import.
struct AcceptedPeriodInput {
  std::string_view CYEARMONTH;  // reporting month
  int NSETMONTH = 0;            // month of work
  std::string_view CSETYEAR;    // year of work
  int NVID = 0;                 // file kind 1..4
  bool LMTR = false;            // inter-territorial file
  bool LFILE_MO = false;        // file made from an МО-to-fund XML
  bool LFILE_KORR = false;      // correction file
  std::vector<std::string> APR_NOV2;   // earlier periods of re-sent records
  std::vector<std::string> APR_NOV3;   // of re-sent records replacing deleted ones
  std::vector<std::string>& APR_NOV0;  // of late submissions; the fixed exceptions are added here
  int mo = 0;                          // МО of the file
};

// The periods the file may submit: re-sent records of earlier periods, the
// late months the rules allow (added to APR_NOV0) with their conditions, the
// earlier months of the year and the reporting month.
std::vector<AcceptedPeriod> FPERIOD2(AcceptedPeriodInput& in, const AcceptedPeriodRules& rules);

}  // namespace lorgis::app
