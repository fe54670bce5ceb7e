// Financing contracts FNS of an МО (the contract editor EDITFNS, which no
// key reaches, checks them with POSTBEG): a contract may not begin inside
// the period of another contract of the same МО and financing insurer for
// the same insurer, with the same or an all-covering scope and population.
//
// FNS order 2: STR(NPPLPU,4) + STR(SMOFIN,2).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/login.h"
#include "platform/result.h"

namespace lorgis::editors {

struct Contract {
  std::uint32_t recno = 0;
  int mo = 0, smofin = 0, smo = 0;
  int stac = 0;  // 0 polyclinic, 1 hospital, 2 the whole МО
  int pop = 0;   // 0 working, 1 non-working, 2 all
  int year_beg = 0, month_beg = 0;
  int year_end = 0, month_end = 0;  // 0: open
};

// The first of `others` (not `c` itself) whose period covers the begin of `c`.
std::optional<Contract> covering_contract(const std::vector<Contract>& others, const Contract& c);

// The contracts of the МО and financing insurer.
Result<std::vector<Contract>> contracts_of(storage::WorkArea& fns, int mo, int smofin);

// POSTBEG: the message about the contract that covers the begin of `c`;
// empty when there is none.
Result<std::string> POSTBEG(app::Road& road, const Contract& c);

}  // namespace lorgis::editors
