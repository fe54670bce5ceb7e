// Faults the generator injects into a per-patient file, each named and
// carrying what the import must answer: a record error code, or a piece of
// the refusal or structure message (code page 866) that the import writes.
// Checks of later import stages add their faults to the table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace lorgis::generator {

enum class FaultId : std::uint8_t {
  kMissingField,           // a field of the version left out of the file
  kWrongType,              // a field of another type
  kWrongSize,              // a field one byte longer
  kEmptyFile,              // no records
  kForeignOwner,           // first record of another МО
  kWrongKind,              // first record at a place of another file kind
  kNoCompanion,            // the companion file is not written
  kCompanionMissingField,  // a field left out of the companion file
  kOtherMo,                // cases of another МО further down
  kLaterPeriod,            // cases ending after the report month
  kPolicyCheckDigit,       // cases whose unified policy number has a wrong check digit
  kPolicyBirthDay,         // cases whose unified policy number codes another birth day
  // Cases carrying one bad value in one field (field_spoil).
  kInsurerCode,            // an insurer code of letters
  kSurnameLatin,           // a surname in Latin letters
  kPatronymicNone,         // the patronymic "НЕТ"
  kReliabilityCode,        // a reliability code outside 1-6
  kSpecialCase,            // a special-case code outside 1-2
  kDocumentType,           // an identity-document type not in DOCTYPE
  kDocumentSeries,         // a passport series without its blank
  kDocumentNumber,         // a passport number with a letter
  kSocialCategory,         // a social category outside the list (periods from 202501)
  kRemovalCode,            // removal code 7 (unpaid dispensary case) on ordinary care
  kActDateAlone,           // the date of a sanction act without a sanction
  kActNumberAlone,         // the number of a sanction act without a sanction
  kResubmissionSign,       // a resubmission sign other than 0 and 1
  kSanctionType,           // a sanction type 1 on a payable record without sanction
  // Cases of a newborn under its representative whose newborn code is wrong.
  kNewbornCodeLength,      // seven characters
  kNewbornCodeSex,         // the other sex
  kNewbornCodeBirth,       // another birth day
  kNewbornCodeOrder,       // child number 0
  kResubmittedCurrent,     // a resubmitted record of the report month itself
  kRemovalReason,          // an earlier removal for the expert control on a record not resubmitted
  kRemovalRepeated,        // an earlier removal at a repeated expert control on a record not resubmitted
  kRemovalUnknown,         // an earlier removal reason other than 0, 5 and 9
  // Cases removed by an earlier expert control (DELETED 5) whose sanction
  // and act fields disagree (several fields at once).
  kSanctionUnknown,        // a sanction code F014 does not hold
  kActDateEarly,           // an act dated before the statement month ends
  kActDateMissing,         // a sanction without the date of its act
  kActNumberNotZero,       // an act number other than "0" for a sanction of type 0
  kActNumberZeros,         // an act number of zeros only for a sanction of type 1
  kActNumberMissing,       // a sanction without the number of its act
  kActNumberDiffers,       // an act number other than the insurer's earlier act in the file
  kActDateDiffers,         // an act date other than the insurer's earlier act in the file
  // Cases carrying a broken or misplaced fragment (field_spoil).
  kOnkoSlTwice,            // an oncology case fragment opened twice
  kOnkoStageUnknown,       // a cancer case whose stage N002 does not hold for its diagnosis
  kStaffTruncated,         // medical workers cut before the closing ">"
  kStaffNested,            // a medical worker inside another
  kStaffEmpty,             // an empty medical-worker element
  kDeviceUnneeded,         // an implanted device without a service that needs one
  kReferralNoCancer,       // an oncology referral without suspicion of cancer or a malignant case
  kBoardNoCancer,          // a tumour board without suspicion of cancer or a malignant case
  kDrugItemsOpen,          // drug items whose element is never closed
  // Cases carrying a wrong additional attribute, criterion or follow-up.
  kCrimeValue,             // a crime attribute other than 1 (NAT_ADD)
  kCovidGroupVisit,        // a COVID-19 group on an ordinary visit (NAT_ADD)
  kMilitaryCategory,       // a special military category 4 (NAT_ADD)
  kDrugModesUnpaid,        // drug administration modes on a record not paid by billing group (NAT_ADD)
  kCriterionUnpaid,        // a classification criterion on a record not paid by billing group (CRIT_EX)
  kFollowUpTwice,          // the oncology follow-up opened twice (STIMULZR, periods before 2025)
  kDiagnosisUnknown,       // a main diagnosis that ICD-10 does not hold
  kDiseaseCharacter,       // a character of disease outside V027
  kFederalSection,         // a section code of the federal nomenclature as a service (VID_VME)
  kBedDayStray,            // a procedure count (BED_DAY) on a record of neither dialysis nor IVF
  kDopTariffStray,         // an additional dialysis tariff (TARIF_DOP) on a record of no haemodialysis service
  kCareConditions,         // conditions of care 1 (round the clock) on a polyclinic visit
  kPaymentMethod,          // a payment method other than the one the record calls for
  kCareKindEmpty,          // no kind of care
  kCareKindOther,          // kind of care 11 (feldsher) on a doctor's visit
  kCareFormOutside,        // a form of care outside 1-3
  kCareFormOther,          // form of care 1 (emergency) on a planned visit
  kVisitPurpose,           // a visit purpose other than the expected one
  kResultEmpty,            // no result of care
  kResultUnknown,          // a result V009 does not hold for the conditions
  kResultNotAllowed,       // a result the allowed results of the visit do not name
  kServiceSection,         // a section code as a service of a stay (MEDUS_ID)
  kServiceUnknown,         // a service the catalogue does not hold (MEDUS_ID)
  kServiceQuantity,        // a service of a stay with quantity "07" (MEDUS_ID)
  kServiceQuantityOver,    // a service of a stay with quantity 100 (MEDUS_ID)
  // Services of a stay whose tag the stay's specialty or record lacks (MEDUS_ID).
  kServiceEko,             // an IVF transfer service
  kServiceIvf,             // an IVF service
  kServiceVoice,           // a voice prosthesis service
  kServiceDialysis,        // a dialysis service on a record of no dialysis
  kServiceRehab,           // a rehabilitation service
  kServicePortTwice,       // a port system service given twice
  kServiceReanimation,     // a reanimation service outside reanimation beds
  kServiceDrugMode,        // a service of drug administration the additional attributes do not name
  // Care coded as another kind of file, period or record calls for.
  kCallConditions,         // conditions of care 3 on an ambulance call
  kExamCareKind,           // kind of care 31 on a paraclinic examination
  kDayStayCareForm,        // form of care 1 on a day stay
  kStayCareFormEarly,      // form of care 2 on a 24-hour bed before February 2022
  kStayVisitPurposeEarly,  // a visit purpose on a hospital bed before August 2024
  kDispTestCareKind,       // kind of care 13 on an examination's test
  kDispFinalCareKindEarly, // kind of care 13 on an examination's final record before March 2024
  kStayOperations,         // an A16 service on a specialty of no operations (tagged_specialties)
  // Faults of one kind of file: a value right in other kinds.
  kStayCareKind,           // kind of care 13 on a hospital bed
  kStayVisitPurpose,       // a visit purpose on a hospital bed
  kExamResult,             // result 1 on a paraclinic examination
  kExamCareForm,           // form of care 1 on a paraclinic examination
  kCallCareKind,           // kind of care 13 on an ambulance call
  kCallCareForm,           // form of care 3 on an ambulance call
  kCallResultDead,         // result 16 on an ambulance call
  kThrombolysisResult,     // a call of the thrombolysis team with result 1
  kThrombolysisService,    // a call of the thrombolysis team without its service
  kTherapeuticCareKind,    // a call of the therapeutic team with the kind of care of other teams
  // Dispensary examinations (files of kind dispensary) and their referrals.
  kDispAgeOffCycle,        // a type 1 examination at 25 by years, off the every-third-year rule
  kDispGroupValue,         // group attribute SG 3 on an examination
  kDispMobileTeam,         // mobile team VBR 2 on an examination
  kDispDoneEarlierFinal,   // done earlier DISP_OUT 1 on the final record
  kDispDoneEarlierValue,   // done earlier DISP_OUT 2 on the questionnaire
  kDispOrganisedForm,      // organised form DISP_ORG 1 on an examination of adults
  kDispObservationValue,   // dispensary observation PR_D_N 5 on the final record
  kDispObservationTest,    // dispensary observation PR_D_N 3 on the questionnaire (a test)
  kDispResultDosm,         // result of observation RES_DOSM 1 on an examination
  kDispFinalDoctor,        // the final record's doctor is not the concluding examination's
  kDispFinalWorkers,       // the final record's workers are not the concluding examination's
  kDispUnplanned,          // the final record of a specialty outside the plan of its type
  kNazNumber,              // the first referral numbered 2
  kNazKind,                // a referral of kind 7
  kNazWorker,              // a referral by a worker's specialty outside V021
  kNazMissing,             // a patient of health group 3 without referrals
  kNazOnFinal,             // referrals on the final record
  kPhoneOrdinary,          // a phone number on an ordinary visit
  // Services of the examination's records against their specialty's list.
  kDispServicesUnlisted,   // a service on the final record, whose specialty lists none
  kDispServicesTwo,        // two services on the concluding examination, whose list allows one
  kDispServicesPartial,    // one of the two listed services on the questionnaire
  kDispServicesMissing,    // no service on the concluding examination, which lists one
  kDispServicesNone,       // no service on the questionnaire, which lists two
  // Results of an examination's records.
  kDispResultComponent,    // a result on the concluding examination
  kDispCancerGroup1,       // a suspicion of cancer (DS_ONK 1) with health group 1 on the final record
  kDispResultOtherType,    // a result of another type of examination on the final record
  // Examinations of another type or level (other_exam_heads) whose final
  // record states a result of type 1.
  kDispType2Result,        // type 2
  kDispType3Result,        // type 3
  kDispType4Result,        // type 4
  kDispType7Result,        // type 7
  kDispType10Result,       // type 10, first level
  kDispType10Level2,       // type 10, second level: a result of its first level
  kDispSecondLevel,        // type 1, second level: a result of the first level only
  kDispRefusal,            // the final record of a refused examination (P_OTK 1)
  // Cases carrying a wrong place, tariff or drug administration mode.
  kPlaceUnknown,           // a place of care PLAC does not hold
  kTariffOnCall,           // a tariff on an ambulance call of the МО's own territory
  kTariffWrong,            // a tariff other than the tariff table's
  kDrugModeUnpaid,         // a drug administration mode on a record without billing group (periods before 2025)
  kGarbageFields,          // random bytes in every field of the patient, policy, document and sanctions
  // Cases naming a wrong referring МО or department.
  kReferralUnknown,        // a referring МО the federal register does not hold (NPR_MO)
  kReferralMissing,        // a planned stay without its referral (NPR_MO, NPR_DATE)
  kDepartmentOutside,      // a department on care outside 24-hour beds (PODR)
  kDepartmentUnknown,      // a 24-hour bed in a department the МО does not have (PODR)
  kDepartmentMissing,      // a 24-hour bed without its department (PODR)
  // Cases whose identifiers, links or appeal fields are wrong.
  kGuid1Lowercase,         // a record identifier in lower-case hexadecimal digits (GUID1)
  kGuid2Stray,             // a single visit naming itself as the main record of a case (GUID2)
  kGuid2Refused,           // a paraclinic or ambulance record naming a main record (GUID2)
  kGuid2Missing,           // the beds of a stay naming no closing bed (GUID2)
  kGuid3Misplaced,         // a record outside hospital files naming a bed (GUID3)
  kAppealKindValue,        // an appeal kind outside 0-2 (OBR_VIS)
  kAppealKindMisplaced,    // an appeal outside polyclinic outpatient care (OBR_VIS)
  kAppealWithoutVisits,    // a summary appeal record with no visits (OBR_VIS, GUID2)
  kNextVisitMisplaced,     // a planned next visit outside polyclinic outpatient care (VISIT_NXT)
  kVisitDateMisplaced,     // a visit date on a stay or call (VISIT_DATE, periods before 202308)
  // Dental visits whose services or units are wrong.
  kDentalServicesEmpty,    // a dental visit without services (MEDUS_ID)
  kDentalUnitsSum,         // a child's visit whose units (UET) are not the sum of its services'
  kDentalServiceOther,     // a service of no units among a dental visit's (MEDUS_ID)
  // Appeals with their visits (appeal_case.h) whose links or dates are wrong.
  kAppealVisitGap,         // the second visit more than three months after the first
  kAppealNextVisit,        // a visit planning the next one a day after it took place
  kAppealDiagnosisPair,    // visits of diagnoses of two headings
  kAppealOneVisit,         // an appeal of one visit
  kAppealLastVisit,        // the last visit by another doctor than the summary's
  kAppealDiagnosis,        // no visit of the summary's diagnosis
  kAppealSummaryNext,      // a planned next visit on the summary the last visit lacks
  kAppealSummaryBegin,     // the summary beginning a day after the first visit
  kAppealSummaryEnd,       // the summary ending a day before the last visit
  kAppealSummaryLink,      // the summary naming its first visit as the main record (GUID2)
  kAppealSummaryUnlinked,  // the summary naming no main record (GUID2)
  kAppealVisitResult,      // a visit of the appeal stating a result (RSLT)
  // Stays whose beds name a wrong closing bed or a wrong bed (GUID3).
  kStayClosingLink,        // the beds naming the stay's first bed, not the discharge bed (GUID2)
  kGuid3Self,              // the first bed naming itself (GUID3)
  kGuid3Unknown,           // the first bed naming a bed the file does not hold (GUID3)
  kGuid3Later,             // a transfer bed naming the discharge bed after it (GUID3)
  kGuid3Chain,             // the discharge bed naming a bed that names another (GUID3)
  // Dialysis cases with their services (dialysis_case.h) whose links, dates
  // or counts are wrong.
  kDialysisNoServices,     // a case record without services
  kDialysisCountSum,       // the case counting a procedure more than its services
  kDialysisServiceEarly,   // a service beginning the day before the case
  kDialysisServiceLate,    // a service ending the day after the case
  kDialysisOtherDoctor,    // services by another doctor than the case's
  kDialysisPostDate,       // admitted (DATE_POST) the day after the case begins
  kDialysisDischargeDate,  // discharged (DATE_VIPIS) the day before the case ends
  kDialysisServiceCount,   // a service of more procedures than its days
  kDialysisExtraTariff,    // a service whose additional tariff is not DTAR's
  kDialysisExtraMissing,   // a service without its additional tariff
  // Dialysis stays (dialysis_case.h) whose services or bed are wrong.
  kDialysisBedNoServices,  // a dialysis bed without services
  kDialysisBedCountSum,    // the bed counting a procedure more than its services
  kDialysisBedOtherDoctor, // services by another doctor than the bed's
  kDialysisBedProcedures,  // a service of more procedures than half its days and one
  kDialysisBedSelf,        // a service naming itself as its bed (GUID3)
  kDialysisBedService,     // a service naming the other service as its bed (GUID3)
  kDialysisBedUnknown,     // a service naming a bed the file does not hold (GUID3)
  kDialysisBedUnlinked,    // a service naming no bed (GUID3)
  kDialysisBedTransfer,    // a service of another transfer sign than its bed's (P_PER, periods from 202406)
  kDialysisBedNamesService,  // the dialysis bed naming one of its services as its bed (GUID3)
  // Stays with an additional-payment bed (extra_bed.h) whose beds link it.
  kExtraBedLinked,         // the additional-payment bed naming the discharge bed (GUID3)
  kExtraBedNamed,          // the discharge bed naming the additional-payment bed (GUID3)
};

