// Title, boxed header with two levels of group captions, column numbers and
// the borders of a generated table.
//
// A header with a top-level group G over columns 2-5 holding a second-level
// group g over columns 4-5 (t = caption lines of the top-level groups, s =
// of the second-level groups):
//
//   ┌────┬─────────────────────┐    top border
//   │    │          G          │    rows 1..t: G's caption
//   │    │──────┬──────────────│    row t+1: line under G
//   │ C1 │  C2  │      g       │    rows t+2..t+1+s: g's caption, C2 begins
//   │    │      │──────┬───────│    row t+s+2: line under g
//   │    │      │  C4  │  C5   │    then the captions of g's columns
//   ├────┼──────┼──────┼───────┤    header bottom
#include <algorithm>

#include "reports/box_codes.h"
#include "reports/report_layout.h"
#include "screen/word_wrap.h"
#include "xbase/strings.h"

namespace lorgis::reports::layout {

using screen::PWRAP;
using screen::WrappedLine;
namespace {

using Lines = std::vector<WrappedLine>;

int lines_count(const Lines& l) { return static_cast<int>(l.size()); }

// Width of a group: its columns and the vertical lines between them.
int group_width(const Table& t, const REPGRP& g) {
  int w = -1;
  for (int c : g.columns) w += t.columns[static_cast<std::size_t>(c - 1)].width + 1;
  return w;
}

// Index of the group holding column c (0-based), or -1.
std::vector<int> group_of_columns(const std::vector<REPGRP>& groups, std::size_t n) {
  std::vector<int> of(n, -1);
  for (std::size_t g = 0; g < groups.size(); ++g)
    for (int c : groups[g].columns) of[static_cast<std::size_t>(c - 1)] = static_cast<int>(g);
  return of;
}

std::string line_or_blank(const Lines& lines, int k, int width) {
  if (k < 1 || k > lines_count(lines)) return xbase::space(width);
  const WrappedLine& l = lines[static_cast<std::size_t>(k - 1)];
  return centred_line(l.text, l.hyphen, width);
}

// Everything the header rows need, wrapped once.
struct Header {
  const Table& t;
  std::vector<int> top_of, second_of;
  std::vector<Lines> column_lines, top_lines, second_lines;
  std::vector<int> top_width, second_width;
  int top_rows = 0;     // t
  int second_rows = 0;  // s
  int height = 0;       // H

  explicit Header(const Table& table) : t(table) {
    const std::size_t n = t.columns.size();
    top_of = group_of_columns(t.top, n);
    second_of = group_of_columns(t.second, n);
    for (const REPCOL& col : t.columns) column_lines.push_back(PWRAP(col.caption, col.width));
    for (const REPGRP& g : t.top) {
      top_width.push_back(group_width(t, g));
      top_lines.push_back(PWRAP(g.caption, top_width.back()));
      top_rows = std::max(top_rows, lines_count(top_lines.back()));
    }
    for (const REPGRP& g : t.second) {
      second_width.push_back(group_width(t, g));
      second_lines.push_back(PWRAP(g.caption, second_width.back()));
      second_rows = std::max(second_rows, lines_count(second_lines.back()));
    }
    // Every caption must show: the tallest column under a group decides,
    // whether or not it stands in a second-level group.
    int in_second = 0, in_top_only = 0, ungrouped = 0;
    for (std::size_t c = 0; c < n; ++c) {
      int lines = lines_count(column_lines[c]);
      if (second_of[c] >= 0) {
        in_second = std::max(in_second, lines);
      } else if (top_of[c] >= 0) {
        in_top_only = std::max(in_top_only, lines);
      } else {
        ungrouped = std::max(ungrouped, lines);
      }
    }
    int a = t.second.empty() ? 0 : in_second + second_rows + 1;
    int b = t.top.empty() ? a : std::max(a, in_top_only) + top_rows + 1;
    height = std::max(b, ungrouped);
  }

  int width_of(std::size_t c) const { return t.columns[c].width; }
  std::size_t last_of(const REPGRP& g) const {
    return static_cast<std::size_t>(g.columns.back() - 1);
  }

  // The line under a top-level group's caption.
  void line_under_top(std::string& out, const REPGRP& g) const {
    const std::size_t last = last_of(g);
    for (std::size_t c = static_cast<std::size_t>(g.columns.front() - 1); c <= last;) {
      int s = second_of[c];
      if (s >= 0) {
        const REPGRP& sg = t.second[static_cast<std::size_t>(s)];
        out += box_run(BOXCODE::kHorizontal, second_width[static_cast<std::size_t>(s)]);
        out += box_code(last_of(sg) == last ? BOXCODE::kVertical : BOXCODE::kTopTee);
        c = last_of(sg) + 1;
      } else {
        out += box_run(BOXCODE::kHorizontal, width_of(c));
        out += box_code(c == last ? BOXCODE::kVertical : BOXCODE::kTopTee);
        ++c;
      }
    }
  }

