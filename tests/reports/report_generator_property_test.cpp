// Whatever the table, every line of the document is exactly as wide as the
// document: cells, captions and totals never push a vertical line out of
// place. Tables are drawn at random from a fixed seed.
#include <gtest/gtest.h>

#include <random>

#include "report_fixture.h"
#include "reports/box_codes.h"

namespace lorgis::reports {
namespace {

using namespace lorgis::reports::testing;

// Draws all come from one generator in sequence, so adding, removing or moving a draw changes
// every later table for the same seed.
class TableDraw {
 public:
  explicit TableDraw(unsigned seed) : rng_(seed) {}

  // Both ends are included, so pick(1, 100) <= percent in chance() is true for exactly percent
  // values out of 100.
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool chance(int percent) { return pick(1, 100) <= percent; }

  // Joins up to five pieces, possibly none. The pieces aim at the wrapping rules: bars, lone
  // blanks, a list dash, and ten digits without a break, longer than the widest drawn column width
  // of 9.
  std::string words() {
    static const std::vector<std::string> kWords = {"Сумма"_cp.data(),
                                                    "Пролеченные"_cp.data(),
                                                    "к/дни"_cp.data(),
                                                    "Ср.ст-ть"_cp.data(),
                                                    "ab",
                                                    "x",
                                                    "Посещений"_cp.data(),
                                                    "|",
                                                    " ",
                                                    "- ",
                                                    "1234567890",
                                                    "Дн.стац."_cp.data()};
    std::string s;
    for (int i = pick(0, 5); i > 0; --i)
      s += kWords[static_cast<std::size_t>(pick(0, static_cast<int>(kWords.size()) - 1))] +
           (chance(50) ? " " : "");
    return s;
  }

  // The kind of cell ignores the column, so texts, logical values and empty values also land in
  // total and ratio columns. 0.004 rounds to zero at every number of decimals drawn, and the
  // multiples of 1000 reach a billion to force columns to widen.
  xbase::Value cell() {
    switch (pick(0, 6)) {
      case 0:
        return xbase::Value(0.0);
      case 1:
        return xbase::Value(pick(-100000, 100000) / 100.0);
      case 2:
        return xbase::Value(pick(0, 1000000) * 1000.0);
      case 3:
        return xbase::Value(0.004);
      case 4:
        return xbase::Value(words());
      case 5:
        return xbase::Value(true);
      default:
        return xbase::Value();
    }
  }

  // Consecutive runs over columns from..to, each taken with some chance.
  std::vector<REPGRP> groups(int from, int to) {
    std::vector<REPGRP> out;
    int c = from;
    while (c <= to) {
      int last = std::min(to, c + pick(0, 3));
      // words() already returns code page bytes, while grp converts from UTF-8, so the caption is
      // set afterwards.
      if (chance(50)) out.push_back(grp("", c, last)), out.back().caption = words();
      // Moves past the run whether or not it was taken, so groups cannot overlap; overlapping
      // groups would be refused instead of drawn.
      c = last + 1;
    }
    return out;
  }

 private:
  std::mt19937 rng_;
};

TEST(ReportGeneratorProperty, EveryLineIsAsWideAsTheDocument) {
  TableDraw d(20261214);
  for (int round = 0; round < 400; ++round) {
    const int n = d.pick(1, 8);
    std::vector<REPCOL> cols;
    for (int c = 1; c <= n; ++c) {
      REPCOL rc = col("", d.pick(1, 9), d.pick(0, 2),
                      d.chance(30)   ? "ZTD"
                      : d.chance(50) ? "T"
                                     : "Z");
      // Set after col() for the same reason as in groups(): the text must not be converted again.
      rc.caption = d.words();
      if (d.chance(20)) rc.fill = '-';
      // Operands stay within 1 to n because a number past the end is refused, but a ratio may name
      // its own column or one holding text.
      if (d.chance(25)) rc.ratio = Ratio{d.pick(1, n), d.pick(1, n), d.chance(50)};
      cols.push_back(rc);
    }
    std::vector<REPGRP> top = d.groups(1, n);
    std::vector<REPGRP> second;
    // Second-level groups are drawn inside one top-level group at a time, since one that straddles
    // a boundary is refused.
    for (const REPGRP& g : top)
      for (REPGRP& s : d.groups(g.columns.front(), g.columns.back())) second.push_back(s);
    std::vector<Row> rows;
    for (int r = d.pick(0, 5); r > 0; --r) {
      Row row;
      // Rows may be one cell short or one cell too long, and both must be accepted.
      for (int c = d.pick(n - 1, n + 1); c > 0; --c) row.push_back(d.cell());
      rows.push_back(row);
    }
    GeneratorOptions o;
    o.footer = d.chance(50) ? d.words() : "";
    o.left_indent = d.pick(0, 2);
    o.right_indent = d.pick(0, 2);
    o.number_columns = d.chance(70);
    auto r = MYGENER1(d.words(), top, second, cols, rows, o);
    ASSERT_TRUE(r.ok()) << "round " << round;
    const REPDOC& doc = *r;
    TEXTDOC text = as_text(doc);
    // Adds these lines explicitly so that their width is checked even when the table does not show
    // them.
    for (std::string line : {doc.top_border, doc.bottom_border, doc.empty_row})
      text.lines.push_back(line);
    for (const std::string& line : text.lines)
      ASSERT_EQ(shown_length(line), static_cast<std::size_t>(doc.document_width))
          << "round " << round << " line \""
          << text::to_utf8(replace_box_codes(line, BoxScheme::kAscii)) << "\"";
  }
}

}  // namespace
}  // namespace lorgis::reports
