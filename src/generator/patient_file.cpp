// Writes a per-patient file and its X-file record by record, choosing the
// cases each fault spoils and spoiling them.
#include "generator/patient_file.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <unordered_set>

#include "app/received_structures.h"
#include "app/validators.h"
#include "generator/appeal_case.h"
#include "generator/cases.h"
#include "generator/dbf_stream.h"
#include "generator/dental.h"
#include "generator/dialysis_case.h"
#include "generator/dispensary.h"
#include "generator/extra_bed.h"
#include "generator/oncology_case.h"
#include "generator/structure_faults.h"
#include "platform/file.h"
#include "text/cp866.h"
#include "xbase/dates.h"

namespace lorgis::generator {

namespace {

using storage::DbfField;

// The fields the generator fills, found once per file; a field the file
// lacks (a structure fault) is null and skipped.
struct NativeFields {
  explicit NativeFields(const DbfStreamWriter& w) {
    for (auto& [slot, name] : table()) this->*slot = w.field(name);
  }
  const DbfField *NUMBER, *VPOLIC, *NOVOR, *INV, *SMO_NAM, *FAMILY, *NAME, *FATHER, *SEX, *DATE, *DOCTYPE, *DOCSER,
      *DOCNUM, *DOCDATE, *DOCORG, *SNILS, *COD_SMO, *ATTACH, *SOC, *COD_LPU, *PLACE, *PURPOSE, *COD_SPEC, *USL_OK,
      *VIDPOM, *FOR_POM, *IDSP, *P_CEL, *IDDOCT, *NHISTORY, *COD_MKB, *C_ZAB, *DATE_BEG, *DATE_END, *DATE_POST,
      *DATE_VIPIS, *VISIT_DATE, *TIME_BEG, *TIME_END, *SP_DATE, *SP_TIME, *SP_DT1, *SP_DT2, *SP_DT3, *SP_DT4, *ISHOD,
      *RSLT, *BED_DAY, *P_PER, *VB_P, *TARIF, *SUM_K, *SUMV, *GUID1, *GUID2, *SP_SPEC, *SP_BRIG, *SP_REAS, *SP_VID,
      *SP_FROM, *SP_KM, *KPG, *KSG, *MODEL_ID, *KOEFD, *KOEF_U, *VID_VME, *KZ, *KOEF_UP, *K_ZP, *ONK_SL, *CONS, *PR_D_N, *NAZ, *MR_USL_N,
      *NPR_MO, *NPR_DATE, *PODR, *OBR_VIS, *VISIT_NXT, *GUID3, *TARIF_DOP;

 private:
  using Slot = const DbfField* NativeFields::*;
  static const std::vector<std::pair<Slot, std::string_view>>& table() {
#define F(n) {&NativeFields::n, #n}
    static const std::vector<std::pair<Slot, std::string_view>> t = {
        F(NUMBER),   F(VPOLIC),   F(NOVOR),    F(INV),      F(SMO_NAM),  F(FAMILY),     F(NAME),     F(FATHER),
        F(SEX),      F(DATE),     F(DOCTYPE),  F(DOCSER),   F(DOCNUM),   F(DOCDATE),    F(DOCORG),   F(SNILS),
        F(COD_SMO),  F(ATTACH),   F(SOC),      F(COD_LPU),  F(PLACE),    F(PURPOSE),    F(COD_SPEC), F(USL_OK),
        F(VIDPOM),   F(FOR_POM),  F(IDSP),     F(P_CEL),    F(IDDOCT),   F(NHISTORY),   F(COD_MKB),  F(C_ZAB),
        F(DATE_BEG), F(DATE_END), F(DATE_POST), F(DATE_VIPIS), F(VISIT_DATE), F(TIME_BEG), F(TIME_END), F(SP_DATE),
        F(SP_TIME),  F(SP_DT1),   F(SP_DT2),   F(SP_DT3),   F(SP_DT4),   F(ISHOD),      F(RSLT),     F(BED_DAY),
        F(P_PER),    F(VB_P),     F(TARIF),    F(SUM_K),    F(SUMV),     F(GUID1),    F(GUID2),      F(SP_SPEC),  F(SP_BRIG),
        F(SP_REAS),  F(SP_VID),   F(SP_FROM),  F(SP_KM),    F(KPG),      F(KSG),        F(MODEL_ID), F(KOEFD),  F(KOEF_U), F(VID_VME),
        F(KZ),       F(KOEF_UP),  F(K_ZP),     F(ONK_SL),   F(CONS),
        F(PR_D_N),   F(NAZ),      F(MR_USL_N),
        F(NPR_MO),   F(NPR_DATE), F(PODR),     F(OBR_VIS),  F(VISIT_NXT), F(GUID3), F(TARIF_DOP)};
#undef F
    return t;
  }
};

std::string two(int v) { return {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)}; }

// "HH:MM" of minutes after midnight (the next day's hours wrap).
std::string hhmm(int minutes) { return two(minutes / 60 % 24) + ":" + two(minutes % 60); }

// "YYYY-MM-DDTHH:MM".
std::string stamp(xbase::Date d, int minutes) {
  std::string s = xbase::dtos(d);
  return s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2) + "T" + hhmm(minutes);
}

