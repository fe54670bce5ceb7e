// The table of every fault with the answer the import must give, the field
// values each fault spoils, and the fault words of the command line.
#include "generator/faults.h"

#include <charconv>

#include "generator/dispensary.h"
#include "generator/file_plan.h"
#include "generator/tagged_services.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/strings.h"

namespace lorgis::generator {

// Catalogues the faults a generated file can carry and turns the fault words of the command line
// into `Fault` values and back. Two static tables feed the lookups by fault: one gives its word,
// scope, argument and expected answer, the other the field values that spoil a case. A word is
// matched in the first table by parse_fault; the id it yields keys field_spoil and field_spoils in
// the second, and spoil_value gives the text of a stored value for a report period. Single-row
// lookups search from the top, so the first match wins. A fault may have no spoil row, as
// kGuid3Self has none.
const std::vector<FaultInfo>& fault_table() {
  // The cells of a row are, in order: the id, the word parse_fault matches, the scope, whether the
  // argument is a field name, the field taken when none is given, the number of the expected
  // answer, its text, and a description. A row gives either a number or a text: faults on cases
  // have a number and an empty text (surname_latin: 35), the other scopes have 0 and a text
  // (empty_file). The cells are positional, so a new row must keep this order. The four rows that
  // take a field are also the ones whose text holds a "%".
  static const std::vector<FaultInfo> table = {
      {FaultId::kMissingField, "missing_field", FaultScope::kStructure, true, "COD_SPEC", 0,
       "Отсутствует поле %", "a field of the period's version left out"},
      {FaultId::kWrongType, "wrong_type", FaultScope::kStructure, true, "COD_LPU", 0, "Неверный тип поля %",
       "a field of another type (number as text, text as number, date as text)"},
      {FaultId::kWrongSize, "wrong_size", FaultScope::kStructure, true, "NUMBER", 0, "Неверный размер поля %",
       "a field one byte longer than the version says"},
      {FaultId::kEmptyFile, "empty_file", FaultScope::kFile, false, "", 0, "Пустой файл !", "a file without records"},
      {FaultId::kForeignOwner, "foreign_owner", FaultScope::kFirstRecord, false, "", 0,
       " не соответствуют указанной в названии файла МО (2-4 символы)",
       "the first record belongs to another МО than the file name says"},
      {FaultId::kWrongKind, "wrong_kind", FaultScope::kFirstRecord, false, "", 0,
       " не соответствуют типу файла (1-ый символ в имени файла).",
       "the first record has a place of care of another file kind"},
      {FaultId::kNoCompanion, "no_companion", FaultScope::kCompanion, false, "", 0,
       "сведения об услуге при лечении онкологического заболевания (ONK_USL).",
       "the companion X-file is not written (periods from 2025)"},
      {FaultId::kCompanionMissingField, "companion_missing_field", FaultScope::kCompanion, true, "ONK_USL", 0,
       "Отсутствует поле %", "a field left out of the companion X-file (periods from 2025)"},
      {FaultId::kOtherMo, "other_mo", FaultScope::kCases, false, "", 203, "",
       "cases (not the first) carry another МО in COD_LPU"},
      {FaultId::kLaterPeriod, "later_period", FaultScope::kCases, false, "", 295, "",
       "cases (not the first) end after the report month"},
      {FaultId::kPolicyCheckDigit, "policy_check_digit", FaultScope::kCases, false, "", 148, "",
       "cases (not the first) whose unified policy number has a wrong check digit"},
      {FaultId::kPolicyBirthDay, "policy_birth_day", FaultScope::kCases, false, "", 156, "",
       "cases (not the first) whose unified policy number codes another birth day (check digit right)"},
      {FaultId::kInsurerCode, "insurer_code", FaultScope::kCases, false, "", 261, "",
       "cases (not the first) whose insurer code is letters (COD_SMO \"AB\")"},
      {FaultId::kSurnameLatin, "surname_latin", FaultScope::kCases, false, "", 35, "",
       "cases (not the first) whose surname is in Latin letters"},
      {FaultId::kPatronymicNone, "patronymic_none", FaultScope::kCases, false, "", 38, "",
       "cases (not the first) whose patronymic is \"НЕТ\""},
      {FaultId::kReliabilityCode, "reliability_code", FaultScope::kCases, false, "", 508, "",
       "cases (not the first) with reliability code 7 (DOST)"},
      {FaultId::kSpecialCase, "special_case", FaultScope::kCases, false, "", 255, "",
       "cases (not the first) with special-case code 3 (OS_SLUCH)"},
      {FaultId::kDocumentType, "document_type", FaultScope::kCases, false, "", 264, "",
       "cases (not the first) whose identity-document type 77 is not in DOCTYPE"},
      {FaultId::kDocumentSeries, "document_series", FaultScope::kCases, false, "", 267, "",
       "cases (not the first) whose passport series lacks its blank (\"4506\")"},
      {FaultId::kDocumentNumber, "document_number", FaultScope::kCases, false, "", 270, "",
       "cases (not the first) whose passport number holds a letter"},
      {FaultId::kSocialCategory, "social_category", FaultScope::kCases, false, "", 2209, "",
       "cases (not the first) with social category 099 (periods from 202501)"},
      {FaultId::kRemovalCode, "removal_code", FaultScope::kCases, false, "", 957, "",
       "cases (not the first) with removal code 7 (DELETED) of an unpaid dispensary case on ordinary care"},
      {FaultId::kActDateAlone, "act_date_alone", FaultScope::kCases, false, "", 1351, "",
       "cases (not the first) with the date of a sanction act (DATE_ACT) and no sanction"},
      {FaultId::kActNumberAlone, "act_number_alone", FaultScope::kCases, false, "", 1355, "",
       "cases (not the first) with the number of a sanction act (NUM_ACT) and no sanction"},
      {FaultId::kResubmissionSign, "resubmission_sign", FaultScope::kCases, false, "", 1683, "",
       "cases (not the first) with resubmission sign 2 (PR_NOV)"},
      {FaultId::kDiagnosisUnknown, "diagnosis_unknown", FaultScope::kCases, false, "", 286, "",
       "cases (not the first) whose main diagnosis Q99.99 is not in ICD-10 (COD_MKB)"},
      {FaultId::kDiseaseCharacter, "disease_character", FaultScope::kCases, false, "", 1345, "",
       "cases (not the first) with character of disease 7, not in V027 (C_ZAB)"},
      {FaultId::kFederalSection, "federal_section", FaultScope::kCases, false, "", 1398, "",
       "cases (not the first) naming the section code A11 as a federal service (VID_VME)"},
      {FaultId::kCareConditions, "care_conditions", FaultScope::kCases, false, "", 1498, "",
       "cases (not the first) with conditions of care 1 (USL_OK) on a polyclinic visit"},
      {FaultId::kPaymentMethod, "payment_method", FaultScope::kCases, false, "", 1411, "",
       "cases (not the first) with payment method 27 (IDSP), not the one the record calls for"},
      {FaultId::kCareKindEmpty, "care_kind_empty", FaultScope::kCases, false, "", 567, "",
       "cases (not the first) without kind of care (VIDPOM 0)"},
      {FaultId::kCareKindOther, "care_kind_other", FaultScope::kCases, false, "", 2071, "",
       "cases (not the first) of a doctor's visit with kind of care 11 (VIDPOM), from 202403"},
      {FaultId::kCareFormOutside, "care_form_outside", FaultScope::kCases, false, "", 515, "",
       "cases (not the first) with form of care 4 (FOR_POM)"},
      {FaultId::kCareFormOther, "care_form_other", FaultScope::kCases, false, "", 1491, "",
       "cases (not the first) of a planned polyclinic visit with form of care 1 (FOR_POM)"},
      {FaultId::kVisitPurpose, "visit_purpose", FaultScope::kCases, false, "", 1183, "",
       "cases (not the first) of a single polyclinic visit with the purpose of an appeal 3.0 (P_CEL)"},
      {FaultId::kResultEmpty, "result_empty", FaultScope::kCases, false, "", 296, "",
       "cases (not the first) of a polyclinic visit without result (RSLT 0)"},
      {FaultId::kResultUnknown, "result_unknown", FaultScope::kCases, false, "", 297, "",
       "cases (not the first) with result 99 (RSLT), not in V009 for the conditions of care"},
      {FaultId::kResultNotAllowed, "result_not_allowed", FaultScope::kCases, false, "", 921, "",
       "cases (not the first) of a polyclinic visit with result 6 (RSLT), in V009 but not among the allowed results "
       "(RSLTVLD)"},
      {FaultId::kServiceSection, "service_section", FaultScope::kCases, false, "", 230, "",
       "cases (not the first) of a stay naming the section code A16 as a service (MEDUS_ID)"},
      {FaultId::kServiceUnknown, "service_unknown", FaultScope::kCases, false, "", 230, "",
       "cases (not the first) of a stay naming a service A16.99.999 the catalogue does not hold (MEDUS_ID)"},
      {FaultId::kServiceQuantity, "service_quantity", FaultScope::kCases, false, "", 230, "",
       "cases (not the first) of a stay naming a service with the quantity 07 (MEDUS_ID A16.30.099~07)"},
      {FaultId::kServiceQuantityOver, "service_quantity_over", FaultScope::kCases, false, "", 230, "",
       "cases (not the first) of a stay naming a service with the quantity 100 (MEDUS_ID A16.30.099~100)"},
      {FaultId::kServiceEko, "service_eko", FaultScope::kCases, false, "", 609, "",
       "stays (not the first) naming an IVF transfer service A16.30.101 ({EKO=1}) on a specialty without the tag (MEDUS_ID)"},
      {FaultId::kServiceIvf, "service_ivf", FaultScope::kCases, false, "", 1661, "",
       "stays (not the first) naming an IVF service A16.30.102 ({IVF=1}) on a specialty without the tag (MEDUS_ID)"},
      {FaultId::kServiceVoice, "service_voice", FaultScope::kCases, false, "", 681, "",
       "stays (not the first) naming a voice prosthesis service A16.30.103 ({VOICE=1}) on a specialty without the tag (MEDUS_ID)"},
      {FaultId::kServiceDialysis, "service_dialysis", FaultScope::kCases, false, "", 803, "",
       "stays (not the first) naming a dialysis service A16.30.104 ({DIAL=1}) on a record of no dialysis (MEDUS_ID)"},
      {FaultId::kServiceRehab, "service_rehab", FaultScope::kCases, false, "", 804, "",
       "stays (not the first) naming a rehabilitation service A16.30.105 ({REABIL=1}) on a specialty without the tag (MEDUS_ID)"},
      {FaultId::kServicePortTwice, "service_port_twice", FaultScope::kCases, false, "", 1403, "",
       "stays (not the first) naming a port system service A16.30.106 ({PORT=1}) given twice (MEDUS_ID)"},
      {FaultId::kServiceReanimation, "service_reanimation", FaultScope::kCases, false, "", 1550, "",
       "stays (not the first) naming a reanimation service A16.30.107 ({REAN2=1}) outside reanimation beds (place 14) (MEDUS_ID)"},
      {FaultId::kServiceDrugMode, "service_drug_mode", FaultScope::kCases, false, "", 2098, "",
       "stays (not the first) naming a drug administration service A16.30.108 ({DRUG_MODE=1}) that NAT_ADD does not name (periods from 202404) (MEDUS_ID)"},
      {FaultId::kCallConditions, "call_conditions", FaultScope::kCases, false, "", 1493, "",
       "calls (not the first) with conditions of care 3 (USL_OK; ambulance files); as outpatient care they lack "
       "the character of disease too (1786)"},
      {FaultId::kExamCareKind, "exam_care_kind", FaultScope::kCases, false, "", 1543, "",
       "examinations (not the first) with kind of care 31 (VIDPOM; paraclinic files)"},
      {FaultId::kDayStayCareForm, "day_stay_care_form", FaultScope::kCases, false, "", 1499, "",
       "day stays (not the first) with form of care 1 (FOR_POM; polyclinic files)"},
      {FaultId::kStayCareFormEarly, "stay_care_form_early", FaultScope::kCases, false, "", 1490, "",
       "stays (not the first) with form of care 2 (FOR_POM; hospital files, periods before 202202)"},
      {FaultId::kStayVisitPurposeEarly, "stay_visit_purpose_early", FaultScope::kCases, false, "", 1308, "",
       "stays (not the first) with a visit purpose 1.0 (P_CEL; hospital files, periods before 202408)"},
      {FaultId::kDispTestCareKind, "disp_test_care_kind", FaultScope::kCases, false, "", 1480, "",
       "examinations (not the first) whose questionnaire, a test, states kind of care 13 (VIDPOM)"},
      {FaultId::kDispFinalCareKindEarly, "disp_final_care_kind_early", FaultScope::kCases, false, "", 1481, "",
       "examinations (not the first) whose final record states kind of care 13, not 12 (VIDPOM; periods before 202403)"},
      {FaultId::kStayOperations, "stay_operations", FaultScope::kCases, false, "", 623, "",
       "stays (not the first) of specialty 1203 ({A16=0}) naming the service A16.30.099 (COD_SPEC, MEDUS_ID; "
       "hospital files)"},
      {FaultId::kStayCareKind, "stay_care_kind", FaultScope::kCases, false, "", 1477, "",
       "cases (not the first) of a hospital file with kind of care 13 (VIDPOM)"},
      {FaultId::kStayVisitPurpose, "stay_visit_purpose", FaultScope::kCases, false, "", 2169, "",
       "cases (not the first) of a hospital file with a visit purpose 1.0 (P_CEL; periods from 202408)"},
      {FaultId::kExamResult, "exam_result", FaultScope::kCases, false, "", 1539, "",
       "cases (not the first) of a paraclinic file with result 1 (RSLT)"},
      {FaultId::kExamCareForm, "exam_care_form", FaultScope::kCases, false, "", 1563, "",
       "cases (not the first) of a paraclinic file with form of care 1 (FOR_POM)"},
      {FaultId::kCallCareKind, "call_care_kind", FaultScope::kCases, false, "", 1475, "",
       "cases (not the first) of an ambulance file with kind of care 13 (VIDPOM)"},
      {FaultId::kCallCareForm, "call_care_form", FaultScope::kCases, false, "", 1500, "",
       "cases (not the first) of an ambulance file with form of care 3 (FOR_POM)"},
      {FaultId::kCallResultDead, "call_result_dead", FaultScope::kCases, false, "", 772, "",
       "calls (not the first) with result 16 (RSLT; ambulance files)"},
      {FaultId::kThrombolysisResult, "thrombolysis_result", FaultScope::kCases, false, "", 773, "",
       "calls (not the first) of the thrombolysis team (COD_SPEC 1502, MEDUS_ID A11.12.003.002) with result 1 (RSLT; "
       "ambulance files)"},
      {FaultId::kThrombolysisService, "thrombolysis_service", FaultScope::kCases, false, "", 774, "",
       "calls (not the first) of the thrombolysis team (COD_SPEC 1502, RSLT 17) without its service A11.12.003.002 "
       "(MEDUS_ID; ambulance files)"},
      {FaultId::kTherapeuticCareKind, "therapeutic_care_kind", FaultScope::kCases, false, "", 1476, "",
       "calls (not the first) of the therapeutic team (COD_SPEC 1504) with kind of care 21, not 2 (VIDPOM; "
       "ambulance files)"},
      {FaultId::kBedDayStray, "bed_day_stray", FaultScope::kCases, false, "", 809, "",
       "cases (not the first) with a procedure count 3 (BED_DAY) though they are neither dialysis nor IVF"},
      {FaultId::kDopTariffStray, "dop_tariff_stray", FaultScope::kCases, false, "", 1424, "",
       "cases (not the first) with an additional dialysis tariff 12.00 (TARIF_DOP) though no haemodialysis service"},
      {FaultId::kSanctionType, "sanction_type", FaultScope::kCases, false, "", 1031, "",
       "cases (not the first) with sanction type 1 (S_TIP) on a payable record (DELETED 0)"},
      {FaultId::kResubmittedCurrent, "resubmitted_current", FaultScope::kCases, false, "", 1884, "",
       "cases (not the first) resubmitted (PR_NOV 1) in their own treatment month"},
      {FaultId::kRemovalReason, "removal_reason", FaultScope::kCases, false, "", 1699, "",
       "cases (not the first) with earlier removal reason 5 (DEL_PREV) and no resubmission (PR_NOV 0)"},
      {FaultId::kRemovalRepeated, "removal_repeated", FaultScope::kCases, false, "", 2179, "",
       "cases (not the first) with earlier removal reason 9 (DEL_PREV) and no resubmission (PR_NOV 0) "
       "(periods from 202411)"},
      {FaultId::kRemovalUnknown, "removal_unknown", FaultScope::kCases, false, "", 2180, "",
       "cases (not the first) with earlier removal reason 7 (DEL_PREV), none of 0, 5 and 9 "
       "(periods from 202411)"},
      {FaultId::kNewbornCodeLength, "newborn_code_length", FaultScope::kCases, false, "", 249, "",
       "cases (not the first) of a newborn under a representative whose newborn code (NOVOR) has seven characters"},
      {FaultId::kNewbornCodeSex, "newborn_code_sex", FaultScope::kCases, false, "", 250, "",
       "cases (not the first) of a newborn under a representative whose newborn code (NOVOR) gives the other sex"},
      {FaultId::kNewbornCodeBirth, "newborn_code_birth", FaultScope::kCases, false, "", 251, "",
       "cases (not the first) of a newborn under a representative whose newborn code (NOVOR) gives another birth day"},
      {FaultId::kNewbornCodeOrder, "newborn_code_order", FaultScope::kCases, false, "", 252, "",
       "cases (not the first) of a newborn under a representative whose newborn code (NOVOR) ends in child number 0"},
      {FaultId::kSanctionUnknown, "sanction_unknown", FaultScope::kCases, false, "", 956, "",
       "cases (not the first) removed by an earlier expert control (DELETED 5) with sanction 999, not in F014"},
      {FaultId::kActDateEarly, "act_date_early", FaultScope::kCases, false, "", 1350, "",
       "cases (not the first) removed (DELETED 5) by a sanction whose act is dated 15.01.2000, before the statement month ends (DATE_ACT)"},
      {FaultId::kActDateMissing, "act_date_missing", FaultScope::kCases, false, "", 1352, "",
       "cases (not the first) removed (DELETED 5) by a sanction without the date of its act (DATE_ACT)"},
      {FaultId::kActNumberNotZero, "act_number_not_zero", FaultScope::kCases, false, "", 1353, "",
       "cases (not the first) removed (DELETED 5) by a sanction of type 0 whose act number is 12, not 0 (NUM_ACT)"},
      {FaultId::kActNumberZeros, "act_number_zeros", FaultScope::kCases, false, "", 1354, "",
       "cases (not the first) removed (DELETED 5) by a sanction of type 1 whose act number is zeros only (NUM_ACT)"},
      {FaultId::kActNumberMissing, "act_number_missing", FaultScope::kCases, false, "", 1356, "",
       "cases (not the first) removed (DELETED 5) by a sanction without the number of its act (NUM_ACT)"},
      {FaultId::kActNumberDiffers, "act_number_differs", FaultScope::kCases, false, "", 1357, "",
       "cases (not the first) removed (DELETED 5) by a sanction of type 1 whose act number 12 (NUM_ACT) differs from "
       "the one of an earlier act of the insurer (one more case)"},
      {FaultId::kActDateDiffers, "act_date_differs", FaultScope::kCases, false, "", 1358, "",
       "cases (not the first) removed (DELETED 5) by a sanction of type 1 whose act date (DATE_ACT) differs from the "
       "one of an earlier act of the insurer (one more case)"},
      {FaultId::kOnkoSlTwice, "onko_sl_twice", FaultScope::kCases, false, "", 1759, "",
       "cases (not the first) whose oncology case fragment ONK_SL opens twice"},
      {FaultId::kOnkoStageUnknown, "onko_stage_unknown", FaultScope::kCases, false, "", 1250, "",
       "cancer cases (not the first) whose stage 9 (ONK_SL STAD) N002 does not hold for C50"},
      {FaultId::kStaffTruncated, "staff_truncated", FaultScope::kCases, false, "", 1724, "",
       "cases (not the first) whose medical workers (MR_USL_N) end without the closing \">\""},
      {FaultId::kStaffNested, "staff_nested", FaultScope::kCases, false, "", 1724, "",
       "cases (not the first) with a medical worker element inside another (MR_USL_N)"},
      {FaultId::kStaffEmpty, "staff_empty", FaultScope::kCases, false, "", 1724, "",
       "cases (not the first) with an empty medical worker element (MR_USL_N)"},
      {FaultId::kDeviceUnneeded, "device_unneeded", FaultScope::kCases, false, "", 1822, "",
       "cases (not the first) with an implanted device (MED_DEV) and no service that needs one"},
      {FaultId::kReferralNoCancer, "referral_no_cancer", FaultScope::kCases, false, "", 1581, "",
       "cases (not the first) with an oncology referral (NAPR) and no cancer"},
      {FaultId::kBoardNoCancer, "board_no_cancer", FaultScope::kCases, false, "", 1566, "",
       "cases (not the first) with a tumour board (CONS) and no cancer"},
      {FaultId::kDrugItemsOpen, "drug_items_open", FaultScope::kCases, false, "", 1813, "",
       "cases (not the first) whose drug item (LEK_PR) is never closed"},
      {FaultId::kCrimeValue, "crime_value", FaultScope::kCases, false, "", 2038, "",
       "cases (not the first) whose crime attribute (NAT_ADD CRIME) is 2"},
      {FaultId::kCovidGroupVisit, "covid_group_visit", FaultScope::kCases, false, "", 1713, "",
       "cases (not the first) with a COVID-19 group (NAT_ADD GROUP_COVID) outside a type 9 examination"},
      {FaultId::kMilitaryCategory, "military_category", FaultScope::kCases, false, "", 2182, "",
       "cases (not the first) with special military category 4 (NAT_ADD SVOCAT)"},
      {FaultId::kDrugModesUnpaid, "drug_modes_unpaid", FaultScope::kCases, false, "", 2081, "",
       "cases (not the first) of care not paid by billing group with drug administration modes (NAT_ADD DRUG_MODE2; "
       "periods from 202404)"},
      {FaultId::kCriterionUnpaid, "criterion_unpaid", FaultScope::kCases, false, "", 1065, "",
       "cases (not the first) of care not paid by billing group with a classification criterion (CRIT_EX)"},
      {FaultId::kFollowUpTwice, "follow_up_twice", FaultScope::kCases, false, "", 1758, "",
       "cases (not the first) whose oncology follow-up (STIMULZR) opens twice (periods before 202501)"},
      {FaultId::kDispAgeOffCycle, "disp_age_off_cycle", FaultScope::kCases, false, "", 1425, "",
       "examinations (not the first) of a patient of 25 by years, off the every-third-year rule"},
      {FaultId::kDispGroupValue, "disp_group_value", FaultScope::kCases, false, "", 1630, "",
       "examinations (not the first) with group attribute 3 (SG)"},
      {FaultId::kDispMobileTeam, "disp_mobile_team", FaultScope::kCases, false, "", 1007, "",
       "examinations (not the first) with mobile team 2 (VBR)"},
      {FaultId::kDispDoneEarlierFinal, "disp_done_earlier_final", FaultScope::kCases, false, "", 1788, "",
       "examinations (not the first) whose final record says done earlier (DISP_OUT 1)"},
      {FaultId::kDispDoneEarlierValue, "disp_done_earlier_value", FaultScope::kCases, false, "", 1432, "",
       "examinations (not the first) whose questionnaire has done-earlier value 2 (DISP_OUT)"},
      {FaultId::kDispOrganisedForm, "disp_organised_form", FaultScope::kCases, false, "", 1216, "",
       "examinations of adults (not the first) with organised form 1 (DISP_ORG)"},
      {FaultId::kDispObservationValue, "disp_observation_value", FaultScope::kCases, false, "", 962, "",
       "examinations (not the first) whose final record has dispensary observation 5 (PR_D_N)"},
      {FaultId::kDispObservationTest, "disp_observation_test", FaultScope::kCases, false, "", 1445, "",
       "examinations (not the first) whose questionnaire, a test, has dispensary observation 3 (PR_D_N)"},
      {FaultId::kDispResultDosm, "disp_result_dosm", FaultScope::kCases, false, "", 1307, "",
       "examinations (not the first) with a result of observation 1 (RES_DOSM)"},
      {FaultId::kDispFinalDoctor, "disp_final_doctor", FaultScope::kCases, false, "", 438, "",
       "examinations (not the first) whose final record names another doctor (IDDOCT) than the concluding one"},
      {FaultId::kDispFinalWorkers, "disp_final_workers", FaultScope::kCases, false, "", 2111, "",
       "examinations (not the first) whose final record names other workers (MR_USL_N) than the concluding one "
       "(periods from 202404)"},
      {FaultId::kDispUnplanned, "disp_unplanned", FaultScope::kCases, false, "", 656, "",
       "examinations (not the first) whose final record's specialty is outside the plan of its type (DISPSPC)"},
      {FaultId::kNazNumber, "naz_number", FaultScope::kCases, false, "", 1210, "",
       "examinations of health group 3 (not the first) whose first referral is numbered 2 (NAZ; periods from 202207)"},
      {FaultId::kNazKind, "naz_kind", FaultScope::kCases, false, "", 1210, "",
       "examinations of health group 3 (not the first) with a referral of kind 7 (NAZ; periods from 202207)"},
      {FaultId::kNazWorker, "naz_worker", FaultScope::kCases, false, "", 1210, "",
       "examinations of health group 3 (not the first) with a referral by specialty 999, not in V021 (NAZ; periods "
       "from 202207)"},
      {FaultId::kNazMissing, "naz_missing", FaultScope::kCases, false, "", 2131, "",
       "examinations of health group 3 (not the first) without referrals (NAZ; periods from 202406)"},
      {FaultId::kNazOnFinal, "naz_on_final", FaultScope::kCases, false, "", 1896, "",
       "examinations (not the first) whose final record carries referrals (NAZ; periods from 202207)"},
      {FaultId::kPhoneOrdinary, "phone_ordinary", FaultScope::kCases, false, "", 1005, "",
       "cases (not the first) of ordinary visits with a phone number (TEL)"},
      {FaultId::kPlaceUnknown, "place_unknown", FaultScope::kCases, false, "", 53, "",
       "cases (not the first) at place of care 3, which the places (PLAC) do not hold"},
      {FaultId::kTariffOnCall, "tariff_on_call", FaultScope::kCases, false, "", 1641, "",
       "cases (not the first) of an ambulance call of the МО's territory stating a tariff 100.00 (TARIF); "
       "ambulance files"},
      {FaultId::kTariffWrong, "tariff_wrong", FaultScope::kCases, false, "", 128, "",
       "cases (not the first) stating a tariff 1.00 (TARIF) other than the tariff table's; paraclinic files"},
      {FaultId::kDrugModeUnpaid, "drug_mode_unpaid", FaultScope::kCases, false, "", 1412, "",
       "cases (not the first) of care without billing group stating drug administration mode 1 (DRUG_MODE) "
       "(periods before 202501)"},
      {FaultId::kGarbageFields, "garbage_fields", FaultScope::kCases, false, "", 261, "",
       "cases (not the first) with random bytes in every field of the patient, representative, policy, "
       "document and sanctions"},
      {FaultId::kReferralUnknown, "referral_unknown", FaultScope::kCases, false, "", 1915, "",
       "cases (not the first) of stays and examinations referred by МО 770001, not in the federal register F032 "
       "(NPR_MO; periods from 202211)"},
      {FaultId::kReferralMissing, "referral_missing", FaultScope::kCases, false, "", 1473, "",
       "planned stays (not the first) without their referral (NPR_MO, NPR_DATE; hospital and day-stay files)"},
      {FaultId::kDepartmentOutside, "department_outside", FaultScope::kCases, false, "", 1159, "",
       "cases (not the first) outside 24-hour beds naming department 5 (PODR; not in hospital files)"},
      {FaultId::kDepartmentUnknown, "department_unknown", FaultScope::kCases, false, "", 1160, "",
       "stays (not the first) in department 999, which the МО does not have (PODR; hospital files)"},
      {FaultId::kDepartmentMissing, "department_missing", FaultScope::kCases, false, "", 1453, "",
       "stays (not the first) whose beds name no department (PODR; hospital files)"},
      {FaultId::kGuid1Lowercase, "guid1_lowercase", FaultScope::kCases, false, "", 734, "",
       "cases (not the first) whose identifiers are written in lower-case hexadecimal digits (GUID1)"},
      {FaultId::kGuid2Stray, "guid2_stray", FaultScope::kCases, false, "", 873, "",
       "single visits (not the first) naming themselves as the main record of a case (GUID2; polyclinic files)"},
      {FaultId::kGuid2Refused, "guid2_refused", FaultScope::kCases, false, "", 874, "",
       "examinations or calls (not the first) naming themselves as the main record of a case (GUID2; paraclinic "
       "and ambulance files)"},
      {FaultId::kGuid2Missing, "guid2_missing", FaultScope::kCases, false, "", 1206, "",
       "stays (not the first) whose beds name no closing bed (GUID2; hospital and day-stay files)"},
      {FaultId::kGuid3Misplaced, "guid3_misplaced", FaultScope::kCases, false, "", 1204, "",
       "cases (not the first) outside hospital files naming a bed (GUID3)"},
      {FaultId::kAppealKindValue, "appeal_kind_value", FaultScope::kCases, false, "", 895, "",
       "calls (not the first) with appeal kind 3 (OBR_VIS; ambulance files)"},
      {FaultId::kAppealKindMisplaced, "appeal_kind_misplaced", FaultScope::kCases, false, "", 896, "",
       "calls (not the first) stated as appeals (OBR_VIS 1; ambulance files)"},
      {FaultId::kAppealWithoutVisits, "appeal_without_visits", FaultScope::kCases, false, "", 907, "",
       "visits (not the first) stated as appeals (OBR_VIS 1, GUID2 their own) that have no visits (polyclinic "
       "files)"},
      {FaultId::kNextVisitMisplaced, "next_visit_misplaced", FaultScope::kCases, false, "", 1523, "",
       "examinations or calls (not the first) with a planned next visit (VISIT_NXT; paraclinic and ambulance "
       "files)"},
      {FaultId::kVisitDateMisplaced, "visit_date_misplaced", FaultScope::kCases, false, "", 287, "",
       "stays or calls (not the first) with a visit date (VISIT_DATE; hospital and ambulance files, periods "
       "before 202308)"},
      {FaultId::kDispServicesUnlisted, "disp_services_unlisted", FaultScope::kCases, false, "", 2051, "",
       "examinations (not the first) whose final record states a service B04.047.002 its specialty does not list "
       "(MEDUS_ID; periods from 202404)"},
      {FaultId::kDispServicesTwo, "disp_services_two", FaultScope::kCases, false, "", 2052, "",
       "examinations (not the first) whose concluding examination states two services, its list ({MEDUS=}) "
       "allowing one (MEDUS_ID; periods from 202404)"},
      {FaultId::kDispServicesPartial, "disp_services_partial", FaultScope::kCases, false, "", 2053, "",
       "examinations (not the first) whose questionnaire states one of the two services its list ({MEDUS2=}) "
       "asks for (MEDUS_ID; periods from 202404)"},
      {FaultId::kDispServicesMissing, "disp_services_missing", FaultScope::kCases, false, "", 2072, "",
       "examinations (not the first) whose concluding examination states no service, its list ({MEDUS=}) naming "
       "one (MEDUS_ID; periods from 202404)"},
      {FaultId::kDispServicesNone, "disp_services_none", FaultScope::kCases, false, "", 2073, "",
       "examinations (not the first) whose questionnaire states no service, its list ({MEDUS2=}) naming two "
       "(MEDUS_ID; periods from 202404)"},
      {FaultId::kDispResultComponent, "disp_result_component", FaultScope::kCases, false, "", 421, "",
       "examinations (not the first) whose concluding examination states result 17 (RSLT)"},
      {FaultId::kDispCancerGroup1, "disp_cancer_group1", FaultScope::kCases, false, "", 2123, "",
       "examinations (not the first) whose final record states a suspicion of cancer (DS_ONK 1) and health group 1 "
       "(RSLT 17; periods from 202405)"},
      {FaultId::kDispResultOtherType, "disp_result_other_type", FaultScope::kCases, false, "", 1179, "",
       "examinations (not the first) whose final record states result 21 (health group 1 of the examination of "
       "orphans, RSLT)"},
      {FaultId::kDispType2Result, "disp_type2_result", FaultScope::kCases, false, "", 452, "",
       "examinations (not the first) of type 2 (final record of specialty 1611) whose final record states result 17 "
       "of type 1 (RSLT)"},
      {FaultId::kDispType3Result, "disp_type3_result", FaultScope::kCases, false, "", 574, "",
       "examinations (not the first) of type 3 (final record of specialty 1612) whose final record states result 17 "
       "of type 1 (RSLT)"},
      {FaultId::kDispType4Result, "disp_type4_result", FaultScope::kCases, false, "", 575, "",
       "examinations (not the first) of type 4 (final record of specialty 1613) whose final record states result 17 "
       "of type 1 (RSLT)"},
      {FaultId::kDispType7Result, "disp_type7_result", FaultScope::kCases, false, "", 477, "",
       "examinations (not the first) of type 7 (final record of specialty 1614) whose final record states result 17 "
       "of type 1 (RSLT)"},
      {FaultId::kDispType10Result, "disp_type10_result", FaultScope::kCases, false, "", 2132, "",
       "examinations (not the first) of type 10 at the first level (final record of specialty 1615) whose final "
       "record states result 17 of type 1 (RSLT; periods from 202405, 2121 before 202406)"},
      {FaultId::kDispType10Level2, "disp_type10_level2", FaultScope::kCases, false, "", 2122, "",
       "examinations (not the first) of type 10 at the second level (final record of specialty 1616) whose final "
       "record states result 78 of its first level (RSLT; periods from 202405)"},
      {FaultId::kDispSecondLevel, "disp_second_level", FaultScope::kCases, false, "", 586, "",
       "examinations (not the first) of type 1 at the second level (final record of specialty 1617) whose final "
       "record states result 53 of the first level only (RSLT)"},
      {FaultId::kDispRefusal, "disp_refusal", FaultScope::kCases, false, "", 976, "",
       "examinations (not the first) whose final record is a refusal (P_OTK 1) without diagnosis, doctor or workers; "
       "the case check answers 973 on it too"},
      {FaultId::kDentalServicesEmpty, "dental_services_empty", FaultScope::kCases, false, "", 846, "",
       "dental visits (not the first) without services (MEDUS_ID)"},
      {FaultId::kDentalUnitsSum, "dental_units_sum", FaultScope::kCases, false, "", 858, "",
       "dental visits (not the first) of a child, a service of 1.5 units given twice, whose units are 3.01 (UET)"},
      {FaultId::kDentalServiceOther, "dental_service_other", FaultScope::kCases, false, "", 230, "",
       "dental visits (not the first) naming the service A16.30.099 of no units beside one of 1.5 units (MEDUS_ID)"},
      {FaultId::kAppealVisitGap, "appeal_visit_gap", FaultScope::kCases, false, "", 917, "",
       "appeals (not the first case) whose second visit is more than three months after the first (polyclinic "
       "files)"},
      {FaultId::kAppealNextVisit, "appeal_next_visit", FaultScope::kCases, false, "", 1988, "",
       "appeals (not the first case) whose first visit plans the next (VISIT_NXT) a day after the second took "
       "place (polyclinic files; 918 before 202308)"},
      {FaultId::kAppealDiagnosisPair, "appeal_diagnosis_pair", FaultScope::kCases, false, "", 1520, "",
       "appeals (not the first case) whose two visits have diagnoses of different headings (COD_MKB; polyclinic "
       "files)"},
      {FaultId::kAppealOneVisit, "appeal_one_visit", FaultScope::kCases, false, "", 1701, "",
       "appeals (not the first case) of a single visit (polyclinic files)"},
      {FaultId::kAppealLastVisit, "appeal_last_visit", FaultScope::kCases, false, "", 1525, "",
       "appeals (not the first case) whose last visit is by another doctor than the summary's (IDDOCT; "
       "polyclinic files)"},
      {FaultId::kAppealDiagnosis, "appeal_diagnosis", FaultScope::kCases, false, "", 1530, "",
       "appeals (not the first case) none of whose visits has the summary's diagnosis (COD_MKB; polyclinic "
       "files)"},
      {FaultId::kAppealSummaryNext, "appeal_summary_next", FaultScope::kCases, false, "", 913, "",
       "appeals (not the first case) whose summary plans a next visit (VISIT_NXT) the last visit does not "
       "(polyclinic files)"},
      {FaultId::kAppealSummaryBegin, "appeal_summary_begin", FaultScope::kCases, false, "", 1989, "",
       "appeals (not the first case) whose summary begins (DATE_BEG) a day after the first visit (polyclinic "
       "files; 909 before 202308)"},
      {FaultId::kAppealSummaryEnd, "appeal_summary_end", FaultScope::kCases, false, "", 1991, "",
       "appeals (not the first case) whose summary ends (DATE_END) a day before the last visit (polyclinic "
       "files; 912 and 1879 before 202308)"},
      {FaultId::kAppealSummaryLink, "appeal_summary_link", FaultScope::kCases, false, "", 886, "",
       "appeals (not the first case) whose summary names its first visit as the main record (GUID2; polyclinic "
       "files)"},
      {FaultId::kAppealSummaryUnlinked, "appeal_summary_unlinked", FaultScope::kCases, false, "", 876, "",
       "appeals (not the first case) whose summary names no main record (GUID2; polyclinic files)"},
      {FaultId::kAppealVisitResult, "appeal_visit_result", FaultScope::kCases, false, "", 893, "",
       "appeals (not the first case) whose first visit states result 1, which the summary alone states (RSLT; "
       "polyclinic files)"},
      {FaultId::kStayClosingLink, "stay_closing_link", FaultScope::kCases, false, "", 1205, "",
       "stays (not the first; one of one bed gets a transfer bed before it) whose beds name the first bed, not "
       "the discharge bed, as the closing one (GUID2; hospital files)"},
      {FaultId::kGuid3Self, "guid3_self", FaultScope::kCases, false, "", 1189, "",
       "stays (not the first) whose first bed names itself as its bed (GUID3; hospital files)"},
      {FaultId::kGuid3Unknown, "guid3_unknown", FaultScope::kCases, false, "", 1198, "",
       "stays (not the first) whose first bed names a bed the file does not hold (GUID3; hospital files)"},
      {FaultId::kGuid3Later, "guid3_later", FaultScope::kCases, false, "", 796, "",
       "stays (not the first; one of one bed gets a transfer bed before it) whose first bed names the discharge "
       "bed after it (GUID3; hospital files)"},
      {FaultId::kGuid3Chain, "guid3_chain", FaultScope::kCases, false, "", 1200, "",
       "stays (not the first; one of fewer beds gets transfer beds before it) of three beds, each naming the bed "
       "before it (GUID3; hospital files): the second bed's link is right, the discharge bed names a bed that "
       "names another"},
      {FaultId::kDialysisNoServices, "dialysis_no_services", FaultScope::kCases, false, "", 880, "",
       "dialysis cases (not the first) without services (polyclinic files)"},
      {FaultId::kDialysisCountSum, "dialysis_count_sum", FaultScope::kCases, false, "", 881, "",
       "dialysis cases (not the first) counting a procedure more than their services (BED_DAY; polyclinic files)"},
      {FaultId::kDialysisServiceEarly, "dialysis_service_early", FaultScope::kCases, false, "", 884, "",
       "dialysis cases (not the first) whose first service begins the day before the case (DATE_BEG; polyclinic "
       "files)"},
      {FaultId::kDialysisServiceLate, "dialysis_service_late", FaultScope::kCases, false, "", 885, "",
       "dialysis cases (not the first) whose last service ends the day after the case (DATE_END; polyclinic "
       "files)"},
      {FaultId::kDialysisOtherDoctor, "dialysis_other_doctor", FaultScope::kCases, false, "", 1376, "",
       "dialysis cases (not the first) whose services are by another doctor than the case's (IDDOCT; polyclinic "
       "files)"},
      {FaultId::kDialysisPostDate, "dialysis_post_date", FaultScope::kCases, false, "", 1169, "",
       "dialysis cases (not the first) admitted the day after the case begins (DATE_POST; polyclinic files)"},
      {FaultId::kDialysisDischargeDate, "dialysis_discharge_date", FaultScope::kCases, false, "", 1171, "",
       "dialysis cases (not the first) discharged the day before the case ends (DATE_VIPIS; polyclinic files)"},
      {FaultId::kDialysisServiceCount, "dialysis_service_count", FaultScope::kCases, false, "", 1083, "",
       "dialysis cases (not the first) whose last service counts more procedures than its days (BED_DAY; "
       "polyclinic files)"},
      {FaultId::kDialysisExtraTariff, "dialysis_extra_tariff", FaultScope::kCases, false, "", 652, "",
       "dialysis cases (not the first) whose last service's additional tariff is 1.00 above DTAR's (TARIF_DOP; "
       "polyclinic files)"},
      {FaultId::kDialysisExtraMissing, "dialysis_extra_missing", FaultScope::kCases, false, "", 1648, "",
       "dialysis cases (not the first) whose last service lacks its additional tariff (TARIF_DOP; polyclinic "
       "files)"},
      {FaultId::kDialysisBedNoServices, "dialysis_bed_no_services", FaultScope::kCases, false, "", 844, "",
       "dialysis stays (not the first) whose dialysis bed has no services (hospital files)"},
      {FaultId::kDialysisBedCountSum, "dialysis_bed_count_sum", FaultScope::kCases, false, "", 833, "",
       "dialysis stays (not the first) whose bed counts a procedure more than its services (BED_DAY; hospital "
       "files)"},
      {FaultId::kDialysisBedOtherDoctor, "dialysis_bed_other_doctor", FaultScope::kCases, false, "", 1397, "",
       "dialysis stays (not the first) whose services are by another doctor than the bed's (IDDOCT; hospital "
       "files)"},
      {FaultId::kDialysisBedProcedures, "dialysis_bed_procedures", FaultScope::kCases, false, "", 624, "",
       "dialysis stays (not the first) whose second service of five days counts four procedures, more than "
       "half its days and one (BED_DAY; hospital files)"},
      {FaultId::kDialysisBedSelf, "dialysis_bed_self", FaultScope::kCases, false, "", 1189, "",
       "dialysis stays (not the first) whose second service names itself as its bed (GUID3; hospital files)"},
      {FaultId::kDialysisBedService, "dialysis_bed_service", FaultScope::kCases, false, "", 1190, "",
       "dialysis stays (not the first) whose second service names the first as its bed (GUID3; hospital files)"},
      {FaultId::kDialysisBedUnknown, "dialysis_bed_unknown", FaultScope::kCases, false, "", 1191, "",
       "dialysis stays (not the first) whose second service names a bed the file does not hold (GUID3; "
       "hospital files)"},
      {FaultId::kDialysisBedUnlinked, "dialysis_bed_unlinked", FaultScope::kCases, false, "", 1188, "",
       "dialysis stays (not the first) whose second service names no bed (GUID3; hospital files)"},
      {FaultId::kDialysisBedTransfer, "dialysis_bed_transfer", FaultScope::kCases, false, "", 2130, "",
       "dialysis stays (not the first) whose second service states transfer sign 2, not its bed's 1 (P_PER; "
       "hospital files, periods from 202406)"},
      {FaultId::kDialysisBedNamesService, "dialysis_bed_names_service", FaultScope::kCases, false, "", 1197, "",
       "dialysis stays (not the first) whose dialysis bed names its first service as its bed (GUID3; hospital "
       "files)"},
      {FaultId::kExtraBedLinked, "extra_bed_linked", FaultScope::kCases, false, "", 1837, "",
       "stays (not the first) with an antimicrobial-therapy bed (group 12 of the stay split) that names the "
       "discharge bed (GUID3; hospital files)"},
      {FaultId::kExtraBedNamed, "extra_bed_named", FaultScope::kCases, false, "", 1838, "",
       "stays (not the first) with an antimicrobial-therapy bed whose discharge bed names it (GUID3; hospital "
       "files)"},
  };
  // An answer's number does not identify a fault: 230 is expected by five service rows and a
  // dental one, 1724 by three faults of the medical workers, 1189 by both guid3_self and
  // dialysis_bed_self. Go back from an answer to a fault by its id or word instead. The column
  // also holds one number per fault, while some descriptions name another for older periods:
  // appeal_next_visit expects 1988, but 918 before 202308, and disp_type10_result expects 2132,
  // but 2121 before 202406.
  return table;
}

namespace {

// Holds the fields a fault overwrites, one row per field, so a fault that needs several consistent
// values has several rows. kSanctionUnknown, for example, sets DELETED, SANK, S_TIP, DATE_ACT and
// NUM_ACT together, so that the unknown sanction 999 stands in an otherwise complete removal. The
// rows of one fault stay together and in order because field_spoil returns the first of them, and
// in each group the first row carries the period limits.
const std::vector<FieldSpoil>& spoil_rows() {
  // After the id, field and value come the first and last report period of the fault, both
  // inclusive: stay_visit_purpose_early runs from "200001" to "202407", which its description
  // calls periods before 202408. An empty last period sets no upper limit. The sixth cell is the
  // value of an earlier act that the case must differ from. The last two are the role of the
  // records that are changed and the role of those that are answered; they are left out where the
  // fault is not tied to one record of the case.
  static const std::vector<FieldSpoil> kSpoils = {
      {FaultId::kInsurerCode, "COD_SMO", "AB", "200001"},
      {FaultId::kSurnameLatin, "FAMILY", "Ivanov", "200001"},
      {FaultId::kPatronymicNone, "FATHER", "НЕТ"_cp, "200001"},
      {FaultId::kReliabilityCode, "DOST", "7", "200001"},
      {FaultId::kSpecialCase, "OS_SLUCH", "3", "200001"},
      {FaultId::kDocumentType, "DOCTYPE", "77", "200001"},
      {FaultId::kDocumentSeries, "DOCSER", "4506", "200001"},
      {FaultId::kDocumentNumber, "DOCNUM", "12345A", "200001"},
      {FaultId::kSocialCategory, "SOC", "099", "202501"},
      {FaultId::kRemovalCode, "DELETED", "7", "201706"},
      {FaultId::kActDateAlone, "DATE_ACT", "20250115", "200001"},
      {FaultId::kActNumberAlone, "NUM_ACT", "12", "200001"},
      {FaultId::kResubmissionSign, "PR_NOV", "2", "200001"},
      {FaultId::kDiagnosisUnknown, "COD_MKB", "Q99.99", "200001"},
      {FaultId::kDiseaseCharacter, "C_ZAB", "7", "202201"},
      {FaultId::kFederalSection, "VID_VME", "A11", "202201"},
      {FaultId::kBedDayStray, "BED_DAY", "3", "200001"},
      {FaultId::kDopTariffStray, "TARIF_DOP", "12", "200001"},
      {FaultId::kSanctionType, "S_TIP", "1", "200001"},
      {FaultId::kCareConditions, "USL_OK", "4", "200001"},
      {FaultId::kPaymentMethod, "IDSP", "27", "200001"},
      {FaultId::kCareKindEmpty, "VIDPOM", "0", "200001"},
      {FaultId::kCareKindOther, "VIDPOM", "11", "202403"},
      {FaultId::kCareFormOutside, "FOR_POM", "4", "200001"},
      {FaultId::kCareFormOther, "FOR_POM", "1", "200001"},
      {FaultId::kVisitPurpose, "P_CEL", "3.0", "200001"},
      {FaultId::kResultEmpty, "RSLT", "0", "200001"},
      {FaultId::kResultUnknown, "RSLT", "99", "200001"},
      {FaultId::kResultNotAllowed, "RSLT", kResultOutsideRules, "200001"},
      {FaultId::kServiceSection, "MEDUS_ID", "A16", "200001"},
      {FaultId::kServiceUnknown, "MEDUS_ID", "A16.99.999", "200001"},
      {FaultId::kServiceEko, "MEDUS_ID", kEkoService, "200001"},
      {FaultId::kServiceIvf, "MEDUS_ID", kIvfService, "200001"},
      {FaultId::kServiceVoice, "MEDUS_ID", kVoiceService, "200001"},
      {FaultId::kServiceDialysis, "MEDUS_ID", kDialysisTagService, "200001"},
      {FaultId::kServiceRehab, "MEDUS_ID", kRehabService, "200001"},
      {FaultId::kServiceReanimation, "MEDUS_ID", kReanimationService, "200001"},
      {FaultId::kServiceDrugMode, "MEDUS_ID", kDrugModeService, "202404"},
      // The port system given twice: "code~2".
      {FaultId::kServicePortTwice, "MEDUS_ID", "A16.30.106~2", "200001"},
      {FaultId::kCallConditions, "USL_OK", "3", "200001"},
      {FaultId::kExamCareKind, "VIDPOM", "31", "200001"},
      {FaultId::kDayStayCareForm, "FOR_POM", "1", "200001"},
      // An urgent stay comes without referral.
      {FaultId::kStayCareFormEarly, "FOR_POM", "2", "200001", "202201"},
      {FaultId::kStayCareFormEarly, "NPR_MO", " "},
      {FaultId::kStayCareFormEarly, "NPR_DATE", " "},
      {FaultId::kStayVisitPurposeEarly, "P_CEL", "1.0", "200001", "202407"},
      {FaultId::kDispTestCareKind, "VIDPOM", "13", "202201", {}, {}, CaseRecords::kQuestionnaire, CaseRecords::kQuestionnaire},
      {FaultId::kDispFinalCareKindEarly, "VIDPOM", "13", "202201", "202402", {}, CaseRecords::kFinal, CaseRecords::kFinal},
      {FaultId::kStayOperations, "COD_SPEC", kNoOperationsSpecialty, "200001"},
      {FaultId::kStayOperations, "MEDUS_ID", kPlainService},
      {FaultId::kStayCareKind, "VIDPOM", "13", "200001"},
      {FaultId::kStayVisitPurpose, "P_CEL", "1.0", "202408"},
      {FaultId::kExamResult, "RSLT", "1", "200001"},
      {FaultId::kExamCareForm, "FOR_POM", "1", "200001"},
      {FaultId::kCallCareKind, "VIDPOM", "13", "200001"},
      {FaultId::kCallCareForm, "FOR_POM", "3", "200001"},
      {FaultId::kCallResultDead, "RSLT", kCallResultDead, "200001"},
      {FaultId::kThrombolysisResult, "COD_SPEC", kThrombolysisTeam, "200001"},
      {FaultId::kThrombolysisResult, "TARIF", kThrombolysisTariff},
      {FaultId::kThrombolysisResult, "SUMV", kThrombolysisTariff},
      {FaultId::kThrombolysisResult, "SUM_K", kThrombolysisTariff},
      {FaultId::kThrombolysisResult, "MEDUS_ID", kThrombolysisService},
      {FaultId::kThrombolysisService, "COD_SPEC", kThrombolysisTeam, "200001"},
      {FaultId::kThrombolysisService, "TARIF", kThrombolysisTariff},
      {FaultId::kThrombolysisService, "SUMV", kThrombolysisTariff},
      {FaultId::kThrombolysisService, "SUM_K", kThrombolysisTariff},
      {FaultId::kThrombolysisService, "RSLT", kCallResultOther},
      {FaultId::kTherapeuticCareKind, "COD_SPEC", kTherapeuticTeam, "200001"},
      {FaultId::kServiceQuantity, "MEDUS_ID", "A16.30.099~07", "200001"},
      {FaultId::kServiceQuantityOver, "MEDUS_ID", "A16.30.099~100", "200001"},
      {FaultId::kResubmittedCurrent, "PR_NOV", "1", "200001"},
      {FaultId::kDispGroupValue, "SG", "3", "202201"},
      {FaultId::kDispMobileTeam, "VBR", "2", "202201"},
      {FaultId::kDispDoneEarlierFinal, "DISP_OUT", "1", "202201", {}, {}, CaseRecords::kFinal, CaseRecords::kFinal},
      {FaultId::kDispDoneEarlierValue, "DISP_OUT", "2", "202201", {}, {}, CaseRecords::kQuestionnaire,
       CaseRecords::kQuestionnaire},
      {FaultId::kDispOrganisedForm, "DISP_ORG", "1", "202201"},
      {FaultId::kDispObservationValue, "PR_D_N", "5", "202201", {}, {}, CaseRecords::kFinal, CaseRecords::kFinal},
      {FaultId::kDispObservationTest, "PR_D_N", "3", "202201", {}, {}, CaseRecords::kQuestionnaire,
       CaseRecords::kQuestionnaire},
      {FaultId::kDispResultDosm, "RES_DOSM", "1", "202201"},
      {FaultId::kDispFinalDoctor, "IDDOCT", "s11223344595", "202201", {}, {}, CaseRecords::kFinal, CaseRecords::kFinal},
      {FaultId::kDispFinalWorkers, "MR_USL_N", "<MR_USL_N><MR_N>1</MR_N><PRVS>76</PRVS><CODE_MD>11223344595</CODE_MD></MR_USL_N>",
       "202404", {}, {}, CaseRecords::kFinal, CaseRecords::kFinal},
      {FaultId::kNazNumber, "NAZ", "N=2~R=1~IDDOKT=76", "202207", {}, {}, CaseRecords::kConcluding,
       CaseRecords::kConcluding},
      {FaultId::kNazKind, "NAZ", "N=1~R=7~IDDOKT=76", "202207", {}, {}, CaseRecords::kConcluding,
       CaseRecords::kConcluding},
      {FaultId::kNazWorker, "NAZ", "N=1~R=1~IDDOKT=999", "202207", {}, {}, CaseRecords::kConcluding,
       CaseRecords::kConcluding},
      {FaultId::kNazMissing, "NAZ", " ", "202406", {}, {}, CaseRecords::kConcluding, CaseRecords::kFinal},
      {FaultId::kNazOnFinal, "NAZ", "N=1~R=1~IDDOKT=76", "202207", {}, {}, CaseRecords::kFinal, CaseRecords::kFinal},
      {FaultId::kPhoneOrdinary, "TEL", "89140000000", "200001"},
      {FaultId::kRemovalReason, "DEL_PREV", "5", "200001"},
      {FaultId::kRemovalRepeated, "DEL_PREV", "9", "202411"},
      {FaultId::kRemovalUnknown, "DEL_PREV", "7", "202411"},
      // A removal by the expert control: the sanction, its type and its act,
      // each fault breaking one of them.
      {FaultId::kSanctionUnknown, "DELETED", "5", "200001"},
      {FaultId::kSanctionUnknown, "SANK", "999"},
      {FaultId::kSanctionUnknown, "S_TIP", "0"},
      {FaultId::kSanctionUnknown, "DATE_ACT", kActDateAfterPeriod},
      {FaultId::kSanctionUnknown, "NUM_ACT", "0"},
      {FaultId::kActDateEarly, "DELETED", "5", "200001"},
      {FaultId::kActDateEarly, "SANK", kValidSanction},
      {FaultId::kActDateEarly, "S_TIP", "0"},
      {FaultId::kActDateEarly, "DATE_ACT", "20000115"},
      {FaultId::kActDateEarly, "NUM_ACT", "0"},
      {FaultId::kActDateMissing, "DELETED", "5", "200001"},
      {FaultId::kActDateMissing, "SANK", kValidSanction},
      {FaultId::kActDateMissing, "S_TIP", "0"},
      {FaultId::kActDateMissing, "NUM_ACT", "0"},
      {FaultId::kActNumberNotZero, "DELETED", "5", "200001"},
      {FaultId::kActNumberNotZero, "SANK", kValidSanction},
      {FaultId::kActNumberNotZero, "S_TIP", "0"},
      {FaultId::kActNumberNotZero, "DATE_ACT", kActDateAfterPeriod},
      {FaultId::kActNumberNotZero, "NUM_ACT", "12"},
      {FaultId::kActNumberZeros, "DELETED", "5", "200001"},
      {FaultId::kActNumberZeros, "SANK", kValidSanction},
      {FaultId::kActNumberZeros, "S_TIP", "1"},
      {FaultId::kActNumberZeros, "DATE_ACT", kActDateAfterPeriod},
      {FaultId::kActNumberZeros, "NUM_ACT", "000"},
      {FaultId::kActNumberMissing, "DELETED", "5", "200001"},
      {FaultId::kActNumberMissing, "SANK", kValidSanction},
      {FaultId::kActNumberMissing, "S_TIP", "0"},
      {FaultId::kActNumberMissing, "DATE_ACT", kActDateAfterPeriod},
      {FaultId::kActNumberDiffers, "DELETED", "5", "200001"},
      {FaultId::kActNumberDiffers, "SANK", kValidSanction},
      {FaultId::kActNumberDiffers, "S_TIP", "1"},
      {FaultId::kActNumberDiffers, "DATE_ACT", kActDateAfterPeriod},
      {FaultId::kActNumberDiffers, "NUM_ACT", "12", {}, {}, "11"},
      {FaultId::kActDateDiffers, "DELETED", "5", "200001"},
      {FaultId::kActDateDiffers, "SANK", kValidSanction},
      {FaultId::kActDateDiffers, "S_TIP", "1"},
      {FaultId::kActDateDiffers, "DATE_ACT", kActDateAfterPeriod, {}, {}, kActDateAfterPeriodNext},
      {FaultId::kActDateDiffers, "NUM_ACT", "12"},
      {FaultId::kOnkoSlTwice, "ONK_SL", "<ONK_SL><ONK_SL><DS1_T>1</DS1_T></ONK_SL>", "202201"},
      // The cancer case's fragment (oncology_case.h) with another stage.
      {FaultId::kOnkoStageUnknown, "ONK_SL",
       "<ONK_SL><DS1_T>0</DS1_T><STAD>9</STAD><ONK_T>2</ONK_T><ONK_N>1</ONK_N><ONK_M>1</ONK_M></ONK_SL>", "202201"},
      {FaultId::kStaffTruncated, "MR_USL_N", "<MR_USL_N><MR_N>1</MR_N><PRVS>76</PRVS></MR_USL_N", "202201"},
      {FaultId::kStaffNested, "MR_USL_N", "<MR_USL_N><MR_USL_N><MR_N>1</MR_N></MR_USL_N></MR_USL_N>", "202201"},
      {FaultId::kStaffEmpty, "MR_USL_N", "<MR_USL_N><MR_N>1</MR_N></MR_USL_N><MR_USL_N> </MR_USL_N>", "202201"},
      {FaultId::kDeviceUnneeded, "MED_DEV",
       "<MED_DEV><DATE_MED>2025-01-10</DATE_MED><CODE_MEDDEV>100001</CODE_MEDDEV><NUMBER_SER>X1</NUMBER_SER></MED_DEV>",
       "202201"},
      {FaultId::kReferralNoCancer, "NAPR", "<NAPR><NAPR_DATE>2025-01-10</NAPR_DATE><NAPR_V>1</NAPR_V></NAPR>", "202201"},
      {FaultId::kBoardNoCancer, "CONS", "<CONS><PR_CONS>4</PR_CONS></CONS>", "202201"},
      {FaultId::kDrugItemsOpen, "LEK_PR", "<LEK_PR><DATA_INJ>2025-01-10</DATA_INJ><CODE_SH>cov01</CODE_SH>", "202201"},
      {FaultId::kCrimeValue, "NAT_ADD", "<CRIME>2</CRIME>", "200001"},
      {FaultId::kCovidGroupVisit, "NAT_ADD", "<GROUP_COVID>2</GROUP_COVID>", "200001"},
      {FaultId::kMilitaryCategory, "NAT_ADD", "<SVOCAT>4</SVOCAT>", "200001"},
      {FaultId::kDrugModesUnpaid, "NAT_ADD", "<DRUG_MODE2><ITEM><CRIT>sh9003</CRIT><MODE>1</MODE></ITEM></DRUG_MODE2>",
       "202404"},
      {FaultId::kCriterionUnpaid, "CRIT_EX", "it1", "200001"},
      {FaultId::kPlaceUnknown, "PLACE", "3", "200001"},
      {FaultId::kTariffOnCall, "TARIF", "100", "200001"},
      {FaultId::kTariffWrong, "TARIF", "1", "200001"},
      {FaultId::kDrugModeUnpaid, "DRUG_MODE", "1", "200001", "202412"},
      {FaultId::kFollowUpTwice, "STIMULZR", "<STIMULZR><STIMULZR><MKB_O>8140</MKB_O></STIMULZR>", "200001", "202412"},
      {FaultId::kReferralUnknown, "NPR_MO", "770001", "202211"},
      {FaultId::kDepartmentOutside, "PODR", "5", "200001"},
      {FaultId::kDepartmentUnknown, "PODR", "999", "200001"},
      {FaultId::kDepartmentMissing, "PODR", "0", "200001"},
      {FaultId::kGuid3Misplaced, "GUID3", "00000000000000000000000000000001", "200001"},
      {FaultId::kAppealKindValue, "OBR_VIS", "3", "200001"},
      {FaultId::kAppealKindMisplaced, "OBR_VIS", "1", "200001"},
      {FaultId::kNextVisitMisplaced, "VISIT_NXT", "20000101", "200001"},
      {FaultId::kVisitDateMisplaced, "VISIT_DATE", "20000101", "200001", "202307"},
      {FaultId::kDispServicesUnlisted, "MEDUS_ID", "B04.047.002", "202404", {}, {}, CaseRecords::kFinal,
       CaseRecords::kFinal},
      {FaultId::kDispServicesTwo, "MEDUS_ID", "B04.047.002_A02.07.004", "202404", {}, {}, CaseRecords::kConcluding,
       CaseRecords::kConcluding},
      {FaultId::kDispServicesPartial, "MEDUS_ID", "B04.070.002", "202404", {}, {}, CaseRecords::kQuestionnaire,
       CaseRecords::kQuestionnaire},
      {FaultId::kDispServicesMissing, "MEDUS_ID", " ", "202404", {}, {}, CaseRecords::kConcluding,
       CaseRecords::kConcluding},
      {FaultId::kDispServicesNone, "MEDUS_ID", " ", "202404", {}, {}, CaseRecords::kQuestionnaire,
       CaseRecords::kQuestionnaire},
      {FaultId::kDispResultComponent, "RSLT", "17", "202201", {}, {}, CaseRecords::kConcluding,
       CaseRecords::kConcluding},
      {FaultId::kDispCancerGroup1, "DS_ONK", "1", "202405", {}, {}, CaseRecords::kFinal, CaseRecords::kFinal},
      {FaultId::kDispCancerGroup1, "RSLT", "17", {}, {}, {}, CaseRecords::kFinal, CaseRecords::kFinal},
      {FaultId::kDispResultOtherType, "RSLT", kOtherExamResult, "202201", {}, {}, CaseRecords::kFinal, CaseRecords::kFinal},
      {FaultId::kDispType2Result, "RSLT", "17", "202201", {}, {}, CaseRecords::kFinal, CaseRecords::kFinal},
      {FaultId::kDispType3Result, "RSLT", "17", "202201", {}, {}, CaseRecords::kFinal, CaseRecords::kFinal},
      // Type 4 states its organised form on the final record.
      {FaultId::kDispType4Result, "RSLT", "17", "202201", {}, {}, CaseRecords::kFinal, CaseRecords::kFinal},
      {FaultId::kDispType4Result, "DISP_ORG", "1", {}, {}, {}, CaseRecords::kFinal, CaseRecords::kFinal},
      {FaultId::kDispType7Result, "RSLT", "17", "202201", {}, {}, CaseRecords::kFinal, CaseRecords::kFinal},
      // The final record of type 10 is a specialist's (kind of care 13).
      {FaultId::kDispType10Result, "RSLT", "17", "202405", {}, {}, CaseRecords::kFinal, CaseRecords::kFinal},
      {FaultId::kDispType10Result, "VIDPOM", "13", {}, {}, {}, CaseRecords::kFinal, CaseRecords::kFinal},
      // The second level pays its examinations, the final record nothing.
      {FaultId::kDispType10Level2, "RSLT", kType10FirstLevelResult, "202405", {}, {}, CaseRecords::kFinal,
       CaseRecords::kFinal},
      {FaultId::kDispType10Level2, "VIDPOM", "13", {}, {}, {}, CaseRecords::kFinal, CaseRecords::kFinal},
      {FaultId::kDispType10Level2, "TARIF", "0", {}, {}, {}, CaseRecords::kFinal, CaseRecords::kFinal},
      {FaultId::kDispType10Level2, "SUMV", "0", {}, {}, {}, CaseRecords::kFinal, CaseRecords::kFinal},
      {FaultId::kDispType10Level2, "SUM_K", "0", {}, {}, {}, CaseRecords::kFinal, CaseRecords::kFinal},
      {FaultId::kDispSecondLevel, "RSLT", kFirstLevelResult, "202201", {}, {}, CaseRecords::kFinal, CaseRecords::kFinal},
      {FaultId::kDispSecondLevel, "TARIF", "0", {}, {}, {}, CaseRecords::kFinal, CaseRecords::kFinal},
      {FaultId::kDispSecondLevel, "SUMV", "0", {}, {}, {}, CaseRecords::kFinal, CaseRecords::kFinal},
      {FaultId::kDispSecondLevel, "SUM_K", "0", {}, {}, {}, CaseRecords::kFinal, CaseRecords::kFinal},
      // A refusal names no diagnosis, doctor or workers and no observation.
      {FaultId::kDispRefusal, "P_OTK", "1", "202201", {}, {}, CaseRecords::kFinal, CaseRecords::kFinal},
      {FaultId::kDispRefusal, "COD_MKB", " ", {}, {}, {}, CaseRecords::kFinal, CaseRecords::kFinal},
      {FaultId::kDispRefusal, "IDDOCT", " ", {}, {}, {}, CaseRecords::kFinal, CaseRecords::kFinal},
      {FaultId::kDispRefusal, "MR_USL_N", " ", {}, {}, {}, CaseRecords::kFinal, CaseRecords::kFinal},
      {FaultId::kDispRefusal, "PR_D_N", "0", {}, {}, {}, CaseRecords::kFinal, CaseRecords::kFinal},
      {FaultId::kAppealVisitResult, "RSLT", "1", "200001", {}, {}, CaseRecords::kMarked, CaseRecords::kMarked},
      {FaultId::kDialysisBedUnlinked, "GUID3", " ", "200001", {}, {}, CaseRecords::kMarked, CaseRecords::kMarked},
      {FaultId::kDialysisBedTransfer, "P_PER", "2", "202406", {}, {}, CaseRecords::kMarked, CaseRecords::kMarked},
      {FaultId::kDentalServicesEmpty, "MEDUS_ID", " ", "200001"},
      {FaultId::kDentalUnitsSum, "UET", "3.01", "200001"},
      {FaultId::kDentalServiceOther, "MEDUS_ID", "B01.065.007_A16.30.099", "200001"},
      {FaultId::kDentalServiceOther, "UET", "1.50"},
  };
  // The two roles differ in one row: kNazMissing blanks the referrals of the concluding
  // examination, which gives them, yet is answered on the final record. A value of one space
  // stands for an emptied field, as in the NPR_MO and NPR_DATE rows of an urgent stay, while
  // numeric fields are emptied with "0", as PODR is for a missing department. kActDateMissing and
  // kActNumberMissing work by omission: they set up the removal but have no row for DATE_ACT or
  // NUM_ACT respectively.
  return kSpoils;
}

}  // namespace

// Gives the leading row of a fault, or null when the fault changes no fixed field value, so
// callers must test the pointer; answered_records does so and falls back to all records of the
// case. The pointer leads into the static spoil table: it stays valid for the whole run and must
// not be freed.
const FieldSpoil* field_spoil(FaultId id) {
  // The search stops at the first hit, which is why a fault's period limits and answering role
  // belong on its first row. For kDispCancerGroup1 it yields the DS_ONK row with "202405", not the
  // RSLT row after it, whose period is empty.
  for (const FieldSpoil& s : spoil_rows())
    if (s.id == id) return &s;
  // Null is a regular result here, not an error: faults such as kOtherMo, kGuid3Self or
  // kDialysisCountSum have a row in the fault table and none in the spoil table.
  return nullptr;
}

// Collects every row of a fault in table order, for faults that overwrite several fields:
// kDispRefusal gives five rows (P_OTK, COD_MKB, IDDOCT, MR_USL_N, PR_D_N), kInsurerCode one, and a
// fault without spoil rows an empty vector, not an error. Use it rather than field_spoil when the
// values are wanted, since the first row alone would leave such a case half spoiled and could draw
// a different answer than the table expects.
std::vector<const FieldSpoil*> field_spoils(FaultId id) {
  // Only the vector is new on each call. It holds pointers to rows of the static table, so it may
  // be dropped or copied freely while the rows stay where they are.
  std::vector<const FieldSpoil*> rows;
  // The whole table is walked without an early exit, so a row is found even if it is not next to
  // its siblings; only field_spoil depends on which of them comes first.
  for (const FieldSpoil& s : spoil_rows())
    if (s.id == id) rows.push_back(&s);
  // The order of the rows is that of the table, so the first element, when there is one, is the
  // same row field_spoil returns for the id.
  return rows;
}

// Tells the four faults of the newborn code (NOVOR) from the rest. Their cases are all those of a
// newborn under a representative, as their descriptions say, so the patient has to fit the fault
// and not just one field. None of the four has a spoil row: "the other sex" or "another birth day"
// depends on the patient of the case, which a fixed table value cannot express.
bool newborn_fault(FaultId id) {
  // The list is spelled out by id and nothing ties it to the fault table, so a further fault of
  // the newborn code must be added here as well as there; otherwise it counts as an ordinary case
  // fault and this returns false.
  return id == FaultId::kNewbornCodeLength || id == FaultId::kNewbornCodeSex || id == FaultId::kNewbornCodeBirth ||
         id == FaultId::kNewbornCodeOrder;
}

// True when a fault compares a case's sanction act with an earlier act of the same insurer, which
// is why its description asks for one more case. This holds for kActNumberDiffers and
// kActDateDiffers. The result is derived from the spoil rows, so a new fault of this sort needs
// only the earlier value in its row and no change here.
bool spoils_earlier_act(FaultId id) {
  // All rows have to be looked at, because the earlier value stands on the field that differs and
  // not on the first row. For kActNumberDiffers it is the fifth row, NUM_ACT "12" against an
  // earlier "11"; for kActDateDiffers the fourth, DATE_ACT. Asking field_spoil would see only the
  // DELETED row and miss both. The temporary vector lives until the loop ends.
  for (const FieldSpoil* s : field_spoils(id))
    if (!s->earlier.empty()) return true;
  // Reached as well by a fault with no spoil rows at all, since the loop then has nothing to
  // visit; such a fault needs no earlier act.
  return false;
}

// Turns a table value into the text for a file of the given report period. Nearly all values are
// plain text and come back unchanged; two are marks for an act date that depends on the period and
// are worked out here. `period` must be six digits, year then month, as in "202412": for the marks
// a shorter or non-numeric one makes substr or std::stoi throw, while for other values it is not
// looked at.
std::string spoil_value(std::string_view value, std::string_view period) {
  // The marks are recognised by comparing text, so no ordinary field value may be spelled like one
  // of them. Everything else passes through as it is, including the single space that stands for
  // an emptied field and a fixed date such as "20000115", which kActDateEarly needs to lie before
  // the period.
  if (value != kActDateAfterPeriod && value != kActDateAfterPeriodNext) return std::string(value);
  // An act dated before the statement month ends is itself a fault (act_date_early), so removals
  // that are to fail for another reason need a date after the period. The month following it
  // always satisfies that. For "202501" the year is 2025 and the month 1 + 1 = 2. std::stoi reads
  // in base ten, so a leading zero as in "08" does no harm.
  int year = std::stoi(std::string(period.substr(0, 4))), month = std::stoi(std::string(period.substr(4, 2))) + 1;
  // December runs over into the next year: "202412" gives month 13, which becomes January 2025.
  // Without this step from_ymd would be asked for a thirteenth month. One check is enough, because
  // only a single month is ever added.
  if (month == 13) year += 1, month = 1;
  // The two marks give neighbouring days, the 10th and the 11th, so they differ while both lie
  // after the period. kActDateDiffers relies on this: in period 202412 its case has 20250110 and
  // the earlier act 20250111. Both days exist in every month, so no month length has to be
  // checked. The text has the year-month-day form of the fixed dates in the spoil table.
  return xbase::dtos(xbase::Date::from_ymd(year, month, value == kActDateAfterPeriod ? 10 : 11));
}

// Names the fields that the garbage_fields fault fills with random bytes: those of the patient,
// the representative, the policy, the document and the sanctions. Fields of the care itself, such
// as COD_SPEC, PLACE or the GUID links, are left off the list, so the record keeps its specialty,
// place and case links.
const std::vector<std::string_view>& garbage_fields() {
  // COD_SMO has to stay on the list: the fault table expects answer 261 for garbage_fields, the
  // same as for insurer_code, which spoils that field alone. Names are upper case, like the field
  // names of the spoil table. A name added here widens the fault without touching its row in the
  // fault table, so check that the answer and the description still hold.
  static const std::vector<std::string_view> fields = {
      "COD_SMO", "NUMBER",  "SPOLIC", "VPOLIC",  "UIP",     "OKATO_OMS", "NOVOR",  "FAMILY", "NAME",
      "FATHER",  "SEX",     "DATE",   "DOST",    "FAM_P",   "IM_P",      "OT_P",   "SEX_P",  "DATE_P",
      "DOST_P",  "DOCTYPE", "DOCSER", "DOCNUM",  "DOCDATE", "DOCORG",    "SNILS",  "OS_SLUCH", "ATTACH",
      "SOC",     "DELETED", "SANK",   "S_TIP",   "DATE_ACT", "NUM_ACT",  "PR_NOV", "DEL_PREV", "REV_ID"};
  // Callers share the one static vector, and its views point to string literals, so the names may
  // be kept for the whole run.
  return fields;
}

// Finds the fault table row of an id. It returns a reference and so has no way to say "not found";
// each FaultId in use therefore needs a row in the table. The reference is into static data and
// stays valid.
const FaultInfo& fault_info(FaultId id) {
  // A linear search is enough for a table of this size, and it leaves the rows free to stand in
  // any order. Two rows with the same id would hide the second one.
  for (const FaultInfo& f : fault_table())
    if (f.id == id) return f;
  // An id without a row gets the first row, missing_field, and no error. Its name, scope and
  // expected answer would then be used for the wrong fault, so a newly added FaultId that shows up
  // as missing_field is a sign that its row was forgotten. The table must not be empty for front()
  // to be valid.
  return fault_table().front();
}

// Reads one fault word, "name" or "name:argument". What the argument means depends on the row
// found: a field name for faults that take a field, a number of cases for faults on cases, and
// nothing for the rest. So "missing_field:number" gives field NUMBER, "surname_latin:3" gives
// count 3, and "empty_file:2" is refused. Failures come back as a kArgument error in the Result.
// fault_word is the way back.
Result<Fault> parse_fault(std::string_view word) {
  // Both are views into `word`, so nothing is copied until a field name or an error text is built.
  // `arg` starts out empty, which makes "surname_latin" and "surname_latin:" the same: an empty
  // argument counts as none given from here on.
  std::string_view name = word, arg;
  // Only the first colon splits the word. Any later one stays in the argument, where a count is
  // refused for it ("surname_latin:3:4") and a field name keeps it.
  if (auto colon = word.find(':'); colon != std::string_view::npos) {
    // Cutting the name from `word` rather than from a shrinking view keeps `word` whole, since the
    // argument errors quote the full text the user typed.
    name = word.substr(0, colon);
    // For a word ending in its colon the position equals the length, which substr accepts and
    // answers with an empty view, so no separate check is needed.
    arg = word.substr(colon + 1);
  }
  // The name is looked up before the argument is judged, because only the row tells which kind of
  // argument is allowed. A word with both a wrong name and a wrong argument is therefore reported
  // as an unknown fault.
  for (const FaultInfo& info : fault_table()) {
    // The name must match exactly and in lower case as the table has it: "Empty_File" or a
    // shortened "empty" is unknown. If two rows shared a name, the second could never be chosen
    // from the command line.
    if (info.name != name) continue;
    // What the word does not state keeps the initial value that `Fault` itself gives. That matters
    // for the count: "surname_latin" alone is accepted and leaves f.count untouched, so the
    // default number of cases is decided by the type and not here.
    Fault f;
    // The id is what links the word to the spoil rows and to the checks by fault; the name is not
    // kept, and fault_word fetches it again from the table.
    f.id = info.id;
    // This test comes before the scope test, so a fault that takes a field never reads its
    // argument as a number: "wrong_size:3" asks for a field named "3". Whether a field of that
    // name exists is not checked here.
    if (info.takes_field) {
      // The argument may be typed in any case, since it is raised to the upper case the tables
      // use: "wrong_type:cod_lpu" gives COD_LPU. With no argument the row's own default is taken,
      // so "wrong_size" alone means NUMBER and "companion_missing_field" alone means ONK_USL. A
      // fault that takes a field thus needs a default in its row, or its bare word would leave the
      // field empty.
      f.field = xbase::upper(std::string(arg.empty() ? info.default_field : arg));
    } else if (!arg.empty()) {
      // A count makes sense only for faults that are repeated over cases; an empty file or a
      // foreign first record happens once. The scope is tested before the digits, so
      // "empty_file:abc" is told that it takes no argument, not that its number is wrong. An empty
      // argument never gets here, and "empty_file:" passes like "empty_file".
      if (info.scope != FaultScope::kCases)
        return make_error(ErrorKind::kArgument, "the fault takes no argument: " + std::string(word));
      // Unsigned, so that a minus sign is not accepted as part of the number: "surname_latin:-1"
      // fails in from_chars instead of turning into a huge count.
      unsigned n = 0;
      // from_chars reads digits without locale, leading blanks or a plus sign, and reports failure
      // in `ec` instead of throwing. It also stops quietly at the first character that is not a
      // digit, so `end` has to be checked as well.
      auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), n);
      // Three things are refused here. An error code covers text without a leading digit ("x3")
      // and numbers too large for unsigned; an `end` short of the argument's end covers trailing
      // text ("3x" is read as 3 with one character left over); and n == 0 covers "0", which would
      // ask for a fault on no case. All three give the same message, with the whole word quoted.
      if (ec != std::errc() || end != arg.data() + arg.size() || n == 0)
        return make_error(ErrorKind::kArgument, "the count of cases must be a positive number: " + std::string(word));
      // Stored only after all the checks, so a refused argument never leaves a partly read count
      // behind. Nothing here compares it with the number of cases in the file.
      f.count = n;
    }
    // The search ends with the first row of that name. At this point a fault that takes a field
    // has its field set, and one on cases has either a checked count or the initial one.
    return f;
  }
  // Quotes the name without its argument, because the name is the part that was not found:
  // "emty_file:2" is reported as "emty_file". An empty word ends here too, as no row has an empty
  // name.
  return make_error(ErrorKind::kArgument, "unknown fault: " + std::string(name));
}

