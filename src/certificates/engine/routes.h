// Routing of a statement row's figures into certificate slots as data: a
// table of rules "condition -> slot += term" (or -=), read by one function.
// The facts a condition may look at and the terms a rule may add are
// computed once per population slot by the kind's accumulation.
#pragma once

#include <span>

#include "certificates/engine/certificate_row.h"
#include "certificates/engine/engine_call.h"
#include "certificates/engine/statement_values.h"

namespace lorgis::certificates {

// What a condition sees.
struct RouteFacts {
  const StatementValues& row;
  const PopulationValues& pop;
  const EngineCall& call;
  int year = 0;
  int period = 0;     // year x 100 + month
  int side = 2;
  int attachment_pass = 1;
  int nbeg = 1;       // NBEG of the report
  bool volume = false;     // V of the volume rule
  bool treated = false;    // T of the volume rule (a treated case)
  int population = 2;      // 1: the fields with the suffix "1", 2: the plain ones
  bool reference = false;  // X: collect what exceeded the state order
  bool dialysis = false;   // DETAIL 3 or "DIAL" in the speciality's parameters
  bool dial_tag = false;   // "DIAL" in the speciality's parameters
  bool newborn = false;    // speciality listed in CNOVOROGD
  bool oncology = false;   // speciality listed in CONKOLOG
  bool day_dialysis = false;  // Y of the hospital
  bool main_case = false;  // round-the-clock main case of the hospital
};

// The figures a rule adds, already multiplied by the sign S where the
// rules say so.
enum class Term : unsigned char {
  kM,        // the slot's sum
  kD,        // detail sum (DETAIL 3)
  kW,        // visits / patients
  kWCounted, // visits as counted in the visit column
  kB,        // detail bed-days
  kBd,       // bed-days
  kBs,       // stays
  kC,        // care bed-days
  kCs,       // care sum
  kE,        // extra tariff 1 amount
  kE2,       // extra tariff 2 amount
  kSumDop,   // S x SUM_DOP
  kUet,      // S x UET_ALL
  kSumB,     // SUM_B, unsigned
  kTotal,    // M + Cs + E1 + E2
  kCount
};

struct Terms {
  Fixed v[static_cast<int>(Term::kCount)] = {};
  Fixed& operator[](Term t) { return v[static_cast<int>(t)]; }
  Fixed operator[](Term t) const { return v[static_cast<int>(t)]; }
};

// Which rows of the side a rule writes.
enum RouteTarget : unsigned {
  kToRow = 1,       // the financing row
  kToSubRow = 2,    // the executor sub-row (when there is one)
  kToTotal = 4,     // row 1, the МО total
  kToVolumes = 8,   // row 2, the statement volumes (hospital)
  kToCollector = 16,  // the side's collector of patients' sums (hospital)
};

template <Layout L>
struct Route {
  bool (*when)(const RouteFacts&);  // none: always
  Slot<L> slot;
  Term term;
  int sign;         // +1 or -1
  unsigned targets; // RouteTarget bits
};

// The rows a route may write; the pointers not there are none.
struct RouteRows {
  CertRow* row = nullptr;
  CertRow* subrow = nullptr;
  CertRow* total = nullptr;
  CertRow* volumes = nullptr;
  Fixed* collector = nullptr;
};

// Applies every rule of the table whose condition holds, in order.
template <Layout L>
void apply_routes(std::span<const Route<L>> table, const RouteFacts& facts, const Terms& terms, RouteRows rows) {
  for (const Route<L>& r : table) {
    if (r.when && !r.when(facts)) continue;
    const Fixed amount = r.sign * terms[r.term];
    if (amount == 0) continue;
    if ((r.targets & kToRow) && rows.row) (*rows.row)[r.slot] += amount;
    if ((r.targets & kToSubRow) && rows.subrow) (*rows.subrow)[r.slot] += amount;
    if ((r.targets & kToTotal) && rows.total) (*rows.total)[r.slot] += amount;
    if ((r.targets & kToVolumes) && rows.volumes) (*rows.volumes)[r.slot] += amount;
    if ((r.targets & kToCollector) && rows.collector) *rows.collector += amount;
  }
}

}  // namespace lorgis::certificates