// Chooses `count` distinct case numbers among 2..cases (Floyd's method).
// A fault contradicting an earlier act takes one case more, which carries it.
Result<std::unordered_set<std::uint32_t>> choose_cases(std::uint64_t seed, const Fault& f, std::uint32_t cases) {
  const std::uint32_t count = f.count + (spoils_earlier_act(f.id) ? 1 : 0);
  if (cases < 2 || count > cases - 1)
    return make_error(ErrorKind::kArgument, "too few cases to spoil " + std::to_string(f.count) + ": " + fault_word(f));
  Prng rng(Prng::derive(seed, "fault:" + std::string(fault_info(f.id).name)));
  std::unordered_set<std::uint32_t> chosen;
  const std::uint32_t n = cases - 1;  // candidates 2..cases
  for (std::uint32_t j = n - count; j < n; ++j) {
    auto t = static_cast<std::uint32_t>(rng.below(j + 1));
    chosen.insert(chosen.count(t + 2) ? j + 2 : t + 2);
  }
  return chosen;
}

struct Doctor {
  std::string iddoct;
};

struct FirstRecord {
  int cod_lpu = 0;
  int place = 0;
};

class FileWriter {
 public:
  FileWriter(const FilePlan& plan, DbfStreamWriter& w, const std::vector<Doctor>& doctors)
      : plan_(plan), kind_(kind_profile(plan.kind)), w_(w), f_(w), doctors_(doctors) {}

  // first: what the case's first record carries instead (0: its own).
  // garbage: the source of random bytes for a case of kGarbageFields, else null.
  Status write_case(const CareCase& c, std::uint32_t case_no, int cod_lpu, FirstRecord first,
                    const std::vector<FieldSpoil>& spoils = {}, Prng* garbage = nullptr) {
    const std::string history = std::to_string(100000 + case_no) + "/" + plan_.period.substr(2, 2);
    for (std::size_t i = 0; i < c.beds.size(); ++i) {
      w_.begin_record();
      patient(c.person);
      care(c, c.beds[i], i, history, cod_lpu);
      if (c.newborn) newborn(c.person, *c.newborn);
      if (i == 0 && first.cod_lpu != 0) w_.put_int(f_.COD_LPU, first.cod_lpu);
      if (i == 0 && first.place != 0) w_.put_int(f_.PLACE, first.place);
      for (const FieldSpoil& sp : spoils)
        if (plays(c.beds[i], sp.written)) spoil(sp);
      if (garbage != nullptr) fill_garbage(*garbage);
      LORGIS_TRY(w_.end_record());
    }
    return ok_status();
  }

 private:
  void patient(const Person& p) {
    const Insurer& ins = plan_.insurers.empty()
                             ? insurers()[p.insurer]
                             : plan_.insurers[static_cast<std::size_t>(p.insurer) % plan_.insurers.size()];
    w_.put_text(f_.NUMBER, p.policy);
    w_.put_int(f_.VPOLIC, 3);
    w_.put_text(f_.NOVOR, "0");
    w_.put_text(f_.INV, "0");
    w_.put_text(f_.SMO_NAM, ins.name);
    w_.put_text(f_.FAMILY, p.family);
    w_.put_text(f_.NAME, p.name);
    w_.put_text(f_.FATHER, p.father);
    w_.put_int(f_.SEX, p.sex);
    w_.put_date(f_.DATE, p.birth);
    w_.put_text(f_.DOCTYPE, "14");
    w_.put_text(f_.DOCSER, p.doc_series);
    w_.put_text(f_.DOCNUM, p.doc_number);
    w_.put_date(f_.DOCDATE, p.doc_date);
    w_.put_text(f_.DOCORG, document_issuer());
    w_.put_text(f_.SNILS, p.snils);
    w_.put_text(f_.COD_SMO, ins.cod_smo);
    if (const int attach = plan_.attach.value_or(plan_.mo); attach != 0) w_.put_int(f_.ATTACH, attach);
    w_.put_text(f_.SOC, "000");
  }

