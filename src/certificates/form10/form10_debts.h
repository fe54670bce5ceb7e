// The money rules of form 10 after the mapping: the fund-holder's split of
// the month's debt and its repayment, the final sums with the debt, the
// paraclinic debt of the combined report and the carry of debts over the
// months of a report. They work on the printed parts: row 0 is the total
// row, the others the financing rows with their keys.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "certificates/engine/amounts.h"

namespace lorgis::certificates {

struct PrintedRow {
  std::string name;
  std::string key;
  std::vector<Fixed> v;  // v[k] column k; hidden slots after W+5
  std::string territory;        // W+1 of an МО row
  int other_mo = 0;             // W+1 of an executor sub-row
  std::string financing_text;   // W+4
  std::vector<PrintedRow> subrows;  // W+3, on the other side of a fund-holder report
};
using PrintedPart = std::vector<PrintedRow>;  // [0] the total row

// The fund-holder split of the polyclinic's part 3 (width W, 72): base
// B = c11 + c14 (the executors' sums are negative), repayment R = c34,
// previous debt P = c46. A shortfall becomes the month's debt (c50) and
// the repayment is set against it (W+10) and then against the previous
// debt (W+11); a surplus repays the previous debt (c51) and the rest of
// the repayment goes to W+11. The total row follows every change.
void fund_holder_split(PrintedPart& part, int width);

// PDOLG_FD on one part of the polyclinic (width W): the month's debt is
// added to what is paid (c16, c28, c38), then every financing row gets its
// final sum c47 = c38 - c51 and its carried debt c48 = c46 + c50 - c51.
// Two contracts of 2015 ("52_2_52" in month 5, "59_2_59" in month 8)
// carry no debt: their repayment is taken back out of the month's debt and
// into the repaid debt, and c48 is 0.
void PDOLG_FD(PrintedPart& part, int width, int year, int month);

// PDOLG_PAR on part rows of the combined report of all kinds of care
// (width 36): a row whose paraclinic sums are negative (c18) or that
// carries a paraclinic debt Q (c29) pays Q out of what is available V;
// the rest of the debt is carried in c32.
void PDOLG_PAR(PrintedPart& part, int year);

// The columns of the debt carry: previous debt, carried debt, final sum
// (0: none), base and total columns for the last month.
struct DebtColumns {
  int previous = 46, carried = 48, final_sum = 47, base = 11, total = 38;
  // The final sum starts from itself less the total (the combined report,
  // whose final column already holds the other kinds of care), else from 0.
  bool final_from_total = false;
  // The month of the report's end: in 2015 two contracts carry no debt
  // from their months on.
  int year = 0, month = 0;
};

// After a month later than the first was added into the accumulator's
// part 3: each row the month has keeps the previous debt of the first
// month and takes the month's carried debt.
void carry_debt(PrintedPart& accumulated, const PrintedPart& month, const DebtColumns& c);

// In the last month: part 1 takes the previous debt of part 3 and pays it
// out of its base sum; what the base cannot pay is carried.
void settle_debt(PrintedPart& part1, const PrintedPart& part3, const DebtColumns& c);

}  // namespace lorgis::certificates
