// Financing contracts FNS of an МО: the contract editor EDITFNS (a key
// handler of the contract view which no key of the program reaches) and its
// overlap test POSTBEG: a contract may not begin inside the period of
// another contract of the same МО and financing insurer for the same
// insurer, with the same or an all-covering scope and population.
//
// FNS order 2: STR(NPPLPU,4) + STR(SMOFIN,2).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/login.h"
#include "platform/result.h"
#include "screen/table_browser.h"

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

// The contract the current FNS record holds.
Contract current_contract(storage::WorkArea& fns);

// The form "Финансирование" over the current FNS record (locked by the
// caller) until it holds no overlap: with `added` a contract that overlaps
// another is deleted, an edited one is shown again (Esc there puts its
// values of before the edit back). True when the record stays.
bool edit_contract(app::Road& road, int nMO, bool added);

// EDITFNS: F2 appends a contract of the МО and edits it, F4 and Enter edit
// the current one, F3 deletes it under its lock; other keys go to the
// browser. Without the edit right FEDIT("FNS") every key goes there.
void EDITFNS(app::Road& road, int nMO, int key, screen::TableBrowser& b);

}  // namespace lorgis::editors
