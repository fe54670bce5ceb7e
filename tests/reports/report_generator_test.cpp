// Rules of the table report generator, each shown on the smallest table.
#include <gtest/gtest.h>

#include "report_fixture.h"
#include "reports/box_codes.h"
#include "xbase/strings.h"

namespace lorgis::reports {
namespace {

using namespace lorgis::reports::testing;

// Columns and rows come first so that most tests can leave out groups and options. A failed run is
// recorded and gives an empty document.
REPDOC make(std::vector<REPCOL> cols, std::vector<Row> rows, std::vector<REPGRP> top = {},
            std::vector<REPGRP> second = {}, GeneratorOptions o = {}) {
  auto r = MYGENER1("T", std::move(top), std::move(second), std::move(cols), std::move(rows), o);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : text::to_utf8(r.error().describe()));
  return r.ok() ? std::move(r).value() : REPDOC{};
}

// One entry per printed record, counted from column 0. A long text spreads over several records,
// so there can be more entries than rows.
std::vector<std::string> cells_of_column(const REPDOC& doc, std::size_t c) {
  std::vector<std::string> out;
  for (const auto& rec : doc.body.records) out.push_back(rec.at(c));
  return out;
}

// The totals line, or "" when the document has none.
std::string totals_of(const REPDOC& doc) {
  // The totals come second in the tail. A footer takes that same place when there are no totals,
  // so use this only on tables without a footer.
  return doc.tail.size() >= 2 ? doc.tail[1] : std::string();
}

TEST(ReportGenerator, ColumnGrowsToItsWidestValueOrTotal) {
  struct Case {
    std::string flags;
    std::vector<double> cells;
    int width;
  } cases[] = {
      {"", {1234567.5}, 10},
      {"T", {1234567.5, 1234567.5}, 10},  // total 2469135.00
      {"T", {99999.0, 99999.0}, 9},       // total 199998.00 is wider than the cells
      {"", {0.001}, 8},                   // zero after rounding offers nothing
  };
  for (const Case& c : cases) {
    std::vector<Row> rows;
    for (double v : c.cells) rows.push_back({v});
    REPDOC doc = make({col("Сумма", 8, 2, c.flags)}, rows);
    ASSERT_EQ(doc.widths.size(), 1u);
    EXPECT_EQ(doc.widths[0], c.width) << "flags " << c.flags << " first cell " << c.cells[0];
    // A single column adds just its two outer lines.
    EXPECT_EQ(doc.table_width, c.width + 2);
  }
}

// "Пусто" holds 0.0 and 0.001, both zero at two decimals, so it drops, and "Доля" goes with it
// because it divides by that column. "Суммы" loses one of its two columns and stays on the other.
TEST(ReportGenerator, EmptyColumnDropsWithItsGroupAndTheRatiosOnIt) {
  REPDOC doc = make({col("Имя", 4), col("Пусто", 5, 2, "TD"), col("Сумма", 5, 0, "T"),
                     col("Доля", 5, 2, "", Ratio{3, 2, true}),
                     col("Ср.", 5, 2, "", Ratio{3, 6, true}), col("Кол", 3, 0, "T")},
                    {{txt("a"), 0.0, 10.0, 1.0, 5.0, 2.0}, {txt("b"), 0.001, 20.0, 2.0, 5.0, 4.0}},
                    {grp("Только пустая", 2, 2), grp("Суммы", 3, 4)});
  // Left: the name, "Сумма", "Ср." (now 3 / 4) and "Кол".
  ASSERT_EQ(doc.widths.size(), 4u);
  std::string head;
  for (const std::string& l : doc.head)
    head += text::to_utf8(replace_box_codes(l, BoxScheme::kAscii));
  EXPECT_EQ(head.find("Только"), std::string::npos) << head;
  EXPECT_EQ(head.find("Доля"), std::string::npos) << head;
  EXPECT_NE(head.find("Суммы"), std::string::npos) << head;
  EXPECT_NE(head.find("Ср."), std::string::npos) << head;
  // The ratio still divides the right columns: 30 / 6.
  EXPECT_EQ(totals_of(doc),
            "      "
            "   30 "
            " 5.00 "
            "  6 ");
}

// The prefix of two blanks, dash and blank takes four of the eight places, and later lines repeat
// it as four blanks, so the text stays aligned.
TEST(ReportGenerator, LongTextKeepsItsLeadingDashAsPrefix) {
  // 15 characters beginning with two blanks, "-" and a blank, in a column of 8.
  REPDOC doc = make({col("Текст", 8)}, {{txt("  - абвгд еёжзи")}});
  std::vector<std::string> cells = cells_of_column(doc, 0);
  ASSERT_GE(cells.size(), 2u);
  EXPECT_EQ(text::to_utf8(cells[0]).substr(0, 4), "  - ");
  for (std::size_t k = 1; k < cells.size(); ++k)
    EXPECT_EQ(cells[k].substr(0, 4), "    ") << "line " << k;
  for (const std::string& cell : cells) EXPECT_EQ(cell.size(), 8u);
}

// The first text has 11 characters for 6 places, so it wraps and the bar becomes a line break;
// without a dash the leading blanks are not repeated. The second has 5, fits, and keeps its bar as
// an ordinary character.
TEST(ReportGenerator, BarsBreakLongTextsButStayInShortOnes) {
  REPDOC doc = make({col("Текст", 6)}, {{txt("  ab|cdefgh")}, {txt("ab|cd")}});
  EXPECT_EQ(cells_of_column(doc, 0), (std::vector<std::string>{"  ab  ", "cdefgh", "ab|cd "}));
}

// Only a text of length zero is filled; a single blank counts as text and prints as blanks.
TEST(ReportGenerator, EmptyTextTakesTheFillCharacter) {
  REPDOC doc = make({col("Текст", 5, 0, "", std::nullopt, '-')}, {{txt("")}, {txt(" ")}});
  EXPECT_EQ(cells_of_column(doc, 0), (std::vector<std::string>{"-----", "     "}));
}

// A text goes right in a total column, and also in C, where only the second row holds a number.
// The whole column therefore has to be looked at before the first row is laid out.
TEST(ReportGenerator, TextAlignmentFollowsTheColumn) {
  REPDOC doc = make({col("A", 4), col("B", 4, 0, "T"), col("C", 4)},
                    {{txt("x"), txt("12"), txt("y")}, {txt("x"), 1.0, 5.0}});
  EXPECT_EQ(doc.body.records[0], (std::vector<std::string>{"x   ", "  12", "   y"}));
}

// At width 30, 32 places precede the total: the left line, the column and the separator. 25 blanks
// and the 7 characters of the word fill them exactly. At width 4 there are only 6 places, so the
// word is left out.
TEST(ReportGenerator, TotalWordStandsBeforeTheFirstTotalWhenThereIsRoom) {
  struct Case {
    int first_width;
    std::string starts;
  } cases[] = {
      {30, std::string(25, ' ') + std::string("ИТОГО :"_cp)},
      {4, "      "},
  };
  for (const Case& c : cases) {
    REPDOC doc = make({col("Имя", c.first_width), col("Сумма", 5, 0, "T")},
                      {{txt("a"), 5.0}, {txt("b"), 7.0}});
    std::string line = totals_of(doc);
    EXPECT_EQ(line.substr(0, c.starts.size()), c.starts) << "first width " << c.first_width;
    EXPECT_EQ(line.find("ИТОГО"_cp) == std::string::npos, c.first_width == 4);
    EXPECT_EQ(line.substr(line.size() - 6), "   12 ");
  }
}

TEST(ReportGenerator, NoTotalsLineWithoutNonZeroTotals) {
  GeneratorOptions o;
  o.footer = "Конец"_cp;
  // A text in a total column adds nothing, even "5", and 0.004 is zero at two decimals. The tail
  // is then just the border and the footer.
  for (const Row& cells : std::vector<Row>{{0.0, txt("5")}, {0.004, txt("")}}) {
    REPDOC doc = make({col("A", 5, 2, "T"), col("B", 5, 0, "T")}, {cells}, {}, {}, o);
    ASSERT_EQ(doc.tail.size(), 2u);
    EXPECT_EQ(doc.tail[0], doc.bottom_border);
    // The footer is padded to the width of the document, so the blanks are trimmed before
    // comparing.
    EXPECT_EQ(xbase::rtrim(doc.tail[1]), "Конец"_cp);
  }
}

// Totals add the rounded cells. The raw sum of column A would be 1.2 and print as 1, above three
// blank cells; instead the total is blank too.
TEST(ReportGenerator, CellsZeroAfterRoundingPrintBlankAndAddNothing) {
  REPDOC doc =
      make({col("A", 3, 0, "T"), col("B", 3, 0, "T")}, {{0.4, 1.0}, {0.4, 1.0}, {0.4, 1.0}});
  EXPECT_EQ(cells_of_column(doc, 0), (std::vector<std::string>(3, "   ")));
  EXPECT_EQ(totals_of(doc),
            " "
            "   "
            " "
            "  3"
            " ");
}

// The Z flag makes the zero cell in the body print as 0.00, but the total of the ratio stays blank
// when its divisor is 0. The last 7 places are the column of 6 and the outer line.
TEST(ReportGenerator, RatioOfZeroTotalsIsBlank) {
  REPDOC doc =
      make({col("N", 4, 0, "T"), col("D", 4, 0, "T"), col("R", 6, 2, "Z", Ratio{1, 2, false})},
           {{5.0, 0.0, 0.0}});
  std::string line = totals_of(doc);
  EXPECT_EQ(line.substr(line.size() - 7), std::string(7, ' '));
  EXPECT_EQ(doc.body.records[0][2], "  0.00");
}

TEST(ReportGenerator, IndentsSurroundEveryLine) {
  GeneratorOptions o;
  o.left_indent = 3;
  o.right_indent = 2;
  REPDOC doc = make({col("A", 4, 0, "T")}, {{1.0}}, {}, {}, o);
  // The column of 4 and its two lines make 6, and the indents of 3 and 2 add 5.
  EXPECT_EQ(doc.document_width, 6 + 5);
  EXPECT_EQ(doc.head.front().size(), 11u);
  for (const auto* part : {&doc.head, &doc.numbering, &doc.tail})
    for (const std::string& l : *part) {
      EXPECT_EQ(l.substr(0, 3), "   ");
      EXPECT_EQ(l.substr(l.size() - 2), "  ");
    }
  // Body records hold bare cells; body_line adds the vertical lines and the indents.
  EXPECT_EQ(body_line(doc.body, doc.body.records[0]),
            "   " + box_code(BOXCODE::kVertical) + "   1" + box_code(BOXCODE::kVertical) + "  ");
}

// Groups must be non-empty runs of consecutive existing columns, must not overlap within the top
// level, and a second-level group may not cross the edge of a top-level one. Ratio operands must
// exist as well. No rows are passed, so the checks cannot depend on data.
TEST(ReportGenerator, MalformedGroupsAreRefused) {
  struct Case {
    const char* what;
    std::vector<REPGRP> top, second;
    std::optional<Ratio> ratio;
  } cases[] = {
      {"column past the end", {grp("G", 2, 4)}, {}, {}},
      {"not consecutive", {REPGRP{"G", {1, 3}}}, {}, {}},
      {"empty group", {REPGRP{"G", {}}}, {}, {}},
      {"top-level overlap", {grp("G", 1, 2), grp("H", 2, 3)}, {}, {}},
      {"second-level straddles", {grp("G", 1, 2)}, {grp("g", 2, 3)}, {}},
      {"ratio past the end", {}, {}, Ratio{1, 9, true}},
  };
  for (Case& c : cases) {
    std::vector<REPCOL> cols = {col("A", 3), col("B", 3), col("C", 3)};
    cols[2].ratio = c.ratio;
    auto r = MYGENER1("T", c.top, c.second, cols, {});
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.error().kind, ErrorKind::kArgument) << c.what;
  }
}

