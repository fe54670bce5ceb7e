// The money rules of form 10 on its printed parts: the fund-holder's debt
// split, the final sums, the paraclinic debt and the carry of debts.
#include "certificates/form10/form10_debts.h"

#include <algorithm>

namespace lorgis::certificates {

namespace {

// Writing to a column the row does not have yet grows the row with zeros, so k must not be
// negative. Growing can move the storage: a reference from an earlier call on the same row must
// not be used after a call with a larger k.
Fixed& at(PrintedRow& r, int k) {
  const auto i = static_cast<std::size_t>(k);
  if (r.v.size() <= i) r.v.resize(i + 1, 0);
  return r.v[i];
}
// Reads without growing the row: a column past the end counts as 0.
Fixed get(const PrintedRow& r, int k) {
  const auto i = static_cast<std::size_t>(k);
  return i < r.v.size() ? r.v[i] : 0;
}

// Sets column k of a financing row and keeps the total row in step.
void set(PrintedPart& part, std::size_t row, int k, Fixed value) {
  // The total moves by the difference, so the old cell must be read before it is overwritten. With
  // a total of 100 and a cell going from 30 to 50, the total becomes 120.
  Fixed& cell = at(part[row], k);
  at(part[0], k) += value - cell;
  cell = value;
}
// Goes through set(), so the total row moves by the same amount.
void add(PrintedPart& part, std::size_t row, int k, Fixed value) { set(part, row, k, get(part[row], k) + value); }

// Rebuilds the total from the financing rows, for columns written with at(), which leaves row 0
// behind. The part must have its total row.
void resum(PrintedPart& part, int k) {
  Fixed sum = 0;
  for (std::size_t i = 1; i < part.size(); ++i) sum += get(part[i], k);
  at(part[0], k) = sum;
}

// Skips the total row. With duplicate keys the first row wins; the pointer is good until the
// part's rows are moved.
const PrintedRow* find_key(const PrintedPart& part, std::string_view key) {
  for (std::size_t i = 1; i < part.size(); ++i)
    if (part[i].key == key) return &part[i];
  return nullptr;
}

}  // namespace

void fund_holder_split(PrintedPart& part, int width) {
  const int h10 = width + 10, h11 = width + 11;
  for (std::size_t i = 1; i < part.size(); ++i) {
    const PrintedRow& r = part[i];
    // Taken as copies before the writes below, which change the same row that r refers to.
    const Fixed b = get(r, 11) + get(r, 14), repaid = get(r, 34), previous = get(r, 46);
    if (b < 0) {
      set(part, i, 50, -b);
      // With B = -100, R = 130 and P = 50, c50 is 100, W+10 is min(130, 100) = 100, and the 30
      // left over goes to W+11 because P can absorb it.
      if (repaid > 0) {
        set(part, i, h10, std::min(repaid, get(part[i], 50)));
        if (previous > 0 && repaid - get(part[i], h10) > 0)
          set(part, i, h11, std::min(repaid - get(part[i], h10), previous));
      }
    } else if (previous > 0) {
      set(part, i, 51, std::min(b, previous));
      // With B = 40, R = 80 and P = 100, c51 is 40 and W+11 is min(80, 60) = 60. At B = 0 nothing
      // comes from the base, and the whole P is open to the repayment.
      if (repaid > 0 && previous - get(part[i], 51) > 0) set(part, i, h11, std::min(repaid, previous - get(part[i], 51)));
    }
  }
}

void PDOLG_FD(PrintedPart& part, int width, int year, int month) {
  if (part.empty()) return;
  // The loop includes row 0, so the totals of the three columns follow. It must run before c47 is
  // derived from c38 below, and a second call would add c50 again.
  if (get(part[0], 50) != 0)
    for (PrintedRow& r : part)
      for (int k : {16, 28, 38}) at(r, k) += get(r, 50);
  for (std::size_t i = 1; i < part.size(); ++i) {
    PrintedRow& r = part[i];
    at(r, 47) = get(r, 38) - get(r, 51);
    at(r, 48) = get(r, 46) + get(r, 50) - get(r, 51);
    const bool no_debt =
        year == 2015 && ((r.key == "52_2_52" && month == 5) || (r.key == "59_2_59" && month == 8));
    // c47 was computed above from the unadjusted c51 and keeps that value; the corrections below
    // do not go back to it.
    if (!no_debt) continue;
    if (get(r, 34) > 0) {
      add(part, i, 50, -get(r, width + 10));
      add(part, i, 51, get(r, width + 11));
    }
    at(r, 48) = 0;
  }
  // c47 and c48 were written with at(), so their totals are rebuilt. c50 and c51 were changed
  // through add(), which has already moved theirs.
  resum(part, 47);
  resum(part, 48);
}

void PDOLG_PAR(PrintedPart& part, int year) {
  if (part.empty()) return;
  // The total row decides first: if it shows neither sign of a debt, the rows are not looked at
  // and c32 stays as it was.
  if (!(get(part[0], 18) < 0 || get(part[0], 29) != 0)) return;
  // The total restarts at 0 and set() then adds each row's change, which counts on the rows' own
  // c32 being 0 on entry.
  at(part[0], 32) = 0;
  for (std::size_t i = 1; i < part.size(); ++i) {
    const PrintedRow& r = part[i];
    if (!(get(r, 18) < 0 || get(r, 29) != 0)) continue;
    // Slot 42 is the first hidden slot of the 36 columns: the polyclinic's
    // base per-capita sum.
    Fixed available = get(r, 2) + get(r, 3) + get(r, 4) + get(r, 14) - (get(r, 33) - get(r, 42)) - get(r, 34) +
                      get(r, 18);
    if (year < 2016) available += get(r, 5);
    const Fixed debt = get(r, 29);
    // With V = 60 and Q = 100, c32 becomes 40 and c30 falls by 60. A negative V is carried too: V
    // = -20 and Q = 0 give c32 = 20 and raise c30 by 20.
    if (available >= debt) {
      add(part, i, 30, -debt);
    } else {
      set(part, i, 32, debt - available);
      add(part, i, 30, -available);
    }
  }
}

void carry_debt(PrintedPart& accumulated, const PrintedPart& month, const DebtColumns& c) {
  for (std::size_t i = 1; i < accumulated.size(); ++i) {
    PrintedRow& r = accumulated[i];
    const PrintedRow* m = find_key(month, r.key);
    if (!m) continue;
    // If month 1 has previous 50 and carried 30, and month 2 has previous 30 and carried 20, the
    // added row holds 80 and 50; 80 - 50 + 20 restores the 50. This must come before the next line
    // overwrites the accumulated carried debt.
    at(r, c.previous) = get(r, c.previous) - get(r, c.carried) + get(*m, c.carried);
    at(r, c.carried) = get(*m, c.carried);
  }
  resum(accumulated, c.previous);
  resum(accumulated, c.carried);
}

void settle_debt(PrintedPart& part1, const PrintedPart& part3, const DebtColumns& c) {
  if (part3.empty() || get(part3[0], c.previous) == 0) return;
  for (std::size_t i = 1; i < part1.size(); ++i) {
    const PrintedRow* p3 = find_key(part3, part1[i].key);
    // A row that part 3 lacks gets 0, so whatever part 1 held in this column is replaced.
    at(part1[i], c.previous) = p3 ? get(*p3, c.previous) : 0;
  }
  resum(part1, c.previous);
  for (std::size_t i = 1; i < part1.size(); ++i) {
    PrintedRow& r = part1[i];
    const Fixed base = get(r, c.base), debt = get(r, c.previous), total = get(r, c.total);
    // A final_sum of 0 means there is no such column; without the test, column 0 would be
    // overwritten.
    if (c.final_sum > 0) at(r, c.final_sum) = c.final_from_total ? get(r, c.final_sum) - total : 0;
    if (base >= debt) {
      if (c.final_sum > 0) at(r, c.final_sum) += total - debt;
    } else {
      // With total 200, base 120 and debt 150, the final sum gains 200 - 120 = 80 and 30 is
      // carried.
      if (c.final_sum > 0) at(r, c.final_sum) += total - base;
      // Compares with >= where PDOLG_FD uses ==, because c.month is the end of the report and may
      // lie after the month in which the contract stopped carrying debt.
      const bool no_debt = c.year == 2015 && ((r.key == "52_2_52" && c.month >= 5) || (r.key == "59_2_59" && c.month >= 8));
      at(r, c.carried) = no_debt ? 0 : debt - base;
    }
  }
  resum(part1, c.carried);
  if (c.final_sum > 0) resum(part1, c.final_sum);
}

}  // namespace lorgis::certificates
