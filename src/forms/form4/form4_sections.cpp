// The rows of a form 4 section, kept by key in exact hundredths.
#include "forms/form4/form4_sections.h"

#include <cmath>

#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::forms {

// Sums amounts per section key as 64-bit integers and returns to double only when a ratio is taken
// or a cell is printed. SectionRows::merged folds keyed rows together through add_cells, and
// section_row turns one row into generator output. Ratios are worked out there from the summed
// cells, so merging has to come first: ratios of separate rows cannot be added.
Hundredths to_hundredths(double v) { return static_cast<Hundredths>(std::llround(v * 100.0)); }

void SectionRow::add(int col, Hundredths v) {
  if (col < 1) return;
  // Grows with zeros up to the column: adding to column 7 of an empty row leaves 8 cells, slot 0
  // unused.
  if (cells.size() <= static_cast<std::size_t>(col)) cells.resize(static_cast<std::size_t>(col) + 1, 0);
  cells[static_cast<std::size_t>(col)] += v;
}

bool SectionRow::any_of(const std::vector<int>& cols) const {
  for (int c : cols)
    if (cell(c) != 0) return true;
  return false;
}

SectionRow& SectionRows::at(const SectionKey& key) { return rows_[key]; }

// Recurses through the sub-rows with the same ranges. Ranges must not overlap, or a shared column
// is added twice.
void add_cells(SectionRow& dst, const SectionRow& src, const std::vector<ColumnRange>& ranges) {
  for (const ColumnRange& r : ranges)
    for (int c = r.first; c <= r.last; ++c) dst.add(c, src.cell(c));
  for (const auto& [code, sub] : src.subrows) {
    SectionRow& into = dst.subrows[code];
    into.label = sub.label;
    add_cells(into, sub, ranges);
  }
}

SectionRows SectionRows::merged(const std::vector<ColumnRange>& ranges,
                                bool (*keep)(const SectionKey&, const SectionRow&)) const {
  SectionRows out;
  for (const auto& [key, row] : rows_) {
    if (keep != nullptr && !keep(key, row)) continue;
    // The extra key is blanked so that rows differing only in it meet here; keep has already seen
    // the full key.
    SectionRow& into = out.at(SectionKey{key.name, key.type, key.percent, {}});
    into.detail = row.detail;
    add_cells(into, row, ranges);
  }
  return out;
}

// Both amounts carry the same factor of 100, which cancels: 1250 over 500 gives 2.5.
double ratio_value(Hundredths p, Hundredths q) {
  return xbase::fround(xbase::safe_div(static_cast<double>(p), static_cast<double>(q)), 2);
}

reports::Row section_row(const reports::ColumnSet& set, const SectionKey& key, const SectionRow& row,
                         std::size_t leading) {
  reports::Row out(set.columns.size());
  if (!out.empty()) out[0] = xbase::Value(key.name);
  if (out.size() > 1) out[1] = xbase::Value(key.type);
  // With leading 2 the third column already belongs to the numbers filled in below.
  if (leading > 2 && out.size() > 2 && key.percent != 0) out[2] = xbase::Value::number(key.percent, 3, 0);
  for (std::size_t i = leading; i < set.columns.size(); ++i) {
    const reports::ColumnDef& d = set.columns[i];
    const int col = static_cast<int>(i) + 1;
    const double v = d.ratio ? ratio_value(row.cell(d.ratio->numerator), row.cell(d.ratio->denominator))
                             : static_cast<double>(row.cell(col)) / 100.0;
    if (row.detail)
      out[i] = xbase::Value(v == 0 ? std::string() : std::string(xbase::ltrim(xbase::str(v, 14, d.decimals))));
    else
      out[i] = xbase::Value::number(v, d.width, d.decimals);
  }
  return out;
}

}  // namespace lorgis::forms
