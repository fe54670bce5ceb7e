// Cases of care as the generator makes them before they become records: a
// patient, a diagnosis, a doctor and one record per visit, call or bed.
// Round-the-clock stays run over one to three beds (transfers inside the
// hospital), the last bed being the discharge bed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "generator/file_plan.h"
#include "generator/people.h"
#include "generator/prng.h"
#include "xbase/value.h"

namespace lorgis::generator {

struct Bed {
  xbase::Date beg, end;
  int bed_days = 0;
  bool discharge = true;
  std::string guid;  // GUID1 of the record
  std::string_view diagnosis;  // of a transfer bed; empty: the case's
  int specialty = 0;           // the record's own specialty; 0: the kind's
  xbase::Date next;            // the planned next visit (VISIT_NXT)
  int doctor = -1;             // the record's own doctor; -1: the case's
  // Set: the main record the record names (GUID2; empty, none) instead of
  // the case's usual link.
  std::optional<std::string> guid2;
  std::string guid3;  // the bed it names (GUID3)
  std::int64_t extra_tariff = 0;  // a dialysis service's additional tariff (TARIF_DOP), kopecks
  bool marked = false;            // the record a fault spoils (CaseRecords::kMarked)
  int ksg = 0;  // a bed's own billing group, paid by the bed itself; 0: the stay's
};

// A record from `beg` to `end` of the case's own diagnosis, specialty and doctor.
inline Bed make_bed(xbase::Date beg, xbase::Date end, int bed_days, bool discharge) {
  Bed b;
  b.beg = beg;
  b.end = end;
  b.bed_days = bed_days;
  b.discharge = discharge;
  return b;
}

// A newborn cared for under its representative's policy and document: the
// case's person is then the representative.
struct Newborn {
  int sex = 0;  // 0 female, 1 male
  xbase::Date birth;
  std::string code;  // NOVOR: sex (2 female, 1 male), birth DDMMYY, child of the birth 1-9
};

struct CareCase {
  Person person;
  std::optional<Newborn> newborn;
  std::string_view diagnosis;  // code page 866, "J06.9"
  int doctor = 0;              // index into the file's doctors
  xbase::Date post, vipis;     // the whole case
  std::vector<Bed> beds;       // one record each
  int call_start = 0;          // ambulance: minutes after midnight
  int call_minutes = 0;
  int crew = 0;  // ambulance crew number 1..31
  bool oncology = false;  // a cancer case (oncology_case.h)
  int rslt = 0;  // result of the case; 0: the kind's
  bool referred = false;  // its records name the referring МО
  // How its records link: to the closing bed (stays), to themselves (a
  // record stated as the main one of its case), or not at all.
  enum class Link : std::uint8_t { kUsual, kSelf, kNone } link = Link::kUsual;
  int appeal = 0;  // OBR_VIS of its summary record; its other records are visits (2)
  bool dialysis = false;  // a dialysis case: services, then the case record (dialysis_case.h)
  // A dental visit: its services (MEDUS_ID) and their units in hundredths
  // (UET); a child's visit says so (DET).
  std::string services;
  std::int64_t uet = 0;
  bool child = false;
};

// The next case of a file of that kind ending in the report month;
// `room` is the most records the case may take (>= 1).
CareCase make_case(Prng& rng, const KindProfile& kind, int year, int month, std::uint32_t room);

// Makes the case one of a newborn born a few days before admission (by
// the case number, so that the cases after it stay as they were), its
// person the representative.
void make_newborn(CareCase& c, std::uint32_t case_no);

// Gives a stay of one bed a transfer bed of one day before it (its
// identifier from `rng`); a stay of more beds stays as it is.
void split_stay(Prng& rng, CareCase& c);
// Gives a stay one-day transfer beds before its first bed until it has
// `beds` beds, each of another diagnosis than its neighbours.
void grow_stay(Prng& rng, CareCase& c, std::size_t beds);

// Moves every date of the case by `days`.
void shift_case(CareCase& c, int days);

// 32 upper-case hexadecimal digits.
std::string make_guid(Prng& rng);

}  // namespace lorgis::generator

namespace lorgis::generator {

// The diagnoses cases of a kind draw from (codes as records carry them).
std::vector<std::string_view> diagnoses_of(CareKind kind);
// The federal service of a paraclinic examination (VID_VME), a current
// code of the nomenclature V001.
inline constexpr std::string_view kParaclinicService = "A06.09.007";

}  // namespace lorgis::generator
