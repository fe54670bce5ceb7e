/*
 * Checks a set of separate helpers: amounts spelled out in Russian words, arrays and lines kept in
 * files, file names, drives, running a program and finding a free number in a table. Tests that
 * need files make them in a temporary folder of their own. The free number tests share a fixture
 * that writes a small table, opens it with an index, and records the messages meant for the user
 * in a dialog.
 */
#include "screen/print_utils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

#include "common/temp_dir.h"
#include "storage/workspace.h"
#include "text/cp866.h"
#include "xbase/dates.h"

namespace lorgis::screen {
namespace {

using lorgis::testing::TempDir;
using xbase::Number;
using xbase::Value;

// An amount is a value with its width and decimals. The noun follows the last part of the number:
// 1001 ends in "рубль", 2002 in "рубля", but 11 in "рублей". Thousands are feminine, hence "Одна
// тысяча" beside "один рубль". Two blanks stand before kopecks that aren't zero and one before
// "00".
TEST(AmountInWords, Roubles) {
  struct Case {
    Number amount;
    std::string_view expected;
  } cases[] = {
      {{1.50, 10, 2}, "Один рубль  50 коп."_cp},
      {{2.00, 10, 2}, "Два рубля 00 коп."_cp},
      {{1001, 10, 0}, "Одна тысяча один рубль 00 коп."_cp},
      {{11, 10, 0}, "Одиннадцать рублей 00 коп."_cp},
      {{2002, 10, 0}, "Две тысячи два рубля 00 коп."_cp},
      {{112000, 10, 0}, "Сто двенадцать тысяч рублей 00 коп."_cp},
      {{1000000.05, 12, 2}, "Один миллион рублей  05 коп."_cp},
      {{3021000000.0, 12, 0}, "Три миллиарда двадцать один миллион рублей 00 коп."_cp},
      {{545.75, 10, 2}, "Пятьсот сорок пять рублей  75 коп."_cp},
  };
  for (const Case& c : cases) EXPECT_EQ(PRUB2TXT(c.amount), c.expected) << c.amount.value;
}

TEST(AmountInWords, Dollars) {
  EXPECT_EQ(PBAK2TXT({21.10, 10, 2}), "Двадцать один доллаp США  10 цент."_cp);
  EXPECT_EQ(PBAK2TXT({3, 10, 0}), "Три доллаpа США 00 цент."_cp);
}

// Covers each kind of value the file must keep, a nil inside a nested array among them. The string
// of 300 is longer than the 255-byte pieces in which lines are read.
TEST(ArrayFile, NestedArrayRoundTrip) {
  TempDir dir;
  std::string path = dir.file("a.pal");
  xbase::Array nested{Value()};
  xbase::Array a{Value("W+/B"), Value(12.5), Value(true), Value(nested), Value(xbase::ctod("01.02.2024")),
                 Value(std::string(300, 'x'))};
  ASSERT_TRUE(PSAVEARRAY(a, path));
  xbase::Array back = PLOADARRAY(path);
  // Stops the test on a wrong size, since the elements are then read by index.
  ASSERT_EQ(back.size(), a.size());
  EXPECT_EQ(back[0].str(), "W+/B");
  EXPECT_DOUBLE_EQ(back[1].num(), 12.5);
  EXPECT_TRUE(back[2].logical());
  ASSERT_TRUE(back[3].is_array());
  ASSERT_EQ(back[3].array().size(), 1u);
  EXPECT_TRUE(back[3].array()[0].is_nil());
  EXPECT_EQ(xbase::dtoc(back[4].date()), "01.02.2024");
  EXPECT_EQ(back[5].str(), std::string(300, 'x'));
}

TEST(ArrayFile, CallbackComesBackEmptyAndDamageGivesNothing) {
  TempDir dir;
  std::string path = dir.file("a.pal");
  // The length 2 is given because the literal holds a zero byte, where the string would otherwise
  // end. The file starts with the element count, low byte first, then has one line per element led
  // by a type letter. "B" comes back as nil and "C" as a string.
  std::ofstream(path, std::ios::binary) << std::string("\x02\x00", 2) << "B\r\nCx\r\n";
  xbase::Array back = PLOADARRAY(path);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_TRUE(back[0].is_nil());
  EXPECT_EQ(back[1].str(), "x");
  // The count promises three elements but only one follows. The whole array is given up, not
  // returned in part.
  std::ofstream(path, std::ios::binary) << std::string("\x03\x00", 2) << "Cx\r\n";
  EXPECT_TRUE(PLOADARRAY(path).empty());
  // A missing file gives the same empty array as a damaged one, so the caller can't tell them
  // apart by the result.
  EXPECT_TRUE(PLOADARRAY(dir.file("none")).empty());
  EXPECT_FALSE(PSAVEARRAY({Value(1)}, dir.file("no/such/folder")));
}

TEST(ArrayFile, ReadLineAcrossPiecesAndWithoutEnd) {
  TempDir dir;
  std::string path = dir.file("l.txt");
  // The CR of the first line is the 255th byte: its LF is in the next piece.
  std::string first(254, 'a');
  std::ofstream(path, std::ios::binary) << first << "\r\nsecond\r\ntail";
  auto f = platform::open_file(path, platform::OpenMode::kReadOnly);
  ASSERT_TRUE(f.ok());
  // PFREADLINE starts at this offset and moves it past the line it has read, so it must be kept
  // from call to call.
  std::uint64_t at = 0;
  std::string line;
  ASSERT_TRUE(PFREADLINE(line, **f, at));
  EXPECT_EQ(line, first);
  ASSERT_TRUE(PFREADLINE(line, **f, at));
  EXPECT_EQ(line, "second");
  // The last line has no line end. The result is false, yet line holds "tail", so a loop that
  // looks only at the result would lose it.
  EXPECT_FALSE(PFREADLINE(line, **f, at));
  EXPECT_EQ(line, "tail");
}

TEST(FileValid, ShortNames) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {{"REPORT.TXT", true}, {"A*B.TXT", false},  {"NAME.TOOLONG", false}, {"NAME", true},
               {"TOOLONGNAME", false}, {"", false},       {".TXT", false},         {"A B.TXT", false},
               {"A|B", false},         {"A.B.C", false},  {"A:B", false},          {"Z9_-.D", true}};
  // By default a name has up to 8 characters and an extension up to 3. "TOOLONGNAME" has 11,
  // "TOOLONG" has 7, and a second dot is refused too.
  for (const Case& c : cases) EXPECT_EQ(FILEVALID(c.name), c.valid) << c.name;
  // The last flag lets blanks through. Below, false as the fourth argument refuses a name that has
  // an extension.
  EXPECT_TRUE(FILEVALID("A B.TXT", 8, 3, true, true));
  EXPECT_FALSE(FILEVALID("NAME.TXT", 8, 3, false));
}

TEST(FileRoutines, RenameNeverReplaces) {
  TempDir dir;
  std::ofstream(dir.file("a")) << "a";
  std::ofstream(dir.file("b")) << "b";
  // An existing target gives -5 and both files stay. The order of the calls matters: the next one
  // moves "a" away, so the third finds no source and gives -2.
  EXPECT_EQ(RENAMEFILE(dir.file("a"), dir.file("b")), -5);
  EXPECT_EQ(RENAMEFILE(dir.file("a"), dir.file("c")), 0);
  EXPECT_EQ(RENAMEFILE(dir.file("a"), dir.file("d")), -2);
  EXPECT_TRUE(platform::file_exists(dir.file("c")));
}

TEST(FileRoutines, TempFileIsNewAndUnique) {
  TempDir dir;
  std::string a = TEMPFILE(dir.path(), "TMP"), b = TEMPFILE(dir.path(), "TMP"), c = TEMPFILE(dir.path());
  // Only the name is returned, without the folder: 8 characters, a dot and the 3 of the extension.
  // That is why dir.file() is put round it below.
  EXPECT_EQ(a.size(), 12u);
  EXPECT_NE(a, b);
  EXPECT_EQ(c.find('.'), std::string::npos);
  // The file has already been created, which keeps the next call from getting the same name.
  EXPECT_TRUE(platform::file_exists(dir.file(a)));
  EXPECT_EQ(TEMPFILE(dir.file("missing")), "");
}

TEST(DiskRoutines, DrivesAreFolders) {
  TempDir dir;
  // "C" is a real folder, "D" points to one that doesn't exist, and "E" isn't in the table at all.
  platform::DriveTable drives({{'C', dir.path()}, {'D', dir.file("gone")}});
  EXPECT_TRUE(DISKREADY(drives, "C:"));
  EXPECT_TRUE(DISKREADY(drives, "c", true));
  EXPECT_FALSE(DISKREADY(drives, "D"));
  EXPECT_FALSE(DISKREADY(drives, "E", true));
  EXPECT_TRUE(DISKREADYW(drives, "C"));
  // The writing check on the drive must leave no file of this name behind.
  EXPECT_FALSE(platform::file_exists(dir.file("wwxxyyzz.xyz")));
  EXPECT_GT(DISKTOTAL(drives, ""), 0u);
  EXPECT_EQ(DISKFREE(drives, "D"), 0u);
  // Each call asks the file system anew and other processes write meanwhile, so
  // used + free matches the total only up to what changed between the calls.
  const auto total = DISKTOTAL(drives, "C");
  const auto sum = DISKUSED(drives, "C") + DISKFREE(drives, "C");
  // One gigabyte, 2 to the power of 30.
  const auto slack = std::uint64_t{1} << 30;
  EXPECT_LE(sum, total + slack);
  // The slack is added on both sides and nothing is subtracted, because a difference of unsigned
  // numbers would wrap round when negative.
  EXPECT_GE(sum + slack, total);
}

TEST(Run, ExitCodeOfTheProgram) {
  auto code = PRUN("/bin/sh", {"-c", "exit 4"});
  ASSERT_TRUE(code.ok());
  EXPECT_EQ(*code, 4);
  // A bare program name is refused and not searched for in PATH.
  EXPECT_FALSE(PRUN("sh", {}).ok());
}

class FreeNumber : public ::testing::Test {
 protected:
  // Writes one record per number in the given order, closes the table and opens it again in the
  // workspace for exclusive use. STR pads numbers on the left to the same width, so the index
  // sorts them by value and its last key is the greatest number. The area belongs to ws and can be
  // used while the fixture lives.
  storage::WorkArea& table(const std::vector<int>& numbers, int digits = 3) {
    std::string path = dir.file("T.dbf");
    auto t = storage::DbfTable::create(path, {{"NPP", 'N', digits, 0}});
    EXPECT_TRUE(t.ok());
    for (int n : numbers) {
      EXPECT_TRUE((*t)->append().ok());
      EXPECT_TRUE((*t)->put("NPP", Value(n)).ok());
    }
    EXPECT_TRUE((*t)->close().ok());
    auto a = ws.use(path, "T", storage::ShareMode::kExclusive);
    EXPECT_TRUE(a.ok());
    EXPECT_TRUE((*a)->create_index(dir.file("T.ntx"), "STR(NPP," + std::to_string(digits) + ")").ok());
    return **a;
  }
  TempDir dir;
  storage::Workspace ws;
  RecordingDialog dialog;
};

TEST_F(FreeNumber, NextAfterTheLast) {
  auto& a = table({3, 1, 7});
  ASSERT_TRUE(a.go_to(2).ok());
  // The filter hides 3 and 7. The answer must still be 8, so the search has to look past it; going
  // by the visible records alone would give 2.
  a.set_filter([](storage::WorkArea& w) { return w.get("NPP")->num() < 2; });
  auto n = PGETFREENPP(dialog, a, "NPP", 3);
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(*n, 8);
  // The search moves through the table, so the caller's record and index order have to be put back
  // afterwards.
  EXPECT_EQ(a.recno(), 2u);
  EXPECT_EQ(a.order(), 1);
}

TEST_F(FreeNumber, SearchesFromOneWhenTheLastIsAtTheLimit) {
  // 999 is the greatest number of three digits, so there is no next one. The search starts again
  // from 1, finds 1 to 4 taken and gives 5.
  auto n = PGETFREENPP(dialog, table({999, 1, 2, 3, 4}), "NPP", 3);
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(*n, 5);
  EXPECT_TRUE(dialog.transcript().empty());
}

TEST_F(FreeNumber, NoneFreeTellsTheUser) {
  // With one digit only 1 to 9 are possible, and all nine are taken.
  auto& a = table({9, 1, 2, 3, 4, 5, 6, 7, 8}, 1);
  auto n = PGETFREENPP(dialog, a, "NPP", 1);
  ASSERT_TRUE(n.ok());
  // Having no free number isn't an error: the result is ok and holds 0, and the user gets one
  // message.
  EXPECT_EQ(*n, 0);
  ASSERT_EQ(dialog.transcript().size(), 1u);
  EXPECT_NE(dialog.transcript()[0].find("Нет свободного места!"_cp), std::string::npos);
}

TEST_F(FreeNumber, EmptyTableStartsAtOne) {
  auto n = PGETFREENPP(dialog, table({}), "NPP", 3);
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(*n, 1);
}

}  // namespace
}  // namespace lorgis::screen
