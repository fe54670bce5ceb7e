// The certificates of the modernisation programme (ПМ, 2011-2012: the
// federal and the fund's parts of the sums, SUMMA_FF and SUMMA_TF) and of
// single-channel financing (ОКФ, 2012: SUM_SNGL): what a population slot
// adds, the withheld sums of the modernisation programme (SUMSMOM) and the
// settlement of each.
#pragma once

#include <functional>
#include <string>

#include "certificates/engine/certificate_row.h"
#include "certificates/engine/routes.h"
#include "platform/result.h"
#include "storage/workarea.h"

namespace lorgis::certificates {

// The speciality groups of the modernisation programme's polyclinic rows.
struct ModernisationSpecialities {
  int teenagers_from = 1400, teenagers_to = 1403;  // dispensarisation of 14-year-olds
  int pregnancy_from = 1414, pregnancy_to = 1415;  // support centres for pregnant women
};
const ModernisationSpecialities& modernisation_specialities();

// Whether the programme reads a place and purpose letter of the kind (the
// modernisation programme: polyclinic places above 2, hospital purpose "К").
bool programme_reads(Programme programme, int kind, int place, char purpose_letter);

// The figures of a population slot of the modernisation programme (no sign)
// and of single-channel financing, into the financing row and the executor
// sub-row; nothing when the slot carries none. `rows` is asked for only
// when something is added.
void route_modernisation(const RouteFacts& f, const std::function<RouteRows()>& rows);
void route_single_channel(const RouteFacts& f, const std::function<RouteRows()>& rows);

struct ModernisationClosing {
  int kind = 1;
  std::string period;  // "YYYYMM"
  int year = 0, mo = 0, month = 0;
  std::string mo_name;
  int pass = 1, vidatt = 1, vidmz = 2;
  int decimals = 0;          // R
  bool fund_holder = false;  // F
};

// PSPRMDR: the withheld sums of SUMSMOM (when open), then per side the
// sort and the settlement. SUMSMOM keeps its order and position.
Status PSPRMDR(storage::WorkArea* sumsmom, const ModernisationClosing& c, CertTable& table, const CertRow& tmpl,
               const FinancingNames& names);
// PSPROKF: row 1 of each side sums the financing rows.
void PSPROKF(CertTable& table, int kind);

}  // namespace lorgis::certificates
