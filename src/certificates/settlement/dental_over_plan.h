// SNQTOUET: the deduction for dental work above the quarter's plan on the
// polyclinic certificate of an МО that is not a fund-holder (quarter ends,
// until "201203", never "201012"), and from 2010 the financing row that
// receives the other-financing sums and that deduction at settlement.
#pragma once

#include <functional>
#include <string>

#include "app/app_settings.h"
#include "certificates/engine/certificate_row.h"
#include "platform/result.h"
#include "storage/workspace.h"

namespace lorgis::certificates {

struct DentalOverPlanCall {
  int month = 1;
  int mo = 0;
  std::string mo_name;
  int side = 2;
  int decimals = 0;  // R
  // FINLPU(МО, month).
  std::function<bool(int mo, int month)> financed;
};

// The insured and all units of labour and the sum of the МО's dental rows
// of the quarter ending with the month, with the plan: what the deduction
// is computed from.
struct DentalQuarter {
  Fixed planned = 0;  // u
  Fixed insured = 0;  // i
  Fixed all = 0;      // a
  Fixed sum = 0;      // Σ
};
Result<DentalQuarter> dental_quarter(storage::Workspace& ws, const app::AppSettings& settings,
                                     const DentalOverPlanCall& c);
// round(round(Σ / a, 2) x (i - u)) with R decimals; 0 unless i > u.
Fixed dental_deduction(const DentalQuarter& q, int decimals);

// SNQTOUET: puts the over-plan dental deduction on the side's total row at
// a quarter's end and, from 2010, opens the financing row that receives it.
// Reads PLANM, VED (or the June 2006 table), OTHER; every table keeps its
// order and position.
Status SNQTOUET(storage::Workspace& ws, const app::AppSettings& settings, const DentalOverPlanCall& c,
                CertTable& table, const CertRow& tmpl, const FinancingNames& names);

}  // namespace lorgis::certificates
