// The small builders the form 10 layouts are written with.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include "reports/column_set.h"
#include "text/cp866.h"

namespace lorgis::certificates::form10_build {

using reports::ColumnDef;
using reports::ColumnSet;
using reports::GroupDef;
using reports::VariantText;

// One caption variant: from a period (YYYY or YYYYMM; "" always).
struct V {
  std::string_view from;
  std::string_view text;
};

inline VariantText vt(std::initializer_list<V> variants) {
  VariantText out;
  for (const V& v : variants) out.push_back({std::string(v.from), std::string(v.text)});
  return out;
}

inline int year_of(std::string_view period) { return std::atoi(std::string(period.substr(0, 4)).c_str()); }

// A column: zeros shown, totalled, dropped when empty.
inline ColumnDef col(int k, VariantText caption, int width, int decimals) {
  ColumnDef c;
  c.id = "c" + std::to_string(k);
  c.caption = std::move(caption);
  c.width = width;
  c.decimals = decimals;
  return c;
}
inline ColumnDef col(int k, std::string_view caption, int width, int decimals) {
  return col(k, reports::always(std::string(caption)), width, decimals);
}

// Never dropped.
inline ColumnDef printed(ColumnDef c) {
  c.fixed = true;
  return c;
}
// Never dropped while the flag holds.
inline ColumnDef kept(ColumnDef c, std::string flag) {
  c.kept_when = std::move(flag);
  return c;
}
// Widths by period.
inline ColumnDef widths(ColumnDef c, std::initializer_list<reports::PeriodWidth> w) {
  c.widths.assign(w.begin(), w.end());
  return c;
}

inline GroupDef group(VariantText caption, int first, int last, std::string present_when = {}) {
  return GroupDef{std::move(caption), first, last, std::move(present_when)};
}
inline GroupDef group(std::string_view caption, int first, int last, std::string present_when = {}) {
  return group(reports::always(std::string(caption)), first, last, std::move(present_when));
}

// The name column.
inline ColumnDef name_column(std::string_view caption) {
  ColumnDef c = printed(col(1, caption, 25, 0));
  c.total = false;
  return c;
}

}  // namespace lorgis::certificates::form10_build

namespace lorgis::certificates::form10_build {

// A caption variant with the width it is printed in.
struct VW {
  std::string_view from;
  std::string text;
  int width;
};

// A column whose caption and width change together by period.
inline ColumnDef colw(int k, std::initializer_list<VW> variants, int decimals) {
  ColumnDef c = col(k, VariantText{}, 0, decimals);
  for (const VW& v : variants) {
    c.caption.push_back({std::string(v.from), v.text});
    c.widths.push_back({std::string(v.from), v.width});
  }
  if (!c.widths.empty()) c.width = c.widths.front().width;
  return c;
}

using lorgis::text::str;
inline const std::string kQ = "\"";
// A word in double quotes.
inline std::string quoted(std::string_view word) { return kQ + std::string(word) + kQ; }

}  // namespace lorgis::certificates::form10_build
