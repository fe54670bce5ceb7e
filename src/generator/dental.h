// Dental visits as the generator makes them: a visit at the dental place
// states its services (MEDUS_ID) and the sum of their units of labour
// (UET); it is paid by the tariff of one unit times the units. The
// services and their unit values are rows of the regional catalogue the
// reference rows install as well.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "generator/prng.h"

namespace lorgis::generator {

struct CareCase;

// A dental service of the catalogue and its tags (one unit value for
// every age, or one for adults and one for children).
struct DentalService {
  std::string_view code;
  std::string_view name;  // code page 866
  std::string_view tags;  // PARAM_EX
};
const std::vector<DentalService>& dental_services();

// The dental specialty for children, with the tariff of the adults' one.
inline constexpr int kDentalChildSpecialty = 1702;

// Sets the services of a dental visit and their units by the age of its
// patient.
void make_dental_visit(Prng& rng, CareCase& c);
// Makes the visit one of a child of 15 to 17 years, cared for by the
// children's specialty, with the one service whose value is the same for
// every age given twice.
void make_child_dental_visit(CareCase& c);

}  // namespace lorgis::generator
