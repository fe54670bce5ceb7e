// Form 7, the register of financing contracts: which insurer finances which
// МО, for which care and population, from when to when. Before 2010 the
// contracts are those of the selected МО (FNS rows of each leaf); from 2010
// the contracts of МО 0, valid for every МО.
//
// Here: the gathering of the contracts valid in the months of a report,
// their texts, the two orders and row layouts of the register (by МО,
// FILLPRN71; by financing insurer, FILLPRN72) and its columns. The form's
// run (SVOD7, SVOD7_2010) puts them into the report output.
#pragma once

#include <string>
#include <vector>

#include "app/app_settings.h"
#include "app/insurers.h"
#include "forms/rows/mo_tree_walkers.h"
#include "platform/result.h"
#include "reports/column_set.h"
#include "storage/workarea.h"

namespace lorgis::forms {

// One contract of the register, as FNS holds it.
struct ContractEntry {
  int mo = 0;        // NPPLPU
  int smofin = 0;    // financing insurer
  int smo = 0;       // insurer or insurer group
  int stac = 0;      // 0 polyclinic, 1 hospital, 2 the whole МО
  int pop = 0;       // 0 working, 1 non-working, 2 all
  int year_beg = 0, month_beg = 0, year_end = 0, month_end = 0;
  // Two entries are one contract when these agree (the end may differ).
  bool same_contract(const ContractEntry& o) const {
    return mo == o.mo && smofin == o.smofin && smo == o.smo && stac == o.stac && pop == o.pop &&
           year_beg == o.year_beg && month_beg == o.month_beg;
  }
};

// Which contracts a report lists: of the МО, valid in the months, of one
// financing insurer (0 all).
struct ContractQuery {
  int year = 0;  // year of work
  int month_from = 1, month_to = 12;
  int smofin = 0;  // NCODSMO
};

// Adds to `out` every contract of the МО (FNS on its second order, МО +
// financing insurer) valid in a month of the query and not listed yet. A
// contract is valid in a month when it has a financing insurer, begins no
// later and ends no earlier (or has no end). FNS keeps its position and
// order.
Status gather_contracts(storage::WorkArea& FNS, int mo, const ContractQuery& q, std::vector<ContractEntry>& out);

// An entry as the register prints it, with the names it sorts by.
struct ContractText {
  ContractEntry entry;
  std::string territory;  // name of the МО's top territory
  std::string mo_name;
  std::string smofin_name;
  std::string smo_name;  // insurer (0: the uninsured) or the group's label
  std::string kind;      // "пол-ке", "стац-ру", "МО"
  std::string population;
  std::string year_beg, month_beg, year_end, month_end;  // blanks for an open end
};

// Names the entries: territory (SEEKTER) and МО from LPU (kept where it is),
// insurers from SMO, insurer groups (codes from NLASTVIDSMP) from AVIDSMP.
struct ContractNaming {
  storage::WorkArea& LPU;
  app::InsurerTables insurers;
  const app::AppSettings& settings;
};
Result<std::vector<ContractText>> contract_texts(ContractNaming& n, const std::vector<ContractEntry>& entries);

// The widths of the register's text columns: the name column as wide as the
// longest territory, МО or financing-insurer name (at least 30), the insurer
// column as wide as the longest insurer text.
struct ContractWidths {
  int name = 30;
  int insurer = 0;
};
ContractWidths contract_widths(const std::vector<ContractText>& texts);

// The orders of the register: by territory, МО, financing insurer, begin and
// population (the view by МО); by financing insurer, territory, МО, begin and
// population (the view by insurer); by financing insurer, insurer, begin and
// population (the register of the contracts for every МО).
void sort_by_mo(std::vector<ContractText>& texts);
void sort_by_insurer(std::vector<ContractText>& texts);
void sort_common_contracts(std::vector<ContractText>& texts);

// The row layouts: with the territory headings when the report covers every
// territory (`whole_list`, LTER).
// FILLPRN71: a heading per МО with its contracts under it, named by the
// financing insurer.
std::vector<reports::Row> FILLPRN71(const std::vector<ContractText>& texts, const ContractWidths& w,
                                    bool whole_list);
// FILLPRN72: a heading per financing insurer with its contracts under it,
// named by the МО.
std::vector<reports::Row> FILLPRN72(const std::vector<ContractText>& texts, const ContractWidths& w,
                                    bool whole_list);
// One row per contract for every МО, its financing insurer named first.
std::vector<reports::Row> common_contract_rows(const std::vector<ContractText>& texts);

// The register's columns; `first` captions the name column.
reports::ColumnSet contract_columns(const std::string& first, const ContractWidths& w);

// Whether the entries belong to one МО.
bool one_mo(const std::vector<ContractText>& texts);

}  // namespace lorgis::forms
