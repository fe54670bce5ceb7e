// Cases of care before they become records: diagnoses by kind, identifiers,
// newborns, and stays split or grown over several beds.
#include "generator/cases.h"

#include <algorithm>

#include "generator/dental.h"
#include "generator/dispensary.h"
#include "xbase/dates.h"

namespace lorgis::generator {

namespace {

constexpr std::string_view kPolyclinicDiagnoses[] = {"J06.9", "I11.9", "K29.7", "M54.5", "E11.9", "J20.9", "H10.3"};
constexpr std::string_view kHospitalDiagnoses[] = {"I21.0", "J18.9", "K35.8", "I63.5", "K80.0", "I50.0"};
constexpr std::string_view kDayStayDiagnoses[] = {"I11.9", "M42.1", "E11.9", "K29.5", "I67.8"};
constexpr std::string_view kParaclinicDiagnoses[] = {"Z01.7", "R50.9", "E11.9", "D50.9"};
constexpr std::string_view kAmbulanceDiagnoses[] = {"I11.0", "J06.9", "S06.0", "R10.4", "T78.3"};
constexpr std::string_view kDispensaryDiagnoses[] = {kExamDiagnosis};
constexpr std::string_view kDentalDiagnoses[] = {"K02.1", "K04.0", "K05.1", "K03.6"};

template <std::size_t N>
std::vector<std::string_view> all(const std::string_view (&codes)[N]) {
  return {std::begin(codes), std::end(codes)};
}

std::string_view diagnosis(Prng& rng, CareKind kind) {
  switch (kind) {
    case CareKind::kPolyclinic: return rng.pick(kPolyclinicDiagnoses);
    case CareKind::kHospital: return rng.pick(kHospitalDiagnoses);
    case CareKind::kDayStay: return rng.pick(kDayStayDiagnoses);
    case CareKind::kParaclinic: return rng.pick(kParaclinicDiagnoses);
    case CareKind::kAmbulance: return rng.pick(kAmbulanceDiagnoses);
    case CareKind::kDispensary: return rng.pick(kDispensaryDiagnoses);
    case CareKind::kDental: return rng.pick(kDentalDiagnoses);
  }
  return kPolyclinicDiagnoses[0];
}

constexpr int kDoctors = 8;

// The hospital diagnosis `steps` places after `code` in the list.
std::string_view next_diagnosis(std::string_view code, int steps) {
  const std::size_t n = std::size(kHospitalDiagnoses);
  const std::size_t at = static_cast<std::size_t>(std::find(std::begin(kHospitalDiagnoses), std::end(kHospitalDiagnoses), code) -
                                                  std::begin(kHospitalDiagnoses));
  return kHospitalDiagnoses[(at + static_cast<std::size_t>(steps)) % n];
}

}  // namespace

std::vector<std::string_view> diagnoses_of(CareKind kind) {
  switch (kind) {
    case CareKind::kPolyclinic: return all(kPolyclinicDiagnoses);
    case CareKind::kHospital: return all(kHospitalDiagnoses);
    case CareKind::kDayStay: return all(kDayStayDiagnoses);
    case CareKind::kParaclinic: return all(kParaclinicDiagnoses);
    case CareKind::kAmbulance: return all(kAmbulanceDiagnoses);
    case CareKind::kDispensary: return all(kDispensaryDiagnoses);
    case CareKind::kDental: return all(kDentalDiagnoses);
  }
  return {};
}

std::string make_guid(Prng& rng) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string g(32, '0');
  std::uint64_t a = rng.next(), b = rng.next();
  for (int i = 0; i < 16; ++i) {
    g[static_cast<std::size_t>(i)] = kHex[(a >> (4 * i)) & 15];
    g[static_cast<std::size_t>(16 + i)] = kHex[(b >> (4 * i)) & 15];
  }
  return g;
}

