// Rules of the record checks that name МО, specialties or profiles: the
// exempt lists of the import's own record checks. They are data: rows of
// the configuration table CHKRULE, whose delivered content is
// default_check_rules(). A row applies when every filled column matches.
//
//   CHKRULE field  type   meaning
//   RULE           C 10   name of the list (below)
//   CODE           N 5    the code listed: specialty, profile or МО
//   NPPLPU         N 4    МО the row is limited to, 0 any
//   VALUE          N 2    a second code the row is limited to (DISP_TYP), 0 any
//   USL_OK         N 1    care condition the row is limited to, 0 any
//   FOR_POM        N 1    form of care the row is limited to, 0 any
//   PER_KIND       C 1    "R" the report period, "T" the treatment period, blank always
//   PER_FROM       C 6    first period of the row (YYYYMM), blank open
//   PER_TO         C 6    last period of the row, blank open
//   KORR           N 1    1 only for a correction file, 0 any file
//
//   RULE        CODE                   meaning
//   ADULT_SPC   specialty              an adult specialty may treat a child
//   ONCO_PROF   profile (DOC PRMP2)    opens the young-adult oncology age exemption
//   ONCO_PRVS   specialty (DOC PRVS4)  the same by the federal specialty
//   ONCO_MO     МО                     МО where that exemption applies
//   ONCO_P18    МО, VALUE profile      МО and profile counted as children in a period
//   DAY_EXEMPT  specialty, NPPLPU МО   ambulance records of earlier periods free of the day-age rule
//   DISP_MO     МО, VALUE DISP_TYP     a non-fund-holder МО may bill that dispensary kind
//   LDN2_MO     МО                     may bill dispensary observation without being a fund holder
//   FROM_MO     МО                     referring МО treated as a fund holder by the referral rules
//   MASTER_EXC  МО                     a referring МО free of the fund-holder test of the МО codes
//   CV19PCR_MO  МО                     its own {CV19PCR=1} records free of the children's-МО test
//   NPRDT_MO    МО                     its inter-territorial files free of the referral-date validity test
//   OTK2_SPC    specialty              a dispensary examination it makes may be refused in part (P_OTK 2)
//   OUT_NO_SPC  specialty              its examination is never "done earlier" (DISP_OUT)
//   OUT9_SPC    specialty              the one type 9 examination that may be "done earlier"
//   WIN36_SPC   specialty, VALUE DISP_TYP  an examination done up to 36 months before the case counts
//                                      for a patient under 40 (else 1427)
//   WINYR_SPC   specialty              an examination of the previous calendar year counts (else 1428)
//   TAREX_PL1   МО                     bills additional tariff 1 on single visits at place 1
//   TAREX_DNT   МО                     bills additional tariff 1 at the dental place 7
//   TAREX_HSP   МО                     bills additional tariff 1 on round-the-clock beds
//   TAREX_RHB   МО                     bills additional tariff 1 on rehabilitation billing-group beds
//   KSG_1STDAY  МО, VALUE place        the report rows of the place name their billing group as
//                                      on the 1st of the report period, whatever the treatment date
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "storage/dbf.h"
#include "storage/workarea.h"

namespace lorgis::app {

struct CheckRuleRow {
  std::string rule;
  int code = 0;
  int mo = 0;
  int value = 0;
  int usl_ok = 0;
  int for_pom = 0;
  char per_kind = ' ';
  std::string per_from, per_to;
  int korr = 0;
  friend bool operator==(const CheckRuleRow&, const CheckRuleRow&) = default;
};

// What a row is tested against.
struct CheckRuleQuery {
  int mo = 0;
  int value = 0;
  int usl_ok = 0;
  int for_pom = 0;
  std::string_view report_period;     // CYEARMONTH
  std::string_view treatment_period;  // the record's period
  bool korr = false;                  // correction file
};

struct CheckRules {
  std::vector<CheckRuleRow> rows;
  // Some row of the list names the code and applies to the query.
  bool holds(std::string_view rule, int code, const CheckRuleQuery& q = {}) const;

 private:
  // The rows by rule and code, made on the first question after the list
  // grew or shrank: the record checks ask several questions per record.
  mutable std::vector<std::size_t> by_key_;
  mutable std::size_t indexed_rows_ = static_cast<std::size_t>(-1);
  const std::vector<std::size_t>& by_key() const;
};

CheckRules default_check_rules();
std::vector<storage::FieldSpec> check_rule_fields();
// Reads CHKRULE (position and order kept).
Result<CheckRules> load_check_rules(storage::WorkArea& chkrule);
// Appends the rules to an empty CHKRULE (the delivered content when created).
Status write_check_rules(storage::DbfTable& chkrule, const CheckRules& rules);

}  // namespace lorgis::app