  // A newborn's record: the person is its representative, the patient's
  // names stay empty.
  void newborn(const Person& p, const Newborn& n) {
    for (std::string_view name : {"FAMILY", "NAME", "FATHER"}) w_.put_text(w_.field(name), "");
    w_.put_text(w_.field("FAM_P"), p.family);
    w_.put_text(w_.field("IM_P"), p.name);
    w_.put_text(w_.field("OT_P"), p.father);
    w_.put_int(w_.field("SEX_P"), p.sex);
    w_.put_date(w_.field("DATE_P"), p.birth);
    w_.put_int(f_.SEX, n.sex);
    w_.put_date(f_.DATE, n.birth);
    w_.put_text(f_.NOVOR, n.code);
    w_.put_int(f_.COD_SPEC, kNewbornSpecialty);
    w_.put_text(w_.field("DET"), "1");
  }

  // Random bytes, any of the 256, in the fields of kGarbageFields; the
  // insurer code's first byte is never a digit.
  void fill_garbage(Prng& rng) {
    for (std::string_view name : garbage_fields()) {
      const DbfField* f = w_.field(name);
      if (f == nullptr) continue;
      std::string bytes(static_cast<std::size_t>(f->length), ' ');
      for (char& b : bytes) b = static_cast<char>(rng.below(256));
      if (name == "COD_SMO" && bytes[0] >= '0' && bytes[0] <= '9') bytes[0] = static_cast<char>(0xC0);
      w_.put_text(f, bytes);
    }
  }

  // A bad value in one field; skipped when the file lacks the field.
  void spoil(const FieldSpoil& sp) {
    const DbfField* f = w_.field(sp.field);
    if (f == nullptr) return;
    const std::string value = spoil_value(sp.value, plan_.period);
    if (f->type == 'N' && value.find('.') != std::string::npos)
      w_.put_fixed(f, std::stoll(value.substr(0, value.find('.')) + value.substr(value.find('.') + 1)),
                   static_cast<int>(value.size() - value.find('.') - 1));
    else if (f->type == 'N')
      w_.put_int(f, std::stoll(value));
    else
      w_.put_text(f, value);
  }