// Where a fault acts.
enum class FaultScope : std::uint8_t { kStructure, kFile, kFirstRecord, kCases, kCompanion };

struct FaultInfo {
  FaultId id;
  std::string_view name;  // as written on the command line
  FaultScope scope;
  bool takes_field;           // argument: a field name (else a count of cases)
  std::string_view default_field;
  int code;                   // record error code, 0 when the import refuses the file
  std::string_view message;   // UTF-8; the part the import's message holds ("%" = the field)
  std::string_view what;      // UTF-8 description for the help text
};

const std::vector<FaultInfo>& fault_table();

// A bad value a case fault writes into one field of every record of the
// spoiled cases (code page 866; a number for numeric fields), and the first
// report period whose files carry the field and its check. A fault may
// write several fields; its first row holds the periods.
// The records of a spoiled case a fault writes, or the import answers on:
// all of them, or one record of an examination.
// kLinking: the record naming a bed (GUID3); kMarked: the record the fault
// marks as the one it spoils.
enum class CaseRecords : std::uint8_t { kAll, kFinal, kConcluding, kQuestionnaire, kLinking, kMarked };

struct FieldSpoil {
  FaultId id;
  std::string_view field;
  std::string_view value;
  std::string_view since = {};  // on the first row of a fault
  std::string_view until = {};  // last period the check runs in, empty open
  // Not empty: the value of an earlier act the spoiled cases contradict. One
  // more case than the fault's count, the first in the file, carries it and
  // no error; every spoiled case then names one insurer.
  std::string_view earlier = {};
  CaseRecords written = CaseRecords::kAll;
  CaseRecords answered = CaseRecords::kAll;
};
// The first row of the fault; null for faults of other kinds.
const FieldSpoil* field_spoil(FaultId id);
// Every row of the fault, in the order they are written.
std::vector<const FieldSpoil*> field_spoils(FaultId id);
// Spoil values standing for the 10th and the 11th day of the month after
// the report period: sanction acts dated after the statement month and
// before today.
inline constexpr std::string_view kActDateAfterPeriod = "<act date>";
inline constexpr std::string_view kActDateAfterPeriodNext = "<next act date>";
// The sanction code (F014) the reference rows make valid from 2010 on, for
// faults that break another field of a removal.
inline constexpr std::string_view kValidSanction = "43";
// The fault makes its cases ones of a newborn under a representative.
bool newborn_fault(FaultId id);
// The fault writes an earlier act into one more case (rows with `earlier`).
bool spoils_earlier_act(FaultId id);
// A service of the regional catalogue (USLUGI) with no tags, valid from
// 2010 on, for faults of its quantity.
inline constexpr std::string_view kPlainService = "A16.30.099";
// A result of outpatient care V009 holds that the allowed results of the
// visits (RSLTVLD) do not name.
inline constexpr std::string_view kResultOutsideRules = "6";
// The value a row (its `value` or `earlier`) writes in a file of the report
// period (YYYYMM).
std::string spoil_value(std::string_view value, std::string_view period);
// The fields kGarbageFields fills with random bytes (the insurer code first:
// its garbage never starts with a digit, so every spoiled record is error 261).
const std::vector<std::string_view>& garbage_fields();
const FaultInfo& fault_info(FaultId id);

struct Fault {
  FaultId id = FaultId::kMissingField;
  std::string field;        // upper case; for field faults
  std::uint32_t count = 1;  // for case faults: how many cases
};

// "name" or "name:argument" (a field name or a count of cases).
Result<Fault> parse_fault(std::string_view word);
std::string fault_word(const Fault& fault);

// What the import must answer for one injected fault.
struct Expectation {
  Fault fault;
  int code = 0;         // record error code, 0 for a refusal of the file
  std::string message;  // code page 866: a piece of the import's message; empty for record errors
  std::vector<std::uint32_t> records;  // record numbers that carry the error
};

// Field names whose absence or size the intake forgives in some periods;
// a field fault may not name them, so that every fault is an error in
// every period.
bool field_forgiven_somewhere(std::string_view name);

}  // namespace lorgis::generator
