// Dialysis cases of a generated polyclinic file (place 1): a case record of
// the haemodialysis specialty and the service records (DETAIL 3 by their
// specialty) it is made of, all naming the case through GUID2. The
// services split the case's period, each counting its procedures
// (BED_DAY) and paying the tariff of a procedure and the additional tariff
// (TARIF_DOP, the DTAR row of the МО and specialty); the case counts the
// procedures of its services and states no tariff. The specialties, their
// tariffs and the diagnosis are data the reference rows install as well.
// Faults of a case break a link, a date or a count and are answered on
// the case record, or on the service they spoil.
#pragma once

#include <cstdint>
#include <string_view>

#include "generator/faults.h"
#include "generator/prng.h"

namespace lorgis::generator {

struct CareCase;

inline constexpr int kDialysisCaseSpecialty = 1801;
inline constexpr int kDialysisServiceSpecialty = 1802;
inline constexpr std::string_view kDialysisDiagnosis = "N18.5";
// The service a dialysis service record names (MEDUS_ID): haemodialysis,
// listed by the service specialty.
inline constexpr std::string_view kDialysisService = "A18.05.002";
// The tariff of a procedure and the additional tariff of one, in kopecks.
inline constexpr std::int64_t kDialysisTariff = 612000;
inline constexpr std::int64_t kDialysisExtraTariff = 45000;
// Dialysis is paid per procedure (IDSP).
inline constexpr int kDialysisPayment = 28;

// Haemodialysis in a round-the-clock stay: the bed of a dialysis specialty
// (paid by the stay's billing group, BED_DAY the procedures of its
// services) and the service records naming it (GUID3), paid per procedure
// without an additional tariff.
inline constexpr int kDialysisBedSpecialty = 1204;
inline constexpr int kDialysisBedServiceSpecialty = 1803;

// The most records a dialysis case takes: two services and the case.
inline constexpr std::uint32_t kDialysisRecords = 3;

// The fault spoils a whole dialysis case (the case is made one first).
bool dialysis_fault(FaultId id);

// Turns the single visit `c` into a dialysis case of two services ending on
// its day (the fourth of the month at the earliest), the case record last.
// New identifiers come from `rng`.
void make_dialysis(Prng& rng, CareCase& c);

// Turns the stay `c` into one dialysis bed of ten days ending on its
// discharge day (the tenth of the month at the earliest) and two services
// of its halves before it, a procedure every second day. New identifiers
// come from `rng`.
void make_dialysis_bed(Prng& rng, CareCase& c);

// The fault spoils a dialysis stay (the stay is made one first).
bool dialysis_bed_fault(FaultId id);

// What a fault changes in the dialysis stay's records; the service it
// spoils is marked.
void spoil_dialysis_bed(CareCase& c, FaultId id, int doctors);

// What a fault changes in the case's records; the service it spoils, if
// any, is marked.
void spoil_dialysis(CareCase& c, FaultId id, int doctors);

}  // namespace lorgis::generator
