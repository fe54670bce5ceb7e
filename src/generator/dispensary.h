// Dispensary examinations of adults at their first stage as the generator
// makes them: one case is a final record of the examination's own
// specialty and component records (a questionnaire, the concluding
// examination by the therapist, sometimes tests) pointing to it through
// GUID2. The plan of the examination, the specialties with their tags and
// the results by health group are data the reference rows install as well.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "generator/faults.h"
#include "generator/prng.h"
#include "xbase/value.h"

namespace lorgis::generator {

struct CareCase;

// The specialty of the final record (the examination's own, with its
// tariff) and the dispensary type and stage it stands for.
inline constexpr int kDispensaryHead = 1601;
inline constexpr int kDispensaryType = 1;
inline constexpr int kDispensaryTherapist = 1602;
inline constexpr int kDispensaryQuestionnaire = 2346;
// An examination specialty the plan leaves out (its type's plan has no row
// of it), for the fault of an unplanned examination.
inline constexpr int kDispensaryUnplanned = 1605;

// Heads of examinations of other types, or of another level, that faults
// put on the final record of a case: the same component specialties
// (planned for that type too), a result of type 1's health groups. Their
// final records pay the tariff of the type 1 head.
struct OtherExamHead {
  FaultId fault;
  int code;
  int type;
  std::string_view name;  // code page 866
  std::string_view tags;  // PARAM_EX
};
const std::vector<OtherExamHead>& other_exam_heads();
// Null for a fault that swaps no head.
const OtherExamHead* other_exam_head(FaultId id);
// A result of type 1 given at the first level only (health group 2).
inline constexpr std::string_view kFirstLevelResult = "53";
// A result of type 10 given at its first level only (health group 2).
inline constexpr std::string_view kType10FirstLevelResult = "78";

// A specialty of the examination and its row of the plan (DISPSPC).
// Its tags may name the services its records state (from March 2024): one
// of a list ({MEDUS=}), or all of a list ({MEDUS2=}).
struct ExamSpecialty {
  int code;
  std::string_view name;  // code page 866
  std::string_view tags;  // PARAM_EX
  std::string_view services;  // MEDUS_ID of its records, from 202403
  int detail;             // 0 the final record, 1 examination, 2 test
  int must;               // 1 mandatory
  int terap;              // 1 the concluding examination
  int vol;                // volume weight
};
// The final record's specialty first.
const std::vector<ExamSpecialty>& exam_specialties();
// Null for a specialty outside the examination.
const ExamSpecialty* exam_specialty(int code);
// The report period from which examination records state their services.
inline constexpr std::string_view kExamServicesSince = "202403";

// The services the examination's specialties list, as the regional
// catalogue (USLUGI) holds them.
struct ExamService {
  std::string_view code;
  std::string_view name;  // code page 866
};
const std::vector<ExamService>& exam_services();

// Results of the final record by health group (V009 codes of conditions 3).
struct HealthResult {
  int rslt;
  std::string_view name;  // code page 866
  bool referrals;         // group 3: the concluding examination gives referrals
};
const std::vector<HealthResult>& health_results();
// A result of conditions 3 that gives a health group of another type of
// examination (V009), for the fault of a result outside the type.
inline constexpr std::string_view kOtherExamResult = "21";

// The referrals a patient of group 3 gets in a report period (the worker
// who gives a referral to a profile is named from April 2022), and the
// classifier rows they name.
std::string_view referrals_of(std::string_view period);
inline constexpr int kReferralWorker = 76;   // V021
inline constexpr int kReferralProfile = 97;  // V002
// The diagnosis of a dispensary examination.
inline constexpr std::string_view kExamDiagnosis = "Z00.0";

// The fewest records of a case (questionnaire, concluding examination, final record).
inline constexpr std::uint32_t kExamLeastRecords = 3;

// Fills the beds of `c` (whose person and diagnosis are set) with the
// records of one examination ending on `last`: components first, the final
// record last; `room` (>= 3) is the most records it may take, and a case
// never leaves fewer than three records of room behind.
void make_examination(Prng& rng, CareCase& c, xbase::Date last, std::uint32_t room);

struct Bed;
// Whether the record plays the role in its case (kAll: any record).
bool plays(const Bed& b, CaseRecords role);
// The records of a spoiled case the import answers a fault on.
CaseRecords answered_records(FaultId id);
// What a fault changes in the whole case before its records are written:
// the patient's age, the final record's specialty, a health group that
// gives referrals.
void spoil_examination(CareCase& c, FaultId id);

// A birth date whose age by years at `end` is one the examination takes
// (every third year from 21 to 39, each year from 40).
xbase::Date examination_birth(Prng& rng, xbase::Date end);

}  // namespace lorgis::generator
