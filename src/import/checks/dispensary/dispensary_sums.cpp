// PCALSUMV2: the sum of a paid dispensary case and its split over the
// components done, in whole kopecks.
#include "import/checks/dispensary/dispensary_cases.h"
#include "xbase/numbers.h"

namespace lorgis::import {

// Picks one of two bases for the case sum, the head record's tariff or the sum of component
// tariffs, then writes that sum to the head and the done components. Done rows with detail 1 also
// get their own tariff plus a share of to_split. Without a head row nothing is written.
void PCALSUMV2(std::vector<CaseSumRow>& rows, int typ, int stage) {
  const CaseSumRow* head = nullptr;
  for (const CaseSumRow& r : rows)
    if (r.head) head = &r;
  if (!head) return;
  auto done = [](const CaseSumRow& r) { return !r.head && r.p_otk == 0 && r.disp_out == 0; };
  const bool type9_first = typ == 9 && stage == 1;
  bool component_tariff = false;
  for (const CaseSumRow& r : rows)
    if (!r.head && r.tarif != 0) component_tariff = true;
  // A type 9 first stage with any component tariff falls to kind 0, where the head tariff is added
  // to the components' instead of replacing them.
  const int kind = (head->tarif != 0 && !(type9_first && component_tariff)) ? 1 : 0;
  std::int64_t sum = 0, to_split = 0;
  if (kind == 1) {
    sum = head->tarif;
    if (head->koeff > 1) sum = xbase::to_kopecks(xbase::fround(xbase::from_kopecks(head->tarif) * head->koeff, 2));
    to_split = sum;
  } else {
    if (type9_first) sum = to_split = head->tarif;
    for (const CaseSumRow& r : rows)
      if (done(r)) {
        sum += r.tarif;
        // Detail 1 rows keep their own tariff in sumv2, so only the others' tariffs are shared
        // out: tariffs of 10000 (detail 1) and 5000 give sum 15000, to_split 5000.
        if (r.detail != 1) to_split += r.tarif;
      }
  }
  std::vector<CaseSumRow*> shares;
  for (CaseSumRow& r : rows) {
    if (!r.head && !done(r)) continue;
    r.gets_sum = true;
    r.sumzak = sum;
    r.disp_oplat = kind;
    if (done(r) && r.detail == 1) shares.push_back(&r);
  }
  // Stops before a split into zero parts; the case sum is already written.
  if (shares.empty()) return;
  const xbase::KopeckSplit split = xbase::split_kopecks(to_split, static_cast<std::int64_t>(shares.size()));
  for (std::size_t i = 0; i < shares.size(); ++i) {
    CaseSumRow& r = *shares[i];
    r.gets_share = true;
    r.sumv2 = r.tarif + split.share(static_cast<std::int64_t>(i));
    r.sump2 = r.deleted == 3 ? 0 : r.sumv2;
  }
}

}  // namespace lorgis::import
