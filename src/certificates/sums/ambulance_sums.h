// The ambulance rows of the certificate engine (kind 4, programme ТП): the
// calls of a population slot by the thrombolysis tag, the reference of
// sums excluded for exceeding the state order, and the settlement
// PSPRSKPOM.
#pragma once

#include "certificates/engine/routes.h"

namespace lorgis::certificates {

// Only rows with a tariff date are read; every population slot of such a
// row gets its financing row, even with a zero sum.
bool ambulance_row_read(const StatementValues& r);
// M := S x SUM_K routed: with V to slot 4 ("TLT" in the speciality's
// parameters) or 5; without V but with X to slot 12; with X a re-submitted
// row after the first month takes M back out of slot 12.
void route_ambulance(const RouteFacts& f, int sign, RouteRows rows);
// PSPRSKPOM: each financing row slot 9 := 6 + 7 + 8, slot 10 := 3 + 4 + 5 - 9;
// the total row adds every financing row's slots 2..N.
void PSPRSKPOM(CertSide& side);

}  // namespace lorgis::certificates
