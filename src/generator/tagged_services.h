// Services of the regional catalogue carrying a tag the service list of a
// stay is tested against (IVF, voice prosthesis, dialysis, rehabilitation,
// port system, reanimation, drug administration): a stay of the
// generator's plain specialty naming one of them is wrong in exactly one
// way. The reference rows install them; the faults name them.
#pragma once

#include <string_view>
#include <vector>

namespace lorgis::generator {

inline constexpr std::string_view kEkoService = "A16.30.101";
inline constexpr std::string_view kIvfService = "A16.30.102";
inline constexpr std::string_view kVoiceService = "A16.30.103";
inline constexpr std::string_view kDialysisTagService = "A16.30.104";
inline constexpr std::string_view kRehabService = "A16.30.105";
inline constexpr std::string_view kPortService = "A16.30.106";
inline constexpr std::string_view kReanimationService = "A16.30.107";
inline constexpr std::string_view kDrugModeService = "A16.30.108";

struct TaggedService {
  std::string_view code;
  std::string_view tags;  // PARAM_EX
  std::string_view name;  // code page 866
};
const std::vector<TaggedService>& tagged_services();

// Round-the-clock specialties whose tag asks something of a stay's list:
// no operations (A16 services). They bill the billing group of the plain
// stay specialty; a stay of one of them naming the plain service is wrong
// in exactly one way. (Voice prosthesis, rehabilitation and IVF
// specialties would need billing groups and attributes of their own.)
inline constexpr std::string_view kNoOperationsSpecialty = "1203";
// The bed of haemodialysis in a stay (dialysis_case.h).
inline constexpr std::string_view kDialysisBedSpecialtyCode = "1204";

struct TaggedSpecialty {
  std::string_view code;
  std::string_view tags;  // PARAM_EX
  std::string_view name;  // code page 866
};
const std::vector<TaggedSpecialty>& tagged_specialties();

}  // namespace lorgis::generator
