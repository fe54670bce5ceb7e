// The settlement of a polyclinic certificate side: totals, rounding, other
// financing, surcharge, dental deduction, payable sums and debts.
#include "certificates/settlement/polyclinic_settlement.h"

#include <algorithm>
#include <cstdlib>

#include "certificates/engine/slots.h"

namespace lorgis::certificates {

namespace {

using namespace poly;
// Row 0 of a side is its total row and the financing rows start here, so every loop from kFirst
// does nothing when the side has only a total.
constexpr std::size_t kFirst = 1;

int year_of(const std::string& period) { return std::atoi(period.substr(0, 4).c_str()); }

// Adds the rows' sum to what the total row already holds instead of replacing it, so a second call
// for the same column counts the rows twice. A total row that does not hold the column is left
// alone.
void total_from_rows(CertSide& side, int k) {
  Fixed sum = 0;
  for (std::size_t i = kFirst; i < side.size(); ++i) sum += side[i].value_or_zero(k);
  if (side[0].holds(k)) side[0].column(k) += sum;
}

Fixed sum_columns(const CertRow& r, int from, int to) {
  Fixed s = 0;
  for (int k = from; k <= to; ++k) s += r.value_or_zero(k);
  return s;
}

// Row for a deduction or a moved sum: the wanted row, else G, else the last.
std::size_t row_or_largest(const CertSide& side, std::optional<std::size_t> wanted, const ReferenceRows& ref) {
  if (wanted) return *wanted;
  if (ref.largest) return *ref.largest;
  // With only the total row present this would be row 0 itself, so settle_polyclinic calls the
  // users of this fallback only when financing rows exist.
  return side.size() - 1;
}

// Fills the total row only; move_other_financing later puts the same sums into a financing row.
// With own_para the paraclinic column is rounded from the rows and sum_par is not used.
void other_financing(CertSide& side, const PolyclinicSettlement& in, const ReferenceRows& ref, bool own_para) {
  if (!in.other) return;
  CertRow& total = side[0];
  auto rounded = [&](Fixed v) { return in.decimals == 0 ? fround(v, 0) : v; };
  total[kMunicipal] = rounded(in.other->sum_mun);
  total[kHealthPost] = rounded(in.other->sum_zdrav);
  if (own_para)
    PROUNDCOL(side, kFirst, kParaclinic.k, ref, in.decimals);
  else
    total[kParaclinic] = rounded(in.other->sum_par);
}

// Must run before the rows' totals are formed, since those add up the columns filled here. The
// sums are added, so whatever the receiving row already has stays in it.
void move_other_financing(CertSide& side, const PolyclinicSettlement& in, const ReferenceRows& ref, bool own_para) {
  CertRow& total = side[0];
  // Periods are "YYYYMM" strings of equal length, so comparing them as text orders them by date.
  // From 201012 insurer53 is preferred; when it is absent the choice falls to insurer3, then to
  // the largest row, then to the last.
  const std::size_t to = row_or_largest(side, in.period >= "201012" && ref.insurer53 ? ref.insurer53 : ref.insurer3, ref);
  side[to][kMunicipal] += total[kMunicipal];
  side[to][kHealthPost] += total[kHealthPost];
  if (own_para) return;
  const std::size_t para_to = in.rules->paraclinic_to_largest(in.mo, in.period) ? row_or_largest(side, ref.largest, ref) : to;
  side[para_to][kParaclinic] += total[kParaclinic];
}

// Gives each row 5 % of its visit sums in whole roubles and puts the gap to the side's total on
// one receiving row. With a total of 100 and visit sums of 1234 and 700 the rows get 62 and 35,
// and the remaining 3 goes to the receiving row.
void distribute_surcharge(CertSide& side, const PolyclinicSettlement& in, const ReferenceRows& ref) {
  CertRow& total = side[0];
  if (in.period < "200904") {
    Fixed sum = 0;
    for (std::size_t i = kFirst; i < side.size(); ++i) {
      side[i][kSurcharge] = fround(mul_round(side[i].value_or_zero(kVisitSums.k), 50, 3), 0);
      sum += side[i][kSurcharge];
    }
    if (const Fixed diff = total[kSurcharge] - sum; diff != 0)
      side[receiving_row(side, kFirst, ref).value_or(side.size() - 1)][kSurcharge] += diff;
    // In these months the uninsured row took part in the split above. Clearing it afterwards
    // lowers the total too, whereas from 200904 the row is skipped in the split and the total
    // stays.
    if (!in.doplnoiden && ref.uninsured) {
      side[*ref.uninsured][kSurcharge] = 0;
      total[kSurcharge] = 0;
      for (std::size_t i = kFirst; i < side.size(); ++i) total[kSurcharge] += side[i][kSurcharge];
    }
    return;
  }
  // For these kinds PMETOD2013 can set the rows' surcharges from their executor sub-rows; the
  // split below would overwrite them.
  if (in.side == 2 && (in.vidatt == 2 || in.vidatt == 4)) return;
  Fixed sum = 0;
  for (std::size_t i = kFirst; i < side.size(); ++i) {
    if (ref.uninsured && i == *ref.uninsured) continue;
    side[i][kSurcharge] = fround(mul_round(side[i].value_or_zero(kVisitSums.k), 50, 3), 0);
    sum += side[i][kSurcharge];
  }
  if (const Fixed diff = total[kSurcharge] - sum; diff != 0)
    side[receiving_row(side, kFirst, ref, false).value_or(side.size() - 1)][kSurcharge] += diff;
}

// Needs kTotal and kSurcharge already set, and overwrites kToPay. The total row subtracts the
// dental deduction here; financing rows leave it to dental_deduction, which charges a single row.
void payable(CertRow& r, const std::string& period, bool with_dental) {
  r[kToPay] = r[kTotal] + r[kSurcharge] + r[kFundHolding] - (r[kMisuse] + r[kSocial] + r[kReimbursed] + r[kExpertControl]);
  if (with_dental) r[kToPay] -= r[kDentalDeduction];
  if (period >= "201201") r[kFinal] = r[kToPay] - r[kAdvance];
}

// Charges the total's deduction to one financing row. It must follow payable, which would
// otherwise overwrite the reduced kToPay. The total row is not changed.
void dental_deduction(CertSide& side, const PolyclinicSettlement& in, const ReferenceRows& ref) {
  CertRow& total = side[0];
  // The deduction is where the dental plan check put it: one column further
  // right before the layout gained a column, else the total row would keep
  // it and no financing row would pay less.
  const auto deduction = shifted_left(kMisuse, old_layout_shift(in.period));
  if (total[deduction] <= 0) return;
  std::optional<std::size_t> wanted;
  if (in.period >= "201101")
    wanted = ref.insurer53;
  else if (in.period >= "200712" &&
           !in.rules->dental_to_largest(in.mo, in.period))
    wanted = ref.insurer3;
  CertRow& r = side[row_or_largest(side, wanted, ref)];
  r[deduction] = total[deduction];
  r[kToPay] -= r[deduction];
  // payable set kFinal before the deduction, so it is taken again: 1000 to pay less a deduction of
  // 150 leaves 850, and with an advance of 200 the final sum is 650.
  if (in.period >= "201201") r[kFinal] = r[kToPay] - r[kAdvance];
}

// Sets what is left to pay against the previous debt. With 500 left and a debt of 200, 300 is
// settled; with 100 left and a debt of 250, 150 is carried over. Both results are also added up in
// the total row.
void debts(CertSide& side) {
  CertRow& total = side[0];
  for (std::size_t i = kFirst; i < side.size(); ++i) {
    CertRow& r = side[i];
    const Fixed d = r[kToPay] - r[kAdvance] - r[kFinal];
    if (d >= r[kPreviousDebt]) {
      r[kFinalWithDebt] = d - r[kPreviousDebt];
      total[kFinalWithDebt] += r[kFinalWithDebt];
    } else {
      r[kDebtCarried] = r[kPreviousDebt] >= 0 ? r[kPreviousDebt] - d : d - r[kPreviousDebt];
      total[kDebtCarried] += r[kDebtCarried];
    }
  }
}

// Before the layout gained a column its last one was the final settlement:
// the sum to pay less the advance (set after the debts, which read the
// column as partial fund-holding and find it empty in those months).
void old_final_settlement(CertSide& side, const std::string& period) {
  if (period >= "200706") return;
  // The loop includes row 0, so the total's final sum comes from its own columns and not from
  // adding up the rows.
  for (CertRow& r : side) r[kFinal] = r[kToPay] - r[kAdvance];
}

void working_totals(CertSide& side, const PolyclinicSettlement& in) {
  if (!side[0].has_working_slots()) return;
  for (int k : {33, 34, 35, 36, 37, 38, 40, 45}) total_from_rows(side, k);
  if (in.decimals == 0) {
    for (std::size_t i = kFirst; i < side.size(); ++i) {
      CertRow& r = side[i];
      if (!r.has_working_slots()) continue;
      for (auto s : {kVisitSums, kDaySums, kDentalSums}) r[s] = fround(r[s], 0);
      // Rounding the three parts separately can miss the statement sum: 333.4, 333.3 and 333.3
      // become 999 against 1000. The missing rouble goes to visits if they are not zero, else to
      // dental, else to day sums.
      const Fixed diff = r[kStatement] - (r[kVisitSums] + r[kDaySums] + r[kDentalSums]);
      if (diff == 0) continue;
      if (r[kVisitSums] != 0) r[kVisitSums] += diff;
      else if (r[kDentalSums] != 0) r[kDentalSums] += diff;
      else r[kDaySums] += diff;
    }
    // Summed only after the correction, so the totals agree with the adjusted rows.
    for (int k : {30, 31, 32}) total_from_rows(side, k);
    return;
  }
  for (int k : {30, 31, 32, 39, 44, 46, 47, 50}) total_from_rows(side, k);
  if (year_of(in.period) >= 2015) {
    for (int k = 51; k <= 56; ++k) total_from_rows(side, k);
    // The net is derived in each row, total included, from that row's own columns, so the total's
    // columns must be summed first.
    for (CertRow& r : side)
      if (r.has_working_slots()) r[kOverBaseNet] = r[kOverBaseSums] - r[kOverBaseDeductions];
    total_from_rows(side, 58);
    for (int k = 62; k <= 77; ++k) total_from_rows(side, k);
  }
}

}  // namespace

// Works in a fixed order: column totals, rounding, other financing and surcharge on the total row,
// the total's payable sum, then the split of those sums over the financing rows and their own
// payable sums. Dental deduction, debts and working totals come last because they read finished
// rows. in.rules must be set.
void settle_polyclinic(CertSide& side, const PolyclinicSettlement& in) {
  if (side.empty()) return;
  const int year = year_of(in.period);
  const int shift = old_layout_shift(in.period);
  // These row indexes are used to the end, so no row may be added or reordered in between.
  const ReferenceRows ref = reference_rows(side, kFirst, in.period, 2);
  // Deductions, advances and debts into the total row.
  std::vector<int> summed{16 - shift, 18, 20, 22, 59};
  if (in.period >= "200706") {
    for (int k : {13, 16, 17}) summed.push_back(k);
    if (in.period < "201201") summed.push_back(21);
  }
  // With a shift of 0, column 16 is listed twice from 200706 on, and total_from_rows would then
  // add it twice.
  std::sort(summed.begin(), summed.end());
  summed.erase(std::unique(summed.begin(), summed.end()), summed.end());
  for (int k : summed) total_from_rows(side, k);
  // Rounding of the sums to roubles.
  std::vector<int> rounded{2};
  if (year >= 2020) rounded.push_back(3);
  if (year >= 2013) rounded.push_back(5);
  for (int k : {6, 7, 8, 9, 10, 41, 42, 43}) rounded.push_back(k);
  for (int k : rounded) PROUNDCOL(side, kFirst, k, ref, in.decimals);
  const bool own_para = in.rules->own_paraclinic(in.mo, in.period);
  // For a given fund_holder value only one of the two sides qualifies, so the МО's other financing
  // is not counted on both.
  const bool other_applies = year < 2013 && in.pass == 1 && in.vidmz != 1 && in.vidatt != 4 &&
                             ((in.side == 1 && in.fund_holder) || (in.side == 2 && !in.fund_holder));
  if (other_applies) other_financing(side, in, ref, own_para);
  // Has to come before the total's payable sum, which includes the surcharge, and before
  // distribute_surcharge, which splits it.
  if (year < 2013 && in.surcharge) in.surcharge(side, ref);
  CertRow& total = side[0];
  total[kTotal] = sum_columns(total, 2, 10) + total.value_or_zero(kPerCapitaTotal.k);
  payable(total, in.period, true);
  if (year < 2013 && side.size() > kFirst) move_other_financing(side, in, ref, own_para);
  if (year < 2013 && in.pass == 1 && total.column(13 - shift) > 0 && side.size() > kFirst)
    distribute_surcharge(side, in, ref);
  for (std::size_t i = kFirst; i < side.size(); ++i) {
    CertRow& r = side[i];
    r[kTotal] += sum_columns(r, 2, 10) + r.value_or_zero(kPerCapitaTotal.k);
    payable(r, in.period, false);
    if (in.side != 2) continue;
    for (CertRow& sub : r.subrows) {
      // Sub-rows leave columns 3 to 5 out of their total and carry no advance or debt, so their
      // final sum equals the sum to pay.
      sub[kTotal] = sub[kStatement] + sum_columns(sub, 6, 10);
      sub[kToPay] = sub[kTotal] + sub[kSurcharge] - sub[kExpertControl];
      sub[kFinalWithDebt] = sub[kToPay];
    }
  }
  if (side.size() > kFirst) dental_deduction(side, in, ref);
  if (year < 2010) debts(side);
  old_final_settlement(side, in.period);
  working_totals(side, in);
}

}  // namespace lorgis::certificates