  void care(const CareCase& c, const Bed& b, std::size_t index, const std::string& history, int cod_lpu) {
    w_.put_int(f_.COD_LPU, cod_lpu);
    w_.put_int(f_.PLACE, kind_.place);
    w_.put_text(f_.PURPOSE, kind_.purpose);
    w_.put_int(f_.COD_SPEC, b.specialty != 0 ? b.specialty : kind_.specialty);
    w_.put_int(f_.USL_OK, kind_.usl_ok);
    w_.put_int(f_.VIDPOM, kind_.vidpom);
    w_.put_int(f_.FOR_POM, kind_.for_pom);
    const bool outpatient =
        kind_.kind == CareKind::kPolyclinic || kind_.kind == CareKind::kDispensary || kind_.kind == CareKind::kDental;
    const bool dialysis_service = c.dialysis && !b.discharge;
    w_.put_int(f_.IDSP, outpatient && plan_.fund_holder                 ? 25
                        : dialysis_service || (c.dialysis && outpatient) ? kDialysisPayment
                                                                          : kind_.idsp);
    // Paraclinic visits carry their purpose from August 2024.
    const bool para_purpose = kind_.kind == CareKind::kParaclinic && plan_.period >= "202408";
    // Dialysis states a visit purpose from August 2024 only.
    const bool no_purpose = c.dialysis && plan_.period < "202408";
    w_.put_text(f_.P_CEL, para_purpose ? std::string_view("1.0") : no_purpose ? std::string_view() : kind_.p_cel);
    w_.put_text(f_.IDDOCT, doctors_[static_cast<std::size_t>(b.doctor >= 0 ? b.doctor : c.doctor)].iddoct);
    w_.put_text(f_.NHISTORY, history);
    w_.put_text(f_.COD_MKB, b.diagnosis.empty() ? c.diagnosis : b.diagnosis);
    // A paraclinic examination names its federal service.
    if (kind_.kind == CareKind::kParaclinic && f_.VID_VME) w_.put_text(f_.VID_VME, kParaclinicService);
    // The character of disease belongs to outpatient and hospital care
    // of an illness, not to an examination.
    w_.put_int(f_.C_ZAB, kind_.kind == CareKind::kAmbulance || kind_.kind == CareKind::kDispensary ? 0 : 1);
    // Before August 2023 every record of an examination spans the whole
    // case and its visit date is its own.
    // So do the visits of an appeal, spanning the summary's dates.
    const bool whole = kind_.kind == CareKind::kDispensary && plan_.period < "202308";
    const bool appeal_span = c.appeal != 0 && plan_.period < "202308";
    w_.put_date(f_.DATE_BEG, whole ? c.post : appeal_span ? c.beds.back().beg : b.beg);
    w_.put_date(f_.DATE_END, whole ? c.vipis : appeal_span ? c.beds.back().end : b.end);
    w_.put_date(f_.DATE_POST, c.post);
    w_.put_date(f_.DATE_VIPIS, c.vipis);
    // Dialysis has no visit date.
    if (kind_.usl_ok == 3 && !c.dialysis) w_.put_date(f_.VISIT_DATE, b.end);
    if (b.discharge) {
      w_.put_int(f_.ISHOD, kind_.ishod);
      w_.put_int(f_.RSLT, c.rslt != 0 ? c.rslt : kind_.rslt);
    }
    // BED_DAY counts procedures of dialysis and IVF only; a bed's days are
    // its dates (BED_STAT, which the import derives).
    if (kind_.usl_ok == 1 || kind_.usl_ok == 2) {
      // Later beds are transfers inside the МО, which every bed of the stay says.
      // A dialysis stay is its bed alone, its services stating the bed's
      // sign from June 2024 (none before).
      if (!dialysis_service || plan_.period >= "202406") w_.put_int(f_.P_PER, index == 0 || c.dialysis ? 1 : 4);
      if (c.beds.size() > 1 && !c.dialysis) w_.put_int(f_.VB_P, 1);
    }
    const std::int64_t units = b.bed_days > 0 ? b.bed_days : 1;
    // A stay paid by billing group states its tariff on the bed that pays:
    // its beds form one case of one group, which the discharge bed pays.
    // An examination is paid by its final record, from 2023 only. Care
    // financed per capita states none: ambulance calls of the МО's own
    // territory and the visits of a fund holder's own attached patients.
    // An appeal is paid by its summary.
    const bool exam_paid = kind_.kind != CareKind::kDispensary || (b.discharge && plan_.period >= "202301");
    // A dental visit pays the tariff of a unit times its units.
    const std::int64_t sum = kind_.kind == CareKind::kDental ? kind_.tariff_kopecks * c.uet / 100 : kind_.tariff_kopecks * units;
    const bool whole_case = paid_by_group(kind_) || kind_.kind == CareKind::kDispensary || c.appeal != 0;
    // A dialysis record counts its procedures; a service pays them, the
    // case record pays nothing itself outside a stay.
    if (c.dialysis) w_.put_int(f_.BED_DAY, b.bed_days);
    if (dialysis_service) {
      dialysis(c, b);
    } else if ((!c.dialysis || paid_by_group(kind_)) && exam_paid && (!whole_case || b.discharge || b.ksg != 0) &&
               !per_capita(cod_lpu)) {
      w_.put_fixed(f_.TARIF, kind_.tariff_kopecks, 2);
      w_.put_fixed(f_.SUMV, sum, 2);
      w_.put_fixed(f_.SUM_K, sum, 2);
    }
    if (paid_by_group(kind_)) {
      w_.put_int(f_.KPG, kStayKpg);
      w_.put_int(f_.KSG, b.ksg != 0 ? b.ksg : kStayKsg);
      w_.put_int(f_.MODEL_ID, stay_payment_model(c.vipis.year()));
    }
    // A dialysis service of a stay is paid per procedure: no coefficient.
    if (paid_by_group(kind_) && !dialysis_service) {
      // No differentiation or level coefficient applies: both are 1.
      w_.put_fixed(f_.KOEFD, 100000, 5);
      w_.put_fixed(f_.KOEF_U, 100000, 5);
      // The group's coefficients, as the installation's group row has them.
      for (const DbfField* f : {f_.KZ, f_.KOEF_UP, f_.K_ZP}) w_.put_fixed(f, 1000, 3);
    }
    if (c.referred) {
      w_.put_text(f_.NPR_MO, federal_mo_code(plan_));
      w_.put_date(f_.NPR_DATE, c.post);
    }
    if (kind_.usl_ok == 1) w_.put_int(f_.PODR, stay_department(plan_.mo));
    w_.put_text(f_.GUID1, b.guid);
    // Only the beds of a stay belong to a case: they name the bed that
    // closes it. A visit or a call stands alone.
    if (b.guid2)
      w_.put_text(f_.GUID2, *b.guid2);
    else if (c.link == CareCase::Link::kSelf)
      w_.put_text(f_.GUID2, b.guid);
    else if (c.link == CareCase::Link::kUsual &&
             (kind_.usl_ok == 1 || kind_.usl_ok == 2 || kind_.kind == CareKind::kDispensary || c.appeal != 0 ||
              c.dialysis))
      w_.put_text(f_.GUID2, c.beds.back().guid);
    if (c.appeal != 0) {
      // An appeal about a disease states its purpose so; its visits are
      // visits of a disease.
      w_.put_int(f_.OBR_VIS, b.discharge ? c.appeal : 2);
      w_.put_text(f_.P_CEL, b.discharge ? "3.0" : "1.0");
    }
    if (!b.next.empty()) w_.put_date(f_.VISIT_NXT, b.next);
    if (!b.guid3.empty()) w_.put_text(f_.GUID3, b.guid3);
    if (kind_.kind == CareKind::kAmbulance) call(c, b);
    if (c.oncology) {
      w_.put_text(f_.ONK_SL, oncology_case_fragment());
      w_.put_text(f_.CONS, oncology_board_fragment());
    }
    if (kind_.kind == CareKind::kDispensary) examination(c, b);
    if (kind_.kind == CareKind::kDental) {
      w_.put_text(w_.field("MEDUS_ID"), c.services);
      w_.put_fixed(w_.field("UET"), c.uet, 2);
      if (c.child) w_.put_text(w_.field("DET"), "1");
    }
  }

