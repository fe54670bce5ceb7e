// The prophylactic-examination surcharge of the polyclinic certificate
// before 2013 (PMETOD2013): the side's total takes the increase the
// methodology gives the МО, or 5 % of the visit sums of its executors.
// PDOPLISP2 asks the methodology of every executor МО that is not a
// fund-holder; those answers are kept over the whole report in a cache the
// run owns, since the same МО and month come back for every fund-holder.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "certificates/engine/certificate_row.h"
#include "platform/result.h"

namespace lorgis::certificates {

// The methodology rows of executor МО by month, kept by the run.
class MethodologyCache {
 public:
  // The rows of the МО and month, computed by `compute` on the first ask.
  Result<const CertSide*> rows(int mo, int month, const std::function<Result<CertSide>()>& compute);
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    int mo = 0, month = 0;
    CertSide rows;
  };
  std::vector<Entry> entries_;
};

struct SurchargeCall {
  std::string period;      // "YYYYMM"
  int side = 2;
  int vidatt = 1;
  int pass = 1;
  int month = 1;
  std::string begin_attach, end_attach;  // CBEGATTACH, CENDATTACH
  // DEFMASTER(МО, period, 0).
  std::function<bool(int mo)> fund_holder;
  // FMETODIKA(kind 1, МО, name, form 9, month) of an executor.
  std::function<Result<CertSide>(int mo, std::string_view name)> methodology;
  // Shown before an executor's methodology is computed.
  std::function<void(std::string_view)> progress;
  MethodologyCache* cache = nullptr;
};

// 5 % of a visit sum in whole roubles.
Fixed surcharge_of(Fixed visit_sums);

// PDOPLISP4: every insured financing row's executor sub-rows get 5 % of
// their visit sums; the row and the total take the sum.
void PDOPLISP4(CertSide& side);
// PDOPLISP2: the same for the executors that are not fund-holders and
// whose methodology gives a positive increase.
Status PDOPLISP2(CertSide& side, const SurchargeCall& c);

// PMETOD2013: the surcharge of one side; `methodology` the МО's own rows
// (empty when the МО is a fund-holder or none were computed), `uninsured`
// the uninsured row.
Status PMETOD2013(CertSide& side, const CertSide& methodology, std::optional<std::size_t> uninsured,
                  const SurchargeCall& c);

}  // namespace lorgis::certificates
