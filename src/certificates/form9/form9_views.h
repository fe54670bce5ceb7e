// The tables and views of form 9 beyond one МО's block: the territory
// (region) table the МО tables are added into, the contract accumulator
// (every unit's financing row per key), and the views МО/contract,
// contract/МО, contract and МО. A view's rows are print rows of N cells: a
// number is totalled by the generator, a text is not, so each view keeps
// numbers only in the rows whose sum makes its totals line.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "certificates/engine/certificate_row.h"
#include "certificates/form9/certificate_views.h"
#include "reports/report_generator.h"

namespace lorgis::certificates {

// One key of the contract accumulator: copies of the units' financing rows
// per side, the first unit's sub-rows, the financing text and key.
struct ContractEntry {
  std::array<CertSide, 2> sides;
  CertSide subrows;
  std::string text;
  std::string key;
};
using ContractAccumulator = std::vector<ContractEntry>;

// What the views share: kind of care, N, the template row, VIDATT, year.
struct ViewSetup {
  int kind = 1;
  int width = 0;  // N
  CertRow tmpl;
  int vidatt = 1;
  int year = 0;
  // The column left out of the totals (before 2009 the hospital's lowered
  // coefficient column), 0 for none.
  int untotalled() const { return kind == 2 && year < 2009 ? 22 : 0; }
  bool totalled(int k) const { return k != untotalled(); }
};

// The table's financing rows whose insurer (the key's first two
// characters) is `insurer`; a side without one is emptied, the total rows
// of a side that keeps rows stay as they are.
void keep_insurer(int kind, CertTable& table, int insurer);

// Financing rows of the hospital show no volumes and no per-category sums:
// slots 2..13 (before "200706" 2..14) of every row from the fourth and of
// their sub-rows set to 0.
void clear_hospital_volumes(CertTable& t, const std::string& period);

// PWORK9_1: adds an МО table into a territory (region) table named `name`.
void PWORK9_1(const ViewSetup& v, const CertTable& mo, CertTable& territory, const std::string& name);

// PWORK9_21: adds a table's financing rows to the contract accumulator.
void PWORK9_21(int kind, const CertTable& table, ContractAccumulator& acc);

// PWORK9_2: the unit's rows of the МО view (head made on the first call,
// named `name`) and its financing rows into the accumulator. The head
// sums the figures as they are and rounds them when printed; a unit with a
// fund-holder side shows the total of each side it has.
void PWORK9_2(const ViewSetup& v, const std::string& name, const CertTable& table, ContractAccumulator& acc,
              MoView& mo_view);

// PWORK9_31: the contract/МО view from the accumulator (sorted here).
void PWORK9_31(const ViewSetup& v, ContractAccumulator& acc, std::vector<reports::Row>& rows);

// The three other views made at the end (PWORK9_3): the territory's block
// closes the МО/contract view, the contract view copies it; the МО view
// is finished when printed.
struct Form9Views {
  std::vector<reports::Row> mo_contract;
  std::vector<reports::Row> contract_mo;
  std::vector<reports::Row> contract;
  MoView mo;
};
// PWORK9_3: closes the territory's block and makes the three views from
// the territory table and the contract accumulator.
void PWORK9_3(const ViewSetup& v, CertTable& territory, ContractAccumulator& acc, Form9Views& views);

// The print rows of the finished МО view.
std::vector<reports::Row> print_rows(const ViewSetup& v, const MoView& mo);

}  // namespace lorgis::certificates
