// Dialysis cases. Dialysis is billed as a case record (a polyclinic case
// at place 1, or a hospital bed) with service records (DETAIL 3) that point
// to it by GUID2 (GUID3 on hospital beds).
//
//   PDEFUSLDIAL   the services of a place-1 dialysis case, read once through
//                 the case order of the working copy into AUSLDIAL and
//                 checked against the case (dialysis_services.cpp); the
//                 services of a hospital stay are gathered by FHISTORY
//   PCHBED_DAY    the procedure count BED_DAY of dialysis and IVF records
//                 (dialysis_counts.cpp)
//   PDOPTARIF     the additional tariff TARIF_DOP of dialysis services
//                 against DTAR (dialysis_tariff.cpp)
#pragma once

#include "import/check_kit.h"

namespace lorgis::import {

// The services of a place-1 dialysis case gathered and checked against it.
Status PDEFUSLDIAL(CheckArgs& a);
// The procedure count BED_DAY of dialysis and IVF records.
Status PCHBED_DAY(CheckArgs& a);
// The additional tariff TARIF_DOP of a dialysis service against DTAR.
Status PDOPTARIF(CheckArgs& a);

// Loop steps: PDEFUSLDIAL on the case records of place-1 dialysis, with
// the stay history; PDOPTARIF on the records whose period is usable.
Status dialysis_services(CheckArgs& a);
Status dialysis_additional_tariff(CheckArgs& a);

}  // namespace lorgis::import
