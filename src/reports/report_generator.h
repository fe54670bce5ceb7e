// The table report generator: every table the system prints is laid out
// here from a title, two levels of column groups, column descriptors, rows
// of cells and an optional footer.
//
// The generator sizes each column to its contents, drops empty columns on
// request, wraps long captions and texts, draws a boxed header with nested
// group captions, numbers the columns, computes totals and ratios of totals,
// and returns the document as a REPDOC. Lines carry box codes (box_codes.h)
// that the writer replaces. Several documents and free text lines are joined
// into one TEXTDOC with FAADDTEXT.
//
// Column numbers in groups and ratios count from 1, as report forms write
// them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "xbase/value.h"

namespace lorgis::reports {

// A ratio column: its totals line shows total(numerator) / total(denominator),
// multiplied by 100 unless plain. A numerator of 0 is empty: the column is
// dropped (this happens when a column it refers to is dropped).
struct Ratio {
  int numerator = 0;
  int denominator = 0;
  bool plain = false;
};

// One column descriptor.
struct REPCOL {
  std::string caption;      // "|" forces a line break
  int width = 0;            // a minimum: the column grows to its widest value
  int decimals = 0;         // of numeric values
  bool show_zero = false;   // print zero values instead of blanks
  bool total = false;       // total the column
  bool drop_empty = false;  // drop the column when it holds no non-zero value
  char fill = ' ';          // fills an empty text cell over the width
  std::optional<Ratio> ratio;
};

// One header group: a caption over consecutive columns, in ascending order.
struct REPGRP {
  std::string caption;       // "|" forces a line break
  std::vector<int> columns;  // column numbers
};

// A row gives one cell per column: a number or a text; any other value
// prints blank. Missing cells print blank.
using Row = std::vector<xbase::Value>;

// The body of a document: one record per body line, one cell per kept
// column, each exactly as wide as its column.
struct ReportBody {
  std::vector<std::vector<std::string>> records;
  int left_indent = 0;
  int right_indent = 0;
};

// A generated table. Every line carries the left indent in front and the
// right indent behind.
struct REPDOC {
  // Title lines, top border, header rows, header bottom line; the first
  // line is as long as the whole document.
  std::vector<std::string> head;
  // Column-number row and the line under it (empty when numbering is off).
  std::vector<std::string> numbering;
  ReportBody body;
  // Bottom border, totals line (when there is one), footer lines.
  std::vector<std::string> tail;
  // The plain top border, repeated at the top of every further page.
  std::string top_border;
  // The bottom border, repeated at the bottom of every full page.
  std::string bottom_border;
  // An empty row: vertical lines and blanks, for spaced printing.
  std::string empty_row;
  // Widths of the kept columns.
  std::vector<int> widths;
  // W: 1 + the sum of (column width + 1); the document is W + both indents.
  int table_width = 0;
  int document_width = 0;
};

// A document of free lines, which may carry box codes.
struct TEXTDOC {
  std::vector<std::string> lines;
};

// Reports the generator's progress; the screen shows it as the window
// "Формирование отчета" with the current time. tick() comes after every
// column, row and header row.
class ReportProgress {
 public:
  virtual ~ReportProgress() = default;
  virtual void open() = 0;
  virtual void tick() = 0;
  virtual void close() = 0;
};

// Keeps a progress display open for a scope, closed on every way out (the
// generator for one table; a report for all of its tables).
class ProgressScope {
 public:
  explicit ProgressScope(ReportProgress* p) : p_(p) {
    if (p_ != nullptr) p_->open();
  }
  ~ProgressScope() {
    if (p_ != nullptr) p_->close();
  }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

 private:
  ReportProgress* p_;
};

struct GeneratorOptions {
  std::string footer;
  bool number_columns = true;
  bool centre_title = true;
  int left_indent = 0;
  int right_indent = 0;
  ReportProgress* progress = nullptr;
};

// Lays out one table. Fails with kArgument when a group or a ratio names a
// column that does not exist, a group's columns are not consecutive and
// ascending, or groups of one level overlap or a second-level group straddles
// a top-level one. A second-level group that lies in no top-level group is
// drawn as a top-level group of its own.
Result<REPDOC> MYGENER1(std::string_view title, std::vector<REPGRP> top_groups,
                        std::vector<REPGRP> second_groups, std::vector<REPCOL> columns,
                        std::vector<Row> rows, const GeneratorOptions& options = {});

// Appends the document's lines to the text: its head and numbering, one
// line per body record (left indent, a vertical line before every cell and
// after the last, right indent) and its tail. Returns the same text.
TEXTDOC& FAADDTEXT(TEXTDOC& text, const REPDOC& doc);

// The body record as a line, as FAADDTEXT writes it.
std::string body_line(const ReportBody& body, const std::vector<std::string>& record);

}  // namespace lorgis::reports
