// Column sizing, dropping of empty columns and totals of the generator.
#include <algorithm>
#include <string>

#include "reports/report_layout.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::reports::layout {
namespace {

Error bad_layout(std::string_view what, std::string_view caption = {}) {
  std::string message("Неверное описание таблицы отчета: "_cp);
  message += what;
  if (!caption.empty()) {
    message += " \"";
    message += caption;
    message += '"';
  }
  return make_error(ErrorKind::kArgument, std::move(message), {}, "report");
}

bool consecutive(const REPGRP& g, int column_count) {
  if (g.columns.empty()) return false;
  for (std::size_t k = 0; k < g.columns.size(); ++k) {
    int c = g.columns[k];
    if (c < 1 || c > column_count) return false;
    if (k > 0 && c != g.columns[k - 1] + 1) return false;
  }
  return true;
}

bool overlap(const REPGRP& a, const REPGRP& b) {
  return a.columns.front() <= b.columns.back() && b.columns.front() <= a.columns.back();
}

bool inside(const REPGRP& inner, const REPGRP& outer) {
  return outer.columns.front() <= inner.columns.front() &&
         inner.columns.back() <= outer.columns.back();
}

Status check_level(const std::vector<REPGRP>& groups, int column_count) {
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (!consecutive(groups[i], column_count))
      return bad_layout("группа колонок"_cp, groups[i].caption);
    for (std::size_t j = 0; j < i; ++j)
      if (overlap(groups[i], groups[j])) return bad_layout("группы колонок пересекаются"_cp);
  }
  return ok_status();
}

const xbase::Value* cell_of(const Row& row, std::size_t column) {
  return column < row.size() ? &row[column] : nullptr;
}

// A number cell that is not zero after rounding to the decimals.
std::optional<double> non_zero_number(const xbase::Value* v, int decimals) {
  if (v == nullptr || !v->is_number()) return std::nullopt;
  if (is_zero_after_rounding(v->num(), decimals)) return std::nullopt;
  return v->num();
}

int trimmed_length(const std::string& s) { return static_cast<int>(xbase::alltrim(s).size()); }

void renumber_groups(std::vector<REPGRP>& groups, int dropped) {
  for (REPGRP& g : groups) {
    std::erase(g.columns, dropped);
    for (int& c : g.columns)
      if (c > dropped) --c;
  }
  std::erase_if(groups, [](const REPGRP& g) { return g.columns.empty(); });
}

// Removes column `index` (0-based) with its cells, total and references.
void drop_column(Table& t, std::size_t index) {
  const int number = static_cast<int>(index) + 1;
  t.columns.erase(t.columns.begin() + static_cast<std::ptrdiff_t>(index));
  t.totals.erase(t.totals.begin() + static_cast<std::ptrdiff_t>(index));
  t.holds.erase(t.holds.begin() + static_cast<std::ptrdiff_t>(index));
  renumber_groups(t.top, number);
  renumber_groups(t.second, number);
  for (Row& row : t.rows)
    if (index < row.size()) row.erase(row.begin() + static_cast<std::ptrdiff_t>(index));
  for (REPCOL& col : t.columns) {
    if (!col.ratio) continue;
    Ratio& r = *col.ratio;
    if (r.numerator == number || r.denominator == number) r.numerator = 0;
    if (r.numerator > number) --r.numerator;
    if (r.denominator > number) --r.denominator;
  }
}

double ratio_value(double numerator, double denominator, const Ratio& r) {
  double q = xbase::safe_div(numerator, denominator);
  return r.plain ? q : q * 100.0;
}

// Offers of a column without a ratio; returns the widest.
int size_plain_column(Table& t, std::size_t i) {
  REPCOL& col = t.columns[i];
  int widest = 0;
  for (const Row& row : t.rows) {
    const xbase::Value* v = cell_of(row, i);
    if (v == nullptr) continue;
    if (auto n = non_zero_number(v, col.decimals)) {
      t.holds[i] = true;
      widest = std::max(widest, number_length(*n, col.decimals));
      if (col.total) {
        t.totals[i] += *n;
        t.totals_line = true;
        widest = std::max(widest, number_length(t.totals[i], col.decimals));
      }
    } else if (v->is_string() && col.total) {
      widest = std::max(widest, trimmed_length(v->str()));
      if (xbase::val(v->str()).value != 0.0) t.holds[i] = true;
    }
  }
  return widest;
}

