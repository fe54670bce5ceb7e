// PMETOD2013 and PDOPLISP2: the prophylactic-examination surcharge of the
// polyclinic certificate and the cache of executors' answers.
#include "certificates/settlement/surcharge.h"

#include "certificates/engine/financing_order.h"
#include "certificates/settlement/methodology.h"
#include "certificates/engine/slots.h"

namespace lorgis::certificates {

namespace {

using poly::kSurcharge;
using poly::kVisitSums;

// Both bounds are inclusive and an empty bound is open, so with neither set every period is
// inside.
bool inside_window(const SurchargeCall& c) {
  return (c.begin_attach.empty() || c.period >= c.begin_attach) && (c.end_attach.empty() || c.period <= c.end_attach);
}

// Reads the МО row, which comes first; no rows count as no increase.
Fixed increase_of(const CertSide& methodology) {
  return methodology.empty() ? 0 : methodology[0][meth::kIncrease];
}

// Adds the sub-rows' surcharges into their row and the side's total.
template <typename Wanted>
Status executor_surcharges(CertSide& side, Wanted wanted) {
  for (std::size_t i = 1; i < side.size(); ++i) {
    CertRow& row = side[i];
    if (uninsured_key(row.key)) continue;
    Fixed sum = 0;
    for (CertRow& sub : row.subrows) {
      auto take = wanted(sub);
      // The first failed answer ends the walk, and surcharges already written stay in the side.
      if (!take) return take.take_error();
      if (!*take) continue;
      sub[kSurcharge] = surcharge_of(sub.value_or_zero(kVisitSums.k));
      sum += sub[kSurcharge];
    }
    // Added, not assigned, so a second run over the same side would double the row and the total.
    row[kSurcharge] += sum;
    side[0][kSurcharge] += sum;
  }
  return ok_status();
}

}  // namespace

// Empty results are kept as well, but a failure is not, so it is computed again on the next ask.
// The pointer leads into entries_, which a later insertion may move, so use it before asking for
// another МО.
Result<const CertSide*> MethodologyCache::rows(int mo, int month, const std::function<Result<CertSide>()>& compute) {
  for (const Entry& e : entries_)
    if (e.mo == mo && e.month == month) return &e.rows;
  auto rows = compute();
  if (!rows) return rows.take_error();
  entries_.push_back({mo, month, std::move(*rows)});
  return &entries_.back().rows;
}

// The factor 50 counts thousandths: 1234 gives 61.7, rounded to 62.
Fixed surcharge_of(Fixed visit_sums) { return mul_round(visit_sums, 50, 0); }

void PDOPLISP4(CertSide& side) {
  (void)executor_surcharges(side, [](const CertRow&) -> Result<bool> { return true; });
}

Status PDOPLISP2(CertSide& side, const SurchargeCall& c) {
  MethodologyCache local;
  // Without a shared cache, a local one still spares repeated executors within this call.
  MethodologyCache& cache = c.cache ? *c.cache : local;
  return executor_surcharges(side, [&](const CertRow& sub) -> Result<bool> {
    if (c.fund_holder && c.fund_holder(sub.other_mo)) return false;
    auto rows = cache.rows(sub.other_mo, c.month, [&]() -> Result<CertSide> {
      if (c.progress) c.progress("-" + sub.name.substr(0, 48));
      // With no methodology callback the rows are empty, the increase is 0 and the executor gets
      // nothing.
      return c.methodology ? c.methodology(sub.other_mo, sub.name) : Result<CertSide>(CertSide{});
    });
    if (!rows) return rows.take_error();
    return increase_of(**rows) > 0;
  });
}

// Without own methodology rows only the executors' route for vidatt 2 remains. Outside the
// attachment window the total takes the increase as it is, on either side; inside it only side 2
// with a positive increase gets a surcharge, chosen by vidatt.
Status PMETOD2013(CertSide& side, const CertSide& methodology, std::optional<std::size_t> uninsured,
                  const SurchargeCall& c) {
  if (side.empty()) return ok_status();
  CertRow& total = side[0];
  if (methodology.empty()) {
    if (c.pass == 1 && c.side == 2 && c.vidatt == 2) return PDOPLISP2(side, c);
    return ok_status();
  }
  const Fixed increase = increase_of(methodology);
  if (!inside_window(c)) {
    total[kSurcharge] = increase;
    return ok_status();
  }
  if (c.side != 2 || increase <= 0) return ok_status();
  switch (c.vidatt) {
    case 1: total[kSurcharge] = increase; break;
    // Rounds once on the sum: two rows of 1234 give 123, not 62 twice. Only the total is set; the
    // rows are filled later by distribute_surcharge.
    case 3: {
      Fixed visits = 0;
      for (std::size_t i = 1; i < side.size(); ++i)
        if (!uninsured || i != *uninsured) visits += side[i].value_or_zero(kVisitSums.k);
      total[kSurcharge] = surcharge_of(visits);
      break;
    }
    case 4: PDOPLISP4(side); break;
    default: break;
  }
  return ok_status();
}

}  // namespace lorgis::certificates
