// Inner steps of the table report generator, shared by its source files.
#pragma once

#include <string>
#include <vector>

#include "reports/report_generator.h"

namespace lorgis::reports::layout {

// The table as the generator works on it: kept columns with their final
// widths, the groups over them (column numbers from 1), the rows with the
// cells of dropped columns removed, and what the columns hold.
struct Table {
  std::vector<REPCOL> columns;
  std::vector<REPGRP> top;
  std::vector<REPGRP> second;
  std::vector<Row> rows;
  std::vector<double> totals;  // per column; sums of the non-zero cells
  std::vector<bool> holds;     // per column: holds a non-zero value
  bool totals_line = false;    // some totalled column holds a non-zero number
  int width = 0;               // W
};

// Checks the groups and ratios against the columns and draws a
// second-level group that lies in no top-level group as a top-level group.
Status check_groups(Table& table);

// Sizes every column to its contents, drops the empty ones, computes the
// totals; sets the width W.
void size_columns(Table& table, ReportProgress* progress);

// Title, top border, header rows and header bottom line (no indents).
std::vector<std::string> header_lines(const Table& table, std::string_view title, bool centre_title,
                                      ReportProgress* progress);
// The column-number row and the line under it (no indents).
std::vector<std::string> numbering_lines(const Table& table);
// Borders and lines between header rows.
std::string top_border(const Table& table);
std::string bottom_border(const Table& table);
std::string header_bottom(const Table& table);
std::string empty_row(const Table& table);

// One record per body line, each cell as wide as its column.
std::vector<std::vector<std::string>> body_records(const Table& table, ReportProgress* progress);
// The totals line (no indents).
std::string totals_line(const Table& table);
// The footer wrapped to W (no indents).
std::vector<std::string> footer_lines(const Table& table, std::string_view footer);

// Shared helpers.
bool is_zero_after_rounding(double v, int decimals);
// A number right-aligned in the width with the decimals ("*" on overflow).
std::string format_number(double v, int width, int decimals);
// The length of a number formatted with the decimals, without padding.
int number_length(double v, int decimals);
// Text with a "-" behind when hyphenated, centred in the width (cut to it).
std::string centred_line(const std::string& text, bool hyphen, int width);

}  // namespace lorgis::reports::layout