// Writes a fault as the word that parse_fault reads back to the same id, field and count: NUMBER
// left out gives "missing_field:NUMBER", three spoiled surnames give "surname_latin:3", and an
// empty file gives "empty_file". Defaults are written out, so a fault read from the bare word
// "missing_field" becomes "missing_field:COD_SPEC". The two functions must change together.
std::string fault_word(const Fault& fault) {
  // The name and the form of the argument both come from the row, so the word is only right for an
  // id that has one; see the fallback in fault_info.
  const FaultInfo& info = fault_info(fault.id);
  // Copied into a string of its own because the argument is appended to it; the table's name is a
  // view and must stay as it is.
  std::string w(info.name);
  // The order of the tests mirrors parse_fault: a field first, then a count for faults on cases,
  // and no argument for anything else. The remaining scopes must get a bare name, since
  // parse_fault refuses an argument for them, so adding ":1" to "empty_file" would make a word
  // that cannot be read back. In the same way a count of 0 would be written but refused on
  // reading.
  if (info.takes_field) w += ":" + fault.field;
  else if (info.scope == FaultScope::kCases) w += ":" + std::to_string(fault.count);
  // For faults such as foreign_owner, wrong_kind or no_companion neither branch applies, and the
  // word is the table name alone.
  return w;
}

