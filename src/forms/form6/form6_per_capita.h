// Form 6: the per-capita financing of an МО month. Which runs include it,
// which tariff types of TARPF are read for the month, and the sums they
// give with the month's per-capita counts (PCNT), each product brought to
// kopecks with _FROUND before it is added.
#pragma once

#include <string>
#include <vector>

#include "forms/form6/form6.h"
#include "forms/form6/form6_placement.h"
#include "import/sums_lookups.h"
#include "platform/result.h"
#include "storage/workarea.h"

namespace lorgis::forms {

// Whether the run includes per-capita financing for an МО that is (or is
// not) a fund-holder in the month.
bool per_capita_included(const Form6Setup& s, bool fund_holder);

// The TARPF types read for a month (0: not read): the main tariff and the
// additional ones A, B (programme 4 and 6, before 2014), C and D.
struct PerCapitaTypes {
  int main = 0, a = 0, b = 0, c = 0, d = 0;
  friend bool operator==(const PerCapitaTypes&, const PerCapitaTypes&) = default;
};
PerCapitaTypes per_capita_types(const Form6Setup& s, int month);

// The tariffs found on the first day of the month (0: none).
struct PerCapitaTariffs {
  double main = 0, a = 0, b = 0, c = 0, d = 0;
  bool any() const { return main != 0 || a != 0 || b != 0 || c != 0 || d != 0; }
};
Result<PerCapitaTariffs> read_per_capita_tariffs(storage::WorkArea& tarpf, const PerCapitaTypes& types, int mo,
                                                 int year, int month);

// The amounts of one count row (one insurer), and the tariffs a
// single-month row shows.
struct PerCapitaShare {
  PerCapitaAmounts amounts;
  Cents tariff = 0, tariff_a = 0, tariff_c = 0, tariff_d = 0;
};
PerCapitaShare per_capita_share(const Form6Setup& s, int month, const PerCapitaTariffs& t,
                                const import::PerCapitaRow& count);

// The financing key of a per-capita row: STR(COD_SMO) + "_2_" + STR(COD_SMO).
std::string per_capita_key(int insurer);

}  // namespace lorgis::forms
