// MYGENER1, which lays out a whole table, and FAADDTEXT, which joins documents and lines.

#include "reports/report_generator.h"

#include "reports/box_codes.h"
#include "reports/report_layout.h"
#include "xbase/strings.h"

namespace lorgis::reports {
namespace {

std::string indented(const std::string& line, const GeneratorOptions& o) {
  return xbase::space(o.left_indent) + line + xbase::space(o.right_indent);
}

void indent_all(std::vector<std::string>& lines, const GeneratorOptions& o) {
  for (std::string& l : lines) l = indented(l, o);
}

}  // namespace

Result<REPDOC> MYGENER1(std::string_view title, std::vector<REPGRP> top_groups,
                        std::vector<REPGRP> second_groups, std::vector<REPCOL> columns,
                        std::vector<Row> rows, const GeneratorOptions& options) {
  GeneratorOptions o = options;
  o.left_indent = std::max(o.left_indent, 0);
  o.right_indent = std::max(o.right_indent, 0);
  ProgressScope scope(o.progress);

  layout::Table t;
  t.columns = std::move(columns);
  t.top = std::move(top_groups);
  t.second = std::move(second_groups);
  t.rows = std::move(rows);
  LORGIS_TRY(layout::check_groups(t));
  layout::size_columns(t, o.progress);

  REPDOC doc;
  doc.table_width = t.width;
  doc.document_width = t.width + o.left_indent + o.right_indent;
  for (const REPCOL& col : t.columns) doc.widths.push_back(col.width);

  doc.head = layout::header_lines(t, title, o.centre_title, o.progress);
  if (o.number_columns) doc.numbering = layout::numbering_lines(t);
  doc.body.records = layout::body_records(t, o.progress);
  doc.body.left_indent = o.left_indent;
  doc.body.right_indent = o.right_indent;
  doc.tail.push_back(layout::bottom_border(t));
  if (t.totals_line) doc.tail.push_back(layout::totals_line(t));
  for (std::string& l : layout::footer_lines(t, o.footer)) doc.tail.push_back(std::move(l));
  doc.top_border = indented(layout::top_border(t), o);
  doc.bottom_border = indented(layout::bottom_border(t), o);
  doc.empty_row = indented(layout::empty_row(t), o);
  indent_all(doc.head, o);
  indent_all(doc.numbering, o);
  indent_all(doc.tail, o);
  // The printer settings take the line length from the first line.
  doc.head.front() = xbase::padr(doc.head.front(), doc.document_width);
  return doc;
}

std::string body_line(const ReportBody& body, const std::vector<std::string>& record) {
  std::string out = xbase::space(body.left_indent);
  for (const std::string& cell : record) {
    out += box_code(BOXCODE::kVertical);
    out += cell;
  }
  out += box_code(BOXCODE::kVertical);
  out += xbase::space(body.right_indent);
  return out;
}

TEXTDOC& FAADDTEXT(TEXTDOC& text, const REPDOC& doc) {
  auto& out = text.lines;
  out.insert(out.end(), doc.head.begin(), doc.head.end());
  out.insert(out.end(), doc.numbering.begin(), doc.numbering.end());
  for (const auto& record : doc.body.records) out.push_back(body_line(doc.body, record));
  out.insert(out.end(), doc.tail.begin(), doc.tail.end());
  return text;
}

}  // namespace lorgis::reports
