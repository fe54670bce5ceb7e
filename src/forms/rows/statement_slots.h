// The two population slots of a statement row and how to read them.
//
// A row of VED (and of the other-territory table, same layout) or of PAR
// holds its values twice: slot 1 for the working population, slot 2 for
// the non-working population (or everybody, outside the population split).
// The slot-1 field of a value has a name of its own, not always the plain
// name with "1" appended (SUM1_K, VISIT_STA1, SUMV21, TAR1_S1, ...), so the
// names come from this one table; the care sums SUMMA_CARE and SUM_CARE_K
// exist in slot 2 only and read 0 in slot 1.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "storage/workarea.h"

namespace lorgis::forms {

// The values of a statement row that come in population slots.
enum class SlotValue {
  kSmofin,      // financing key (text)
  kVisit,       // visits, cases, calls, examinations
  kBedDay,      // bed-days, procedures, services
  kBedStat,     // statistical bed-days
  kBedCare,     // care bed-days
  kVisitStat,   // statistical cases
  kUetAll,      // units of labour
  kSumma,       // sum without indexation
  kSumK,        // sum with indexation
  kSumv2,       // sum of the whole dispensary case or episode
  kSummaFf,     // modernisation: federal sum
  kSummaTf,     // modernisation: fund sum
  kSumSngl,     // single-channel financing
  kSumB,        // additional financing of the territorial programme
  kSumDop,      // additional dialysis tariff
  kTar1S,       // additional tariff 1
  kTar2S,       // additional tariff 2
  kSummaCare,   // care sum (slot 2 only)
  kSumCareK,    // care sum with coefficients (slot 2 only)
};
inline constexpr int kSlotValueCount = 19;

// The working and the non-working (or all) population.
inline constexpr int kWorkingSlot = 1;
inline constexpr int kPlainSlot = 2;

// The field of a value in a slot (1 or 2); empty when the value has no
// field in that slot.
std::string_view slot_field(SlotValue value, int slot);

// Which table kind holds the value at all: VED and the other-territory
// table hold every value, PAR only the paraclinic ones.
enum class StatementKind { kStatements, kParaclinic };
bool held_by(SlotValue value, StatementKind kind);

// Reads the values of the current row of a statement area. The field
// positions are found once, when the reader is made for the area; a value
// the table lacks reads 0 (or empty text).
class SlotReader {
 public:
  explicit SlotReader(storage::WorkArea& area);

  storage::WorkArea& area() const { return *area_; }
  double num(SlotValue value, int slot) const;
  // Money in kopecks (hundredths, rounded half away from zero).
  std::int64_t kopecks(SlotValue value, int slot) const;
  // The financing key of the slot, as stored.
  std::string smofin(int slot) const;

 private:
  storage::WorkArea* area_;
  std::array<std::array<int, 2>, kSlotValueCount> fields_{};  // field position per value and slot, -1 none
};

// The tag test on DOC->PARAM_EX of the speciality DOC is positioned on
// (by the statement row's relation), the plain containment of the import's
// has_tag: "DIAL" holds for "{DIAL=1}" and "{DIAL=2}" alike; false when
// DOC is not open.
bool speciality_has_tag(storage::WorkArea* doc, std::string_view tag);

}  // namespace lorgis::forms