// Tells whether a deviation in this field may pass in some report period. It takes no period, so a
// true answer does not say that the field is forgiven in the period at hand, only that a structure
// fault on it cannot be counted on everywhere. The name has to be in upper case, as parse_fault
// leaves it: "det" is not found, "DET" is.
bool field_forgiven_somewhere(std::string_view name) {
  // Whole names, not beginnings: the numbered LEK_PR1 to LEK_PR7 and ONK_USL1, ONK_USL2 are listed
  // one by one, so the plain LEK_PR and ONK_USL, the latter the default of
  // companion_missing_field, are not forgiven. K_ZP needs its own entry because the underscore
  // keeps it from matching the "KZ" test at the end.
  static constexpr std::string_view kForgiven[] = {"DET",     "REAB",    "K_ZP",     "LEK_PR1", "LEK_PR2",
                                                   "LEK_PR3", "LEK_PR4", "LEK_PR5",  "LEK_PR6", "LEK_PR7",
                                                   "ONK_USL1", "ONK_USL2"};
  // The comparison is by content and exact. A name that is not listed goes on to the test of its
  // first two letters, where any name beginning with "KZ" is accepted, so such names need no entry
  // in the list. Taking the first two characters is also valid for shorter names: "K" and an empty
  // name simply do not match and give false.
  for (std::string_view f : kForgiven)
    if (name == f) return true;
  // Coefficients of cost intensity: any size before 2023; text fields of
  // 50 and more and the call stamps may be shorter.
  return name.substr(0, 2) == "KZ";
}

}  // namespace lorgis::generator
