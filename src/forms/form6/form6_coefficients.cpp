// Form 6: the coefficient the run chose, per place (and purpose), looked up
// once per МО month.
#include "forms/form6/form6_coefficients.h"

#include "text/cp866.h"
#include "xbase/numbers.h"

namespace lorgis::forms {

namespace {
// The letters are single CP866 bytes, so they can be compared with the first byte of a row's
// purpose.
const char kTreated = "К"_cp[0];
const char kDay = "Д"_cp[0];
}  // namespace

double chosen_part(const app::KoefParts& parts, int vidkoef) {
  switch (vidkoef) {
    case 1: return parts.territorial;
    case 2: return parts.tariff;
    case 3: return parts.reanimation;
    default: return 1;
  }
}

bool Form6Coefficients::by_purpose(int place, std::string_view yyyymm) {
  // Comparing as text works because both sides are six digits, year first: "201106" sorts before
  // "201107".
  return (place == 5 || place == 15) && yyyymm >= "201107";
}

Status Form6Coefficients::load(app::CoefficientTables& t, const app::AppSettings& settings, int year, int mo,
                               int month, const std::vector<app::PlaceOfCare>& places, int vidkoef) {
  table_.clear();
  // The month is padded to two digits to keep that form.
  period_ = std::to_string(year) + xbase::strzero(month, 2, 0);
  // The table is already cleared, so of() answers 1 for every place.
  if (vidkoef == 0) return ok_status();
  for (const app::PlaceOfCare& p : places) {
    const bool split = by_purpose(p.code, period_);
    for (char letter : split ? std::string{kTreated, kDay} : std::string{' '}) {
      // The lookup is given the letter padded to two characters, while the table is keyed by the
      // letter alone.
      const std::string purpose = std::string(1, letter) + " ";
      auto parts = app::GETKOEF_PARTS(t, settings, year, mo, month, p.code, purpose);
      if (!parts) return parts.take_error();
      table_[{p.code, letter}] = chosen_part(*parts, vidkoef);
    }
  }
  return ok_status();
}

double Form6Coefficients::of(int place, std::string_view purpose) const {
  char letter = ' ';
  // A purpose other than "К", an empty one included, takes the coefficient of "Д".
  if (by_purpose(place, period_)) letter = !purpose.empty() && purpose[0] == kTreated ? kTreated : kDay;
  auto it = table_.find({place, letter});
  return it == table_.end() ? 1.0 : it->second;
}

}  // namespace lorgis::forms
