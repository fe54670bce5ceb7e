// FSUM, the population sum of a slot by kind of tariff, and the speciality
// list test.
#include "certificates/engine/statement_values.h"

#include "xbase/numbers.h"

namespace lorgis::certificates {

Fixed FSUM(int vidtar, const PopulationValues& p, int year) {
  if (vidtar == 8) return p.sum_b;
  Fixed m = p.sum_k;
  if (year == 2013 && vidtar == 4)
    m += p.sum_sngl;
  else if (vidtar == 7)
    m += p.sum_b;
  return m;
}

bool speciality_listed(int nppdoctor, const std::string& setting) {
  // NPPDOCTOR is four wide, so STR gives four characters.
  return setting.find(xbase::str(static_cast<double>(nppdoctor), 4)) != std::string::npos;
}

}  // namespace lorgis::certificates
