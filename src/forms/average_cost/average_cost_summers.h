// The row summers of the average-cost reports (forms 1 and 2): each adds
// the statement rows of one МО over the report months into the tallies
// of a report row, by the common rule: a month in which the МО is not
// financed through insurers is skipped when only the insured are asked
// for; rows with a treatment month (care of earlier periods) are skipped;
// each population slot that the run visits and that is on for the month
// is added when the financing filter takes the slot's financing key.
//
// Tallies are kept in hundredths, exactly: kopecks for sums, hundredths of
// units for counts (UET have two decimals, everything else none).
#pragma once

#include <cstdint>

#include "forms/road/report_choices.h"
#include "forms/road/report_context.h"
#include "platform/result.h"
#include "storage/workarea.h"

namespace lorgis::forms {

struct CostTallies {
  std::int64_t NV1 = 0, NV2 = 0, NV3 = 0, NV4 = 0, NV5 = 0, NV6 = 0;
  std::int64_t NV11 = 0, NV12 = 0, NV13 = 0;
  std::int64_t NS = 0;
  CostTallies& operator+=(const CostTallies& o);
};

// A tally as the number it stands for.
inline double tally(std::int64_t hundredths) { return static_cast<double>(hundredths) / 100.0; }

enum class CostSummer {
  kOutpatient,      // form 1: places 1, 2, 3
  kOutpatientDoc,   // form 2: the same of one speciality, feldsher rows only when asked
  kDayHospital,     // place 6, "Д" and "Н"
  kDental,          // place 7, "У"
  kRoundTheClock,   // places 5, 9, 15, "К"
  kReanimation,     // places 4, 14, "К"
  kDayStay,         // places 4, 5, 15, "Д"
};

// What the summers read. VED is on the order the form uses: order 1 (МО,
// month, place, insurer) for form 1, order 2 (МО, month, place,
// speciality) for form 2, which gives `speciality`.
struct SummerSource {
  storage::WorkArea& VED;
  storage::WorkArea* FNS = nullptr;  // contracts: is the МО financed through insurers in a month
  ReportContext& report;             // NBEG, NEND, APOP, NPOP1, NPOP2, LFIN, NSMOFIN
  const ReportChoices& choices;      // VIDFIN, FELD
  int year = 0;
  int speciality = 0;                // form 2
};

Status sum_rows(SummerSource& s, CostSummer summer, int mo, CostTallies& t);

}  // namespace lorgis::forms
