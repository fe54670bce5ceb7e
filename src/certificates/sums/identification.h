// The identification accounts of 2009-2011: care of patients identified
// later, treated in an earlier month of the period and presented again in
// data pass 2. The engine adds such figures a second time into the
// identification table AIDENT, settles it beside the certificate, and the
// forms subtract it from their month totals, so that the care counts once.
//
// AIDENT has the shape of a certificate table: per side row 1 (the МО
// total), for the hospital the two volume rows, then the one
// identification row (key "-1") with the executor sub-rows.
#pragma once

#include <string>
#include <string_view>

#include <span>

#include "certificates/engine/certificate_row.h"
#include "certificates/engine/routes.h"
#include "xbase/dates.h"

namespace lorgis::certificates {

// Whether a statement row of data pass 2 also goes to AIDENT: identification
// reports on (LIDENT), report kind 3, data pass 2, not January, and the
// treatment date from the first day of NBEG to the end of the month before
// (year CSETYEAR).
struct IdentificationScope {
  bool lident = false;
  int vidoth = 1, pass = 1, month = 1, nbeg = 1;
  std::string year;  // CSETYEAR
};
bool identified_later(const IdentificationScope& s, xbase::Date date_lech);

// The rows FADDIDENT gives: the identification row and, for another МО,
// its sub-row (none without one).
struct IdentRows {
  CertRow* total = nullptr;
  CertRow* volumes = nullptr;  // hospital
  CertRow* row = nullptr;
  CertRow* subrow = nullptr;
};
// FADDIDENT: makes the side's rows when it is empty (row 1 named after the
// МО, the hospital's volume rows, the identification row with the text of
// key "-1") and finds or makes the sub-row of `other_mo`.
IdentRows FADDIDENT(int kind, CertTable& aident, int side, int other_mo, const CertRow& tmpl,
                    std::string_view mo_name, std::string_view other_name, const FinancingNames& names);

// What the polyclinic adds for one population slot: its sum M, visits,
// units of labour and the place of care.
void add_polyclinic_identification(IdentRows rows, Fixed sum, Fixed visits, Fixed uet, int place);

// PFILLIDENT for the polyclinic: settles a side of AIDENT (rounding to
// roubles, totals, payable sums, the split of the sum by place).
void PFILLIDENT_polyclinic(CertSide& side, int side_no, int year);

// What the hospital adds for one population slot, by the rule table of
// its identification figures: row 1 (`total`), row 2 (`volumes`), the
// identification row and its sub-row. Only rows of all care (group A)
// have these slots; the other layouts add nothing.
std::span<const Route<Layout::kHospitalA>> hospital_identification_routes();
void add_hospital_identification(IdentRows rows, const RouteFacts& f, const Terms& t);

// PFILLIDENT for the hospital: settles a side of AIDENT (the statement
// total rounded to roubles, the volumes from row 2, payable sums, before
// 2010 the debt rule, the sums rounded with the difference on the
// patients' sums).
void PFILLIDENT_hospital(CertSide& side, int year);

// PWORK9_IDENT: turns AIDENT negative before the form adds it to its month
// totals: for the hospital row 2's slots 2..9; row 1 and the
// identification row slots 2..width (not N+1..N+5); on side 2 with VIDATT 2
// or 4 the identification row's sub-rows likewise.
void PWORK9_IDENT(int kind, CertTable& aident, int width, int vidatt);

}  // namespace lorgis::certificates
