// The record loop's step table: every call the loop makes for a record, in
// order, with the conditions under which some checks run.
#include "import/loop/record_steps.h"

#include "import/checks/tariffs/additional_attributes.h"
#include "import/checks/care/ambulance_call.h"
#include "import/checks/care/care_kind_checks.h"
#include "import/checks/tariffs/classification_criteria.h"
#include "import/money/coefficient_check.h"
#include "import/checks/care/diagnosis_checks.h"
#include "import/checks/hospital/dialysis_checks.h"
#include "import/money/base_rates.h"
#include "import/money/billing_checks.h"
#include "import/money/billing_model.h"
#include "import/checks/dispensary/dispensary_attributes.h"
#include "import/checks/dispensary/dispensary_referrals.h"
#include "import/checks/record/driver_checks.h"
#include "import/checks/oncology/drug_items.h"
#include "import/checks/care/federal_services.h"
#include "import/checks/oncology/onko_case.h"
#include "import/checks/hospital/hospital_fields.h"
#include "import/checks/patient/identity_checks.h"
#include "import/checks/care/licences.h"
#include "import/checks/oncology/onko_services.h"
#include "import/checks/patient/policy_checks.h"
#include "import/checks/patient/sanction_checks.h"
#include "import/checks/care/service_list_checks.h"
#include "import/checks/care/staff_devices.h"
#include "import/loop/record_derive.h"
#include "import/loop/record_header.h"
#include "import/checks/care/record_links.h"
#include "import/checks/care/record_mo_codes.h"
#include "import/checks/care/result_checks.h"
#include "import/checks/hospital/stay_checks.h"
#include "import/stays/stay_history.h"
#include "import/checks/tariffs/tariff_checks.h"
#include "import/money/tariff_size.h"
#include "import/checks/care/visits.h"

