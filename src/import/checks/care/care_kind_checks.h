// The coded fields of a record that follow from what the record is: the
// conditions of care (USL_OK), the payment method (IDSP), the kind of care
// (VIDPOM), the form of care (FOR_POM) and the purpose of an outpatient
// visit (P_CEL). Each check derives the expected value and reports a
// different one.
#pragma once

#include <string>
#include <string_view>

#include "import/check_kit.h"

namespace lorgis::import {

// USL_OK against the conditions of care the file and the record's kind need.
Status PCHUSL_OK(CheckArgs& a);   // 1497, 1498, 1372, 1589, 1493
// IDSP against the payment method the record's kind calls for.
Status PCHIDSP(CheckArgs& a);     // 1411
// VIDPOM against the kind of care of the file, the record and its high-tech
// care.
Status PCHVIDPOM(CheckArgs& a);   // 567, 327, 1477, 1543, 1592, 1476, 1475, 1480 ... 2071
// FOR_POM: a form of care from 1 to 3, and one the record's kind allows.
Status PCHFOR_POM(CheckArgs& a);  // 515, 1492, 1499, 1491, 560, 1911, 1490, 1563, 1912, 1635, 1500
// P_CEL of an outpatient visit against the purpose FDEFP_CEL derives; empty
// where no visit purpose applies.
Status PCHP_CEL(CheckArgs& a);    // 1183, 2169, 1308

// What FDEFP_CEL reads of a visit.
struct VisitPurpose {
  int place = 0;
  std::string_view purpose;    // PURPOSE as stored
  std::string_view diagnosis;  // main diagnosis
  int obr_vis = 0, pr_d_n = 0;
  std::string_view tags;       // specialty tags
  xbase::Date month_start;     // first day of the treatment month
  std::string_view p_cel;      // the record's own P_CEL, trimmed
  int typed = 0;               // TYPED of the specialty
};
// FDEFP_CEL: the expected purpose of a visit; several allowed codes come
// as one text "1.3, 4.1, 4.2".
std::string FDEFP_CEL(const VisitPurpose& v);

}  // namespace lorgis::import
