// Body cells, totals line and footer of a generated table.
#include <algorithm>

#include "reports/report_layout.h"
#include "screen/word_wrap.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::reports::layout {

using screen::PWRAP;
using screen::WrappedLine;
namespace {

using Records = std::vector<std::vector<std::string>>;

// The record that holds line k of the row starting at `first`; records are
// added with blank cells as needed.
std::vector<std::string>& record_at(Records& records, std::size_t first, std::size_t k,
                                    const Table& t) {
  while (records.size() <= first + k) {
    std::vector<std::string> blank;
    for (const REPCOL& col : t.columns) blank.push_back(xbase::space(col.width));
    records.push_back(std::move(blank));
  }
  return records[first + k];
}

// A text longer than its column: wrapped inside it over as many records as
// it takes. Without a "|", a leading run of blanks and "-" (an indent or a
// list dash) stays in front of the first line and is kept as blanks in
// front of the others.
void put_long_text(Records& records, std::size_t first, std::size_t c, const std::string& s,
                   const Table& t) {
  const int width = t.columns[c].width;
  std::size_t prefix = 0;
  if (s.find('|') == std::string::npos) {
    std::size_t run = s.find_first_not_of(" -");
    run = std::min(run == std::string::npos ? s.size() : run, static_cast<std::size_t>(width));
    if (run < static_cast<std::size_t>(width)) prefix = run;
  }
  const std::string lead = s.substr(0, prefix);
  const std::string blank_lead = xbase::space(static_cast<std::int64_t>(prefix));
  std::vector<WrappedLine> lines =
      PWRAP(std::string_view(s).substr(prefix), width - static_cast<int>(prefix));
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::string text = (k == 0 ? lead : blank_lead) + lines[k].text;
    if (lines[k].hyphen) text += '-';
    record_at(records, first, k, t)[c] = xbase::padr(text, width);
  }
}

std::string short_text(const std::string& s, const REPCOL& col, bool holds) {
  if (s.empty() && col.fill != ' ')
    return std::string(static_cast<std::size_t>(col.width), col.fill);
  bool right = col.total || col.ratio.has_value() || holds;
  return right ? xbase::padl(s, col.width) : xbase::padr(s, col.width);
}

std::string total_cell(const Table& t, std::size_t c) {
  const REPCOL& col = t.columns[c];
  if (col.ratio) {
    const Ratio& r = *col.ratio;
    if (r.numerator < 1) return xbase::space(col.width);
    double num = t.totals[static_cast<std::size_t>(r.numerator - 1)];
    double den = t.totals[static_cast<std::size_t>(r.denominator - 1)];
    if (den == 0.0 || (num == 0.0 && !col.show_zero)) return xbase::space(col.width);
    double q = xbase::safe_div(num, den);
    if (!r.plain) q *= 100.0;
    return format_number(xbase::fround(q, col.decimals), col.width, col.decimals);
  }
  if (col.total) {
    double total = t.totals[c];
    if (is_zero_after_rounding(total, col.decimals) && !col.show_zero)
      return xbase::space(col.width);
    return format_number(total, col.width, col.decimals);
  }
  return xbase::space(col.width);
}

}  // namespace

std::vector<std::vector<std::string>> body_records(const Table& t, ReportProgress* progress) {
  Records records;
  for (const Row& row : t.rows) {
    const std::size_t first = records.size();
    record_at(records, first, 0, t);
    for (std::size_t c = 0; c < t.columns.size() && c < row.size(); ++c) {
      const REPCOL& col = t.columns[c];
      const xbase::Value& v = row[c];
      if (v.is_number()) {
        if (col.show_zero || !is_zero_after_rounding(v.num(), col.decimals))
          records[first][c] = format_number(v.num(), col.width, col.decimals);
      } else if (v.is_string()) {
        if (v.str().size() <= static_cast<std::size_t>(col.width)) {
          records[first][c] = short_text(v.str(), col, t.holds[c]);
        } else {
          put_long_text(records, first, c, v.str(), t);
        }
      }
    }
    if (progress != nullptr) progress->tick();
  }
  return records;
}

std::string totals_line(const Table& t) {
  static constexpr std::string_view kTotal = "ИТОГО :"_cp;
  std::string out = " ";
  for (std::size_t c = 0; c < t.columns.size(); ++c) {
    const REPCOL& col = t.columns[c];
    if ((col.total || col.ratio) && out.size() >= kTotal.size() &&
        out.find_first_not_of(' ') == std::string::npos)
      out.replace(out.size() - kTotal.size(), kTotal.size(), kTotal);
    out += total_cell(t, c);
    out += ' ';
  }
  return out;
}

std::vector<std::string> footer_lines(const Table& t, std::string_view footer) {
  std::vector<std::string> lines;
  if (footer.empty()) return lines;
  for (const WrappedLine& l : PWRAP(footer, t.width))
    lines.push_back(xbase::padr(l.hyphen ? l.text + "-" : l.text, t.width));
  return lines;
}

}  // namespace lorgis::reports::layout
