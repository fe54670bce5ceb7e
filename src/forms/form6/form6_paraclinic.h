// Form 6 of paraclinic care: what a row of the paraclinic statement table
// PAR gives a population slot, the filters that differ from the statement
// rows', and the gathering by the settlements a territory serves
// (PPARTERLPU). The scan of an МО month (PSVODPAR) lives with the run,
// whose rows and keys it shares.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "forms/form6/form6.h"
#include "forms/form6/form6_placement.h"
#include "forms/road/report_run.h"
#include "platform/result.h"

namespace lorgis::forms {

class SlotReader;

// The purpose code (C 2, as PAR stores it) of the dialog's purpose among
// the paraclinic places of the year; 90, the COVID-19 RNA test, reads the
// rows of purpose 30 when `mapped`. A code the year's places do not list
// is written as the table stores codes ("7 ", "22").
std::string paraclinic_purpose_code(const app::AppSettings& settings, int vidpar, bool mapped);

// The directing unit: 0 the polyclinic (STACIONAR 0 or 3), 1 the hospital
// (1 or 2), 2 both.
bool paraclinic_directed_from(int vidlpu, int stacionar);

// The volume choice of the settlement gathering (no resubmission sign):
// 2 every row but civil contracts; otherwise OVER_MZ equal to the choice,
// or for choice 1 a resubmitted row when the no-resubmission flag is
// cleared.
bool paraclinic_volume_admits(int vidmz, int over_mz, bool resubmitted, bool no_resubmission);

// The values of one population slot of the PAR row the reader is on, with
// the row's sign: count, units, the sum and the indexed sum by programme
// (the sum times `coefficient` brought to kopecks when one is chosen,
// else SUM_K), or the federal and fund sums of programme 2. Nothing when
// the count or every sum is 0.
std::optional<ParaclinicSlot> paraclinic_slot(const SlotReader& r, int slot, int vidtar,
                                              std::optional<double> coefficient, int sign);

// PPARTERLPU: the paraclinic rows of the settlements the territory
// `territory` serves (SPIMNS by serving МО), month by month, one row per
// performing МО with the МО's territory as its settlement group; the sums
// as stored. PAR's order is restored.
struct SettlementGathering {
  ReportRun& run;
  const Form6Setup& setup;
  bool no_resubmission = true;
  int insurer = 0;          // the chosen insurer; 0 every insurer
  int value_columns = 0;
  int territory = 0;
};
Result<std::vector<Form6Row>> PPARTERLPU(SettlementGathering& g);

}  // namespace lorgis::forms
