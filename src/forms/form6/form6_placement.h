// Form 6: which columns of a row receive the values of one statement slot.
// Each kind of care has one small rule that returns the columns (numbers of
// the kind's full column set, as form6_columns builds it) with the value
// each receives; the caller adds them to the row. The values already carry
// the sign of the resubmission rule.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "forms/form6/form6.h"

namespace lorgis::forms {

// What the statement row is (the row and its specialty).
struct SlotFacts {
  int place = 0;
  std::string purpose = "  ";  // PURPOSE, compared by its first letter
  std::string purp7 = " ";     // PURP7
  int obr_vis = 0;             // 0 single visit, 1 appeal, 2 visit of an appeal
  std::string kval = " ";      // "Ф" paramedic
  std::string param_ex;        // the specialty's tags
  int speciality = 0;          // NPPDOCTOR
  int typed = 0;               // the specialty's adult (0) / child flag
  int detail = 0, disp_typ = 0, disp_level = 0;
  std::string pens = " ";
  int ksg_sluch = 0, hmp_id = 0, over_base = 0, fin_src = 0;
  bool date_tar = false, date_tar_d = false;
  int sp_spec = 0;
  bool appeal() const { return obr_vis == 1; }
  bool visit() const { return obr_vis != 1; }
  bool paramedic() const;
  bool purpose_is(std::string_view letter) const;
  bool tagged(std::string_view tag) const { return param_ex.find(tag) != std::string::npos; }
  // A dialysis row: services counted (DETAIL 3) or the specialty says "DIAL".
  bool dialysis() const { return detail == 3 || tagged("DIAL"); }
};

// The values of one slot, in hundredths.
struct SlotValues {
  Cents count = 0;      // visits, cases, calls (VISIT)
  Cents days = 0;       // days of a day stay
  Cents units = 0;      // UET_ALL
  Cents sum = 0;        // before indexing
  Cents indexed = 0;    // indexed sum
  Cents dial_days = 0;  // dialysis services (BED_DAY of DETAIL 3 rows)
  Cents dial_sum = 0;
  Cents sum_dop = 0;    // the dialysis additional tariff, when it is added
  Cents tar1_s = 0, tar2_s = 0;
  // Hospital.
  Cents cases = 0, bed_days = 0, stat_cases = 0, stat_bed_days = 0, care_days = 0;
  Cents care_sum = 0, care_indexed = 0;
  // Programme 2.
  Cents federal = 0, fund = 0;
};

struct Put {
  int column = 0;
  Cents value = 0;
  friend bool operator==(const Put&, const Put&) = default;
};
using Placement = std::vector<Put>;

// The dialysis sum of a row, with the additional dialysis tariff when it
// was set (DATE_TAR_D) and all care or over-base care is reported.
Cents dialysis_sum(const Form6Setup& s, const SlotFacts& f, const SlotValues& v);

// Adds every put of the placement to the row (zero puts add nothing).
void apply(Form6Row& row, const Placement& p);

// Kinds 1 and 16, programme other than 2.
Placement place_outpatient(const Form6Setup& s, const SlotFacts& f, const SlotValues& v);
// Kinds 1 and 16, programme 2 (modernisation).
Placement place_outpatient_modernisation(const SlotFacts& f, const SlotValues& v);
// Kinds 17, 18, 19 (units only for dental care, kind 18).
Placement place_volume_sums(const Form6Setup& s, const SlotFacts& f, const SlotValues& v);
// Kind 5: counts only.
Placement place_polyclinic_volumes(const SlotFacts& f, const SlotValues& v);
// Kind 11 and kind 12 (v.indexed is the sum they show).
Placement place_dispensary(const SlotFacts& f, const SlotValues& v);
Placement place_examinations(const SlotFacts& f, const SlotValues& v);
// Kind 2, every shape of its set.
Placement place_hospital(const Form6Setup& s, const SlotFacts& f, const SlotValues& v);
// Kind 15: group 1 (place 6) or group 2 (hospital rows with purpose "Д").
Placement place_day_stay(const Form6Setup& s, int group, const SlotFacts& f, const SlotValues& v);
// Kind 4 (v.sum is the call sum).
Placement place_ambulance(const Form6Setup& s, const SlotFacts& f, const SlotValues& v);

// Per-capita financing of an МО month, already multiplied out.
struct PerCapitaAmounts {
  Cents population = 0;
  Cents total = 0;  // the main sum with every additional one added
  Cents sum_a = 0, sum_c = 0, sum_d = 0;
  Cents extra_a = 0;  // tariff A x CNT of the extra financing in 2017 and 2018
};
Placement place_per_capita(const Form6Setup& s, const PerCapitaAmounts& a);

// Paraclinic: the block of the directing unit (STACIONAR 0 -> 1, 3 -> 2,
// 1 -> 3, 2 -> 4) and the first column of block 1..4 of a purpose.
int paraclinic_block(int stacionar);
int paraclinic_block_first(int purpose, int block);
// The examination codes of dialysis and tomography.
bool is_haemodialysis(std::string_view code);
bool is_peritoneal_dialysis(std::string_view code);
bool is_ct(std::string_view code);
bool is_mri(std::string_view code);

// One paraclinic slot: the directing unit, the examination, the values.
struct ParaclinicSlot {
  int stacionar = 0;
  std::string rsrch_id;
  Cents count = 0, units = 0, sum = 0, indexed = 0, federal = 0, fund = 0;
};
// GETMASPAR: the cells a paraclinic slot adds to its row, by purpose
// (dialysis, CT/MRI, the others) and programme, in the block of its
// directing unit and in the totals.
Placement GETMASPAR(int purpose, int vidtar, const ParaclinicSlot& p);

// GETMASKTCOMPL: CT and MRI by complexity (the examination's COMPLEXITY,
// or when 0 the ninth character of its code) into a table of two kinds of
// eight complexity pairs, their totals and the totals of both kinds. No
// view of the form lays this table out.
Placement GETMASKTCOMPL(int complexity, std::string_view code, Cents count, Cents sum);

}  // namespace lorgis::forms
