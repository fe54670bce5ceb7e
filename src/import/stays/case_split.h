// The case split of a hospital stay: its billing-group beds divided into
// payable cases, the bed that carries each case's payment chosen, and the
// case fields written back into the working copy.
//
//   PKSG_SLUCH   the split of one stay (called once per stay by the stay
//                history, stay_history.h)
//   PSLUCH_BED   the cases of the ordinary or the rehabilitation beds
//   FSUMKSG      the cost of a bed's group, used only to order beds
//
// Bed-group codes (AGRPBED) and case kinds:
//   0 ordinary, 1 rehabilitation after a bed of the same diagnosis,
//   2 pregnancy pathology before childbirth, 3 childbirth after it,
//   5 two oncological beds of one staged treatment, 6 oncological bed
//   before a port bed, 7 port bed, 8 drug bed after a port bed,
//   10 intensive-care bed of a "{REAN2=1}" group, 11 immunisation,
//   12 antimicrobial-therapy and 13 other additional-payment beds.
#pragma once

#include <vector>

#include "import/check_kit.h"
#include "import/stays/stay_rows.h"
#include "xbase/dates.h"

namespace lorgis::import {

struct SplitCase {
  std::vector<std::size_t> beds;  // indexes into the stay's billing-group rows
  int kind = 0;
};

// The cost of the group of the row's bed on the date d (mode 3: within
// its diagnosis group, 4: within its case), with the bed days, result,
// interruption reason and payment kind given; used only to order beds.
Result<double> FSUMKSG(CheckArgs& a, const KsgBedRow& row, xbase::Date d, int mode, int rslt, int cod_prer,
                       int stac_id, double bed_days, int ksg_oplat);

// Splits one stay's billing-group beds into cases and writes the case fields.
Status PKSG_SLUCH(CheckArgs& a, std::vector<KsgBedRow>& rows, xbase::Date stay_end, int stac_id);
// Adds to `cases` the cases of the given ordinary or rehabilitation beds.
Status PSLUCH_BED(CheckArgs& a, std::vector<SplitCase>& cases, std::vector<KsgBedRow>& rows,
                  const std::vector<std::size_t>& beds, int kind, xbase::Date stay_end, int stac_id);

}  // namespace lorgis::import