TEST(ReportGenerator, ProgressOpensTicksAndCloses) {
  struct Counter : ReportProgress {
    int opened = 0, ticks = 0, closed = 0;
    void open() override { ++opened; }
    void tick() override { ++ticks; }
    void close() override { ++closed; }
  } counter;
  GeneratorOptions o;
  // The options hold only a pointer, so the counter has to outlive the call.
  o.progress = &counter;
  make({col("A", 3), col("B", 3)}, {{1.0, 2.0}}, {}, {}, o);
  EXPECT_EQ(counter.opened, 1);
  EXPECT_EQ(counter.closed, 1);
  EXPECT_EQ(counter.ticks, 2 + 1 + 1);  // columns, header rows, rows
}

// The true quotient 0.33 would fit in 4 places, but the body prints the cell the caller gave. The
// width must therefore follow 123456.00, nine characters.
TEST(ReportGenerator, RatioColumnMakesRoomForTheCallersValue) {
  // A caller's value that disagrees with the ratio still fits its column.
  REPDOC doc = make({col("N", 3), col("D", 3), col("R", 4, 2, "", Ratio{1, 2, true})},
                    {{1.0, 3.0, 123456.0}});
  EXPECT_EQ(doc.body.records[0][2], "123456.00");
  for (std::size_t c = 0; c < 3; ++c)
    EXPECT_EQ(doc.body.records[0][c].size(), static_cast<std::size_t>(doc.widths[c]));
}

