// The row filters and values that the statement reports (forms 4 and 6,
// the МО month report) apply to a statement row, written once. Each takes
// the current row of a statement area (VED, the other-territory table or
// PAR) and the choice it filters by; where the forms differ the difference
// is a parameter.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "forms/rows/statement_slots.h"
#include "import/statement_rows.h"
#include "storage/workarea.h"

namespace lorgis::forms {

// Specialities whose rows have no in-patient values from 2014.
inline constexpr int kSpecialityLeftOut1 = 1242;
inline constexpr int kSpecialityLeftOut2 = 1503;
bool speciality_left_out(int speciality, int year);

// The volume rule: FCOUNT_VOL over the row's OVER_MZ, PLACE, PURPOSE and
// PR_NOV. `kind` is the place group (1 outpatient, 2 hospital, 3
// paraclinic, 4 ambulance); `without_resubmissions` is the
// no-resubmission flag (set unless the question cleared it).
import::VolumeCount volume_flags(storage::WorkArea& row, int kind, int tariff_kind, int VIDMZ,
                                 bool without_resubmissions = true, bool with_pr_nov = true);

// The resubmission rule of a row (PR_NOV 2): whether it counts and with
// which sign (+1, or -1 for a row counted over the plan after "Учитывать"
// in a month other than the first). `resubmitted_default` is the
// no-resubmission flag: true unless the question was answered "Да".
std::optional<int> resubmission_sign(storage::WorkArea& row, int VIDMZ, bool resubmitted_default, int month,
                                     int NBEG, int NEND);

// The report kind by DATE_LECH: 1 care of the period (empty), 2 care of
// earlier periods (filled), 3 all.
bool report_kind_admits(storage::WorkArea& row, int VIDOTH);

// The tariff-payment kind VIDPF. Outpatient and hospital rows by MUT_FD
// (0: 0 or 3; 1: 1; 3: 1 and attached to the МО itself; 4: 1 and attached
// elsewhere; 2 all); ambulance rows by DATE_TAR and the speciality's tags
// (3 per-capita: no DATE_TAR; 0 per call; 8 with "TLT"; 9 with "EVAC").
bool payment_kind_admits(storage::WorkArea& row, storage::WorkArea* doc, int VIDPF, bool ambulance);

// The kind of care by financing source VIDSTAC (high-tech = HMP_ID with
// DETAIL 0; over-base = OVER_BASE with DETAIL other than 3): 0 all; 1
// neither and FIN_SRC 0; 2 high-tech; 3 over-base or a DATE_TAR_D; 4 not
// over-base; 5 HMP_ID 0 and OVER_BASE 0; 6 FIN_SRC 1; 7 HMP_ID and FIN_SRC
// other than 2; 8 HMP_ID and FIN_SRC 2; 9 FIN_SRC 2.
bool care_source_admits(storage::WorkArea& row, int VIDSTAC);
bool high_tech_row(storage::WorkArea& row);
bool over_base_row(storage::WorkArea& row);

// Rows that only count with the extra financing included: FIN_SRC 3, or
// OVER_BASE 2 and above outside service rows.
bool needs_extra_financing(storage::WorkArea& row);

// The reanimation stay length VIDLONG_R: 0 and 12 all; 10 and 13 any stay;
// 11 none; others LONG_R equal to the code.
bool stay_length_admits(storage::WorkArea& row, int VIDLONG_R);

// The modernisation programme (VIDTAR 2) reads places 1-2 outside the
// hospital and purpose "К" in it.
bool modernisation_admits(storage::WorkArea& row, bool hospital);

// Leaves out patients of other regions and address-less ones: CODCITY
// must begin with the home region and not be the region as a whole (the
// home region followed by six zeros).
bool home_region_admits(storage::WorkArea& row, std::string_view home_region);

// The values of an outpatient row and slot, before the form places them.
struct OutpatientValues {
  std::int64_t count = 0;     // VISIT (0 for service rows)
  std::int64_t services = 0;  // BED_DAY of service rows (DETAIL 3)
  std::int64_t sum = 0;       // without indexation, kopecks
};
// `episodes_by_case`: episode records (OBR_VIS 1) without DATE_TAR also
// take the case sum (form 4); otherwise only their visits (OBR_VIS 2) do and
// episode records take no sum (form 6).
OutpatientValues outpatient_values(const SlotReader& r, int slot, int VIDTAR, bool episodes_by_case);
// Whether an outpatient slot has something to add, by year.
bool outpatient_counts(storage::WorkArea& row, const OutpatientValues& v, int year, int VIDTAR);

// The values of an in-patient row and slot.
struct InpatientValues {
  std::int64_t count = 0, bed_days = 0, services = 0;
  std::int64_t stat_count = 0, stat_days = 0;
  std::int64_t care_days = 0, care_sum = 0;
  std::int64_t sum = 0;          // without indexation, kopecks
  std::int64_t indexed_sum = 0;  // SUM_SNGL (VIDTAR 4) or SUM_B (VIDTAR 7); else 0
};
// By programme VIDTAR with the volume and care flags of the volume rule;
// nothing from 2014 for the specialities left out.
InpatientValues inpatient_values(const SlotReader& r, int slot, int VIDTAR, const import::VolumeCount& flags,
                                 int year);
bool inpatient_counts(const InpatientValues& v, int VIDTAR);

}  // namespace lorgis::forms
