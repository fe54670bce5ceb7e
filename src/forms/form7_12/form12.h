// Form 12, volumes of care by financing key: for each МО its volumes of
// care in the report months, split by the financing keys of its statement
// rows, with each key's share of the МО's volume.
//
// Here: the summing of one МО's statement rows (both population slots,
// whatever the dialog chose), the rows of the two views (by МО, then key;
// by key, then МО) and their columns. The form's run (SVOD12) puts them
// into the report output.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "platform/result.h"
#include "reports/column_set.h"
#include "storage/workarea.h"

namespace lorgis::forms {

// The kinds of care form 12 offers.
enum class VolumeKind { kPolyclinic = 1, kHospital = 2, kParaclinic = 3 };

// The pairs of a kind: polyclinic four (visits in the polyclinic and at
// home, day-hospital cases, home-hospital cases, dental visits), hospital
// two (round-the-clock treated, day-stay days); paraclinic sums nothing.
int volume_pairs(VolumeKind kind);

using Volumes = std::array<double, 4>;

// The volumes of one financing key of an МО.
struct KeyVolumes {
  std::string key;   // the financing key as stored, right-trimmed ("-1" unidentified)
  std::string text;  // its readable form (SEEKSMOFIN)
  Volumes values{};
};

// The volumes of one МО; `keys` in the order met.
struct MoVolumes {
  int code = 0;
  std::string name;
  int territory_code = 0;
  std::string territory;
  Volumes values{};
  std::vector<KeyVolumes> keys;
  bool empty() const { return keys.empty(); }
};

// What the summing reads: the statements VED of the year (order 1: МО,
// month, place, insurer), the contracts FNS (is the МО financed through
// insurers in a month), the places of the kind of care with their purposes.
struct VolumeSource {
  storage::WorkArea& VED;
  storage::WorkArea& FNS;
  int year = 0;
  int month_from = 1, month_to = 12;
  const std::vector<app::PlaceOfCare>& places;  // APLACE1 of the kind
};

// Sums the МО's rows into `mo` (its code set by the caller). VED keeps its
// position and order; nothing is written.
Status sum_volumes(VolumeSource& src, VolumeKind kind, MoVolumes& mo);

// Key rows in the order the views list them: the unidentified key "-1"
// first, then by upper-case text.
void sort_keys(MoVolumes& mo);

// The rows of the view by МО: per МО (with a territory heading when
// `whole_list`, LTER) an empty row, the МО row (numbers, share 100 where a
// value is non-zero) and its key rows as text (shares of the МО's value).
std::vector<reports::Row> volume_rows_by_mo(const std::vector<MoVolumes>& mos, VolumeKind kind, bool whole_list);
// The rows of the view by key: per key a heading, (territory headings when
// `whole_list`), then per МО its name and its shares right-aligned in 7.
std::vector<reports::Row> volume_rows_by_key(const std::vector<MoVolumes>& mos, VolumeKind kind, bool whole_list);

// The columns of the two views.
reports::ColumnSet volume_columns_by_mo(VolumeKind kind);
reports::ColumnSet volume_columns_by_key(VolumeKind kind);

// "Объемы по поликлинике " or "Объемы по стационару " + title + the breakdown.
std::string volume_title(VolumeKind kind, const std::string& title, bool by_key);
// The no-data message of the kind.
std::string volume_no_data(VolumeKind kind, const std::string& title);

}  // namespace lorgis::forms
