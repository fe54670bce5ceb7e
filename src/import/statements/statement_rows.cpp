// The statement-row rules the import and the report forms share: OVER_MZ, the
// volume count FCOUNT_VOL and the empty separator rows.
#include "import/statement_rows.h"

#include <algorithm>

#include "text/cp866.h"

namespace lorgis::import {

// A code outside these four gives no value rather than class 0, so the caller has to handle the
// empty result.
std::optional<int> OVER_MZ(int deleted) {
  switch (deleted) {
    case 0: return 0;
    case 3: return 1;
    case 5: return 4;
    case 7: return 5;
    default: return std::nullopt;
  }
}

VolumeCount FCOUNT_VOL(int kind, int tariff_kind, VolumeChoice choice, int over_mz, int place,
                       std::string_view purpose, std::optional<int> pr_nov, bool without_resubmissions) {
  VolumeCount c{true, false};
  if (choice == VolumeChoice::kCivilContracts) return {over_mz == 3, false};
  if (over_mz == 3) return {false, false};
  const bool plan_choice = choice == VolumeChoice::kWithinPlan || choice == VolumeChoice::kOverPlan;
  // The choice is compared with OVER_MZ by number, so the enum values must stay equal to the class
  // codes.
  const int wanted = static_cast<int>(choice);
  if ((kind == 1 || kind == 4) && plan_choice) c.volume = over_mz == wanted;
  if (kind == 2) {
    const std::string_view round_the_clock = "К"_cp;
    c.treated = place != 14 && purpose.substr(0, 1) == round_the_clock && tariff_kind != 2 && tariff_kind != 6 &&
                tariff_kind != 8;
    if (plan_choice) {
      // OVER_MZ 2 is split between the two choices: within the plan it counts as volume but not as
      // treated, over the plan the other way round.
      if (over_mz == 2) {
        if (choice == VolumeChoice::kOverPlan)
          c.volume = false;
        else
          c.treated = false;
      } else if (over_mz != wanted) {
        c = {false, false};
      }
    }
  }
  // Runs last because it overrides the result above: with PR_NOV 2 an over-plan row that gave no
  // volume counts in both.
  if (choice == VolumeChoice::kOverPlan && !c.volume && pr_nov && *pr_nov == 2 && !without_resubmissions)
    c = {true, true};
  return c;
}

void STREMPTYC(std::vector<reports::Row>& rows, int n) {
  rows.emplace_back(static_cast<std::size_t>(std::max(n, 0)), xbase::Value(std::string()));
}

// The first k - 1 cells are empty text and the rest zeros: n = 5, k = 3 gives two texts and three
// zeros. A negative n gives a row without cells.
void STREMPTYN(std::vector<reports::Row>& rows, int n, int k) {
  reports::Row row(static_cast<std::size_t>(std::max(n, 0)), xbase::Value(0.0));
  for (int i = 0; i < k - 1 && i < n; ++i) row[static_cast<std::size_t>(i)] = xbase::Value(std::string());
  rows.push_back(std::move(row));
}

}  // namespace lorgis::import
