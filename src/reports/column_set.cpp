#include "reports/column_set.h"

namespace lorgis::reports {

VariantText always(std::string text) { return {PeriodText{"", std::move(text)}}; }

std::string text_for(const VariantText& variants, std::string_view period) {
  std::string out;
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
    for (int col = g.first; col <= g.last; ++col)
      if (col >= 1 && col < static_cast<int>(new_number.size()) && new_number[col] > 0)
        r.columns.push_back(new_number[col]);
    if (!r.columns.empty()) out.push_back(std::move(r));
  }
  return out;
}

}  // namespace

Result<REPDOC> generate_table(std::string_view title, const ColumnSet& set, const ColumnConditions& c,
                              std::vector<Row> rows, const GeneratorOptions& options) {
  std::vector<int> new_number(set.columns.size() + 1, 0);
  std::vector<REPCOL> columns;
  std::vector<std::size_t> taken;
  for (std::size_t i = 0; i < set.columns.size(); ++i) {
    const ColumnDef& d = set.columns[i];
    if (!c.holds(d.present_when)) continue;
    REPCOL col;
    col.caption = text_for(d.caption, c.period);
    col.width = d.width;
    col.decimals = d.decimals;
    col.show_zero = d.show_zero;
    col.total = d.total;
    col.drop_empty = !d.fixed && !(!d.kept_when.empty() && c.holds(d.kept_when));
    columns.push_back(std::move(col));
    taken.push_back(i);
    new_number[i + 1] = static_cast<int>(columns.size());
  }
  for (std::size_t k = 0; k < taken.size(); ++k) {
    const auto& ratio = set.columns[taken[k]].ratio;
    if (!ratio) continue;
    Ratio r = *ratio;
    auto renumber = [&](int n) { return n >= 1 && n < static_cast<int>(new_number.size()) ? new_number[n] : 0; };
    r.numerator = renumber(r.numerator);
    r.denominator = renumber(r.denominator);
    columns[k].ratio = r;
  }
  for (Row& row : rows) {
    Row kept;
    kept.reserve(taken.size());
    for (std::size_t i : taken) kept.push_back(i < row.size() ? row[i] : xbase::Value());
    row = std::move(kept);
  }
  return MYGENER1(title, kept_groups(set.top, new_number, c), kept_groups(set.second, new_number, c),
                  std::move(columns), std::move(rows), options);
}

}  // namespace lorgis::reports