TEST(ReportGenerator, SecondLevelGroupWithoutTopLevelShowsOnceAndLeavesNoEmptyRow) {
  REPDOC doc = make({col("Имя", 6), col("Посещ.", 6), col("УЕТ", 6)}, {{txt("a"), 1.0, 2.0}}, {},
                    {grp("Ср.ст-ть", 2, 3)});
  std::string head;
  int blank_rows = 0;
  // Lines 0..1 are the title and the top border; the last is the header bottom.
  for (std::size_t i = 2; i + 1 < doc.head.size(); ++i) {
    std::string row = replace_box_codes(doc.head[i], BoxScheme::kAscii);
    head += row + "\n";
    // A header row made of nothing but blanks and bars counts as empty.
    if (row.find_first_not_of(" |") == std::string::npos) ++blank_rows;
  }
  EXPECT_EQ(blank_rows, 0) << text::to_utf8(head);
  std::size_t first = head.find("Ср.ст-ть"_cp);
  ASSERT_NE(first, std::string::npos) << text::to_utf8(head);
  // Searching again from just past the first hit shows that the caption is not repeated on another
  // header line.
  EXPECT_EQ(head.find("Ср.ст-ть"_cp, first + 1), std::string::npos) << text::to_utf8(head);
  EXPECT_EQ(doc.head.size(), 2u + 3u + 1u);  // caption, line under it, column captions
}

}  // namespace
}  // namespace lorgis::reports
