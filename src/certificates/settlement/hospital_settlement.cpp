// The settlement of a hospital certificate side by the layout of its rows:
// totals, municipal order, lowered coefficient, rounding, payable sums, debts.
#include "certificates/settlement/hospital_settlement.h"

#include <cstdlib>

#include "certificates/engine/financing_order.h"
#include "certificates/engine/slots.h"

namespace lorgis::certificates {

namespace {

using namespace hospA;
// Rows 0 to 2 are the total, the counted patients and the municipal order; financing rows start
// here.
constexpr std::size_t kFirst = 3;

int year_of(const std::string& period) { return std::atoi(period.substr(0, 4).c_str()); }

Fixed rows_sum(const CertSide& side, int k) {
  Fixed s = 0;
  for (std::size_t i = kFirst; i < side.size(); ++i) s += side[i].value_or_zero(k);
  return s;
}

Fixed span_sum(const CertRow& r, int from, int to) {
  Fixed s = 0;
  for (int k = from; k <= to; ++k) s += r.value_or_zero(k);
  return s;
}

// Keeps a column's rows equal to its total after rounding: rows of 33, 33 and 33 under a total of
// 100 leave 1, which goes to the receiving row or, when none is found, to the last one. Without
// financing rows the difference is dropped.
void put_difference(CertSide& side, const ReferenceRows& ref, int k, Fixed diff) {
  if (diff == 0 || side.size() <= kFirst) return;
  side[receiving_row(side, kFirst, ref).value_or(side.size() - 1)].column(k) += diff;
}

void municipal_order(CertSide& side, const HospitalSettlement& in) {
  if (!in.order || in.vidmz == 1 || in.vidmz == 3 || in.pass != 1) return;
  if (!((in.side == 1 && in.fund_holder) || (in.side == 2 && !in.fund_holder))) return;
  CertRow& r = side[2];
  const MunicipalOrder& o = *in.order;
  // Newborn and oncology patients have slots of their own and are added back for the patients'
  // total: 100 with 10 newborn and 5 oncology is stored as 85, 10 and 5.
  r[kPatients] = o.patients - o.newborn - o.oncology;
  r[kNewborn] = o.newborn;
  r[kOncology] = o.oncology;
  r[kCareDays] = o.care_days;
  r[kReanimation] = o.reanimation_days;
  r[kDayPatients] = o.day_hospital_days;
}

// Until 2017 the sums are slots 10 to 13, with 16 to 20 added on top; from 2018 they are slots 10
// to 15 and nothing is added.
void executor_rows(CertRow& row, int year) {
  for (CertRow& sub : row.subrows) {
    sub[kPatientsTotal] = sub[kPatients] + sub[kNewborn] + sub[kOncology];
    if (year < 2018) {
      sub[kS14] = span_sum(sub, 10, 13);
      sub[kWithParaclinic] = sub[kS14] + span_sum(sub, 16, 20);
    } else {
      sub[kS17] = span_sum(sub, 10, 15);
      sub[kWithParaclinic] = sub[kS17];
    }
    sub[kTotal] = sub[kWithParaclinic] - sub[kExpertControl];
  }
}


// Needs slot 15 already rounded and the patients of rows 1 and 2 in place. With 80 ordered and 100
// counted the share is 0.8, so a slot 15 of 1000 gives a lowered sum of 200.
void lowered_coefficient(CertSide& side, const HospitalSettlement& in, const ReferenceRows& ref) {
  const Fixed counted = side[1][kPatients], ordered = side[2][kPatients];
  if (!in.lowered_coefficient || in.pass != 1 || in.period >= "200901" || ordered == 0 || counted <= ordered) return;
  CertRow& total = side[0];
  total[kLoweredShare] = div_round(ordered, counted, 3);
  auto lowered = [&](const CertRow& r) { return r[kS15] - fround(mul_round(r[kS15], total[kLoweredShare], 3), 0); };
  total[kLoweredSum] = lowered(total);
  Fixed sum = 0;
  // Each row is rounded by itself, so the rows may miss the total's lowered sum; the difference is
  // placed on one of them.
  for (std::size_t i = kFirst; i < side.size(); ++i) sum += side[i][kLoweredSum] = lowered(side[i]);
  put_difference(side, ref, kLoweredSum.k, total[kLoweredSum] - sum);
}

// Rows without working slots have no sum to pay, and settle_debt then takes it as 0.
void payable(CertRow& r, int year) {
  r[kWithParaclinic] = year < 2018 ? r[kS14] + span_sum(r, 16, 20) : r[kS17];
  r[kTotal] = r[kWithParaclinic] - span_sum(r, 23, 27) + r[kExtraFinancing];
  if (r.has_working_slots()) r[kToPay] = r[kTotal] - r[kAdvance] - r[kExtraFinancing2];
}

void debts(CertSide& side) {
  CertRow& total = side[0];
  for (std::size_t i = kFirst; i < side.size(); ++i) {
    CertRow& r = side[i];
    settle_debt(r);
    total[kFinalWithDebt] += r[kFinalWithDebt];
    total[kDebtCarried] += r[kDebtCarried];
  }
}

// The order of steps matters: the municipal order feeds the lowered coefficient, rounding comes
// before the payable sums, and the debts need the sum to pay. Several slots are added to, so
// settle a side once.
void settle_group_a(CertSide& side, const HospitalSettlement& in) {
  const int year = year_of(in.period);
  CertRow& total = side[0];
  // Chosen before any rounding, so that all columns of the side use the same reference rows.
  const ReferenceRows ref = reference_rows(side, kFirst, in.period, reference_column(Layout::kHospitalA, year));
  municipal_order(side, in);
  for (int k : {24, 25, 26, 27, 28, 30, 31, 32}) total.column(k) += rows_sum(side, k);
  if (in.side == 2)
    for (std::size_t i = kFirst; i < side.size(); ++i) executor_rows(side[i], year);
  PROUNDCOL(side, kFirst, year < 2018 ? 14 : 17, ref, in.decimals);
  if (year < 2016)
    for (int k = 16; k <= 20; ++k) PROUNDCOL(side, kFirst, k, ref, in.decimals);
  if (year >= 2015 && total.has_working_slots())
    for (int k : {46, 47, 48}) PROUNDCOL(side, kFirst, k, ref, 2);
  if (year < 2010) {
    // The total comes from the collector and not from the rows, so the rounded rows are fitted to
    // it below.
    total[kS15] = fround(in.collector, 0);
    Fixed sum = 0;
    for (std::size_t i = kFirst; i < side.size(); ++i) sum += side[i][kS15] = fround(side[i][kS15], 0);
    put_difference(side, ref, kS15.k, total[kS15] - sum);
  }
  for (auto s : {kPatients, kNewborn, kOncology, kDayPatients, kDayBedDays, kCareDays, kReanimation})
    total[s] = side[1][s];
  total[kPatientSums] += in.collector;
  // Must follow the copy from row 1, or the total row would add up old counts.
  for (std::size_t r = 0; r < 3; ++r) side[r][kPatientsTotal] = side[r][kPatients] + side[r][kNewborn] + side[r][kOncology];
  if (in.decimals == 0) round_hospital_sums(total, true);
  lowered_coefficient(side, in, ref);
  payable(total, year);
  for (std::size_t i = kFirst; i < side.size(); ++i) payable(side[i], year);
  if (year < 2010) debts(side);
  for (int k = 2; k <= 9; ++k) total.column(k) = side[1].column(k);
  const int last = year < 2018 ? 13 : 16;
  // Cleared and rebuilt from the financing rows after their rounding, so these slots of the total
  // equal the sum of the rows.
  for (int k = 10; k <= last; ++k) total.column(k) = 0;
  for (std::size_t i = kFirst; i < side.size(); ++i) {
    CertRow& r = side[i];
    r[kPatientsTotal] += r[kPatients] + r[kNewborn] + r[kOncology];
    if (in.decimals == 0) round_hospital_sums(r, false);
    for (int k = 10; k <= last; ++k) total.column(k) += r.column(k);
  }
  if (in.filter == 0 && year < 2020 && total.has_working_slots()) {
    total[kOverBaseDeductions] = rows_sum(side, kOverBaseDeductions.k);
    // Rows 1 and 2 hold counts and not money, so they are passed over.
    for (std::size_t i = 0; i < side.size(); ++i)
      if (i == 0 || i >= kFirst) side[i][kOverBaseNet] = side[i][kOverBaseSums] - side[i][kOverBaseDeductions];
  }
}

// Deductions of the total are summed from the financing rows first, because the total then goes
// through the same formula as they do. Its paid columns must already be filled.
template <Layout L>
void settle_net(CertSide& side, Slot<L> deductions, Slot<L> to_pay, std::initializer_list<int> paid) {
  CertRow& total = side[0];
  total[deductions] = rows_sum(side, deductions.k);
  for (std::size_t i = 0; i < side.size(); ++i) {
    if (i != 0 && i < kFirst) continue;
    CertRow& r = side[i];
    Fixed sum = 0;
    for (int k : paid) sum += r.column(k);
    r[to_pay] = sum - r[deductions];
  }
}

}  // namespace

// Rounds slots 10..13 of a row and gives the difference to the statement
// total slot 14 with the largest-slot order of row 1, else on
// the patients' sums or, without them, on slot 13.
void round_hospital_sums(CertRow& r, bool to_largest_slot) {
  // Slots of 10.4, 20.4, 30.4 and 0 under a slot 14 of 61 round to 60, leaving 1. In the first
  // mode slot 13 is 0 and cannot take it, so slot 11 becomes 21; in the second, slot 10 becomes
  // 11.
  for (int k = 10; k <= 13; ++k) r.column(k) = fround(r.column(k), 0);
  const Fixed diff = r[kS14] - span_sum(r, 10, 13);
  if (diff == 0) return;
  if (to_largest_slot) {
    if (r[kS13] >= diff) r[kS13] += diff;
    else if (r[kCareSums] >= diff) r[kCareSums] += diff;
    else r[kPatientSums] += diff;
  } else {
    if (r[kPatientSums] != 0) r[kPatientSums] += diff;
    else r[kS13] += diff;
  }
}

// To pay 100 with a debt of 30 gives a final sum of 70; 30 with a debt of 100 carries 70; -20 with
// a debt of 30 carries 50. The carried debt is added to, so a second call would double it.
void settle_debt(CertRow& r) {
  const Fixed pay = r.value_or_zero(kToPay.k);
  if (pay > 0) {
    if (pay >= r[kPreviousDebt]) r[kFinalWithDebt] = pay - r[kPreviousDebt];
    else r[kDebtCarried] += r[kPreviousDebt] - pay;
  } else {
    r[kDebtCarried] += -pay + r[kPreviousDebt];
  }
}

void settle_hospital(CertSide& side, const HospitalSettlement& in) {
  // The settlements index rows 1 and 2 without a check of their own, so a shorter side is left
  // alone.
  if (side.size() < kFirst) return;
  // Row 0 decides for the whole side; a side of another layout stays unchanged.
  switch (side[0].layout) {
    case Layout::kHospitalA: settle_group_a(side, in); break;
    case Layout::kHospitalB: settle_net(side, hospB::kDeductions, hospB::kToPay, {3, 5}); break;
    case Layout::kHospitalC:
      settle_net(side, hospC::kDeductions, hospC::kToPay, {3, 5, 7, 9, 11, 13, 16, 18});
      break;
    default: break;
  }
}

}  // namespace lorgis::certificates
