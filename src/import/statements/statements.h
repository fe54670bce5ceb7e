// The settlement statements of an import, one builder per kind of file:
// IMPPOLSTAC (polyclinic and hospital files), IMPPCLINIC (paraclinic), IMPSP
// (ambulance). Each reads the aggregate LDAT for one record class (2 all
// rows; 0, 1, 4 the rows of that class), lays out its tables after the
// driver's header lines and writes the statement file. The result is true
// when the aggregate has rows (the document is written either way).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "import/statements/statement_document.h"
#include "platform/result.h"

namespace lorgis::import {

// A per-capita count of the МО's attached insurer (PCNT).
struct PerCapitaCount {
  int insurer = 0;
  std::string name;
  double count = 0;
};

struct StatementInput {
  std::string file;                 // the statement file
  std::vector<std::string> header;  // the driver's header lines
  int statement_class = 2;
  int nvid = 1;
  std::string period;               // report period YYYYMM
  bool LTAR1_S = false, LTAR2_S = false, LSUM_DOP = false;
  StatementNames names;
  // Per-capita sections (fund-holder polyclinic, ambulance).
  bool LMASTER = false;
  int packet_kind = 1;
  std::function<double(int type)> per_capita_tariff;  // FSEEKTARPF on the first day of the month
  std::function<std::vector<PerCapitaCount>(int type)> per_capita_counts;  // PCNT of the report month and МО
};

// Section III of the per-capita statements: one entry per financing
// insurer, the sum paid and its part for earlier months.
struct TotalEntry {
  std::string name;
  double total = 0, earlier = 0;
  int insurer = 0;
  bool unidentified = false;
};
// Adds a row's SUM_K to the entry of its financing insurer (a new entry
// takes the readable name of the key).
void add_to_total(std::vector<TotalEntry>& totals, const StatementRow& r, const StatementNames& names);
// "|Раздел III (I+II)": the unfinanced entry first, then by name.
Status total_section(StatementDocument& doc, std::vector<TotalEntry> totals, const std::string& period);

// The rows of a class in the order of the rows.
std::vector<StatementRow> rows_of_class(const std::vector<StatementRow>& rows, int statement_class);

// The statement of a polyclinic or hospital file.
Result<bool> IMPPOLSTAC(storage::WorkArea& ldat, const StatementInput& in);
// The statement of a paraclinic file.
Result<bool> IMPPCLINIC(storage::WorkArea& ldat, const StatementInput& in);
// The statement of an ambulance file.
Result<bool> IMPSP(storage::WorkArea& ldat, const StatementInput& in);

// Per-kind parts of IMPPOLSTAC.
Status hospital_tables(StatementDocument& doc, const std::vector<StatementRow>& rows, const StatementInput& in);
Status polyclinic_tables(StatementDocument& doc, const std::vector<StatementRow>& rows, const StatementInput& in);
Status ambulance_tables(StatementDocument& doc, const std::vector<StatementRow>& rows, const StatementInput& in);

}  // namespace lorgis::import