CareCase make_case(Prng& rng, const KindProfile& kind, int year, int month, std::uint32_t room) {
  CareCase c;
  const int dim = xbase::days_in_month(year, month);
  const xbase::Date last = xbase::Date::from_ymd(year, month, static_cast<int>(rng.between(1, dim)));
  c.diagnosis = diagnosis(rng, kind.kind);
  c.doctor = static_cast<int>(rng.below(kDoctors));
  c.vipis = last;
  switch (kind.kind) {
    case CareKind::kHospital: {
      int beds = static_cast<int>(std::min<std::int64_t>(rng.between(1, 3), room));
      xbase::Date end = last;
      c.beds.resize(static_cast<std::size_t>(beds));
      for (int i = beds - 1; i >= 0; --i) {
        Bed& b = c.beds[static_cast<std::size_t>(i)];
        b.end = end;
        b.bed_days = static_cast<int>(rng.between(1, 7));
        b.beg = xbase::add_days(end, -b.bed_days);
        b.discharge = i == beds - 1;
        // A patient moves to another department for another condition;
        // two beds alike in specialty and diagnosis would be one bed.
        if (!b.discharge) b.diagnosis = next_diagnosis(c.diagnosis, beds - 1 - i);
        end = b.beg;
      }
      c.post = c.beds.front().beg;
      break;
    }
    case CareKind::kDayStay: {
      int days = static_cast<int>(rng.between(2, 14));
      c.post = xbase::add_days(last, -(days - 1));
      c.beds.push_back(make_bed(c.post, last, days, true));
      break;
    }
    case CareKind::kAmbulance:
      c.call_start = static_cast<int>(rng.between(0, 21 * 60));
      c.call_minutes = static_cast<int>(rng.between(20, 150));
      // Team codes holding both 4 and 2, and 8, 16, 24, are not used.
      c.crew = static_cast<int>(rng.between(1, 31));
      if ((c.crew & 6) == 6 || c.crew % 8 == 0) c.crew = 1 + c.crew % 4;
      c.post = last;
      c.beds.push_back(make_bed(last, last, 0, true));
      break;
    case CareKind::kDispensary:
      make_examination(rng, c, last, room);
      c.person = make_person(rng, c.post, examination_birth(rng, last));
      for (Bed& b : c.beds) b.guid = make_guid(rng);
      return c;
    default:
      c.post = last;
      c.beds.push_back(make_bed(last, last, 0, true));
      break;
  }
  c.person = make_person(rng, c.post);
  c.referred = referred(kind);
  for (Bed& b : c.beds) b.guid = make_guid(rng);
  if (kind.kind == CareKind::kDental) make_dental_visit(rng, c);
  return c;
}

void make_newborn(CareCase& c, std::uint32_t case_no) {
  Newborn n;
  n.sex = static_cast<int>(case_no % 2);
  n.birth = xbase::add_days(c.post, -static_cast<int>(1 + case_no % 20));
  const std::string d = xbase::dtos(n.birth);
  n.code = std::string(n.sex == 0 ? "2" : "1") + d.substr(6, 2) + d.substr(4, 2) + d.substr(2, 2) + "1";
  c.newborn = std::move(n);
}

void split_stay(Prng& rng, CareCase& c) {
  if (c.beds.size() == 1) grow_stay(rng, c, 2);
}

void grow_stay(Prng& rng, CareCase& c, std::size_t beds) {
  while (c.beds.size() < beds) {
    const xbase::Date admitted = c.beds.front().beg;
    Bed transfer = make_bed(xbase::add_days(admitted, -1), admitted, 1, false);
    transfer.diagnosis = next_diagnosis(c.diagnosis, static_cast<int>(c.beds.size()));
    transfer.guid = make_guid(rng);
    c.beds.insert(c.beds.begin(), std::move(transfer));
    c.post = c.beds.front().beg;
  }
}

void shift_case(CareCase& c, int days) {
  c.post = xbase::add_days(c.post, days);
  c.vipis = xbase::add_days(c.vipis, days);
  for (Bed& b : c.beds) {
    b.beg = xbase::add_days(b.beg, days);
    b.end = xbase::add_days(b.end, days);
  }
}

}  // namespace lorgis::generator
