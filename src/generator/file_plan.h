// What one generated per-patient file is: period, МО, kind of care, record
// count, seed and the faults to inject; its name and structure version.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generator/faults.h"
#include "generator/people.h"
#include "platform/result.h"

namespace lorgis::generator {

// The kinds of care a file is generated for. The file's kind letter and
// the place of care of its records follow from it (kind_profile).
// Dispensary examinations travel in the polyclinic file.
// Dental visits too, at their own place, paid by their units of labour.
enum class CareKind : std::uint8_t { kPolyclinic, kHospital, kDayStay, kParaclinic, kAmbulance, kDispensary, kDental };

struct KindProfile {
  CareKind kind;
  std::string_view name;  // command-line word
  char letter;            // first letter of the file name
  int place;              // PLACE of the records
  std::string_view purpose;
  int specialty;  // COD_SPEC
  int usl_ok;
  int vidpom;
  int for_pom;
  int idsp;
  std::string_view p_cel;
  std::int64_t tariff_kopecks;  // per visit, bed day, call or dental unit
  int ishod;                    // outcome of a finished case
  int rslt;                     // result of a finished case
};

const KindProfile& kind_profile(CareKind kind);

// Stays are paid by the generator's own billing group (set 29, group 901)
// at the base rate of their hospital kind; the payment model follows the
// year of the case end (2017 model 5, one more each year, 13 from 2025).
inline constexpr int kStayKpg = 29;
inline constexpr int kStayKsg = 901;
// Newborns are cared for in polyclinic files only, by a children's
// specialty of the same place, purpose and tariff as the kind's.
inline constexpr int kNewbornSpecialty = 1128;
// Ambulance teams of their own specialty, for faults of their calls: the
// thrombolysis team and its one service, the therapeutic team; and results
// of calls outside the kind's.
inline constexpr std::string_view kThrombolysisTeam = "1502";
inline constexpr std::string_view kThrombolysisService = "A11.12.003.002";
// A thrombolysis call is paid by its own tariff, outside the capitation of
// the МО's calls: the ambulance kind's tariff of a call, as text.
inline constexpr std::string_view kThrombolysisTariff = "3210.00";
inline constexpr std::string_view kTherapeuticTeam = "1504";
inline constexpr std::string_view kCallResultDead = "16";
inline constexpr std::string_view kCallResultOther = "17";
inline int stay_payment_model(int year) { return year >= 2025 ? 13 : year - 2012; }
inline bool paid_by_group(const KindProfile& k) { return k.usl_ok == 1 || k.usl_ok == 2; }
std::optional<CareKind> parse_care_kind(std::string_view word);
// Every kind, in the order of CareKind.
const std::vector<KindProfile>& kind_profiles();

struct FilePlan {
  std::string period;  // "YYYYMM", the report period
  int mo = 0;          // МО code, 1..999 (three digits in the file name)
  CareKind kind = CareKind::kPolyclinic;
  std::uint32_t records = 0;
  std::uint64_t seed = 1;
  std::vector<Fault> faults;
  // The МО is a fund holder: its polyclinic visits are paid per head
  // (IDSP 25). Taken from the installation the file is generated into.
  bool fund_holder = false;
  // The МО the patients are attached to: unset, the file's own МО; 0, none
  // (an МО that is not a fund holder has no attached patients of its own).
  std::optional<int> attach;
  // The insurers of the patients (names as static text): empty, the
  // generator's own two; an installation's own insurers otherwise.
  std::vector<Insurer> insurers;
  // Cases 2 .. oncology + 1 of a polyclinic file are cancer cases
  // (oncology_case.h); faults of the oncology fragments spoil cancer cases.
  std::uint32_t oncology = 0;
  // The next `appeals` cases of a polyclinic file (after the cancer cases)
  // are appeals with their visits (appeal_case.h).
  std::uint32_t appeals = 0;
  // The next `dialysis` cases (after the appeals) are dialysis cases with
  // their services (dialysis_case.h).
  std::uint32_t dialysis = 0;
  // Cases 2 .. extra_beds + 1 of a hospital file are stays with an
  // additional-payment bed (extra_bed.h).
  std::uint32_t extra_beds = 0;
  // The home region of the installation (two digits): referrals name the
  // МО by its federal code, the region followed by the local code.
  std::string home_region = "99";
};

// Planned stays and examinations come with a referral, by the МО itself
// on the day the case begins; 24-hour beds lie in the МО's department.
inline bool referred(const KindProfile& k) { return k.usl_ok == 1 || k.usl_ok == 2 || k.kind == CareKind::kParaclinic; }
inline int stay_department(int mo) { return mo * 100 + 1; }
std::string federal_mo_code(const FilePlan& plan);

// Refuses what cannot make a file: a period that is not YYYYMM with a month
// 1..12, an МО code that does not fit three digits, a fault that does not
// apply to the period or the kind, or is repeated.
Status check_plan(const FilePlan& plan);

// The file's base name and extension: kind letter, МО in three digits, the
// year's last two digits, the month (N1012501.DBF); the companion has "X"
// in front.
std::string native_file_name(const FilePlan& plan);
std::string companion_file_name(const FilePlan& plan);

// The structure version of a report period (dictionary table name) and
// whether the period has a companion file.
std::string_view structure_version(std::string_view period);
bool has_companion(std::string_view period);

}  // namespace lorgis::generator
