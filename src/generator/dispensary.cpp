// The first stage of the adults' dispensary examination: its specialties,
// services and health results, the case, and the faults it carries.
#include "generator/dispensary.h"

#include <algorithm>

#include "generator/appeal_case.h"
#include "generator/cases.h"
#include "generator/dialysis_case.h"
#include "generator/extra_bed.h"
#include "text/cp866.h"
#include "xbase/dates.h"

namespace lorgis::generator {

const std::vector<ExamSpecialty>& exam_specialties() {
  // The questionnaire and the therapist's examination make the volume of
  // the examination; the tests weigh nothing, so a case with or without
  // them is whole.
  static const std::vector<ExamSpecialty> plan = {
      {kDispensaryHead, "Диспансеризация взрослого населения (I этап)"_cp, "{DISP_TYP=1}{DISP_LEVEL=1}{AGE=18-99}", "",
       0, 0, 0, 0},
      {kDispensaryQuestionnaire, "Анкетирование (диспансеризация)"_cp,
       "{DISP_TYP=1}{DETAIL=2}{MEDUS2=B04.070.002,A02.07.004}", "B04.070.002_A02.07.004", 2, 1, 0, 1},
      {kDispensaryTherapist, "Терапевт (диспансеризация)"_cp, "{DISP_TYP=1}{DETAIL=1}{TERAP=1}{MEDUS=B04.047.002}",
       "B04.047.002", 1, 1, 1, 1},
      {1603, "Измерение внутриглазного давления"_cp, "{DISP_TYP=1}{DETAIL=2}", "", 2, 0, 0, 0},
      {1604, "Общий анализ крови (диспансеризация)"_cp, "{DISP_TYP=1}{DETAIL=2}", "", 2, 0, 0, 0},
  };
  return plan;
}

const std::vector<OtherExamHead>& other_exam_heads() {
  // Every head takes the adults the generator makes; type 4 names its one
  // age period, as its heads do.
  static const std::vector<OtherExamHead> heads = {
      {FaultId::kDispType2Result, 1611, 2, "Диспансеризация детей-сирот в стационарах"_cp,
       "{DISP_TYP=2}{DISP_LEVEL=1}{AGE=18-99}"},
      {FaultId::kDispType3Result, 1612, 3, "Профилактический медицинский осмотр взрослых"_cp,
       "{DISP_TYP=3}{DISP_LEVEL=1}{AGE=18-99}"},
      {FaultId::kDispType4Result, 1613, 4, "Профилактический осмотр несовершеннолетних"_cp,
       "{DISP_TYP=4}{DISP_LEVEL=1}{AGE=40}"},
      {FaultId::kDispType7Result, 1614, 7, "Диспансеризация детей-сирот под опекой"_cp,
       "{DISP_TYP=7}{DISP_LEVEL=1}{AGE=18-99}"},
      {FaultId::kDispType10Result, 1615, 10, "Диспансеризация репродуктивного здоровья (I этап)"_cp,
       "{DISP_TYP=10}{DISP_LEVEL=1}{AGE=18-99}"},
      {FaultId::kDispType10Level2, 1616, 10, "Диспансеризация репродуктивного здоровья (II этап)"_cp,
       "{DISP_TYP=10}{DISP_LEVEL=2}{AGE=18-99}"},
      {FaultId::kDispSecondLevel, 1617, 1, "Диспансеризация взрослого населения (II этап)"_cp,
       "{DISP_TYP=1}{DISP_LEVEL=2}{AGE=18-99}"},
  };
  return heads;
}

const OtherExamHead* other_exam_head(FaultId id) {
  for (const OtherExamHead& h : other_exam_heads())
    if (h.fault == id) return &h;
  return nullptr;
}

const ExamSpecialty* exam_specialty(int code) {
  for (const ExamSpecialty& s : exam_specialties())
    if (s.code == code) return &s;
  return nullptr;
}

const std::vector<ExamService>& exam_services() {
  static const std::vector<ExamService> services = {
      {"B04.070.002", "Анкетирование в рамках диспансеризации"_cp},
      {"A02.07.004", "Антропометрические исследования"_cp},
      {"B04.047.002", "Профилактический прием врача-терапевта"_cp},
  };
  return services;
}

const std::vector<HealthResult>& health_results() {
  static const std::vector<HealthResult> results = {
      {17, "Присвоена I группа здоровья"_cp, false},
      {18, "Присвоена II группа здоровья"_cp, false},
      {55, "Присвоена IIIа группа здоровья"_cp, true},
  };
  return results;
}

std::string_view referrals_of(std::string_view period) {
  return period >= "202204" ? "N=1~R=1~IDDOKT=76_N=2~R=4~IDDOKT=76~PMP=97" : "N=1~R=1~IDDOKT=76_N=2~R=4~PMP=97";
}

bool plays(const Bed& b, CaseRecords role) {
  switch (role) {
    case CaseRecords::kAll: return true;
    case CaseRecords::kFinal: return b.discharge;
    case CaseRecords::kConcluding: return b.specialty == kDispensaryTherapist;
    case CaseRecords::kQuestionnaire: return b.specialty == kDispensaryQuestionnaire;
    case CaseRecords::kLinking: return !b.guid3.empty();
    case CaseRecords::kMarked: return b.marked;
  }
  return false;
}

CaseRecords answered_records(FaultId id) {
  // An appeal is answered on its summary record, a stay on its discharge
  // bed, the last of the case; a bed link on the bed naming another.
  if (id == FaultId::kDialysisServiceCount || id == FaultId::kDialysisExtraTariff ||
      id == FaultId::kDialysisExtraMissing || id == FaultId::kGuid3Chain || id == FaultId::kDialysisBedProcedures ||
      id == FaultId::kDialysisBedSelf || id == FaultId::kDialysisBedService || id == FaultId::kDialysisBedUnknown ||
      id == FaultId::kDialysisBedUnlinked || id == FaultId::kDialysisBedTransfer || id == FaultId::kAppealVisitResult)
    return CaseRecords::kMarked;
  if (appeal_fault(id) || dialysis_fault(id) || dialysis_bed_fault(id) || id == FaultId::kStayClosingLink)
    return CaseRecords::kFinal;
  if (id == FaultId::kGuid3Self || id == FaultId::kGuid3Unknown || id == FaultId::kGuid3Later || extra_bed_fault(id))
    return CaseRecords::kLinking;
  const FieldSpoil* sp = field_spoil(id);
  return sp != nullptr ? sp->answered : CaseRecords::kAll;
}

void spoil_examination(CareCase& c, FaultId id) {
  switch (id) {
    case FaultId::kDispAgeOffCycle: {
      // 25 by years: the birthday kept, Feb 29 made the 28th.
      const xbase::Date b = c.person.birth;
      const int year = c.vipis.year() - 25;
      set_birth(c.person, xbase::Date::from_ymd(year, b.month(), std::min(b.day(), xbase::days_in_month(year, b.month()))));
      break;
    }
    case FaultId::kDispUnplanned: c.beds.back().specialty = kDispensaryUnplanned; break;
    case FaultId::kDispType2Result:
    case FaultId::kDispType3Result:
    case FaultId::kDispType4Result:
    case FaultId::kDispType7Result:
    case FaultId::kDispType10Level2:
    case FaultId::kDispSecondLevel: c.beds.back().specialty = other_exam_head(id)->code; break;
    // The first level of type 10 begins on the day of its concluding
    // examination, and no examination lies before the case: the whole
    // case on that day.
    case FaultId::kDispType10Result:
      c.beds.back().specialty = other_exam_head(id)->code;
      for (Bed& b : c.beds) b.beg = b.end = c.vipis;
      c.post = c.vipis;
      break;
    case FaultId::kNazNumber:
    case FaultId::kNazKind:
    case FaultId::kNazWorker:
    case FaultId::kNazMissing:
      for (const HealthResult& h : health_results())
        if (h.referrals) c.rslt = h.rslt;
      break;
    default: break;
  }
}

xbase::Date examination_birth(Prng& rng, xbase::Date end) {
  // Ages 21, 24 .. 39 and 40 .. 75 by years, one draw each.
  const int every_third = static_cast<int>(rng.between(0, 6 + 36 - 1));
  const int age = every_third < 7 ? 21 + 3 * every_third : 40 + (every_third - 7);
  const int year = end.year() - age;
  const int month = static_cast<int>(rng.between(1, 12));
  const int day = static_cast<int>(rng.between(1, xbase::days_in_month(year, month)));
  return xbase::Date::from_ymd(year, month, day);
}

void make_examination(Prng& rng, CareCase& c, xbase::Date last, std::uint32_t room) {
  // Three records at least; at most five, leaving no room too small for a case.
  std::uint32_t size = room;
  if (room > 5) {
    do size = static_cast<std::uint32_t>(rng.between(3, 5));
    while (room - size < kExamLeastRecords);
  }
  const int first_day = std::max(1, last.day() - static_cast<int>(rng.between(0, 6)));
  const xbase::Date start = xbase::Date::from_ymd(last.year(), last.month(), first_day);
  auto on = [](xbase::Date d, int specialty) {
    Bed b = make_bed(d, d, 0, false);
    b.specialty = specialty;
    return b;
  };
  c.beds.push_back(on(start, kDispensaryQuestionnaire));
  for (std::uint32_t t = 0; t + kExamLeastRecords < size; ++t) {
    const int span = last.julian() - start.julian();
    c.beds.push_back(on(xbase::add_days(start, static_cast<int>(rng.between(0, span))), 1603 + static_cast<int>(t)));
  }
  c.beds.push_back(on(last, kDispensaryTherapist));
  Bed head = make_bed(start, last, 0, true);
  head.specialty = kDispensaryHead;
  c.beds.push_back(head);
  c.post = start;
  c.vipis = last;
  c.rslt = health_results()[rng.below(health_results().size())].rslt;
}

}  // namespace lorgis::generator
