// The kinds of file and their profiles, the kinds each fault acts in, the
// check of a plan, and the names a plan's file and МО carry.
#include "generator/file_plan.h"

#include <algorithm>

#include "app/received_structures.h"
#include "generator/appeal_case.h"
#include "generator/dialysis_case.h"
#include "generator/dispensary.h"
#include "generator/extra_bed.h"
#include "text/cp866.h"

namespace lorgis::generator {

// The table is built once, on the first call, and every caller shares that one copy by reference.
// A row's position is its key: kind_profile uses the CareKind value as an index, so a new kind
// needs its row at the same place as in the enum. Each row fills KindProfile in declaration order,
// so a field inserted in the struct shifts the values after it here. Four kinds carry the letter
// N, so the letter alone does not identify a kind.
const std::vector<KindProfile>& kind_profiles() {
  // Day stays at the polyclinic's day hospital travel in the polyclinic
  // file; round-the-clock stays in the hospital file. The specialties are
  // codes of the generator's own, so that their tariffs never meet tariffs
  // an installation already holds. A paraclinic outcome is 4 (examined).
  static const std::vector<KindProfile> profiles = {
      {CareKind::kPolyclinic, "polyclinic", 'N', 1, "Л "_cp, 1127, 3, 13, 3, 29, "1.0", 43725, 1, 1},
      {CareKind::kHospital, "hospital", 'S', 5, "К "_cp, 1201, 1, 31, 3, 33, "", 263410, 1, 1},
      {CareKind::kDayStay, "daystay", 'N', 6, "Д "_cp, 1202, 2, 13, 3, 33, "", 140340, 1, 1},
      {CareKind::kParaclinic, "paraclinic", 'C', 10, "22", 1401, 3, 13, 3, 28, "", 85050, 4, 4},
      {CareKind::kAmbulance, "ambulance", 'F', 20, "С "_cp, 1501, 4, 21, 1, 36, "", 321000, 1, 1},
      // The final record of an examination pays the whole case; its
      // result is the health group the case gives.
      {CareKind::kDispensary, "dispensary", 'N', 1, "П "_cp, kDispensaryHead, 3, 12, 3, 30, "", 215000, 6, 17},
      {CareKind::kDental, "dental", 'N', 7, "У "_cp, 1701, 3, 13, 3, 29, "1.0", 18000, 1, 1},
  };
  return profiles;
}

// A direct index without a search or a bounds check: kDayStay is 2 and takes the third row. A row
// out of order would silently give a kind another kind's tariff, place and file letter.
const KindProfile& kind_profile(CareKind kind) { return kind_profiles()[static_cast<std::size_t>(kind)]; }

// The word must match a profile name exactly, in lower case; anything else, the empty word
// included, gives nullopt and leaves the error message to the caller.
std::optional<CareKind> parse_care_kind(std::string_view word) {
  for (const KindProfile& p : kind_profiles())
    if (p.name == word) return p.kind;
  return std::nullopt;
}

namespace {

// The kinds of file a fault acts in, empty for every kind: its bad value
// is right, or unchecked, elsewhere.
std::vector<CareKind> fault_kinds(FaultId id) {
  using K = CareKind;
  // Whole families of faults are settled by their predicates before the switch, so a fault added
  // to one of these families needs no case below, and a case for it would not be reached.
  if (newborn_fault(id) || appeal_fault(id) || dialysis_fault(id)) return {K::kPolyclinic};
  if (dialysis_bed_fault(id) || extra_bed_fault(id)) return {K::kHospital};
  // A fault left out of the switch falls to the default and is then accepted by check_plan in
  // every kind of file. A new fault that makes sense in some kinds only therefore needs its case
  // here.
  switch (id) {
    case FaultId::kServiceSection:
    case FaultId::kServiceUnknown:
    case FaultId::kServiceQuantity:
    case FaultId::kServiceQuantityOver:
    case FaultId::kServiceEko:
    case FaultId::kServiceIvf:
    case FaultId::kServiceVoice:
    case FaultId::kServiceDialysis:
    case FaultId::kServiceRehab:
    case FaultId::kServicePortTwice:
    case FaultId::kServiceReanimation:
    case FaultId::kServiceDrugMode: return {K::kHospital, K::kDayStay};
    case FaultId::kDayStayCareForm: return {K::kDayStay};
    case FaultId::kStayCareFormEarly:
    case FaultId::kStayVisitPurposeEarly:
    case FaultId::kStayOperations:
    case FaultId::kStayCareKind:
    case FaultId::kStayVisitPurpose: return {K::kHospital};
    case FaultId::kExamCareKind:
    case FaultId::kExamResult:
    case FaultId::kExamCareForm: return {K::kParaclinic};
    case FaultId::kCallConditions:
    case FaultId::kCallCareKind:
    case FaultId::kCallCareForm:
    case FaultId::kCallResultDead:
    case FaultId::kThrombolysisResult:
    case FaultId::kThrombolysisService:
    case FaultId::kTherapeuticCareKind:
    case FaultId::kTariffOnCall: return {K::kAmbulance};
    case FaultId::kTariffWrong: return {K::kParaclinic};
    case FaultId::kCareConditions:
    case FaultId::kCareKindOther:
    case FaultId::kCareFormOther:
    case FaultId::kVisitPurpose:
    case FaultId::kResultNotAllowed:
    case FaultId::kResultEmpty:
    case FaultId::kResultUnknown: return {K::kPolyclinic};
    // Referrals belong to planned stays and examinations, departments to
    // 24-hour beds.
    case FaultId::kReferralUnknown: return {K::kHospital, K::kDayStay, K::kParaclinic};
    case FaultId::kReferralMissing: return {K::kHospital, K::kDayStay};
    case FaultId::kDepartmentOutside: return {K::kPolyclinic, K::kDayStay, K::kParaclinic, K::kAmbulance};
    case FaultId::kDepartmentUnknown:
    case FaultId::kDepartmentMissing: return {K::kHospital};
    case FaultId::kGuid2Stray:
    case FaultId::kAppealWithoutVisits: return {K::kPolyclinic};
    case FaultId::kGuid2Refused:
    case FaultId::kNextVisitMisplaced: return {K::kParaclinic, K::kAmbulance};
    case FaultId::kAppealKindValue:
    case FaultId::kAppealKindMisplaced: return {K::kAmbulance};
    case FaultId::kGuid2Missing: return {K::kHospital, K::kDayStay};
    case FaultId::kStayClosingLink:
    case FaultId::kGuid3Self:
    case FaultId::kGuid3Unknown:
    case FaultId::kGuid3Later:
    case FaultId::kGuid3Chain: return {K::kHospital};
    case FaultId::kGuid3Misplaced: return {K::kPolyclinic, K::kDayStay, K::kParaclinic, K::kAmbulance};
    case FaultId::kVisitDateMisplaced: return {K::kHospital, K::kAmbulance};
    case FaultId::kDispTestCareKind:
    case FaultId::kDispFinalCareKindEarly:
    case FaultId::kDispAgeOffCycle:
    case FaultId::kDispGroupValue:
    case FaultId::kDispMobileTeam:
    case FaultId::kDispDoneEarlierFinal:
    case FaultId::kDispDoneEarlierValue:
    case FaultId::kDispOrganisedForm:
    case FaultId::kDispObservationValue:
    case FaultId::kDispObservationTest:
    case FaultId::kDispResultDosm:
    case FaultId::kDispFinalDoctor:
    case FaultId::kDispFinalWorkers:
    case FaultId::kDispUnplanned:
    case FaultId::kNazNumber:
    case FaultId::kNazKind:
    case FaultId::kNazWorker:
    case FaultId::kNazMissing:
    case FaultId::kNazOnFinal:
    case FaultId::kDispServicesUnlisted:
    case FaultId::kDispServicesTwo:
    case FaultId::kDispServicesPartial:
    case FaultId::kDispServicesMissing:
    case FaultId::kDispServicesNone:
    case FaultId::kDispResultComponent:
    case FaultId::kDispCancerGroup1:
    case FaultId::kDispResultOtherType:
    case FaultId::kDispType2Result:
    case FaultId::kDispType3Result:
    case FaultId::kDispType4Result:
    case FaultId::kDispType7Result:
    case FaultId::kDispType10Result:
    case FaultId::kDispType10Level2:
    case FaultId::kDispSecondLevel:
    case FaultId::kDispRefusal: return {K::kDispensary};
    case FaultId::kPhoneOrdinary: return {K::kPolyclinic};
    case FaultId::kDentalServicesEmpty:
    case FaultId::kDentalUnitsSum:
    case FaultId::kDentalServiceOther: return {K::kDental};
    default: return {};
  }
}

// The emptiness test is needed because all_of is true for an empty range. Comparing with '0' and
// '9' keeps the test free of the locale and of negative char values.
bool digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string_view structure_version(std::string_view period) { return app::received_structure_entry(period); }

bool has_companion(std::string_view period) { return app::received_file_has_companion(period); }

// The checks run in order and the first that fails decides the message. The period comes first
// because later steps cut it by position and compare it as text, which agrees with the order of
// time only for six digits.
Status check_plan(const FilePlan& plan) {
  if (plan.period.size() != 6 || !digits(plan.period))
    return make_error(ErrorKind::kArgument, "the period must be YYYYMM: " + plan.period);
  // The form is already checked, so the conversion cannot throw: "202507" gives 7, while "202513"
  // gives 13 and is refused by the next line.
  int month = std::stoi(plan.period.substr(4));
  if (month < 1 || month > 12) return make_error(ErrorKind::kArgument, "the month must be 01..12: " + plan.period);
  if (plan.period < "200001") return make_error(ErrorKind::kArgument, "the year must be 2000 or later: " + plan.period);
  if (plan.mo < 1 || plan.mo > 999)
    return make_error(ErrorKind::kArgument, "the MO code must have at most three digits: " + std::to_string(plan.mo));
  // The empty-file fault changes three later checks: it permits zero records, lifts the least size
  // of an examination file, and bars faults that need a record to spoil.
  const bool empty = std::any_of(plan.faults.begin(), plan.faults.end(),
                                 [](const Fault& g) { return g.id == FaultId::kEmptyFile; });
  if (plan.records == 0 && !empty) return make_error(ErrorKind::kArgument, "a file needs at least one record");
  if (plan.oncology != 0 && plan.kind != CareKind::kPolyclinic)
    return make_error(ErrorKind::kArgument, "cancer cases are made in polyclinic files only");
  // Cancer cases start at case 2, so one record must remain before them: with 10 records, 9 cancer
  // cases pass and 10 are refused.
  if (plan.oncology != 0 && plan.oncology >= plan.records)
    return make_error(ErrorKind::kArgument, "too few records for " + std::to_string(plan.oncology) + " cancer cases");
  if (plan.appeals != 0 && plan.kind != CareKind::kPolyclinic)
    return make_error(ErrorKind::kArgument, "appeals are made in polyclinic files only");
  if (plan.dialysis != 0 && plan.kind != CareKind::kPolyclinic && plan.kind != CareKind::kHospital)
    return make_error(ErrorKind::kArgument, "dialysis cases are made in polyclinic and hospital files only");
  // Dialysis services of stays from July to December 2022 were paid by a
  // billing group of their own, which the generator does not make.
  const bool group_paid_services = plan.period >= "202207" && plan.period <= "202212";
  // A fault of a dialysis bed counts as asking for dialysis stays even when the plan's own
  // dialysis count is zero, so it is barred from the same months.
  const bool dialysis_stays = plan.kind == CareKind::kHospital &&
                              (plan.dialysis != 0 || std::any_of(plan.faults.begin(), plan.faults.end(), [](const Fault& f) {
                                 return dialysis_bed_fault(f.id);
                               }));
  // Both ends of the span are included: 202206 and 202301 pass, 202207 and 202212 do not.
  // Polyclinic dialysis is not affected.
  if (dialysis_stays && group_paid_services)
    return make_error(ErrorKind::kArgument, "dialysis stays are not made from 202207 to 202212: " + plan.period);
  // In a hospital file both sorts of special stay draw on the same records, so their counts are
  // added before the comparison, and at least one record must be left over. The test for a nonzero
  // sum keeps an empty hospital file from being refused, since 0 >= 0 holds.
  if (plan.kind == CareKind::kHospital && (plan.extra_beds + plan.dialysis) * kExtraBedRecords >= plan.records &&
      plan.extra_beds + plan.dialysis != 0)
    return make_error(ErrorKind::kArgument, "too few records for " + std::to_string(plan.extra_beds) +
                                                " stays with an additional-payment bed and " +
                                                std::to_string(plan.dialysis) + " dialysis stays");
  // Cancer cases, appeals and dialysis cases follow one another in the file, so their needs are
  // summed. Plans with cancer cases alone were settled above. The kind is not tested, so hospital
  // dialysis has to pass this count as well as the one for beds.
  if (plan.oncology + plan.appeals * kAppealRecords + plan.dialysis * kDialysisRecords >= std::max(plan.records, 1u) &&
      plan.appeals + plan.dialysis != 0)
    return make_error(ErrorKind::kArgument, "too few records for " + std::to_string(plan.appeals) + " appeals and " +
                                                std::to_string(plan.dialysis) + " dialysis cases");
  if (plan.extra_beds != 0 && plan.kind != CareKind::kHospital)
    return make_error(ErrorKind::kArgument, "stays with an additional-payment bed are made in hospital files only");
  if (plan.extra_beds != 0 && plan.extra_beds * kExtraBedRecords >= std::max(plan.records, 1u))
    return make_error(ErrorKind::kArgument,
                      "too few records for " + std::to_string(plan.extra_beds) + " stays with an additional-payment bed");
  // An examination is made of several records closed by a final one, so fewer cannot form even one
  // case; a file meant to be empty is exempt.
  if (plan.kind == CareKind::kDispensary && !empty && plan.records < kExamLeastRecords)
    return make_error(ErrorKind::kArgument, "an examination takes at least three records");
  for (std::size_t i = 0; i < plan.faults.size(); ++i) {
    const Fault& f = plan.faults[i];
    const FaultInfo& info = fault_info(f.id);
    // Only earlier entries are compared, which covers each pair once. The id alone decides: two
    // missing-field faults naming different fields still count as a repeat.
    for (std::size_t j = 0; j < i; ++j)
      if (plan.faults[j].id == f.id)
        return make_error(ErrorKind::kArgument, "a fault is given twice: " + std::string(info.name));
    if (info.scope == FaultScope::kCompanion && !has_companion(plan.period))
      return make_error(ErrorKind::kArgument,
                        "the period has no companion file: " + std::string(info.name) + " " + plan.period);
    // The first month of the span is included: with a start of 202401, 202312 is refused and
    // 202401 passes. Faults without a field spoil skip both span checks.
    if (const FieldSpoil* spoil = field_spoil(f.id); spoil && plan.period < spoil->since)
      return make_error(ErrorKind::kArgument, "the fault applies from " + std::string(spoil->since) + ": " +
                                                  std::string(info.name) + " " + plan.period);
    // The last month is included too. An empty end means the fault has no last month, and it must
    // be tested first because every period compares greater than an empty string.
    if (const FieldSpoil* spoil = field_spoil(f.id); spoil && !spoil->until.empty() && plan.period > spoil->until)
      return make_error(ErrorKind::kArgument, "the fault applies up to " + std::string(spoil->until) + ": " +
                                                  std::string(info.name) + " " + plan.period);
    // An empty list means every kind, so it must pass before the search, which would find nothing
    // in it.
    if (const auto kinds = fault_kinds(f.id);
        !kinds.empty() && std::find(kinds.begin(), kinds.end(), plan.kind) == kinds.end())
      return make_error(ErrorKind::kArgument, "the fault acts in other kinds of file: " + std::string(info.name));
    // The lookup takes the field without the period, so a field forgiven in some other period is
    // refused here too.
    if ((f.id == FaultId::kMissingField || f.id == FaultId::kWrongSize) && field_forgiven_somewhere(f.field))
      return make_error(ErrorKind::kArgument, "the intake forgives this field in some periods: " + f.field);
    if ((info.scope == FaultScope::kFirstRecord || info.scope == FaultScope::kCases) && empty)
      return make_error(ErrorKind::kArgument, "an empty file has no records to spoil: " + std::string(info.name));
  }
  return ok_status();
}

std::string native_file_name(const FilePlan& plan) {
  std::string mo = std::to_string(plan.mo);
  // The test of the size guards the subtraction, which is unsigned and would wrap for longer
  // codes. A hospital plan for code 7 in 202503 gives S0072503.DBF.
  mo.insert(0, mo.size() < 3 ? 3 - mo.size() : 0, '0');
  std::string name(1, kind_profile(plan.kind).letter);
  name += mo;
  name += plan.period.substr(2, 2);
  name += plan.period.substr(4, 2);
  return name + ".DBF";
}

// The local code is padded to four digits, unlike the three of the file name: region 99 and code 7
// give 990007. Capping the length at 4 keeps the unsigned subtraction from wrapping.
std::string federal_mo_code(const FilePlan& plan) {
  std::string local = std::to_string(plan.mo);
  return plan.home_region + std::string(4 - std::min<std::size_t>(4, local.size()), '0') + local;
}

std::string companion_file_name(const FilePlan& plan) { return "X" + native_file_name(plan); }

}  // namespace lorgis::generator