  // The dispensary attributes of a record of an examination: the final
  // record and the examinations state the patient not to be under
  // observation (3); a patient of health group 3 gets referrals, on the
  // concluding examination (on the final record before July 2022).
  void examination(const CareCase& c, const Bed& b) {
    // The final record of an unplanned specialty acts as the planned one.
    const ExamSpecialty* specialty = b.discharge ? &exam_specialties().front() : exam_specialty(b.specialty);
    if (specialty == nullptr) return;
    if (specialty->detail != 2) w_.put_int(f_.PR_D_N, 3);
    if (plan_.period >= kExamServicesSince && !b.discharge) w_.put_text(w_.field("MEDUS_ID"), specialty->services);
    // A test has no kind of care of its own.
    if (specialty->detail == 2) w_.put_int(f_.VIDPOM, 0);
    // The concluding examination names its doctor among the workers, and
    // the final record repeats it.
    if (specialty->detail == 0 || specialty->terap == 1) {
      const std::string& snils = doctors_[static_cast<std::size_t>(c.doctor)].iddoct.substr(1);
      const std::string code = plan_.period >= "202205" ? snils : "s" + snils;
      w_.put_text(f_.MR_USL_N, "<MR_USL_N><MR_N>1</MR_N><PRVS>" + std::to_string(kReferralWorker) + "</PRVS><CODE_MD>" +
                                   code + "</CODE_MD></MR_USL_N>");
    }
    const bool referrals = std::any_of(health_results().begin(), health_results().end(),
                                       [&](const HealthResult& h) { return h.rslt == c.rslt && h.referrals; });
    const int giver = plan_.period >= "202207" ? kDispensaryTherapist : kDispensaryHead;
    if (referrals && b.specialty == giver) w_.put_text(f_.NAZ, referrals_of(plan_.period));
  }

  // A dialysis record counts its procedures; a service pays them at the
  // tariff of a procedure and states the additional tariff, the case
  // record pays nothing itself.
  void dialysis(const CareCase& c, const Bed& b) {
    // A service names its case as its bed too.
    w_.put_text(f_.GUID3, c.beds.back().guid);
    w_.put_text(w_.field("MEDUS_ID"), kDialysisService);
    w_.put_fixed(f_.TARIF, kDialysisTariff, 2);
    w_.put_fixed(f_.SUMV, kDialysisTariff * b.bed_days, 2);
    w_.put_fixed(f_.SUM_K, kDialysisTariff * b.bed_days, 2);
    if (b.extra_tariff > 0) w_.put_fixed(f_.TARIF_DOP, b.extra_tariff, 2);
  }

  bool per_capita(int cod_lpu) const {
    if (kind_.kind == CareKind::kAmbulance) return true;
    return kind_.kind == CareKind::kPolyclinic && plan_.fund_holder && plan_.attach.value_or(plan_.mo) == cod_lpu;
  }

  void call(const CareCase& c, const Bed& b) {
    const int arrival = c.call_start + std::min(15, c.call_minutes / 3);
    const int end = c.call_start + c.call_minutes;
    w_.put_text(f_.TIME_BEG, hhmm(c.call_start));
    w_.put_text(f_.TIME_END, hhmm(end));
    // The crew's arrival and the fourth stage belong to results with a
    // transport or an arrival only.
    const int rslt = kind_.rslt;
    if ((rslt >= 2 && rslt <= 6) || rslt == 11) {
      w_.put_date(f_.SP_DATE, b.end);
      w_.put_text(f_.SP_TIME, hhmm(arrival));
    }
    w_.put_text(f_.SP_DT1, stamp(b.end, c.call_start));
    w_.put_text(f_.SP_DT2, stamp(b.end, c.call_start + 2));
    w_.put_text(f_.SP_DT3, stamp(b.end, arrival));
    if (rslt == 2 || rslt == 3 || rslt == 6) w_.put_text(f_.SP_DT4, stamp(b.end, end));
    w_.put_int(f_.SP_SPEC, 1);
    w_.put_int(f_.SP_BRIG, c.crew);
    w_.put_int(f_.SP_REAS, 2);  // an illness: no kind of injury
    w_.put_int(f_.SP_VID, 1);
    w_.put_int(f_.SP_FROM, 1);
    w_.put_fixed(f_.SP_KM, 10 * (3 + c.crew % 17), 1);
  }

