// FILLSUMSMO for the years before 2015: the withheld sums, advances and
// debts of the insurers (SUMSMO) placed on the financing rows of their
// keys, side by side, for the polyclinic, the hospital and the ambulance.
#pragma once

#include <string>

#include "certificates/certificate_row.h"
#include "storage/workarea.h"

namespace lorgis::certificates {

struct WithheldSumsCall {
  int kind = 1;
  int year = 0;
  std::string period;  // "YYYYMM"
  int mo = 0, month = 0;
  std::string mo_name;
  int vidatt = 1;
  bool fund_holder = false;  // F
  int filter = 0;            // care source filter
};

// The key of a SUMSMO record: STR(SMOFIN) + "_" + STR(POP) + "_" + STR(SMO).
std::string withheld_key(storage::WorkArea& sumsmo);

// Places the МО's records of the month on the table's sides. SUMSMO keeps
// its order and position.
Status FILLSUMSMO(storage::WorkArea& sumsmo, const WithheldSumsCall& c, CertTable& table, const CertRow& tmpl,
                  const FinancingNames& names);

}  // namespace lorgis::certificates
