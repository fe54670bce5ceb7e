// FILLSUMSMO: the withheld sums, advances and debts of the insurers
// (SUMSMO) placed on the financing rows of their keys, side by side: for
// the polyclinic, the hospital and the ambulance before 2015, for the
// polyclinic from 2015 (the deductions of the expert control and the
// fund-holder's debts; the hospital and the ambulance then take nothing).
#pragma once

#include <string>

#include "certificates/engine/certificate_row.h"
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
  // From 2015: VID and VIDSTAC of the dialog (0 not given), paraclinic care
  // and additional financing included, and whether the МО has statement
  // rows in the month.
  int vid = 0, vidstac = 0;
  bool paraclinic = true, extra_financing = false, has_statements = false;
};

// The key of a SUMSMO record: STR(SMOFIN) + "_" + STR(POP) + "_" + STR(SMO).
std::string withheld_key(storage::WorkArea& sumsmo);

// FILLSUMSMO: places the МО's records of the month on the table's sides. SUMSMO keeps
// its order and position.
Status FILLSUMSMO(storage::WorkArea& sumsmo, const WithheldSumsCall& c, CertTable& table, const CertRow& tmpl,
                  const FinancingNames& names);

}  // namespace lorgis::certificates
