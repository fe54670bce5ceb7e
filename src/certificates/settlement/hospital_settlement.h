// The settlement of one side of an МО's hospital certificate (kind 2,
// programme ТП) by the layout of its rows, after the scan and the sort.
#pragma once

#include <optional>
#include <string>

#include "certificates/engine/certificate_row.h"

namespace lorgis::certificates {

// PLANM's record of the МО and month (the municipal order).
struct MunicipalOrder {
  Fixed patients = 0, newborn = 0, oncology = 0;  // VISSTACK, VISNOVORK, VISONKOLK
  Fixed care_days = 0, reanimation_days = 0, day_hospital_days = 0;  // BED_CARE, BED_REAN, BED_DNSTAC
};

struct HospitalSettlement {
  std::string period;  // "YYYYMM"
  int decimals = 0;    // R
  int filter = 0;      // care source filter
  int pass = 1;
  int vidmz = 2;
  bool fund_holder = false;
  int side = 2;
  std::optional<MunicipalOrder> order;  // when PLANM has the МО's month
  bool lowered_coefficient = false;     // KOEFF->KOEFLOWS of the МО and month
  Fixed collector = 0;                  // the side's sums of other patients
};

void settle_hospital(CertSide& side, const HospitalSettlement& in);

// Rounds slots 10..13 of a row to roubles and puts the difference to the
// statement total (slot 14) on one of them: with `to_largest_slot` the
// first of 13, 11, 10 able to take it, else on the patients' sums (10) or,
// when they are 0, on slot 13.
void round_hospital_sums(CertRow& r, bool to_largest_slot);

// The debt rule of a row before 2010: a positive sum to pay less the
// previous debt is the final sum, what cannot be paid is carried.
void settle_debt(CertRow& r);

}  // namespace lorgis::certificates
