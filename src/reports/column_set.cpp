// Resolving a column set for one run (present, captions, kept, groups) and
// handing the remaining columns to the generator.

#include "reports/column_set.h"

#include <cassert>

namespace lorgis::reports {

VariantText always(std::string text) { return {PeriodText{"", std::move(text)}}; }

std::string text_for(const VariantText& variants, std::string_view period) {
  std::string out;
  // A later match overwrites an earlier one, so variants must stand in rising order of their
  // start. The period is cut to the length of the start: for "199805" a start of "1998" holds and
  // "199806" does not. If none has come, the text is empty.
  for (const PeriodText& v : variants)
    if (v.from.empty() || period.substr(0, v.from.size()) >= v.from) out = v.text;
  return out;
}

namespace {

// Groups over the columns that remain, renumbered; a group left without
// columns, or absent by its condition, goes.
std::vector<REPGRP> kept_groups(const std::vector<GroupDef>& groups, const std::vector<int>& new_number,
                                const ColumnConditions& c) {
  std::vector<REPGRP> out;
  for (const GroupDef& g : groups) {
    if (!c.holds(g.present_when)) continue;
    REPGRP r{text_for(g.caption, c.period), {}};
    // Absent columns have the number 0 and are passed over. With column 2 of four absent the new
    // numbers are 1, 0, 2, 3, so a group over 2 to 4 becomes 2, 3.
    for (int col = g.first; col <= g.last; ++col)
      if (col >= 1 && col < static_cast<int>(new_number.size()) && new_number[col] > 0)
        r.columns.push_back(new_number[col]);
    if (!r.columns.empty()) out.push_back(std::move(r));
  }
  return out;
}

}  // namespace

ColumnDef flagged_column(std::string id, std::string caption, int width, int decimals, std::string_view flags) {
  ColumnDef d;
  d.id = std::move(id);
  d.caption = always(std::move(caption));
  d.width = width;
  d.decimals = decimals;
  d.show_zero = flags.find('Z') != std::string_view::npos;
  d.total = flags.find('T') != std::string_view::npos;
  d.fixed = flags.find('D') == std::string_view::npos;
  return d;
}

int column_index(const ColumnSet& set, std::string_view id) {
  // A column without an id is never found, not even by an empty id; of two equal ids the first is
  // found.
  for (std::size_t i = 0; i < set.columns.size(); ++i)
    if (!id.empty() && set.columns[i].id == id) return static_cast<int>(i);
  return -1;
}

RowCells& RowCells::put(std::string_view id, xbase::Value value) {
  const int i = column_index(*set_, id);
  assert(i >= 0 && "unknown column id");
  if (i >= 0) row_[static_cast<std::size_t>(i)] = std::move(value);
  return *this;
}

ResolvedColumns resolve_columns(const ColumnSet& set, const ColumnConditions& c) {
  ResolvedColumns out;
  // Indexed by the full-set number, which counts from 1, so slot 0 stays unused. A 0 marks an
  // absent column.
  std::vector<int> new_number(set.columns.size() + 1, 0);
  for (std::size_t i = 0; i < set.columns.size(); ++i) {
    const ColumnDef& d = set.columns[i];
    if (!c.holds(d.present_when)) continue;
    REPCOL col;
    col.caption = text_for(d.caption, c.period);
    for (const FlagText& f : d.caption_when)
      if (c.holds(f.flag)) {
        col.caption = text_for(f.text, c.period);
        break;
      }
    col.width = d.width;
    for (const PeriodWidth& w : d.widths)
      if (w.from.empty() || c.period.substr(0, w.from.size()) >= w.from) col.width = w.width;
    col.decimals = d.decimals;
    col.show_zero = d.show_zero;
    col.total = d.total;
    // holds() is true for an empty name. kept_when therefore needs the test for empty, or each
    // column without it would be kept; droppable_when relies on that same truth.
    const bool kept = !d.kept_when.empty() && c.holds(d.kept_when);
    col.drop_empty = !d.fixed && !kept && c.holds(d.droppable_when);
    out.columns.push_back(std::move(col));
    out.taken.push_back(i);
    new_number[i + 1] = static_cast<int>(out.columns.size());
  }
  auto renumber = [&](int n) { return n >= 1 && n < static_cast<int>(new_number.size()) ? new_number[n] : 0; };
  // Ratios wait for a second pass because an operand may stand after the ratio column, and its new
  // number is known only once the first pass is done. An absent operand becomes 0.
  for (std::size_t k = 0; k < out.taken.size(); ++k) {
    const auto& ratio = set.columns[out.taken[k]].ratio;
    if (!ratio) continue;
    Ratio r = *ratio;
    r.numerator = renumber(r.numerator);
    r.denominator = renumber(r.denominator);
    out.columns[k].ratio = r;
  }
  out.top = kept_groups(set.top, new_number, c);
  out.second = kept_groups(set.second, new_number, c);
  return out;
}

Result<REPDOC> generate_table(std::string_view title, const ColumnSet& set, const ColumnConditions& c,
                              std::vector<Row> rows, const GeneratorOptions& options) {
  ResolvedColumns r = resolve_columns(set, c);
  for (Row& row : rows) {
    Row kept;
    kept.reserve(r.taken.size());
    // taken lists the columns in the order of their descriptors, so cell k of the new row belongs
    // to column k.
    for (std::size_t i : r.taken) kept.push_back(i < row.size() ? row[i] : xbase::Value());
    row = std::move(kept);
  }
  return MYGENER1(title, std::move(r.top), std::move(r.second), std::move(r.columns), std::move(rows), options);
}

}  // namespace lorgis::reports