  // The part of header row r under a top-level group, from row t + 2 on,
  // for the columns c..; returns the next column after what it drew.
  std::size_t below_top(std::string& out, std::size_t c, int r) const {
    const int k = r - (top_rows + 1);
    int s = second_of[c];
    if (s < 0) {
      out += line_or_blank(column_lines[c], k, width_of(c));
      out += box_code(BOXCODE::kVertical);
      return c + 1;
    }
    const std::size_t si = static_cast<std::size_t>(s);
    const REPGRP& sg = t.second[si];
    const bool first = c == static_cast<std::size_t>(sg.columns.front() - 1);
    if (k <= second_rows) {
      if (first) {
        out += line_or_blank(second_lines[si], k, second_width[si]);
        out += box_code(BOXCODE::kVertical);
      }
      return last_of(sg) + 1;
    }
    if (k == second_rows + 1) {
      for (std::size_t cc = c; cc <= last_of(sg); ++cc) {
        out += box_run(BOXCODE::kHorizontal, width_of(cc));
        out += box_code(cc == last_of(sg) ? BOXCODE::kVertical : BOXCODE::kTopTee);
      }
      return last_of(sg) + 1;
    }
    out += line_or_blank(column_lines[c], k - (second_rows + 1), width_of(c));
    out += box_code(BOXCODE::kVertical);
    return c + 1;
  }

  std::string row(int r) const {
    std::string out = box_code(BOXCODE::kVertical);
    const std::size_t n = t.columns.size();
    for (std::size_t c = 0; c < n;) {
      int g = top_of[c];
      if (g < 0) {
        out += line_or_blank(column_lines[c], r, width_of(c));
        out += box_code(BOXCODE::kVertical);
        ++c;
        continue;
      }
      const std::size_t gi = static_cast<std::size_t>(g);
      const REPGRP& tg = t.top[gi];
      if (r <= top_rows) {
        out += line_or_blank(top_lines[gi], r, top_width[gi]);
        out += box_code(BOXCODE::kVertical);
        c = last_of(tg) + 1;
      } else if (r == top_rows + 1) {
        line_under_top(out, tg);
        c = last_of(tg) + 1;
      } else {
        c = below_top(out, c, r);
      }
    }
    return out;
  }

  std::string top_border() const {
    if (t.top.empty()) return layout::top_border(t);
    std::string out = box_code(BOXCODE::kTopLeft);
    const std::size_t n = t.columns.size();
    for (std::size_t c = 0; c < n;) {
      int g = top_of[c];
      int w = g < 0 ? width_of(c) : top_width[static_cast<std::size_t>(g)];
      std::size_t last = g < 0 ? c : last_of(t.top[static_cast<std::size_t>(g)]);
      out += box_run(BOXCODE::kHorizontal, w);
      out += box_code(last == n - 1 ? BOXCODE::kTopRight : BOXCODE::kTopTee);
      c = last + 1;
    }
    return out;
  }
};

// ─ over every column, with the given codes at the left, between columns
// and at the right.
std::string rule(const Table& t, BOXCODE left, BOXCODE between, BOXCODE right) {
  std::string out = box_code(left);
  for (std::size_t c = 0; c < t.columns.size(); ++c) {
    out += box_run(BOXCODE::kHorizontal, t.columns[c].width);
    out += box_code(c + 1 == t.columns.size() ? right : between);
  }
  return out;
}

}  // namespace

std::string top_border(const Table& t) {
  return rule(t, BOXCODE::kTopLeft, BOXCODE::kTopTee, BOXCODE::kTopRight);
}

std::string bottom_border(const Table& t) {
  return rule(t, BOXCODE::kBottomLeft, BOXCODE::kBottomTee, BOXCODE::kBottomRight);
}

std::string header_bottom(const Table& t) {
  return rule(t, BOXCODE::kLeftTee, BOXCODE::kCross, BOXCODE::kRightTee);
}

std::string empty_row(const Table& t) {
  std::string out = box_code(BOXCODE::kVertical);
  for (const REPCOL& col : t.columns) {
    out += xbase::space(col.width);
    out += box_code(BOXCODE::kVertical);
  }
  return out;
}

std::vector<std::string> header_lines(const Table& t, std::string_view title, bool centre_title,
                                      ReportProgress* progress) {
  std::vector<std::string> lines;
  for (const WrappedLine& l : PWRAP(title, t.width))
    lines.push_back(centre_title ? xbase::padc(l.text, t.width) : xbase::padr(l.text, t.width));
  Header header(t);
  lines.push_back(header.top_border());
  for (int r = 1; r <= header.height; ++r) {
    lines.push_back(header.row(r));
    if (progress != nullptr) progress->tick();
  }
  lines.push_back(header_bottom(t));
  return lines;
}

std::vector<std::string> numbering_lines(const Table& t) {
  std::string out = box_code(BOXCODE::kVertical);
  for (std::size_t c = 0; c < t.columns.size(); ++c) {
    out += xbase::padc(std::to_string(c + 1), t.columns[c].width);
    out += box_code(BOXCODE::kVertical);
  }
  return {out, header_bottom(t)};
}

}  // namespace lorgis::reports::layout
