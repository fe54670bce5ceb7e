// The ambulance rule table of the engine and the settlement PSPRSKPOM.
#include "certificates/sums/ambulance_sums.h"

#include "certificates/engine/slots.h"

namespace lorgis::certificates {

namespace {

using F = const RouteFacts&;
// Matches the mark anywhere in the parameter string, not only as a whole value.
bool tlt(F f) { return f.row.param_ex.find("TLT") != std::string::npos; }

// Volume rows split by the TLT mark into two exclusive columns. The last route does not test
// volume and carries a minus, taking out of kOverOrder the repeated rows whose month differs from
// nbeg.
const Route<Layout::kAmbulance> kRoutes[] = {
    {[](F f) { return f.volume && tlt(f); }, amb::kThrombolysis, Term::kM, +1, kToRow},
    {[](F f) { return f.volume && !tlt(f); }, amb::kOtherCalls, Term::kM, +1, kToRow},
    {[](F f) { return !f.volume && f.reference; }, amb::kOverOrder, Term::kM, +1, kToRow},
    {[](F f) { return f.reference && f.row.pr_nov == 2 && f.row.month != f.nbeg; }, amb::kOverOrder, Term::kM, -1,
     kToRow},
};

}  // namespace

bool ambulance_row_read(const StatementValues& r) { return r.date_tar; }

void route_ambulance(const RouteFacts& f, int sign, RouteRows rows) {
  Terms t;
  // All routes read this one term, so it is the only one filled; the caller's sign is already in
  // it.
  t[Term::kM] = sign * f.pop.sum_k;
  apply_routes(std::span<const Route<Layout::kAmbulance>>(kRoutes), f, t, rows);
}

// Each row is finished before it is added to the total, which thus receives the computed columns
// too. Over-order sums stay out of the payable sum: 1000 + 200 + 300 less deductions of 10, 20 and
// 30 gives 1440.
void PSPRSKPOM(CertSide& side) {
  if (side.empty()) return;
  CertRow& total = side.front();
  for (std::size_t i = first_financing_row(4); i < side.size(); ++i) {
    CertRow& r = side[i];
    r[amb::kDeductions] = r[amb::kDeduction6] + r[amb::kDeduction7] + r[amb::kDeduction8];
    r[amb::kToPay] = r[amb::kPerCapita] + r[amb::kThrombolysis] + r[amb::kOtherCalls] - r[amb::kDeductions];
    add_slots(total, r, r.data_columns());
  }
}

}  // namespace lorgis::certificates
