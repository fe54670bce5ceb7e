// Dialysis cases and dialysis beds with their service records, and how the
// faults of each spoil them.
#include "generator/dialysis_case.h"

#include <algorithm>

#include "generator/cases.h"
#include "xbase/dates.h"

namespace lorgis::generator {

namespace {

// A service from `beg` to `end`, a procedure every second day.
Bed service(xbase::Date beg, xbase::Date end, std::string guid) {
  const int days = static_cast<int>(end.julian() - beg.julian()) + 1;
  Bed b = make_bed(beg, end, std::max(1, days / 2), false);
  b.specialty = kDialysisServiceSpecialty;
  b.extra_tariff = kDialysisExtraTariff;
  b.guid = std::move(guid);
  return b;
}

int procedures(const CareCase& c) {
  int n = 0;
  for (const Bed& b : c.beds)
    if (!b.discharge) n += b.bed_days;
  return n;
}

}  // namespace

bool dialysis_fault(FaultId id) {
  switch (id) {
    case FaultId::kDialysisNoServices:
    case FaultId::kDialysisCountSum:
    case FaultId::kDialysisServiceEarly:
    case FaultId::kDialysisServiceLate:
    case FaultId::kDialysisOtherDoctor:
    case FaultId::kDialysisPostDate:
    case FaultId::kDialysisDischargeDate:
    case FaultId::kDialysisServiceCount:
    case FaultId::kDialysisExtraTariff:
    case FaultId::kDialysisExtraMissing: return true;
    default: return false;
  }
}

// Makes `c` two services, `first` to `mid` and the day after to `last`,
// then the case record (its identifier the case's) counting their
// procedures.
void services_then_case(Prng& rng, CareCase& c, xbase::Date first, xbase::Date mid, xbase::Date last, int case_specialty,
                        int service_specialty, std::int64_t extra_tariff) {
  std::string own = c.beds.back().guid;
  c.beds.clear();
  c.beds.push_back(service(first, mid, make_guid(rng)));
  c.beds.push_back(service(xbase::add_days(mid, 1), last, make_guid(rng)));
  for (Bed& b : c.beds) {
    b.specialty = service_specialty;
    b.extra_tariff = extra_tariff;
  }
  Bed head = make_bed(first, last, 0, true);
  head.specialty = case_specialty;
  head.guid = std::move(own);
  c.beds.push_back(std::move(head));
  c.beds.back().bed_days = procedures(c);
  c.post = first;
  c.vipis = last;
  c.diagnosis = kDialysisDiagnosis;
  c.dialysis = true;
  c.link = CareCase::Link::kUsual;
}

void make_dialysis(Prng& rng, CareCase& c) {
  xbase::Date last = c.vipis;
  if (last.day() < 4) last = xbase::Date::from_ymd(last.year(), last.month(), 4);
  // Four to twenty days inside the month.
  const int span = static_cast<int>(rng.between(4, std::min(20, last.day())));
  const xbase::Date first = xbase::add_days(last, -(span - 1));
  const xbase::Date mid = xbase::add_days(first, span / 2 - 1);
  services_then_case(rng, c, first, mid, last, kDialysisCaseSpecialty, kDialysisServiceSpecialty, kDialysisExtraTariff);
}

void make_dialysis_bed(Prng& rng, CareCase& c) {
  xbase::Date last = c.vipis;
  if (last.day() < 10) last = xbase::Date::from_ymd(last.year(), last.month(), 10);
  const xbase::Date first = xbase::add_days(last, -9);
  services_then_case(rng, c, first, xbase::add_days(first, 4), last, kDialysisBedSpecialty, kDialysisBedServiceSpecialty,
                     0);
}

bool dialysis_bed_fault(FaultId id) {
  switch (id) {
    case FaultId::kDialysisBedNoServices:
    case FaultId::kDialysisBedCountSum:
    case FaultId::kDialysisBedOtherDoctor:
    case FaultId::kDialysisBedProcedures:
    case FaultId::kDialysisBedSelf:
    case FaultId::kDialysisBedService:
    case FaultId::kDialysisBedUnknown:
    case FaultId::kDialysisBedUnlinked:
    case FaultId::kDialysisBedTransfer:
    case FaultId::kDialysisBedNamesService: return true;
    default: return false;
  }
}

void spoil_dialysis_bed(CareCase& c, FaultId id, int doctors) {
  Bed &first = c.beds[0], &second = c.beds[1], &bed = c.beds.back();
  switch (id) {
    case FaultId::kDialysisBedNoServices: c.beds.erase(c.beds.begin(), c.beds.end() - 1); return;
    case FaultId::kDialysisBedCountSum: bed.bed_days += 1; break;
    case FaultId::kDialysisBedOtherDoctor: first.doctor = second.doctor = (c.doctor + 1) % doctors; break;
    case FaultId::kDialysisBedProcedures:
      // Five days allow three; the bed's ten days allow the six of both.
      second.bed_days = 4;
      second.marked = true;
      bed.bed_days = procedures(c);
      break;
    case FaultId::kDialysisBedSelf:
      second.guid3 = second.guid;
      second.marked = true;
      break;
    case FaultId::kDialysisBedService:
      second.guid3 = first.guid;
      second.marked = true;
      break;
    case FaultId::kDialysisBedUnknown:
      second.guid3 = "00000000000000000000000000000002";
      second.marked = true;
      break;
    // The field spoils of these faults write the marked service.
    case FaultId::kDialysisBedUnlinked:
      second.marked = true;
      bed.bed_days -= second.bed_days;
      return;
    case FaultId::kDialysisBedTransfer: second.marked = true; break;
    case FaultId::kDialysisBedNamesService: bed.guid3 = first.guid; break;
    default: break;
  }
  // The bed counts the procedures of the services still naming it.
  if (!second.guid3.empty()) bed.bed_days -= second.bed_days;
}

void spoil_dialysis(CareCase& c, FaultId id, int doctors) {
  Bed &first = c.beds[0], &second = c.beds[1], &head = c.beds.back();
  switch (id) {
    case FaultId::kDialysisNoServices:
      c.beds.erase(c.beds.begin(), c.beds.end() - 1);
      break;
    case FaultId::kDialysisCountSum: head.bed_days += 1; break;
    case FaultId::kDialysisServiceEarly: first.beg = xbase::add_days(head.beg, -1); break;
    case FaultId::kDialysisServiceLate: second.end = xbase::add_days(head.end, 1); break;
    case FaultId::kDialysisOtherDoctor: first.doctor = second.doctor = (c.doctor + 1) % doctors; break;
    // Every record is admitted a day after the case begins, or discharged
    // the day before it ends, so that the services still agree with it.
    case FaultId::kDialysisPostDate: c.post = xbase::add_days(head.beg, 1); break;
    case FaultId::kDialysisDischargeDate: c.vipis = xbase::add_days(head.end, -1); break;
    case FaultId::kDialysisServiceCount:
      second.bed_days = static_cast<int>(second.end.julian() - second.beg.julian()) + 2;
      second.marked = true;
      head.bed_days = procedures(c);
      break;
    case FaultId::kDialysisExtraTariff:
      second.extra_tariff = kDialysisExtraTariff + 100;
      second.marked = true;
      break;
    case FaultId::kDialysisExtraMissing:
      second.extra_tariff = 0;
      second.marked = true;
      break;
    default: break;
  }
}

}  // namespace lorgis::generator
