// Form 6: the coefficient chosen for the run (territorial, tariff or
// reanimation part) per place of the kind group, looked up once per МО
// month and kept in a table keyed by place (and, for places 5 and 15 from
// July 2011, by the purpose "К" or "Д").
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/app_settings.h"
#include "app/coefficients.h"
#include "platform/result.h"

namespace lorgis::forms {

class Form6Coefficients {
 public:
  // Looks up every place of the group for the МО and month; VIDKOEF 0
  // leaves the table empty (sums as stored).
  Status load(app::CoefficientTables& t, const app::AppSettings& settings, int year, int mo, int month,
              const std::vector<app::PlaceOfCare>& places, int vidkoef);
  // The coefficient of a place for a row's purpose; 1 when none was loaded.
  double of(int place, std::string_view purpose) const;
  // Whether a place keeps separate coefficients for "К" and "Д" in the period.
  static bool by_purpose(int place, std::string_view yyyymm);
  void set(int place, char letter, double value) { table_[{place, letter}] = value; }

 private:
  std::map<std::pair<int, char>, double> table_;  // purpose letter ' ' when not by purpose
  std::string period_;
};

// The part of the coefficient the run chose (1 territorial, 2 tariff, 3 reanimation).
double chosen_part(const app::KoefParts& parts, int vidkoef);

}  // namespace lorgis::forms
