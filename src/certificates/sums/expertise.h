// FILLEXPERTIZ: the results of the expert review register (headers
// EXZ_HDR, cards EXZ_KRT, history lines EXZ_HST, opened by the report
// dialog when the register's folder holds them) placed on side 2 of the
// polyclinic or hospital certificate: the sums withheld after expertise of
// care given in the month before.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "certificates/engine/certificate_row.h"
#include "platform/result.h"
#include "storage/workspace.h"

namespace lorgis::certificates {

// MYPRVIEW: the share of a line's tariff by who gave the care (FELDCHER):
// 0 -> 1; 1 -> 0.8; 3 -> 0.7; 4 -> 0.4; 5 -> 0.5; 6 -> 0.2; 7 -> 0.3;
// 9 -> 0.1; other values -> 1. In thousandths.
Fixed MYPRVIEW(int feldcher);

struct ExpertiseCall {
  int kind = 1;  // 1 polyclinic, 2 hospital
  int year = 0;  // CSETYEAR
  int month = 1;
  int mo = 0;
  std::string mo_name;
  int vidatt = 1;
  std::string end_attach;  // CENDATTACH
  // The coefficient table of an МО month ("YYYYMM"): value by place
  // (element 0 place 1); an empty table counts as 1 everywhere.
  std::function<Result<std::vector<double>>(int mo, int kind, const std::string& period)> coefficients;
  // SEEKTERLPU of an МО (the name of a new sub-row).
  std::function<std::string(int mo)> mo_name_of;
};

// FILLEXPERTIZ: places the register's headers of the МО on side 2. Does nothing when the
// register is not open; the tables keep their orders and positions.
Status FILLEXPERTIZ(storage::Workspace& ws, const ExpertiseCall& c, CertTable& table, const CertRow& tmpl,
                    const FinancingNames& names);

}  // namespace lorgis::certificates
