// Order and reference rows of a certificate side: the sort of the financing
// rows (FSORTSMOFIN), the rows the settlements put differences and
// deductions on (uninsured, insurer 3, insurer 53, largest), and the
// rounding of a column to whole roubles (PROUNDCOL).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "certificates/engine/certificate_row.h"

namespace lorgis::certificates {

// The sort text of a financing row: before 2010 a blank and the key's
// population digit (its fourth character), from 2010 two blanks for
// insurer 3 (key " 3...") and one for the others; "-1" no prefix; then the
// upper-cased readable text.
std::string financing_sort_text(std::string_view key, std::string_view text, int year);

// FSORTSMOFIN: sorts the rows from `first` on by their sort texts, stably,
// in plain code page 866 byte order.
void FSORTSMOFIN(CertSide& rows, std::size_t first, int year);

// Whether a key is the uninsured / unidentified one ("-1...").
bool uninsured_key(std::string_view key);

// The reference rows of a side, searched from the first financing row.
struct ReferenceRows {
  std::optional<std::size_t> uninsured;  // U
  std::optional<std::size_t> insurer3;   // financing insurer 3 (before 2010 of population 1)
  std::optional<std::size_t> insurer53;  // from "201012"
  std::optional<std::size_t> largest;    // G
};

// The column G is chosen by: polyclinic 2; hospital A 14 before 2018, 17
// from 2018; B 6; C 20; D 8; others 2.
int reference_column(Layout layout, int year);

// U, insurer 3 and 53, and G: the row with the greatest value of the
// reference column, a later row winning a tie, negative values never.
ReferenceRows reference_rows(const CertSide& rows, std::size_t first, std::string_view period, int ref_column);

// The row a rounding difference or a deduction goes to: U, else G, else
// (neither exists) the last financing row.
std::optional<std::size_t> receiving_row(const CertSide& rows, std::size_t first, const ReferenceRows& ref,
                                         bool uninsured_first = true);

// PROUNDCOL: adds the column of the rows from `first` into the total row;
// with decimals 0 it rounds every row to whole roubles and puts the
// difference between the rounded total and the sum of the rounded rows on
// U, else G, else the last financing row.
void PROUNDCOL(CertSide& rows, std::size_t first, int column, const ReferenceRows& ref, int decimals);

}  // namespace lorgis::certificates
