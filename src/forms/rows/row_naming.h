// Names, types and payment percent of the rows of the statement reports.
//
// Every table of form 4 and of the МО month report groups statement rows by
// a row key: a name that depends on the breakdown (`profil`: 0 tariff or
// speciality, 1 bed profiles, 2 federal care profiles V002, 3 tariffs
// without payment percent, 4 КПГ, 5 КПГ and КСГ), a type ("взр", "дет" or
// 0 for none) and, with breakdown 0, the payment percent. All are taken
// from the current row of VED (or PAR) and the speciality DOC (before 2020
// for paraclinic rows the examination RSRCH) its relation positioned.
//
// Rows named by a billing group read "KKK.SSSSSS name": the КПГ in three
// columns, a point, the group number in six, a blank and the name from
// column 12; PNAMEKPG rewrites that layout for print.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/app_settings.h"
#include "app/check_rules.h"
#include "platform/result.h"
#include "reports/report_generator.h"
#include "storage/workspace.h"
#include "xbase/value.h"

namespace lorgis::forms {

// The tables a row is named from (any may be missing: the name then falls
// back as for a profile not found), the year of work and the rules.
struct NamingTables {
  storage::WorkArea* DOC = nullptr;
  storage::WorkArea* PROF = nullptr;
  storage::WorkArea* V002 = nullptr;
  storage::WorkArea* RSRCH = nullptr;
  storage::WorkArea* CNDPTAR = nullptr;
  storage::WorkArea* KSG = nullptr;
  const std::vector<std::string>* ALONG_R = nullptr;  // reanimation stay lengths by LONG_R
  int year = 0;                                       // CSETYEAR as a number
  app::CheckRules rules = app::default_check_rules();  // KSG_1STDAY: the billing-group date rule

  // The areas of the workspace by their aliases; CHKRULE read when open.
  static NamingTables of(storage::Workspace& ws, const app::AppSettings& settings);
};

struct NameOptions {
  int profil = 0;
  bool paraclinic = false;  // the row is a PAR row
  bool zs = false;          // note "  (ЗС)" on rows with a percent other than 100 of a completed case
  bool long_r = false;      // name the reanimation stay length
  std::string period;       // YYYYMM of the data; empty: CSETYEAR + "01"
  bool dialysis = false;    // dialysis is part of the bed payment
};

// FDOCNAME: the row name.
Result<std::string> FDOCNAME(NamingTables& t, storage::WorkArea& row, const NameOptions& o);
// FTYPED: "взр", "дет" or 0.
xbase::Value FTYPED(NamingTables& t, storage::WorkArea& row, const NameOptions& o);
// The breakdown a statement row is really named by (3 and, for
// outpatient, dental and plain day-hospital rows, 4 and 5 fall back to 0).
int effective_profil(NamingTables& t, storage::WorkArea& row, int profil, bool dialysis);

// The payment percent of a row key: the row's PR; for a row without one
// 100 or 80 by the outpatient rule, 100 for dialysis day-hospital rows and,
// in the in-patient tables, for plain day-hospital rows. 0 unless profil 0.
int payment_percent(NamingTables& t, storage::WorkArea& row, int profil, bool inpatient_tables);
// The outpatient rule for a row without PR: 100 for full-rate visits
// (higher qualification, tagged specialities, whole dispensary kinds and
// components paid apart), 80 otherwise.
int outpatient_percent(NamingTables& t, storage::WorkArea& row);
// The percent of a dispensarisation specialist row: PR, or the outpatient
// rule at any place. 0 unless profil 0.
int dispensary_percent(NamingTables& t, storage::WorkArea& row, int profil);

// PNAMEKPG: rewrites the names (cell 1) of КПГ/КСГ rows, already sorted by
// name, for print: the group number (КСГ when the row has one, else КПГ)
// + "." + the name from column 12. With profil 5 the КСГ rows become detail
// rows (their numbers text from column 4, CHANGEN_C) and the КПГ rows are
// centred in the first column's width between "-".
void PNAMEKPG(std::vector<reports::Row>& rows, const std::vector<reports::REPCOL>& cols, int profil);

}  // namespace lorgis::forms