  const FilePlan& plan_;
  const KindProfile& kind_;
  DbfStreamWriter& w_;
  NativeFields f_;
  const std::vector<Doctor>& doctors_;
};

// The case is one of those chosen for the fault.
bool spoiled_case(const std::vector<std::pair<const Fault*, std::unordered_set<std::uint32_t>>>& spoiled, const Fault* f,
                  std::uint32_t case_no) {
  for (const auto& [fault, cases] : spoiled)
    if (fault == f) return cases.count(case_no) > 0;
  return false;
}

const Fault* find_fault(const FilePlan& plan, FaultId id) {
  for (const Fault& f : plan.faults)
    if (f.id == id) return &f;
  return nullptr;
}

// The first day of the month after the report period: the header date of
// every generated table.
xbase::Date header_stamp(int year, int month) {
  return month == 12 ? xbase::Date::from_ymd(year + 1, 1, 1) : xbase::Date::from_ymd(year, month + 1, 1);
}

// The fewest cases `records` records make (round-the-clock stays take up to
// three beds, examinations up to five records), so that chosen case
// numbers always exist.
std::uint32_t least_cases(const FilePlan& plan, std::uint32_t records) {
  if (plan.kind == CareKind::kDispensary) return (records + 4) / 5;
  // A stay takes up to three beds; one given a transfer bed needs room
  // for two.
  if (plan.kind == CareKind::kHospital) {
    const bool splits = std::any_of(plan.faults.begin(), plan.faults.end(), [](const Fault& f) {
      return f.id == FaultId::kStayClosingLink || f.id == FaultId::kGuid3Later || f.id == FaultId::kGuid3Chain ||
             extra_bed_fault(f.id);
    });
    return splits || plan.extra_beds != 0 ? (records + 1) / 3 : (records + 2) / 3;
  }
  // Appeals and dialysis cases take up to three records.
  std::uint32_t appeals = plan.appeals, dialysis = plan.dialysis;
  for (const Fault& f : plan.faults) {
    if (appeal_fault(f.id)) appeals += f.count;
    if (dialysis_fault(f.id)) dialysis += f.count;
  }
  const std::uint32_t extra = appeals * (kAppealRecords - 1) + dialysis * (kDialysisRecords - 1);
  return records > extra ? records - extra : 0;
}

// The fault breaks a fragment of a cancer case.
bool spoils_cancer_case(FaultId id) { return id == FaultId::kOnkoSlTwice || id == FaultId::kOnkoStageUnknown; }

void make_oncology(CareCase& c) {
  c.oncology = true;
  c.diagnosis = kOncologyDiagnosis;
}

}  // namespace

int foreign_mo(int mo) { return mo == 999 ? 998 : mo + 1; }

Result<Structures> structures_from_dictionary(const std::vector<app::TableDef>& defs, std::string_view period) {
  Structures s;
  s.version = std::string(structure_version(period));
  auto plans = [&](std::string_view name) -> Result<std::vector<storage::FieldSpec>> {
    const app::TableDef* t = app::find_table(defs, name);
    if (t == nullptr) return make_error(ErrorKind::kNotFound, "the dictionary has no " + std::string(name));
    std::vector<storage::FieldSpec> out;
    for (const app::FieldDef& f : t->fields) out.push_back({f.name, f.type, f.len, f.dec});
    return out;
  };
  auto native = plans(s.version);
  if (!native.ok()) return native.take_error();
  s.native = std::move(*native);
  if (has_companion(period)) {
    auto companion = plans(app::kCompanionStructureEntry);
    if (!companion.ok()) return companion.take_error();
    s.companion = std::move(*companion);
  }
  return s;
}

// A unified policy number spoiled for a fault: another check digit, or
// another coded birth day with its check digit made right again.
void spoil_check_digit(std::string& policy) {
  policy.back() = static_cast<char>('0' + (policy.back() - '0' + 1) % 10);
}

void spoil_birth_day(std::string& policy) {
  policy[9] = static_cast<char>('0' + (policy[9] - '0' + 1) % 10);
  policy.back() = app::FUIPCALCKR(policy)[0];
}

// A newborn code spoiled for a fault: a character short, the other sex,
// the birth day after, no child number.
void spoil_newborn_code(FaultId id, std::string& code) {
  switch (id) {
    case FaultId::kNewbornCodeLength: code.pop_back(); break;
    case FaultId::kNewbornCodeSex: code[0] = code[0] == '1' ? '2' : '1'; break;
    case FaultId::kNewbornCodeBirth: code[1] = code[1] == '0' ? '1' : '0'; break;
    case FaultId::kNewbornCodeOrder: code.back() = '0'; break;
    default: break;
  }
}

