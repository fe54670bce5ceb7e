// Makes an appeal (its summary record and visits) and spoils one for a fault.
#include "generator/appeal_case.h"

#include <algorithm>

#include "generator/cases.h"
#include "xbase/dates.h"

namespace lorgis::generator {

namespace {

// Another polyclinic diagnosis of another heading.
std::string_view other_diagnosis(std::string_view code) {
  for (std::string_view d : diagnoses_of(CareKind::kPolyclinic))
    if (d.substr(0, 3) != code.substr(0, 3)) return d;
  return code;
}

Bed visit(xbase::Date day, std::string guid) {
  Bed b = make_bed(day, day, 0, false);
  b.guid = std::move(guid);
  return b;
}

}  // namespace

bool appeal_fault(FaultId id) {
  switch (id) {
    case FaultId::kAppealVisitGap:
    case FaultId::kAppealNextVisit:
    case FaultId::kAppealDiagnosisPair:
    case FaultId::kAppealOneVisit:
    case FaultId::kAppealLastVisit:
    case FaultId::kAppealDiagnosis:
    case FaultId::kAppealSummaryNext:
    case FaultId::kAppealSummaryBegin:
    case FaultId::kAppealSummaryEnd:
    case FaultId::kAppealSummaryLink:
    case FaultId::kAppealSummaryUnlinked:
    case FaultId::kAppealVisitResult: return true;
    default: return false;
  }
}

void make_appeal(Prng& rng, CareCase& c) {
  xbase::Date last = c.vipis;
  if (last.day() == 1) last = xbase::add_days(last, 1);
  const xbase::Date first = xbase::add_days(last, -rng.between(1, std::min(last.day() - 1, 10)));
  std::string summary = c.beds.front().guid;
  c.beds.clear();
  c.beds.push_back(visit(first, make_guid(rng)));
  c.beds.push_back(visit(last, make_guid(rng)));
  c.beds.front().next = last;
  c.beds.push_back(make_bed(first, last, 0, true));
  c.beds.back().guid = std::move(summary);
  c.post = first;
  c.vipis = last;
  c.appeal = 1;
  c.link = CareCase::Link::kUsual;
}

void spoil_appeal(CareCase& c, FaultId id, int doctors) {
  Bed &first = c.beds[0], &second = c.beds[1], &summary = c.beds.back();
  switch (id) {
    case FaultId::kAppealVisitGap:
      // The next visit more than three months after the first.
      first.beg = first.end = xbase::add_days(xbase::add_months(second.end, -3), -1);
      c.post = summary.beg = first.end;
      break;
    case FaultId::kAppealNextVisit: first.next = xbase::add_days(second.end, 1); break;
    case FaultId::kAppealDiagnosisPair: second.diagnosis = other_diagnosis(c.diagnosis); break;
    case FaultId::kAppealOneVisit:
      c.beds.erase(c.beds.begin());
      c.post = c.beds.back().beg = c.beds.front().end;
      break;
    case FaultId::kAppealLastVisit: second.doctor = (c.doctor + 1) % doctors; break;
    case FaultId::kAppealDiagnosis: first.diagnosis = second.diagnosis = other_diagnosis(c.diagnosis); break;
    case FaultId::kAppealSummaryNext: summary.next = second.end; break;
    case FaultId::kAppealSummaryBegin: summary.beg = xbase::add_days(first.end, 1); break;
    case FaultId::kAppealSummaryEnd: summary.end = xbase::add_days(second.end, -1); break;
    case FaultId::kAppealSummaryLink: summary.guid2 = first.guid; break;
    case FaultId::kAppealSummaryUnlinked: summary.guid2 = ""; break;
    // The first visit states a result (field_spoil), answered on it.
    case FaultId::kAppealVisitResult: first.marked = true; break;
    default: break;
  }
}

}  // namespace lorgis::generator
