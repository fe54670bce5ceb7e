// Small rules of statement rows that the import and the report forms share:
// the record class of a removal code, the volume rule, and the empty rows
// that separate groups of a report table.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "reports/report_generator.h"

namespace lorgis::import {

// OVER_MZ: the statement record class of a removal code DELETED.
//   0 -> 0 within the volume plan       5 -> 4 removed by the medical-economic control
//   3 -> 1 over the volume plan         7 -> 5 unpaid dispensary or examination case
// Any other code has no class: it would land on -1 or on another class's
// number, so such a record is refused (the record checks reject it first).
std::optional<int> OVER_MZ(int deleted);

// The volume choices of FCOUNT_VOL.
enum class VolumeChoice { kWithinPlan = 0, kOverPlan = 1, kAll = 2, kCivilContracts = 3 };

struct VolumeCount {
  bool volume = false;   // counts as volume
  bool treated = false;  // counts as a treated case
  friend bool operator==(const VolumeCount&, const VolumeCount&) = default;
};

// FCOUNT_VOL: whether a row of a kind of care (1 polyclinic, 2 hospital,
// 3 paraclinic, 4 ambulance), tariff kind, class, place and purpose counts
// for a volume choice. pr_nov, when given, lets a row resubmitted after a
// volume removal (2) count over the plan unless resubmissions are excluded.
VolumeCount FCOUNT_VOL(int kind, int tariff_kind, VolumeChoice choice, int over_mz, int place,
                       std::string_view purpose, std::optional<int> pr_nov = std::nullopt,
                       bool without_resubmissions = false);

// STREMPTYC: appends a row of n empty texts.
void STREMPTYC(std::vector<reports::Row>& rows, int n);
// STREMPTYN: appends a row of n zeros whose first k - 1 cells are empty texts.
void STREMPTYN(std::vector<reports::Row>& rows, int n, int k = 2);

}  // namespace lorgis::import
