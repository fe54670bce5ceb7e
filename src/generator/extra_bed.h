// Stays of a generated hospital file with an additional-payment bed: an
// antimicrobial-therapy bed of its own billing group lying inside the
// discharge bed that follows it, as the import pairs such beds. Each bed
// pays its own case at its group's cost. Faults of such a stay give a
// bed a link (GUID3) to or from the additional-payment bed, which the
// import refuses by the bed group, and are answered on the bed carrying
// the link.
#pragma once

#include <cstdint>
#include <string_view>

#include "generator/faults.h"
#include "generator/prng.h"

namespace lorgis::generator {

struct CareCase;

// The billing group of the antimicrobial-therapy bed (in the generator's
// own set), its number as the import knows antimicrobial therapy, and the
// diagnosis that groups a bed into it.
inline constexpr int kExtraBedKsg = 913;
inline constexpr std::string_view kExtraBedGroupNumber = "st36.013";
inline constexpr std::string_view kExtraBedDiagnosis = "A41.9";

// The most records a stay with an additional-payment bed takes: the
// transfer bed a fault adds, the additional-payment bed and the discharge
// bed.
inline constexpr std::uint32_t kExtraBedRecords = 3;

// The fault spoils a stay with an additional-payment bed (the stay is made
// one first).
bool extra_bed_fault(FaultId id);

// Turns the stay `c` into a discharge bed of five days ending on its
// discharge day (the sixth of the month at the earliest) and the
// additional-payment bed of its second and third day before it; a stay of
// one bed draws the second bed's identifier from `rng`.
void make_extra_bed(Prng& rng, CareCase& c);

// What a fault changes in the stay's beds; a transfer bed a fault adds
// draws its identifier from `rng`.
void spoil_extra_bed(Prng& rng, CareCase& c, FaultId id);

}  // namespace lorgis::generator
