// Column sets: the columns, captions and groups of a report table kept as
// data, and laid out through the table report generator.
//
// A column set describes every column a table may have, in its full order.
// The builder of a table fills rows in that full order; the set decides,
// from the conditions of one run (the period and named flags), which
// columns exist (present-when), which caption variant each column and group
// takes (by period), which columns are never dropped (fixed), which are kept
// even when empty (kept-when) and which are totalled. Absent columns leave
// the rows and the groups before the generator sees them, so groups keep
// spanning the columns that remain.
//
// The settlement statements of an import are the first users; the report
// forms extend the same model (ratio columns, caption variants by period).
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "reports/report_generator.h"

namespace lorgis::reports {

// A text that changes with the period: the last variant whose start period
// (YYYYMM, or YYYY; empty = always) is not later than the period of the run.
struct PeriodText {
  std::string from;
  std::string text;
};
using VariantText = std::vector<PeriodText>;

VariantText always(std::string text);
std::string text_for(const VariantText& variants, std::string_view period);

// A width that holds from a period on (YYYYMM or YYYY).
struct PeriodWidth {
  std::string from;
  int width = 0;
};

// A caption that replaces the column's own while a named condition holds.
struct FlagText {
  std::string flag;
  VariantText text;
};

// The conditions of one run of a table.
struct ColumnConditions {
  std::string period;          // YYYYMM
  std::set<std::string> flags; // named conditions that hold
  bool holds(const std::string& flag) const { return flag.empty() || flags.count(flag) != 0; }
};

struct ColumnDef {
  std::string id{};           // the name the code that fills rows uses (empty: none)
  VariantText caption;
  int width = 0;
  int decimals = 0;
  bool fixed = false;         // never dropped
  bool total = true;          // totalled
  bool show_zero = true;      // zeros printed
  std::string present_when{}; // the column exists only when this flag holds (empty: always)
  std::string kept_when{};    // the column stays even when empty when this flag holds
  std::string droppable_when{}; // an empty column is dropped only when this flag holds (empty: always)
  std::optional<Ratio> ratio{}; // column numbers of the full set
  std::vector<PeriodWidth> widths{};    // the last whose period has come replaces width
  std::vector<FlagText> caption_when{}; // the first whose condition holds replaces caption
};

struct GroupDef {
  VariantText caption;
  int first = 0;  // column numbers of the full set, from 1
  int last = 0;
  std::string present_when;
};

struct ColumnSet {
  std::vector<GroupDef> top;
  std::vector<GroupDef> second;
  std::vector<ColumnDef> columns;
};

// A column from its id, caption, width, decimals and flags: Z zeros shown,
// T totalled, D dropped when empty (never dropped without it).
ColumnDef flagged_column(std::string id, std::string caption, int width, int decimals, std::string_view flags);

// Index of the column with the id in the full set; -1 when none has it.
int column_index(const ColumnSet& set, std::string_view id);

// A row in the full order of a set, filled by column id; cells not put
// stay empty (they print blank).
class RowCells {
 public:
  explicit RowCells(const ColumnSet& set) : set_(&set), row_(set.columns.size()) {}
  // An id the set does not know is a fault of the caller: it fails the
  // debug build and is ignored otherwise.
  RowCells& put(std::string_view id, xbase::Value value);
  RowCells& put(std::string_view id, double number, int width, int decimals) {
    return put(id, xbase::Value::number(number, width, decimals));
  }
  Row take() { return std::move(row_); }

 private:
  const ColumnSet* set_;
  Row row_;
};

// The set resolved for one run: the generator's column descriptors and
// groups of the columns that exist, and the full-set index of each.
struct ResolvedColumns {
  std::vector<REPCOL> columns;
  std::vector<REPGRP> top, second;
  std::vector<std::size_t> taken;
};
ResolvedColumns resolve_columns(const ColumnSet& set, const ColumnConditions& conditions);

// Lays out a table of the set: rows hold one cell per column of the full
// set (missing cells print blank).
Result<REPDOC> generate_table(std::string_view title, const ColumnSet& set, const ColumnConditions& conditions,
                              std::vector<Row> rows, const GeneratorOptions& options = {});

}  // namespace lorgis::reports