// The identifiers and links of a case a fault spoils; `rng` gives a stay
// that needs one a transfer bed.
void spoil_links(FaultId id, CareCase& c, Prng& rng) {
  switch (id) {
    case FaultId::kGuid1Lowercase:
      for (Bed& b : c.beds)
        for (char& ch : b.guid) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      break;
    case FaultId::kGuid2Stray:
    case FaultId::kGuid2Refused: c.link = CareCase::Link::kSelf; break;
    case FaultId::kGuid2Missing: c.link = CareCase::Link::kNone; break;
    case FaultId::kAppealWithoutVisits:
      c.link = CareCase::Link::kSelf;
      c.appeal = 1;
      break;
    case FaultId::kStayClosingLink:
      // Every bed names the first, so the beds still agree.
      split_stay(rng, c);
      for (Bed& b : c.beds) b.guid2 = c.beds.front().guid;
      break;
    case FaultId::kGuid3Self: c.beds.front().guid3 = c.beds.front().guid; break;
    case FaultId::kGuid3Unknown: c.beds.front().guid3 = field_spoil(FaultId::kGuid3Misplaced)->value; break;
    case FaultId::kGuid3Later:
      split_stay(rng, c);
      c.beds.front().guid3 = c.beds.back().guid;
      break;
    case FaultId::kGuid3Chain:
      grow_stay(rng, c, 3);
      c.beds[1].guid3 = c.beds[0].guid;
      c.beds[2].guid3 = c.beds[1].guid;
      c.beds[2].marked = true;
      break;
    default: break;
  }
}

