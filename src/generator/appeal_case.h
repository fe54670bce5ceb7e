// Appeals of a generated polyclinic file: a summary record stating the
// appeal (OBR_VIS 1, purpose 3.0) and the visits it is made of (OBR_VIS 2,
// purpose 1.0), all naming the summary through GUID2. The visits follow one
// another, each planning the next (VISIT_NXT); the summary spans them, and
// the last visit is the summary's own doctor, place and diagnosis. The
// summary alone carries the outcome and pays the appeal tariff. Faults of
// an appeal break one of these links or dates and are answered on the
// summary record.
#pragma once

#include <cstdint>

#include "generator/faults.h"
#include "generator/prng.h"

namespace lorgis::generator {

struct CareCase;

// The most records an appeal takes: two visits and the summary.
inline constexpr std::uint32_t kAppealRecords = 3;

// The fault spoils a whole appeal (the case is made an appeal first).
bool appeal_fault(FaultId id);

// Turns the single visit `c` into an appeal of two visits ending on its
// day (the second of the month at the earliest), the summary last. New
// identifiers come from `rng`.
void make_appeal(Prng& rng, CareCase& c);

// What a fault changes in the appeal's records.
void spoil_appeal(CareCase& c, FaultId id, int doctors);

}  // namespace lorgis::generator
