// Tariff size of a hospital case: which share of the case cost is paid
// when a case is interrupted, short, or paid as a second case of the stay.
// The tables are in tariff_size_tables.h; the conditions a combination
// row may add in PARAM_EX: "{DRUG_MODE=n}", "{KSG_OPLAT=n}", "{sh9003}",
// "{-sh9003}".
//
// DEFSIZETAR gives the percent (0 when none) and the finding when no code
// or more than one fits. Its modes: 1 the record loop (writes SIZETAR_ID
// and PR), 2 the grouper, 3 and 4 the case splitter's cost of a bed in a
// diagnosis group (3) or in a case (4). The percent is the one of the size
// row valid on the case end, so that a change of the percent applies from
// its date on.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "import/check_kit.h"
#include "import/money/tariff_size_tables.h"
#include "xbase/value.h"

namespace lorgis::import {

// What the size rules read of the bed or record.
struct TariffSizeCase {
  int mode = 1;               // 1 record loop, 2 grouper, 3 and 4 case splitter
  int ksg = 0;                // the group tried
  int cod_prer = 0, rslt = 0; // interruption reason and result
  int stac_id = 0;            // hospital kind (FSTAC_ID)
  int bed_days = 0;
  int payment_kind = 0;       // KSG_OPLAT (the record's in mode 1, the one passed otherwise)
  std::uint32_t recno = 0;    // the bed (modes 3 and 4 name it)
  std::string guid1;
  // Facts of the record.
  int model_id = 0;
  xbase::Date date_end;       // DDATE_END
  bool hmp = false;           // high-tech record (LHMP)
  int detail = 0;             // 3: dialysis service
  bool has_tarif = true;      // TARIF not empty (mode 1 needs it)
  bool ksg_bed = false;       // bed paid by billing group (LKSG)
  int over_base = 0;
  int nvid = 0;               // file kind
  std::string treatment_month;  // YYYYMM
  int drug_mode = 0;          // see record_drug_mode
  std::string crit_ex, medus_id;
};

struct SizeChoice {
  std::string codes_text;     // codes, 2 wide, joined by " или "
  std::vector<int> codes;
  int drug_mode = 0;
  int payment_kind = 0;       // the payment kind the rows were matched with
};

struct TariffSizeResult {
  int percent = 0;
  int code = 0;               // SIZETAR_ID; 0 when none
  std::optional<Finding> finding;
};

// The size percent of a case and its SIZETAR_ID, or the finding when no size
// code or more than one fits.
TariffSizeResult DEFSIZETAR(const TariffSizeTables& t, const TariffSizeCase& c);
// The codes of the rows from `first` on with the result and interruption.
SizeChoice FDEFSIZETAR(const TariffSizeTables& t, const TariffSizeCase& c,
                       std::span<const SizeCombination* const> rows, std::size_t first, int rslt, int cod_prer);

// Drug mode of a record: the stated DRUG_MODE for cases ending before
// 2024-04; from then 0 unless the group's tags ask for it, and then from
// the drug-mode pairs of its services and criteria: 1 when any pair has 1,
// else 3, else 2, else 0.
int record_drug_mode(xbase::Date date_end, int stated, bool group_asks, std::span<const int> pair_modes);

}  // namespace lorgis::import

namespace lorgis::import {

// Mode 1 on the record under check: writes SIZETAR_ID and PR, or reports
// 616. A bed of a stay of several billing-group beds counts the bed days
// of its case, and its percent holds for the case's beds without a tariff.
Status derive_tariff_size(CheckArgs& a);

// The drug mode of the bed the record view stands on for the group, on
// the case end: the record's DRUG_MODE before 2024-04; from then 0 unless
// the group's tags ask for it, and then from the drug administration modes
// of NAT_ADD of the bed's services and criteria that the group's grouping
// rows name (the record under check has them from its additional
// attributes, another bed from its own NAT_ADD).
Result<int> size_drug_mode(CheckArgs& a, int ksg, xbase::Date date_end);

// The size question of the record under check, for a mode, a group and a
// payment kind: its interruption reason, result, hospital kind, bed days,
// drug mode and the record's facts.
Result<TariffSizeCase> record_size_case(CheckArgs& a, int mode, int ksg, int payment_kind);

}  // namespace lorgis::import