namespace lorgis::import {

namespace {

// PCHAGEDISP on final dispensary records with a case end and a birth date.
Status age_of_examination(CheckArgs& a) {
  // Two more conditions apply besides those named above: the specialty must not be missing, and
  // disp_role must be 2. read_fields fills disp_typ before any step, but not disp_role or
  // specialty_missing, so this row has to stay below the steps that set them. A record that fails
  // a condition gets no finding from this step; it just moves on to the next row.
  if (a.loop.specialty_missing || a.loop.disp_typ == 0 || a.loop.disp_role != 2 || a.ctx.record.DDATE_END0->empty() || a.rec.empty("DATE"_f))
    return ok_status();
  // The kind and the period come from the loop state, so PCHAGEDISP gets the values worked out by
  // earlier steps for this same record.
  return PCHAGEDISP(a, a.loop.disp_kind, a.loop.period);
}

// PTARIF: the base tariff of records not paid by billing group, on a
// usable period and place.
Status base_tariff(CheckArgs& a) {
  const ImportRecord& r = a.ctx.record;
  // Any one of these conditions is enough to skip the check: the tariffs were not loaded, the
  // period or the place is unusable, or the record is marked LHMP, LKSG or LDIALKSG or is a
  // dispensary one. The skip covers this row alone. With LKSG set, for example, PTARIF is not
  // called, but the rows PHMPTARIF and PKSGTARIF still run after it. A new kind of record that
  // must not reach PTARIF needs its condition added here.
  if (!a.ref.tariffs_loaded || !a.loop.period_usable || !a.loop.place_usable || r.LHMP || r.LKSG || r.LDIALKSG || a.loop.disp_typ != 0)
    return ok_status();
  return PTARIF(a);
}

// The field checks that hold only for some periods, and when they run:
// by the report period, by the treatment period of the record (CYM2), or
// only when the record's period is one the file may bring.
bool reported_before_2025(const CheckArgs& a) { return a.report_period() < "202501"; }
// Months are compared as six-digit text, which sorts in calendar order: "202201" keeps the check
// closed, "202202" opens it. This gate and the one above look at different months and work in
// opposite directions. A record treated in "202412" and reported in "202501" is closed for
// reported_before_2025 but open here. CYM2 is set by a step, so the rows using this gate must stay
// below the row that derives it.
bool treated_from_2022_02(const CheckArgs& a) { return a.ctx.record.CYM2 >= "202202"; }
// Compares no month itself: it passes on the flag that earlier steps left in the loop state, the
// same one base_tariff tests. It exists as a function so that in_period can take it as a gate.
bool period_usable(const CheckArgs& a) { return a.loop.period_usable; }

// Both the check and its gate are template arguments, so each pair becomes a plain function that
// fits the table's run field and carries no state. in_period<PCHWEI, treated_from_2022_02> is one
// such function. The gate is asked when the step runs, not when the table is built, so it sees
// what the earlier steps stored for the record.
template <CheckFn fn, bool (*open)(const CheckArgs&)>
Status in_period(CheckArgs& a) {
  // A closed gate counts as success: no finding is given and the next step follows. A failure
  // returned by the check itself is passed up, and run_steps then stops at it.
  return open(a) ? fn(a) : ok_status();
}

// in_period calls its check with CheckArgs alone, while PCHSTIMULZR also wants the period. This
// wrapper supplies it, as the lambdas in the table do for rows without a gate.
Status stimulzr(CheckArgs& a) { return PCHSTIMULZR(a, a.loop.period); }

// Before the ownership test: every record.
const RecordStep kBeforeOwnership[] = {
    {1, "UNONK_USL", assemble_onko_services},
    {1, "FDS_ONKO", derive_ds_onko},
    {2, "specialty tags", derive_specialty_tags},
    {3, "state MO of an inter-territorial hospital file (1679)", check_state_mo_mtr},
    {4, "ambulance crew (770, 769, 864)", check_ambulance_crew},
    {5, "qualification", derive_qualification},
    {6, "high-tech tags", derive_hmp_tags},
    {7, "over-base and COVID records of inter-territorial files (866, 1876)", check_over_base_mtr},
    {8, "header: FSNPOLIC, FCHECKSEX", header_first_part},
};

// After it: the records of the МО of the file.
const RecordStep kOwnRecord[] = {
    {10, "per-record locals", derive_locals},
    {11, "discharge date", derive_discharge},
    {11, "FVIPISKA; discharge bed found (1178)", stay_discharge},
    {11, "discharge bed (1176, 157)", check_discharge},
    {12, "FVISIT_NXT", derive_next_visit},
    {13, "FPR_NOV and the accepted periods (735, 295, 591, 2181, 716, 717, 741 ...)", check_treatment_period},
    {13, "DEFCATEGORY, CYM2", derive_category},
    {13, "PDEFLVL", derive_level},
    {14, "FSEEKGUID1, FSEEKDOC, PDEFDISP", define_dispensary},
    {14, "PCHSG", PCHSG},
    {15, "FSEEKKSG: record kind", derive_record_kind},
    {15, "UNMEDUS_ID", derive_medus_src},
    {15, "PMEDUS_ID1", PMEDUS_ID1},
    {15, "PMEDUS_ID4", PMEDUS_ID4},
    {15, "PMEDUS_ID5", PMEDUS_ID5},
    {15, "PMEDUS_ID6", PMEDUS_ID6},
    {15, "PMEDUS_ID7", PMEDUS_ID7},
    {15, "service list of other records (2054, 1627, 1369, 1370, 1371)", check_service_list},
    {15, "PCHVID_VME", PCHVID_VME},
    {16, "PCHCRIT_EX", PCHCRIT_EX},
    {17, "dispensary role, kind and class", derive_dispensary},
    {17, "dispensary kinds of a non-fund-holder MO (449, 1690, 2055, 1668, 1691)", check_dispensary_kind},
    {17, "PCHDISPSPC", [](CheckArgs& a) { return PCHDISPSPC(a, a.loop.period); }},
    {18, "PCHKVAL", PCHKVAL},
    {18, "LMASTER2", derive_master},
    {19, "MUT_FD", derive_mut_fd},
    {20, "CHOKATOG", CHOKATOG},
    {20, "PCHNAT_ADD", PCHNAT_ADD},
    {21, "FSTAC_ID; result and interruption reason of the tariff size", derive_hospital_kind},
    // The stay history (AHISTORY) is built here for PCHECKSTAC, which reads it.
    {21, "FHISTORY", stay_history},
    {21, "PCHECKSTAC", PCHECKSTAC},
    {21, "FSLUCH_VIP: result and interruption reason of a transfer bed", derive_case_result},
    {21, "PDEFUSLDIAL", dialysis_services},
    {21, "PDEFSPEC1", case_specialty},
    {21, "PDEFVISOBR", appeal_visits},
    {22, "FCHECKPLAC", FCHECKPLAC},
    {22, "place and purpose (75)", check_place_purpose},
    {23, "CHECKMKB", check_diagnoses},
    {23, "CHCROSSMKB", CHCROSSMKB},
    {24, "PCHKPG_KSG", PCHKPG_KSG},
    {24, "PCHMODEL_ID", PCHMODEL_ID},
    {24, "billing fields (1224, 1396, corrections)", check_billing_fields},
    {25, "PCHVNOV_D", PCHVNOV_D},
    {25, "PCHVNOV_M", PCHVNOV_M},
    {26, "LPREDST", derive_representative},
    {26, "representative (507, 3, 1859, 4, 5)", check_representative},
    {26, "PCHECKFIO2", check_names},
    {26, "FCHECKSEX of the representative", check_representative_sex},
    {26, "PCHDOST", check_reliability},
    {26, "newborn sign without a representative (248)", check_newborn_sign},
    {26, "PCHECKNOVOR", check_newborn_code},
    {27, "birth date (62, 63, 64)", check_birth_date},
    {28, "PCHOS_SLUCH", PCHOS_SLUCH},
    {28, "FCHCOD_SMO", check_insurer},
    {29, "_CHECKCDOC, _CHECKSDOC, _CHECKNDOC, _CHDOCDATE, _CHDOCORG", check_document},
    {30, "insurance number (60, 61)", check_snils},
    {31, "history number (272, 402)", check_history_number},
    {32, "high-tech fields (537, 545, 546, 547, 1968, 544); SEEKHMP_MKB, SEEKHMP_SPC", check_hmp_fields},
    {33, "PCHNPR_MO", PCHNPR_MO},
    {33, "PCHNPR_DATE", PCHNPR_DATE},
    {33, "PCHLPU_TO", PCHLPU_TO},
    {33, "PCHLPU_REF", PCHLPU_REF},
    {33, "PCHPODR", PCHPODR},
    {33, "PCHBED_DAY", PCHBED_DAY},
    {34, "specialty and sex (40, 41)", check_specialty},
    {35, "FCALAGE, FFILLMAS, FVALPARAM: ages (2161 ... 2168)", check_ages},
    {37, "consultative-centre age (488, 489)", check_age_profile},
    {37, "dialysis-bed age (1185)", check_dialysis_bed_age},
    {38, "PCHAGEDISP", age_of_examination},
    {39, "doctor (281, 985, 1572, 373, 282, 283)", check_doctor},
    {40, "CHVISIT_DATE", check_visit_date},
    // The dialysis bed dates (835, 836), the bed-day warnings and the voice
    // rehabilitation rule (674) close the same chain of rules.
    {41, "dates of the case (289, 1043, 293, 1032, 294 ... 835, 836, 731, 674)", check_case_dates},
    {43, "PCHECKSP", PCHECKSP},
    {43, "dental units (76, 77, 1703)", check_uet},
    {44, "PCHRSLT", PCHRSLT},
    {44, "outcome and result (301, 302, 1612 ... 106)", check_outcome},
    {46, "interruption reason (107, 815, 551, 1364, 1918, 304)", check_interruption},
    {47, "CHBED_REAN", CHBED_REAN},
    {47, "CHTYP_VIPIS", CHTYP_VIPIS},
    {47, "care bed days, FBED_SLUCH (2102, 644, 2101, 130)", check_care_days},
    {49, "PCHATTACH", PCHATTACH},
    {50, "CHLPUFROM2: referrals and fund holders (486, 1636, 491, 1933, 2043, 2068)", check_referral},
    {52, "PTARIF", base_tariff},
    {52, "PHMPTARIF", PHMPTARIF},
    {52, "billing group by specialty (611)", check_ksg_specialty},
    {52, "PKSGTARIF", PKSGTARIF},
    {52, "PDOPTARIF", dialysis_additional_tariff},
    {53, "CHLICENZ", CHLICENZ},
    {54, "PCHVIDPOM", PCHVIDPOM},
    {55, "visit dates and special cases (1891 ... 1208, 2036, 1790, 1920)", check_visit_dates},
    {57, "DEFSIZETAR", derive_tariff_size},
    {57, "PCHFOR_POM", PCHFOR_POM},
    {57, "CHDELETED", CHDELETED},
    {57, "PCHSANK", PCHSANK},
    {57, "PCHS_TIP", PCHS_TIP},
    {58, "insurance territory (380, 381)", check_territory},
    {58, "CHOKATO_OMS", nullptr, "the account of an inter-territorial file: such files are refused before the loop"},
    {59, "PCHPR_NOV", PCHPR_NOV},
    {59, "PCHDEL_PREV", PCHDEL_PREV},
    {59, "PCHTAREX (1)", [](CheckArgs& a) { return PCHTAREX(a, 1); }},
    {59, "PCHTAREX (2)", [](CheckArgs& a) { return PCHTAREX(a, 2); }},
    {59, "PCHGUID1", PCHGUID1},
    {59, "PCHUIP", PCHUIP},
    {59, "PCHGUID2", PCHGUID2},
    {59, "PCHGUID3", PCHGUID3},
    {59, "PCHOBR_VIS", PCHOBR_VIS},
    {59, "PCHVISIT_NXT", PCHVISIT_NXT},
    {59, "PCHPR_D_N", [](CheckArgs& a) { return PCHPR_D_N(a, a.loop.purpose, a.loop.tele); }},
    {59, "PCHP_OTK", PCHP_OTK},
    {59, "PCHDS1_PR", PCHDS1_PR},
    {59, "PCHNAZ", PCHNAZ},
    {59, "PCHTEL", PCHTEL},
    {59, "PCHVBR", PCHVBR},
    {59, "PCHINV", PCHINV},
    {59, "PCHP_PER", PCHP_PER},
    {59, "PCHNPL", PCHNPL},
    {59, "PCHTAL_D", PCHTAL_D},
    {59, "PCHTAL_P", PCHTAL_P},
    {59, "PCHTAL_NUM", PCHTAL_NUM},
    {59, "PCHP_CEL", PCHP_CEL},
    {59, "PCHDISP_ORG", PCHDISP_ORG},
    {59, "PCHVB_P", PCHVB_P},
    {59, "PCHMSE", PCHMSE},
    {59, "PCHDISP_OUT", PCHDISP_OUT},
    {59, "PCHDS_ONK", PCHDS_ONK},
    {59, "PCHONK_SL", PCHONK_SL},
    {59, "PCHNAPR", PCHNAPR},
    {59, "PCHONK_USL", PCHONK_USL},
    {59, "CHRES_DOSM", [](CheckArgs& a) { return CHRES_DOSM(a, a.loop.purpose); }},
    {59, "PCHCONS", PCHCONS},
    {59, "PCHC_ZAB", PCHC_ZAB},
    {59, "CHDATE_ACT", CHDATE_ACT},
    {59, "CHNUM_ACT", CHNUM_ACT},
    {59, "PCHUSL_OK", PCHUSL_OK},
    {59, "PCHIDSP", PCHIDSP},
    {59, "PDRUG_MODE", in_period<PDRUG_MODE, reported_before_2025>},
    {59, "PCHMR_USL_N", PCHMR_USL_N},
    {59, "PCHSTIMULZR", in_period<stimulzr, reported_before_2025>},
    {59, "PCHWEI", in_period<PCHWEI, treated_from_2022_02>},
    {59, "PCHHLEK_PR", in_period<PCHHLEK_PR, treated_from_2022_02>},
    {59, "PCHMED_DEV", PCHMED_DEV},
    {59, "PCHREAB", check_rehabilitation},
    {59, "PCHSOC", check_social_category},
    {59, "PCALKOEF2", in_period<PCALKOEF2, period_usable>},
    {60, "representative sign", derive_representative_sign},
    {60, "CHFINANSPF", CHFINANSPF},
};

}  // namespace

// check_slice runs these for every record not marked deleted, before owned() reads ATTACH and
// COD_LPU. The header step has to be in this table and not in the next one, because the rejection
// of another МО's record prints the header too. The span points into a static table and stays
// valid for the whole run.
std::span<const RecordStep> steps_before_ownership() { return kBeforeOwnership; }
// Runs with the same LoopState and ImportRecord as the first table, so values derived there are
// still at hand here. Position alone decides the order: run_steps never looks at the step numbers,
// which repeat and have gaps (35 is followed by 37). When moving a row, check which earlier rows
// set the fields it reads. Findings gather in the record and are written only after the last row.
std::span<const RecordStep> own_record_steps() { return kOwnRecord; }

// run_steps passes over a row without a function silently, so this list is how such a gap becomes
// visible. A row that gives a reason in empty_because is left empty on purpose and is not named.
// As the tables stand, CHOKATO_OMS is the only row without a function and it has a reason, so the
// result is empty.
std::vector<std::string_view> steps_not_built() {
  std::vector<std::string_view> names;
  // Names come out in running order, the rows before the ownership test first.
  for (auto steps : {steps_before_ownership(), own_record_steps()})
    for (const RecordStep& s : steps)
      if (!s.run && s.empty_because.empty()) names.push_back(s.name);
  return names;
}

}  // namespace lorgis::import
