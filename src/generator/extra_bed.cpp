// Puts an antimicrobial-therapy bed inside a stay, and links it wrongly for
// a fault.
#include "generator/extra_bed.h"

#include <algorithm>

#include "generator/cases.h"
#include "xbase/dates.h"

namespace lorgis::generator {

bool extra_bed_fault(FaultId id) { return id == FaultId::kExtraBedLinked || id == FaultId::kExtraBedNamed; }

void make_extra_bed(Prng& rng, CareCase& c) {
  split_stay(rng, c);
  xbase::Date last = c.vipis;
  if (last.day() < 6) last = xbase::Date::from_ymd(last.year(), last.month(), 6);
  const xbase::Date first = xbase::add_days(last, -5);
  Bed& main = c.beds.back();
  main.beg = first;
  main.end = last;
  main.bed_days = 5;
  main.diagnosis = {};
  Bed& extra = c.beds[c.beds.size() - 2];
  extra.beg = xbase::add_days(first, 1);
  extra.end = xbase::add_days(first, 2);
  extra.bed_days = 1;
  extra.diagnosis = kExtraBedDiagnosis;
  extra.ksg = kExtraBedKsg;
  extra.discharge = false;
  // A bed before the pair keeps its place: it ends where the discharge bed
  // begins.
  c.beds.erase(c.beds.begin(), c.beds.end() - 2);
  c.post = first;
  c.vipis = last;
}

void spoil_extra_bed(Prng& rng, CareCase& c, FaultId id) {
  Bed &extra = c.beds[c.beds.size() - 2], &main = c.beds.back();
  switch (id) {
    case FaultId::kExtraBedLinked: {
      // The bed it names is a transfer bed before it: naming the discharge
      // bed, a later bed, would be refused for that too.
      Bed transfer = make_bed(xbase::add_days(main.beg, -1), main.beg, 1, false);
      for (std::string_view d : diagnoses_of(CareKind::kHospital))
        if (d != c.diagnosis) transfer.diagnosis = d;
      transfer.guid = make_guid(rng);
      extra.guid3 = transfer.guid;
      c.post = transfer.beg;
      c.beds.insert(c.beds.begin(), std::move(transfer));
      break;
    }
    case FaultId::kExtraBedNamed:
      main.guid3 = extra.guid;
      break;
    default: break;
  }
}

}  // namespace lorgis::generator
