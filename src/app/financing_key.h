// The financing key of a statement row: which insurer finances the care of
// a patient's insurer, for an МО and a month, by population slot.
//
//   key = STR(SMOFIN) + "_" + STR(POP) + "_" + STR(SMO) of the deciding
//         contract of FNS, each in its field width; "-1" when no contract
//         finances the care.
//
// FNS index 1: STR(NPPLPU) + STR(SMO) + STR(STAC) + STR(POP); index 2:
// STR(NPPLPU) + STR(SMOFIN). A contract covers the period YYYY + STR(month,2)
// when STR(YEARBEG) + STR(MONTHBEG) <= period <= STR(YEAREND) +
// STR(MONTHEND), or both end fields are empty (compared as texts).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/insurers.h"
#include "platform/result.h"
#include "storage/workarea.h"

namespace lorgis::app {

// One entry of the per-import financing cache: the keys {working,
// non-working} of a requested insurer and month (month 0 for the uninsured).
struct AFINANSELEM {
  int insurer = 0;
  std::array<std::string, 2> keys{"-1", "-1"};
  int month = 0;
};

// What GETFINANS reads and keeps; the import passes its own cache.
struct FinancingContext {
  InsurerTables insurers;
  storage::WorkArea& FNS;
  int year = 0;  // year of work
  const InsurerRules& rules;
  std::vector<AFINANSELEM>& AFINANS;  // empty at the start of each import
};

// Whether an МО is financed through insurer contracts (always from 2010).
Result<bool> FINLPU(storage::WorkArea& FNS, int year, int nMO, int nMonth);
// Whether the МО has a contract with financing insurer 3 for the
// non-working population (the pensioner window of the summary report).
Result<bool> FINLPU3(storage::WorkArea& FNS, int year, int nMO, int nMonth);

// {working key, non-working key}. nKind 1 polyclinic, 2 hospital; cPens
// the pensioner flag of the row ("D" pensioner).
Result<std::array<std::string, 2>> GETFINANS(FinancingContext& ctx, bool lFinanced, int nMO, int nMonth,
                                             int nInsurer, int nKind, std::string_view cPens);

// Whether the FNS row under the pointer covers the year and month.
Result<bool> fns_covers(storage::WorkArea& FNS, int year, int month);
// The financing key of the FNS row under the pointer.
Result<std::string> fns_key(storage::WorkArea& FNS);

}  // namespace lorgis::app
