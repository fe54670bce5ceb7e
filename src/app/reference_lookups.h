// Shared lookups on the reference tables: billing groups (KSG), the
// federal classifiers tested one value at a time, departments and
// referring МО, the attributes of an МО for a period, and the names used in
// titles and footers.
//
// Each routine takes the work areas it reads. Name lookups and the МО
// attribute lookups keep the record position and index order of the tables
// they read; the date tests leave the table on the row found unless a
// comment says otherwise. Numbers in keys are written in the width of the
// field they are keyed by.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_settings.h"
#include "platform/result.h"
#include "storage/dbf.h"
#include "storage/workarea.h"
#include "storage/workspace.h"
#include "xbase/value.h"

namespace lorgis::app {

// --- Billing groups ---------------------------------------------------------

// Care condition of the KSG keys: 0 before 01.10.2016, then 1 for purpose
// "К" and 2 otherwise.
int ksg_usl_ok(std::string_view cPurpose, xbase::Date dDate);

// МО whose billing groups of models 9 and 10 take the second up-coefficient
// from 01.02.2021. The list is data: rows of the configuration table MORULE
// with RULE "KOEF_UP2"; the delivered content is МО 433.
//
//   MORULE field   type   meaning
//   RULE           C 10   name of the rule ("KOEF_UP2")
//   NPPLPU         N 4    МО the rule names
struct KsgRules {
  std::vector<int> koef_up2_mo{433};
};
std::vector<storage::FieldSpec> mo_rule_fields();
// Reads the МО lists of MORULE (position and order kept).
Result<KsgRules> load_ksg_rules(storage::WorkArea& morule);
// Writes the rules into an empty MORULE (the delivered content when created).
Status write_ksg_rules(storage::DbfTable& morule, const KsgRules& rules);

// The billing-group text of a КПГ and КСГ on a date in its parts, for the
// report rows that are named by their group: the КПГ, the group number as
// shown (KSG_NUM trimmed; the КСГ code when the group is unknown; empty for
// the КПГ itself) and the name with its model note ("***" when unknown).
// text() is the one-line form STR(КПГ,3) + "." + PADL(number,6) + " " + name
// that FSEEKKSG gives in mode 1.
struct BillingGroupText {
  int kpg = 0;
  std::string ksg;
  std::string name;
  std::string text() const;
};
Result<BillingGroupText> billing_group_text(storage::WorkArea& KSG, std::string_view cPurpose, int nKPG, int nKSG,
                                            xbase::Date dDate);
// The name of the billing group valid on the date, empty when there is none;
// mode 1 gives text() above, other non-zero modes put STR(КПГ,3) + "." + the
// group number in front of the name.
Result<std::string> FSEEKKSG(storage::WorkArea& KSG, std::string_view cPurpose, int nKPG, int nKSG, xbase::Date dDate,
                             int nMode = 0);
// Mode 0: array {KZ, up-coefficient, DZP, PARAM_EX, num2}; 1 KZ; 2 KPG_ID;
// 3 description; 4 KSG_NUM; 5 up-coefficient; 6 PARAM_EX; 7 num2.
Result<xbase::Value> FSEEKKSG2(storage::WorkArea& KSG, const KsgRules& rules, std::string_view cPurpose, int nKSG,
                               xbase::Date dDate, int nMode, int nZato = 0, int nMO = 0);
// KSG_ID of the first group of the КПГ valid on the date whose PARAM_EX holds
// cParam, 0 when none. nUslOk: the care condition of the imported record.
Result<int> FSEEKKSG3(storage::WorkArea& KSG, int nUslOk, int nKPG, std::string_view cParam, xbase::Date dDate);
// The same, where the parameter cParamOpen of PARAM_EX holds a range list that
// takes xValue (a number within a range for type "N", else an equal text).
Result<int> FSEEKKSG4(storage::WorkArea& KSG, int nUslOk, int nKPG, std::string_view cParamOpen,
                      std::string_view cClose, const xbase::Value& xValue, std::string_view cType, xbase::Date dDate);

// --- Single-value tests -------------------------------------------------------

// IDC of the diagnosis valid on the date, 0 when there is none.
Result<int> FSEEKMKB(storage::WorkArea& MKB, std::string_view cCode, xbase::Date dDate);
// Whether the МО code is valid in F003 on the date.
Result<bool> FSEEKF003(storage::WorkArea& F003, std::string_view cMcod, xbase::Date dDate);
// Whether the care profile is valid in V002 on the date.
Result<bool> FSEEKV002(storage::WorkArea& V002, int nProfile, xbase::Date dDate);
// Whether the specialty is valid in V021 on the date.
Result<bool> FSEEKV021(storage::WorkArea& V021, int nSpec, xbase::Date dDate);
// Whether the service code is in V001.
Result<bool> FSEEKV001(storage::WorkArea& V001, std::string_view cCode);
// Whether the code is in V028 (FSEEKV028) or V029 (FSEEKV029). Each opens the
// classifier from CPATHECO for the one test and closes it; the area selected
// before is selected again.
Result<bool> FSEEKV028(storage::Workspace& ws, const AppSettings& settings, std::string_view cCode);
Result<bool> FSEEKV029(storage::Workspace& ws, const AppSettings& settings, std::string_view cCode);
// Whether the code is in N018.
Result<bool> FSEEKN018(storage::WorkArea& N018, std::string_view cCode);
// Whether the department of the МО is valid on the date; outside its window
// the table is still left on the department's row when it has one.
Result<bool> FSEEKOTD(storage::WorkArea& OTD, int nMO, int nDept, xbase::Date dDate);
// Whether the department has the profile with that TYPED on the date.
Result<bool> FSEEKPROTD(storage::WorkArea& PROTD, int nDept, int nProfile, int nTyped, xbase::Date dDate);
// Whether the department is listed in HMPOTD on the date.
Result<bool> SEEKHMPOTD(storage::WorkArea& HMPOTD, int nDept, xbase::Date dDate);
// LPUFROM is searched in its order 2 and left on order 1.
Result<bool> CHLPUFROM2(storage::WorkArea& LPUFROM, int nTyp, std::string_view cRsrchId, int nMO, xbase::Date dDate);
// COD_SPEC of the received record with that GUID1; SRC is left in natural
// order on its record.
Result<int> FSEEKGUID1(storage::WorkArea& SRC, std::string_view cGuid);
// PARAM_EX of the specialty in DOC, trimmed; empty when it is missing.
Result<std::string> FSEEKDOC(storage::WorkArea& DOC, int nSpec);

// --- МО attributes for a period ----------------------------------------------

// The МО tree, its dated history and the levels of care.
struct MoTables {
  storage::WorkArea& LPU;
  storage::WorkArea* LPUHIST = nullptr;
  storage::WorkArea* LVL = nullptr;
};

// One level of care of an МО (the system's level list entry).
struct LevelEntry {
  int category = 0;
  std::string lvl;  // level text, 3 characters
  int usl_ok = 0;
  int hmp = 0;
  int podr = 0;
  friend bool operator==(const LevelEntry&, const LevelEntry&) = default;
};

// Value of an attribute of the current LPU record from its dated history.
Result<std::optional<xbase::Value>> SEEKLPUHIST(MoTables& t, std::string_view cField, xbase::Date dDate);
// Whether the МО holds the fund (NOR_PAY 2) in the period; outside the window
// CBEGATTACH..CENDATTACH never, unless nAnyPeriod is 1.
Result<bool> DEFMASTER(MoTables& t, const AppSettings& settings, int nMO, std::string_view cYYYYMM, int nAnyPeriod = 0);
// The levels of care of the МО's category in the period: its own LVL rows, else
// the rows of all МО, then the two fixed entries of care conditions 3 and 4.
Result<std::vector<LevelEntry>> DEFCATEGORY(MoTables& t, int nMO, std::string_view cYYYYMM);
// The age attribute AGE of the МО in the period.
Result<int> DEFLPU_AGE(MoTables& t, int nMO, std::string_view cYYYYMM);
// The ambulance attribute SKOR_MP of the МО in the period.
Result<int> DEFSKOR_MP(MoTables& t, int nMO, std::string_view cYYYYMM);
// The begin and end dates of the МО's work valid on the date, from LPU or else
// from its history; empty dates when the МО is missing.
Result<std::pair<xbase::Date, xbase::Date>> DEFLPU_BE(MoTables& t, int nMO, xbase::Date dDate);

// --- Names ----------------------------------------------------------------------

// The МО's trimmed name; its code in four places when it is missing.
Result<std::string> SEEKLPU(storage::WorkArea& LPU, int nMO);
// Name of the top territory and its code ("" and 0 when the МО is missing).
Result<std::pair<std::string, int>> SEEKTER(storage::WorkArea& LPU, int nMO);
// "territory, МО name"; empty when the МО has no territory.
Result<std::string> SEEKTERLPU(storage::WorkArea& LPU, int nMO);
// The name and code of the МО group of an address code (SPIMNS): " Безадресные"
// for group 0, the code itself inside the home region, " Др.регионы" and -1 else.
Result<std::pair<std::string, int>> SEEKCITY1(storage::WorkArea& SPIMNS, storage::WorkArea& LPU,
                                              const AppSettings& settings, std::string_view cCode);
// The name of a research (its id when unknown) with the short name of condition
// nCond in brackets.
Result<std::string> SEEKRSRCH(storage::WorkArea& RSRCH, storage::WorkArea* CNDPTAR, std::string_view cId, int nCond);
// The name of a standard (its number when unknown) with "(модель ...)" for a model.
Result<std::string> SEEKMES(storage::WorkArea& MES, storage::WorkArea* MES_MOD, int nMes, int nModel);
// The name of a high-tech care kind in the period; the code itself when unknown.
Result<std::string> SEEKVID_HMP(storage::WorkArea& V018, std::string_view cVid, std::string_view cYYYYMM);
// Before "202001" from HMP_MOD, from then from V022.
Result<std::string> SEEKMOD_HMP(storage::WorkArea& HMP_MOD, storage::WorkArea& V022, int nModel,
                                std::string_view cYYYYMM);
// The method number followed by its name when V019 has it for the kind and period.
Result<std::string> SEEKMET_HMP(storage::WorkArea& V019, int nMethod, std::string_view cVid, std::string_view cYYYYMM);
// The short name of a kind of treatment ("тер.", "хир." ...); the number when unknown.
std::string SEEKLECH_HMP(int nKind);
// The id in two places followed by its name when valid on the date.
Result<std::string> SEEKHMP_P17(storage::WorkArea& HMP_P17, int nId, xbase::Date dDate);
// PURP->COMMENT of the place and purpose, else the purpose.
Result<std::string> FSEEKPURP(storage::WorkArea& PURP, int nPlace, std::string_view cPurpose);

// Whether an additional tariff of the type applies to a node of the МО tree
// in the period: a walk of the TAREX rows of the type that began by the
// period, the row's МО being the number in COD_LPU.
Result<bool> SEEKTAREX1(storage::WorkArea& TAREX, storage::WorkArea& LPU, int nTarTyp, std::string_view cYYYYMM,
                        int nTerritory, int nNode, int nLevel);
// The same test for a node of the district lists (LRAION: a district list is shown).
Result<bool> SEEKTAREX2(storage::WorkArea& TAREX, storage::WorkArea& LPU, int nTarTyp, std::string_view cYYYYMM,
                        int nTerritory, int nNode, int nLevel, bool LRAION);

}  // namespace lorgis::app
