// The dental services of the catalogue and the dental visits of adults and
// children.
#include "generator/dental.h"

#include <algorithm>

#include "app/packed_text_numbers.h"
#include "generator/cases.h"
#include "text/cp866.h"
#include "xbase/dates.h"

namespace lorgis::generator {

namespace {

// Unit values in hundredths, as the tags give them.
constexpr std::int64_t kVisitUnits = 150;
constexpr std::int64_t kFillingAdultUnits = 225, kFillingChildUnits = 175;

}  // namespace

const std::vector<DentalService>& dental_services() {
  static const std::vector<DentalService> services = {
      {"B01.065.007", "Прием (осмотр, консультация) врача-стоматолога повторный"_cp, "{UET=1.5}"},
      {"A16.07.002.010", "Восстановление зуба пломбой"_cp, "{UET0=2.25}{UET1=1.75}"},
  };
  return services;
}

void make_dental_visit(Prng& rng, CareCase& c) {
  const bool adult = app::FCALAGE(c.person.birth, c.vipis) >= 18;
  const std::int64_t visits = rng.between(1, 2);
  c.services = std::string(dental_services()[0].code) + (visits == 2 ? "~2" : "");
  c.uet = kVisitUnits * visits;
  if (rng.below(2) == 0) {
    c.services += "_" + std::string(dental_services()[1].code);
    c.uet += adult ? kFillingAdultUnits : kFillingChildUnits;
  }
}

void make_child_dental_visit(CareCase& c) {
  // 16 years on the visit day; the passport of a person of 14 and older
  // stays right.
  const xbase::Date b = c.person.birth;
  const int year = c.vipis.year() - 16;
  set_birth(c.person, xbase::Date::from_ymd(year, b.month(), std::min(b.day(), xbase::days_in_month(year, b.month()))));
  c.services = std::string(dental_services()[0].code) + "~2";
  c.uet = 2 * kVisitUnits;
  c.child = true;
  for (Bed& bed : c.beds) bed.specialty = kDentalChildSpecialty;
}

}  // namespace lorgis::generator
