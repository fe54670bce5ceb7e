// The settlement of one side of an МО's polyclinic certificate (kind 1,
// programme ТП), after the scan and the sort of its financing rows: totals,
// rounding to roubles, other financing, the prophylactic-examination
// surcharge, the over-plan dental deduction, the payable sums and the
// debts.
#pragma once

#include <functional>
#include <optional>

#include "certificates/engine/certificate_row.h"
#include "certificates/engine/certificate_rules.h"
#include "certificates/engine/financing_order.h"

namespace lorgis::certificates {

// OTHER's record of the МО and month.
struct OtherFinancing {
  Fixed sum_mun = 0, sum_zdrav = 0, sum_par = 0;
};

struct PolyclinicSettlement {
  std::string period;  // "YYYYMM"
  int decimals = 0;    // R
  int pass = 1;
  int vidmz = 2;
  int vidatt = 1;
  bool fund_holder = false;  // F
  int side = 2;
  int mo = 0;
  bool doplnoiden = false;
  std::optional<OtherFinancing> other;
  const CertificateRules* rules = nullptr;
  // PMETOD2013 (before 2013): sets the surcharge total of the side.
  std::function<void(CertSide&, const ReferenceRows&)> surcharge;
};

void settle_polyclinic(CertSide& side, const PolyclinicSettlement& in);

}  // namespace lorgis::certificates