Result<GeneratedFile> write_patient_file(const FilePlan& plan, const Structures& clean, const std::string& folder) {
  LORGIS_TRY(check_plan(plan));
  GeneratedFile out;
  auto shaped = shape_structures(plan, clean);
  if (!shaped.ok()) return shaped.take_error();
  out.expectations = std::move(shaped->expectations);

  const int year = std::stoi(plan.period.substr(0, 4)), month = std::stoi(plan.period.substr(4));
  const xbase::Date stamp = header_stamp(year, month);
  const bool empty = find_fault(plan, FaultId::kEmptyFile) != nullptr;
  const std::uint32_t records = empty ? 0 : plan.records;

  // Spoiled cases of each case fault.
  std::vector<std::pair<const Fault*, std::unordered_set<std::uint32_t>>> spoiled;
  for (const Fault& f : plan.faults)
    if (fault_info(f.id).scope == FaultScope::kCases) {
      auto chosen = choose_cases(plan.seed, f, least_cases(plan, records));
      if (!chosen.ok()) return chosen.take_error();
      spoiled.emplace_back(&f, std::move(*chosen));
    }

  out.native_path = platform::path_in_folder(folder, native_file_name(plan));
  auto writer = DbfStreamWriter::create(out.native_path, shaped->native, stamp);
  if (!writer.ok()) return writer.take_error();
  DbfStreamWriter& w = **writer;

  std::vector<Doctor> doctors;
  {
    Prng drng(Prng::derive(plan.seed, "doctors"));
    for (int i = 0; i < 8; ++i) doctors.push_back({"s" + make_snils(drng)});
  }
  FileWriter fw(plan, w, doctors);
  const KindProfile& kind = kind_profile(plan.kind);
  Prng rng(plan.seed);
  const int dim = xbase::days_in_month(year, month);
  std::uint32_t case_no = 0;
  while (w.count() < records) {
    CareCase c = make_case(rng, kind, year, month, records - w.count());
    ++case_no;
    const std::uint32_t first_record = w.count() + 1;
    int cod_lpu = plan.mo;
    FirstRecord first;
    std::vector<FieldSpoil> spoils;
    if (case_no >= 2 && case_no <= plan.oncology + 1) make_oncology(c);
    // Appeals and transfer beds draw their own identifiers, so that the
    // cases after them stay as they were.
    Prng own_ids(Prng::derive(plan.seed, "appeal:" + std::to_string(case_no)));
    const bool room = records - w.count() >= std::max(kAppealRecords, kDialysisRecords);
    const std::uint32_t appeals_end = plan.oncology + plan.appeals + 1;
    if (room && case_no > plan.oncology + 1 && case_no <= appeals_end) make_appeal(own_ids, c);
    const bool outpatient_dialysis = room && plan.kind == CareKind::kPolyclinic;
    if (outpatient_dialysis && case_no > appeals_end && case_no <= appeals_end + plan.dialysis) make_dialysis(own_ids, c);
    const bool bed_room = plan.kind == CareKind::kHospital && records - w.count() >= kExtraBedRecords;
    if (bed_room && case_no >= 2 && case_no <= plan.extra_beds + 1) make_extra_bed(own_ids, c);
    const std::uint32_t extra_end = plan.extra_beds + 1;
    if (bed_room && case_no > extra_end && case_no <= extra_end + plan.dialysis) make_dialysis_bed(own_ids, c);
    for (auto& [fault, cases] : spoiled) {
      if (!cases.count(case_no)) continue;
      if (spoils_cancer_case(fault->id)) make_oncology(c);
      if (appeal_fault(fault->id) && room) {
        if (c.appeal == 0) make_appeal(own_ids, c);
        spoil_appeal(c, fault->id, static_cast<int>(doctors.size()));
      }
      if (dialysis_fault(fault->id) && room) {
        if (!c.dialysis) make_dialysis(own_ids, c);
        spoil_dialysis(c, fault->id, static_cast<int>(doctors.size()));
      }
      if (dialysis_bed_fault(fault->id) && bed_room) {
        if (!c.dialysis) make_dialysis_bed(own_ids, c);
        spoil_dialysis_bed(c, fault->id, static_cast<int>(doctors.size()));
      }
      if (extra_bed_fault(fault->id) && bed_room) {
        if (std::none_of(c.beds.begin(), c.beds.end(), [](const Bed& b) { return b.ksg != 0; }))
          make_extra_bed(own_ids, c);
        spoil_extra_bed(own_ids, c, fault->id);
      }
      // The first case of a fault contradicting an earlier act carries that
      // act and no error; all its cases name one insurer.
      const bool acts = spoils_earlier_act(fault->id);
      const bool earlier = acts && case_no == *std::min_element(cases.begin(), cases.end());
      if (acts) c.person.insurer = 0;
      for (const FieldSpoil* sp : field_spoils(fault->id)) {
        spoils.push_back(*sp);
        if (earlier && !sp->earlier.empty()) spoils.back().value = sp->earlier;
      }
      if (earlier) continue;
      if (fault->id == FaultId::kOtherMo) cod_lpu = foreign_mo(plan.mo);
      if (fault->id == FaultId::kLaterPeriod) shift_case(c, dim);
      if (fault->id == FaultId::kPolicyCheckDigit) spoil_check_digit(c.person.policy);
      if (fault->id == FaultId::kPolicyBirthDay) spoil_birth_day(c.person.policy);
      spoil_examination(c, fault->id);
      if (newborn_fault(fault->id)) {
        make_newborn(c, case_no);
        spoil_newborn_code(fault->id, c.newborn->code);
      }
      if (fault->id == FaultId::kReferralMissing) c.referred = false;
      if (fault->id == FaultId::kDentalUnitsSum) make_child_dental_visit(c);
      spoil_links(fault->id, c, own_ids);
      for (std::uint32_t r = 0; r < c.beds.size(); ++r)
        for (Expectation& e : out.expectations)
          if (e.fault.id == fault->id && plays(c.beds[r], answered_records(fault->id))) e.records.push_back(first_record + r);
    }
    if (case_no == 1) {
      if (find_fault(plan, FaultId::kForeignOwner)) first.cod_lpu = foreign_mo(plan.mo);
      // A place whose kind differs from the file's (a polyclinic file
      // takes places of kinds below 4).
      if (find_fault(plan, FaultId::kWrongKind)) first.place = kind.place == 1 || kind.place == 6 ? 5 : 1;
    }
    std::optional<Prng> garbage;
    if (const Fault* g = find_fault(plan, FaultId::kGarbageFields); g && spoiled_case(spoiled, g, case_no))
      garbage.emplace(Prng::derive(plan.seed, "garbage:" + std::to_string(case_no)));
    LORGIS_TRY(fw.write_case(c, case_no, cod_lpu, first, spoils, garbage ? &*garbage : nullptr));
  }
  for (Expectation& e : out.expectations)
    if (fault_info(e.fault.id).scope == FaultScope::kFirstRecord) e.records = {1};
  LORGIS_TRY(w.finish());
  out.records = w.count();
  out.cases = case_no;

  const std::string companion = platform::path_in_folder(folder, companion_file_name(plan));
  if (shaped->companion.empty() && has_companion(plan.period) && platform::file_exists(companion)) {
    // The file set is replaced whole: a companion left by an earlier run
    // would hide the missing one.
    LORGIS_TRY(platform::remove_file(companion));
  }
  if (!shaped->companion.empty()) {
    out.companion_path = companion;
    auto x = DbfStreamWriter::create(out.companion_path, shaped->companion, stamp);
    if (!x.ok()) return x.take_error();
    LORGIS_TRY((*x)->finish());
  }
  return out;
}

}  // namespace lorgis::generator
