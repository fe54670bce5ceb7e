/*
 * Checks how printer settings turn into bytes: the control strings built from numbers, the row
 * chosen for a line length, the report writer, the printable copy, and the SETPRN flow that ties
 * them together. SETPRN reads or adds a record in the in-memory store, leaves the strings it built
 * in that same store and writes or copies the file. The tests then compare the store, the recorded
 * dialog and the bytes on disk. Fixture tests start with a fresh folder, dialog and store, so
 * their order does not matter.
 */
#include "reports/print_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "platform/file.h"
#include "common/temp_dir.h"
#include "report_fixture.h"

namespace lorgis::reports {
namespace {

using lorgis::testing::TempDir;
using testing::col;

// Binary mode keeps CR LF, form feeds and NUL bytes as they are on disk. A file that cannot be
// opened reads as an empty string, so a test about a missing file has to ask file_exists instead.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Splits at CR LF only. A final CR LF adds no extra entry, so "a\r\n\r\n" gives "a" and "", while
// a last piece without a line end is still kept.
std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < s.size()) {
    std::size_t end = s.find("\r\n", at);
    if (end == std::string::npos) end = s.size();
    out.push_back(s.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

// The tables in memory.
class MemoryStore : public PrintSettingsStore {
 public:
  std::map<int, PrintFormat> formats;
  // densities() hands rows out in the order they stand here, and density_for takes the first row
  // that fits, so shorter lines must come before longer ones.
  std::vector<DensityRow> den;
  PrinterStrings strings;
  int adds = 0, writes = 0, printer_writes = 0;
  bool refuse_add = false;

  // A missing record is a successful result holding an empty optional, not an error. That lets
  // SETPRN tell "create it" apart from a store that failed.
  Result<std::optional<PrintFormat>> find_format(int npp) override {
    auto it = formats.find(npp);
    if (it == formats.end()) return std::optional<PrintFormat>{};
    return std::optional<PrintFormat>(it->second);
  }
  Status add_format(const PrintFormat& f) override {
    // Refusing before the counter and the map are touched leaves the store exactly as it was.
    if (refuse_add) return make_error(ErrorKind::kLock, "locked");
    ++adds;
    formats[f.NPP] = f;
    return {};
  }
  Status write_format(const PrintFormat& f) override {
    ++writes;
    formats[f.NPP] = f;
    return {};
  }
  Result<std::vector<DensityRow>> densities(int type, int paper, int orientation) override {
    std::vector<DensityRow> out;
    for (const DensityRow& r : den)
      if (r.TYPE_PRN == type && r.SIZE_PAPER == paper && r.ORNT_PAPER == orientation) out.push_back(r);
    return out;
  }
  // Hands out the member itself, so whatever SETPRN changes can be read straight from strings;
  // write_printer only has to count.
  PrinterStrings& printer() override { return strings; }
  Status write_printer() override {
    ++printer_writes;
    return {};
  }
};

// Kept as a separate string because a hex escape swallows the hex digits after it: "\x1bE" in one
// literal would not be ESC followed by E.
const std::string kEsc = "\x1b";

TEST(ControlStrings, EpsonAndPcl) {
  struct Case {
    // Types 0 and 3 take the margin as one raw byte after ESC l, so margin 32 ends in a blank.
    // Types 1 and 2 spell numbers out: paper 1 gives 27A, and density 8.5 is padded to five places
    // as " 8.50".
    int type, paper, orientation, margin;
    double density;
    int vmi;
    double height;
    // The off string undoes only what the on string moved away from the defaults, then resets.
    // Density 16.67 alone brings back 10.00H and 12H but leaves paper and orientation out. The NUL
    // margin byte is added as std::string(1, '\0') because a literal would end there.
    std::string on, off;
  } cases[] = {
      {0, 0, 0, 0, 0, 8, 0, "", kEsc + "@"},
      {0, 0, 0, 5, 1, 8, 0, "\x0f" + kEsc + "l\x05", "\x12" + kEsc + "l" + std::string(1, '\0') + kEsc + "@"},
      {3, 0, 0, 32, 0, 8, 0, kEsc + "l ", kEsc + "l" + std::string(1, '\0') + kEsc + "@"},
      {1, 0, 0, 0, 10, 8, 0, kEsc + "&l26A" + kEsc + "&l0O" + kEsc + "&l8C" + kEsc + "(s10.00H", kEsc + "E"},
      {2, 1, 1, 3, 8.5, 6, 8.25,
       kEsc + "&l27A" + kEsc + "&l1O" + kEsc + "&l6C" + kEsc + "(s 8.50H" + kEsc + "(s8.25V" + kEsc + "&a3L",
       kEsc + "&l26A" + kEsc + "&l0O" + kEsc + "&l8C" + kEsc + "(s10.00H" + kEsc + "&k12H" + kEsc + "(s12V" +
           kEsc + "&a0L" + kEsc + "E"},
      {1, 0, 0, 0, 16.67, 8, 0, kEsc + "&l26A" + kEsc + "&l0O" + kEsc + "&l8C" + kEsc + "(s16.67H",
       kEsc + "(s10.00H" + kEsc + "&k12H" + kEsc + "E"},
  };
  for (const Case& c : cases) {
    auto [on, off] = printer_control_strings(c.type, c.paper, c.orientation, c.margin, c.density, c.vmi, c.height);
    EXPECT_EQ(on, c.on) << c.type << " margin " << c.margin << " density " << c.density;
    EXPECT_EQ(off, c.off) << c.type << " margin " << c.margin << " density " << c.density;
  }
}

// Stored strings are padded with blanks, yet a plain right trim would be wrong: the byte after ESC
// l is data even when it is a blank. The case with a NUL passes its length, 8 bytes in and 6 out,
// since the constructor would otherwise stop at the NUL.
TEST(ControlStrings, StoredStringsKeepEveryByte) {
  struct Case {
    std::string stored, sent;
  } cases[] = {
      {kEsc + "l     ", kEsc + "l "},          // margin 32, then padding
      {"\x0f" + kEsc + "l\x05   ", "\x0f" + kEsc + "l\x05"},
      {kEsc + "(s 8.50H   ", kEsc + "(s 8.50H"},  // the inner blank stays
      {std::string("\x12\x1bl\0\x1b@  ", 8), std::string("\x12\x1bl\0\x1b@", 6)},
      {"     ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(control_string(c.stored), c.sent) << c.stored.size();
}

TEST(DensityLookup, FirstRowThatFitsElseOverflow) {
  std::vector<DensityRow> rows{{0, 0, 0, 80, 0, 60, 8, 0}, {0, 0, 0, 137, 1, 60, 8, 0}};
  // Starts as true so that the first lookup has to clear it.
  bool overflow = true;
  EXPECT_EQ(density_for(rows, 80, overflow).line_length, 80);
  EXPECT_FALSE(overflow);
  EXPECT_EQ(density_for(rows, 132, overflow).line_length, 137);
  EXPECT_FALSE(overflow);
  // 200 exceeds both rows, so the last one, 137, is returned and the flag reports that the line
  // does not fit.
  EXPECT_EQ(density_for(rows, 200, overflow).line_length, 137);
  EXPECT_TRUE(overflow);
  density_for({}, 10, overflow);
  EXPECT_TRUE(overflow);
}

// Only the last extension of the last path part is replaced: the dot in the folder "a.b" is left
// alone, and "x.y.txt" keeps its "x.y".
TEST(PrintableCopy, Names) {
  EXPECT_EQ(printable_copy_name("/tmp/SVOD.TXT"), "/tmp/SVOD.BAK");
  EXPECT_EQ(printable_copy_name("/tmp/a.b/SVOD"), "/tmp/a.b/SVOD.BAK");
  EXPECT_EQ(printable_copy_name("/tmp/x.y.txt"), "/tmp/x.y.BAK");
}

class DocumentWriter : public ::testing::Test {
 protected:
  REPDOC table(int rows) {
    std::vector<Row> body;
    for (int i = 1; i <= rows; ++i) body.push_back({xbase::Value(static_cast<double>(i)), testing::txt("строка")});
    auto doc = MYGENER1("T"_cp, {}, {}, {col("N", 4), col("Имя", 8)}, body);
    EXPECT_TRUE(doc.ok());
    return *doc;
  }
  TempDir dir;
  screen::RecordingDialog dialog;
  // One byte switches on and three switch off. The paging test cuts exactly these from the two
  // ends of the file, so a change here must be followed there.
  PrinterStrings printer{0, "\x0f", std::string("\x12\x1b@", 3)};
};

// 100 rows cannot fit on one page of 60 lines, so a second page has to start.
TEST_F(DocumentWriter, PagesRepeatTheHeadAndAreNumbered) {
  REPDOC doc = table(100);
  ReportWriteContext ctx{dialog, printer};
  std::string file = dir.file("SVOD.TXT");
  ASSERT_TRUE(MYGENER2(ctx, file, doc, false, 60, false).ok());
  std::string bytes = slurp(file);
  ASSERT_EQ(bytes.substr(0, 1), "\x0f");
  ASSERT_EQ(bytes.substr(bytes.size() - 3), "\x12\x1b@");
  auto lines = split_lines(bytes.substr(1, bytes.size() - 4));
  const int width = document_width(doc);
  // The page number takes the last four columns of a line as wide as the document.
  EXPECT_EQ(lines[0], std::string(static_cast<std::size_t>(width - 4), ' ') + "  1 ");
  // Page 1 holds 58 lines, then the foot.
  EXPECT_EQ(lines[58], replace_box_codes(doc.bottom_border, BoxScheme::kBoxDrawing));
  // The form feed stands on a line of its own. The next page then opens with its number, the top
  // border and the numbering row, without the title and captions.
  EXPECT_EQ(lines[59], "\x0c");
  EXPECT_EQ(lines[60], std::string(static_cast<std::size_t>(width - 4), ' ') + "  2 ");
  EXPECT_EQ(lines[61], replace_box_codes(doc.top_border, BoxScheme::kBoxDrawing));
  EXPECT_EQ(lines[62], replace_box_codes(doc.numbering[0], BoxScheme::kBoxDrawing));
}

TEST_F(DocumentWriter, AsciiSchemeWritesNoBoxCharacters) {
  ReportWriteContext ctx{dialog, printer, true};
  std::string file = dir.file("SVOD.TXT");
  ASSERT_TRUE(MYGENER2(ctx, file, table(3), true, 0, true).ok());
  std::string bytes = slurp(file);
  // In code page 866 the box and shade characters fill B0 to DF and the Russian letters lie
  // outside, so the text cells cannot trip this check. The loop variable is unsigned because a
  // signed char would compare as negative.
  for (unsigned char c : bytes) EXPECT_FALSE(c >= 0xB0 && c <= 0xDF) << "box character " << int(c);
  EXPECT_NE(bytes.find('|'), std::string::npos);
  // Unattended: no printer strings.
  EXPECT_EQ(bytes.find('\x0f'), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b@"), std::string::npos);
}

TEST_F(DocumentWriter, SpacingAddsTheEmptyRow) {
  REPDOC doc = table(2);
  ReportWriteContext ctx{dialog, printer, true};
  std::string file = dir.file("SVOD.TXT");
  ASSERT_TRUE(MYGENER2(ctx, file, doc, true, 0, true).ok());
  auto lines = split_lines(slurp(file));
  std::string empty = replace_box_codes(doc.empty_row, BoxScheme::kAscii);
  // With page length 0 no page number line comes first, so the body starts right after the head
  // and the numbering. Each record takes one line here: record 1 at body, its empty row at body +
  // 1, record 2 at body + 2 and its empty row at body + 3.
  std::size_t body = doc.head.size() + doc.numbering.size();
  EXPECT_EQ(lines[body + 1], empty);
  EXPECT_EQ(lines[body + 3], empty);
}

TEST_F(DocumentWriter, PrintableCopyOfPlainText) {
  std::string file = dir.file("PROT.TXT");
  // One long line without a line end shows that the copy neither wraps the text nor adds a CR LF;
  // only the closing printer string is appended.
  std::ofstream(file, std::ios::binary) << std::string(3000, 'x');
  PrinterStrings epson{0, "", kEsc + "@"};
  ReportWriteContext ctx{dialog, epson, true};
  ASSERT_TRUE(COPYBAK(ctx, file).ok());
  EXPECT_EQ(slurp(dir.file("PROT.BAK")), std::string(3000, 'x') + kEsc + "@");
}

// The source file does not exist, which DOS reports as error 2. COPYBAK has to return the failure
// and also show it once in the dialog.
TEST_F(DocumentWriter, PrintableCopyFailuresAreShown) {
  ReportWriteContext ctx{dialog, printer};
  EXPECT_FALSE(COPYBAK(ctx, dir.file("NONE.TXT")).ok());
  ASSERT_EQ(dialog.transcript().size(), 1u);
  EXPECT_NE(dialog.transcript()[0].find(" не м.б. открыт !| Ошибка DOS:  2"_cp), std::string::npos)
      << dialog.transcript()[0];
}

class SetPrn : public DocumentWriter {
 protected:
  SetPrn() {
    // For paper 0 and orientation 0 the longest line is 137; the 233 row belongs to another paper
    // and orientation and is filtered out by densities().
    store.den = {{0, 0, 0, 80, 0, 64, 8, 0}, {0, 0, 0, 137, 1, 64, 8, 0}, {0, 1, 1, 233, 1, 60, 8, 0}};
  }
  SetPrnContext context() { return SetPrnContext{store, dialog, false, &overflow, nullptr, {}}; }
  MemoryStore store;
  bool overflow = false;
};

TEST_F(SetPrn, FirstUseCreatesTheRecordAndLooksUpTheDocumentWidth) {
  auto ctx = context();
  std::string file = dir.file("SVOD.TXT");
  REPDOC doc = table(3);
  // Makes the document 132 wide, more than the 80 row holds, so the lookup must go on to the 137
  // row.
  doc.head[0] = std::string(132, '=');
  ASSERT_TRUE(SETPRN(ctx, 4, file, doc));
  ASSERT_EQ(store.formats.count(4), 1u);
  // The new record keeps its default of 80; the document width steers the lookup without being
  // stored.
  EXPECT_EQ(store.formats[4].LEN_LINE, 80);
  EXPECT_TRUE(store.formats[4].SHEMA);
  EXPECT_FALSE(overflow);
  // 132 columns need the condensed row.
  EXPECT_EQ(store.strings.FILE_ON, "\x0f");
  EXPECT_EQ(slurp(file).substr(0, 1), "\x0f");
}

TEST_F(SetPrn, TooLongALineRaisesTheOverflowFlag) {
  auto ctx = context();
  std::string file = dir.file("PROT.TXT");
  // The file must exist first, because with an empty document SETPRN makes a printable copy of it
  // instead of writing a table.
  std::ofstream(file) << "x";
  ASSERT_TRUE(SETPRN(ctx, 1, file, {}, false, 300));
  EXPECT_TRUE(overflow);
  EXPECT_TRUE(platform::file_exists(dir.file("PROT.BAK")));
}

TEST_F(SetPrn, RecordThatCannotBeAddedGivesFalse) {
  // No record 1 exists, so SETPRN has to add one, and the lock error comes back as a plain false.
  store.refuse_add = true;
  auto ctx = context();
  EXPECT_FALSE(SETPRN(ctx, 1, dir.file("PROT.TXT"), {}, false, 80));
}

TEST_F(SetPrn, DialogAsksAgainWhileTheOverflowIsRefused) {
  screen::RecordingDialog answers({2, 1});  // "Нет", then "Да"
  SetPrnContext ctx{store, answers, false, &overflow, nullptr, {}};
  int shown = 0;
  // Stands in for the settings form: it counts how often it is shown and sets a margin, which
  // counts as a change to save.
  ctx.edit = [&](PrintFormat& f, int&, bool) {
    ++shown;
    f.LEFT = 4;
    return true;
  };
  std::string file = dir.file("SVOD.TXT");
  REPDOC doc = table(3);
  // 200 exceeds the longest row of 137, so a question follows each pass through the form. The
  // first answer refuses and brings the form back, the second accepts.
  doc.head[0] = std::string(200, '=');
  ASSERT_TRUE(SETPRN(ctx, 6, file, doc, true));
  EXPECT_EQ(shown, 2);
  // Accepting the overflow in the dialog leaves the flag down, unlike the run without a dialog.
  EXPECT_FALSE(overflow);
  EXPECT_EQ(store.formats[6].LEFT, 4);
  EXPECT_EQ(store.formats[6].LEN_LINE, 200);
  EXPECT_EQ(answers.transcript().size(), 2u);
  // The last row supplies the condensed code, and LEFT 4 becomes the raw byte after ESC l.
  EXPECT_EQ(store.strings.FILE_ON, "\x0f" + kEsc + "l\x04");
}

TEST_F(SetPrn, DialogWithoutChangesWritesNothing) {
  store.formats[7] = PrintFormat{7, 80, 0, 0, 0, true, false, false};
  auto ctx = context();
  ctx.edit = [](PrintFormat&, int&, bool) { return true; };
  std::string file = dir.file("SVOD.TXT");
  REPDOC doc = table(3);
  // Matches the 80 in the stored record, so the document width does not count as a change either.
  // With nothing changed SETPRN returns false even though the form was accepted.
  doc.head[0] = std::string(80, '=');
  EXPECT_FALSE(SETPRN(ctx, 7, file, doc, true));
  EXPECT_EQ(store.writes, 0);
  EXPECT_FALSE(platform::file_exists(file));
}

}  // namespace
}  // namespace lorgis::reports
