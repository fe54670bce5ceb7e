// The sort of financing rows, the reference rows of a side and the
// rounding of a column to roubles.
#include "certificates/engine/financing_order.h"

#include <algorithm>

#include "text/cp866.h"

namespace lorgis::certificates {

// Orders the financing rows of a certificate side and rounds a column so that the rounded rows
// still add up to the rounded total. Row 0 of a side holds the total, and `first` is where the
// financing rows begin. reference_rows remembers positions, not keys, so it has to run after
// FSORTSMOFIN; sorting again would leave its indexes on other rows. PROUNDCOL uses them through
// receiving_row to place the rounding difference.
bool uninsured_key(std::string_view key) { return key.substr(0, 2) == "-1"; }

// Leading spaces steer the order: from 2010 a key starting with " 3" gets two and precedes the
// other insurers with one, while uninsured keys get none and normally follow.
std::string financing_sort_text(std::string_view key, std::string_view text, int year) {
  std::string prefix;
  if (!uninsured_key(key)) {
    if (year < 2010)
      prefix = std::string(" ") + (key.size() > 3 ? key[3] : ' ');
    else
      prefix = key.substr(0, 2) == " 3" ? "  " : " ";
  }
  return prefix + text::upper(text);
}

void FSORTSMOFIN(CertSide& rows, std::size_t first, int year) {
  if (rows.size() <= first + 1) return;
  std::vector<std::pair<std::string, CertRow>> keyed;
  keyed.reserve(rows.size() - first);
  for (std::size_t i = first; i < rows.size(); ++i)
    keyed.emplace_back(financing_sort_text(rows[i].key, rows[i].financing_text, year), std::move(rows[i]));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i) rows[first + i] = std::move(keyed[i].second);
}

int reference_column(Layout layout, int year) {
  switch (layout) {
    case Layout::kHospitalA: return year < 2018 ? 14 : 17;
    case Layout::kHospitalB: return 6;
    case Layout::kHospitalC: return 20;
    case Layout::kHospitalD: return 8;
    default: return 2;
  }
}

ReferenceRows reference_rows(const CertSide& rows, std::size_t first, std::string_view period, int ref_column) {
  ReferenceRows r;
  const bool before_2010 = period < std::string_view("201001");
  Fixed best = -1;
  for (std::size_t i = first; i < rows.size(); ++i) {
    const std::string& key = rows[i].key;
    if (!r.uninsured && uninsured_key(key)) r.uninsured = i;
    if (!r.insurer3 && key.substr(0, 2) == " 3" && (!before_2010 || (key.size() > 3 && key[3] == '1')))
      r.insurer3 = i;
    if (!r.insurer53 && period >= std::string_view("201012") && key.substr(0, 2) == "53") r.insurer53 = i;
    const Fixed v = rows[i].value_or_zero(ref_column);
    // Zero qualifies, negative values do not, and a tie goes to the later row: 5, 9, 9 picks the
    // third.
    if (v >= 0 && v >= best) {
      best = v;
      r.largest = i;
    }
  }
  return r;
}

std::optional<std::size_t> receiving_row(const CertSide& rows, std::size_t first, const ReferenceRows& ref,
                                         bool uninsured_first) {
  if (uninsured_first && ref.uninsured) return ref.uninsured;
  if (ref.largest) return ref.largest;
  // Reached with rows present when none had a value of zero or more in the reference column.
  if (rows.size() > first) return rows.size() - 1;
  return std::nullopt;
}

// Adds to whatever the total already holds, so a second call on the same column would count the
// rows twice.
void PROUNDCOL(CertSide& rows, std::size_t first, int column, const ReferenceRows& ref, int decimals) {
  if (rows.empty()) return;
  CertRow& total = rows.front();
  if (!total.holds(column)) return;
  if (decimals != 0) {
    for (std::size_t i = first; i < rows.size(); ++i) total.column(column) += rows[i].value_or_zero(column);
    return;
  }
  Fixed rounded_sum = 0;
  for (std::size_t i = first; i < rows.size(); ++i) {
    if (!rows[i].holds(column)) continue;
    Fixed& v = rows[i].column(column);
    total.column(column) += v;
    v = fround(v, 0);
    rounded_sum += v;
  }
  total.column(column) = fround(total.column(column), 0);
  // From a zero total, three rows of 10.4 sum to 31.2, rounded to 31, while the rounded rows give
  // 30; the difference of 1 goes to one row, making it 11.
  const Fixed diff = total.column(column) - rounded_sum;
  if (diff == 0) return;
  if (auto to = receiving_row(rows, first, ref)) rows[*to].column(column) += diff;
}

}  // namespace lorgis::certificates