// Offers of a ratio column whose numerator is still there; returns the widest.
int size_ratio_column(Table& t, std::size_t i) {
  REPCOL& col = t.columns[i];
  const Ratio r = *col.ratio;
  const std::size_t num = static_cast<std::size_t>(r.numerator - 1);
  const std::size_t den = static_cast<std::size_t>(r.denominator - 1);
  int widest = 0;
  for (const Row& row : t.rows) {
    const xbase::Value* v = cell_of(row, i);
    if (v != nullptr && v->is_string()) {
      widest = std::max(widest, trimmed_length(v->str()));
      continue;
    }
    // The cell itself is what gets printed; its own length counts as well,
    // so that a caller's rounding never overflows the column.
    if (auto n = non_zero_number(v, col.decimals)) {
      t.holds[i] = true;
      widest = std::max(widest, number_length(*n, col.decimals));
    }
    const xbase::Value* a = cell_of(row, num);
    const xbase::Value* b = cell_of(row, den);
    if (a == nullptr || b == nullptr || !a->is_number() || !b->is_number()) continue;
    if (a->num() == 0.0 || b->num() == 0.0) continue;
    double q = xbase::fround(ratio_value(a->num(), b->num(), r), col.decimals);
    if (q != 0.0) t.holds[i] = true;
    widest = std::max(widest, number_length(q, col.decimals));
  }
  if (num < t.totals.size() && den < t.totals.size() && t.totals[den] != 0.0) {
    double q = xbase::fround(ratio_value(t.totals[num], t.totals[den], r), col.decimals);
    widest = std::max(widest, number_length(q, col.decimals));
  }
  return widest;
}

}  // namespace

bool is_zero_after_rounding(double v, int decimals) { return xbase::fround(v, decimals) == 0.0; }

std::string format_number(double v, int width, int decimals) {
  return xbase::str(v, std::max(width, 1), std::max(decimals, 0));
}

int number_length(double v, int decimals) {
  constexpr int kRoomy = 40;
  return trimmed_length(xbase::str(v, kRoomy, std::max(decimals, 0)));
}

std::string centred_line(const std::string& text, bool hyphen, int width) {
  return xbase::padc(hyphen ? text + "-" : text, width);
}

Status check_groups(Table& t) {
  const int n = static_cast<int>(t.columns.size());
  for (const REPCOL& col : t.columns) {
    if (!col.ratio) continue;
    const Ratio& r = *col.ratio;
    if (r.numerator < 0 || r.numerator > n || r.denominator < 1 || r.denominator > n)
      return bad_layout("колонка"_cp, col.caption);
  }
  LORGIS_TRY(check_level(t.top, n));
  LORGIS_TRY(check_level(t.second, n));
  std::vector<REPGRP> nested;
  for (REPGRP& g : t.second) {
    auto outer = std::find_if(t.top.begin(), t.top.end(),
                              [&](const REPGRP& top) { return overlap(g, top); });
    if (outer == t.top.end()) {
      // Drawn only inside a top-level group: such a group becomes one, so
      // that its caption still shows.
      t.top.push_back(std::move(g));
    } else if (inside(g, *outer)) {
      nested.push_back(std::move(g));
    } else {
      return bad_layout("группа колонок"_cp, g.caption);
    }
  }
  t.second = std::move(nested);
  std::sort(t.top.begin(), t.top.end(),
            [](const REPGRP& a, const REPGRP& b) { return a.columns.front() < b.columns.front(); });
  return ok_status();
}

void size_columns(Table& t, ReportProgress* progress) {
  t.totals.assign(t.columns.size(), 0.0);
  t.holds.assign(t.columns.size(), false);
  t.totals_line = false;
  t.width = 1;
  std::size_t i = 0;
  while (i < t.columns.size()) {
    REPCOL& col = t.columns[i];
    int widest = 0;
    bool drop = false;
    if (!col.ratio) {
      widest = size_plain_column(t, i);
      drop = col.drop_empty && !t.holds[i];
    } else if (col.ratio->numerator == 0) {
      drop = true;
    } else {
      widest = size_ratio_column(t, i);
      drop = col.drop_empty && !t.holds[i];
    }
    if (progress != nullptr) progress->tick();
    if (drop) {
      drop_column(t, i);
      continue;
    }
    col.width = std::max({col.width, widest, 1});
    t.width += col.width + 1;
    ++i;
  }
}

}  // namespace lorgis::reports::layout
