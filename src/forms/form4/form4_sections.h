// The rows of a form 4 section: one row per key (name, type, payment
// percent and the section's extra key), cells numbered as the section's
// columns, every amount kept in exact hundredths (counts, units of work and
// kopecks alike), so that adding many rows never drifts.
//
// A section is filled row by row while the statements are read, then
// merged (rows equal in name, type and percent add up the cells the section
// names), its ratio columns computed and turned into generator rows.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "reports/column_set.h"
#include "reports/report_generator.h"

namespace lorgis::forms {

struct SectionKey {
  std::string name;
  std::string type;   // "взр", "дет" or "" (none)
  int percent = 0;    // payment percent (0: none)
  std::string extra;  // the section's own key (feldsher flag, ...)
  auto tie() const { return std::tie(name, type, percent, extra); }
  bool operator<(const SectionKey& o) const { return tie() < o.tie(); }
  bool operator==(const SectionKey& o) const { return tie() == o.tie(); }
};

// Amounts in hundredths.
using Hundredths = std::int64_t;
Hundredths to_hundredths(double v);

struct SectionRow {
  std::vector<Hundredths> cells;  // index = column number (from 1; 0 unused)
  bool detail = false;            // printed as text, left out of the totals line
  std::string label;              // the name of a sub-row
  std::map<std::string, SectionRow> subrows;  // by territory code
  Hundredths cell(int col) const {
    return col >= 1 && static_cast<std::size_t>(col) < cells.size() ? cells[static_cast<std::size_t>(col)] : 0;
  }
  void add(int col, Hundredths v);
  bool any_of(const std::vector<int>& cols) const;
};

// Inclusive ranges of column numbers.
struct ColumnRange {
  int first = 0, last = 0;
};

class SectionRows {
 public:
  SectionRow& at(const SectionKey& key);
  const std::map<SectionKey, SectionRow>& rows() const { return rows_; }
  bool empty() const { return rows_.empty(); }
  // The rows that pass, merged by name, type and percent: the cells of the
  // ranges are added, sub-rows merged by territory likewise.
  SectionRows merged(const std::vector<ColumnRange>& ranges,
                     bool (*keep)(const SectionKey&, const SectionRow&) = nullptr) const;

 private:
  std::map<SectionKey, SectionRow> rows_;
};

// Adds the cells of the ranges of src into dst (sub-rows by code too).
void add_cells(SectionRow& dst, const SectionRow& src, const std::vector<ColumnRange>& ranges);

// ROUND(p / q, 2), 0 when q is 0: the one division of the form's ratios.
double ratio_value(Hundredths p, Hundredths q);

// A generator row of the set for a section row: name, type and percent in
// columns 1-3 (an empty type prints blank, percent 0 blank), numbers in
// the others by their column's decimals, every ratio column of the set
// computed from the row's cells; a detail row has its numbers as text.
// Tables without the percent column have their numbers from column 3
// (`leading` 2).
reports::Row section_row(const reports::ColumnSet& set, const SectionKey& key, const SectionRow& row,
                         std::size_t leading = 3);

}  // namespace lorgis::forms
