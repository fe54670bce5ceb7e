/*
 * Checks the life of report files in a folder: how they are named, which bytes are written, and
 * how they are removed. ReportFiles deletes the SVOD files of its folder when it goes out of
 * scope, and PDELFILEOUT does the same kind of deletion on request. Each test works in its own
 * temporary folder.
 */
#include "reports/report_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/folder_entries.h"
#include "common/temp_dir.h"
#include "text/cp866.h"

namespace lorgis::reports {
namespace {

using lorgis::testing::TempDir;

// The temporary stream closes at the end of the statement, so the file is complete before the
// folder is read.
void touch(const std::string& path) { std::ofstream(path) << "x"; }

// A set, because the order of folder entries is not fixed.
std::set<std::string> names_in(const std::string& folder) {
  auto names = platform::folder_entry_names(folder);
  EXPECT_TRUE(names.ok());
  return names.ok() ? std::set<std::string>(names->begin(), names->end()) : std::set<std::string>{};
}

TEST(ReportFiles, NamesOfSheets) {
  EXPECT_EQ(report_file_name(), "SVOD.TXT");
  EXPECT_EQ(report_file_name(1), "SVOD1.TXT");
  EXPECT_EQ(report_file_name(12), "SVOD12.TXT");
}

TEST(ReportFiles, WritesCodePageBytesWithBoxesReplaced) {
  TempDir dir;
  TEXTDOC doc;
  doc.lines = {
      box_code(BOXCODE::kVertical) + std::string("Итого"_cp) + box_code(BOXCODE::kVertical), ""};
  // Both rounds write to the same path, so the second also shows that old content is replaced. The
  // empty line comes out as a bare CR LF.
  for (BoxScheme scheme : {BoxScheme::kBoxDrawing, BoxScheme::kAscii}) {
    const std::string path = dir.file("SVOD.TXT");
    ASSERT_TRUE(write_report_file(path, doc, scheme).ok());
    std::ifstream in(path, std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    std::string bar = scheme == BoxScheme::kAscii ? "|" : std::string("│"_cp);
    EXPECT_EQ(got.str(), bar + std::string("Итого"_cp) + bar + "\r\n\r\n");
  }
}

TEST(ReportFiles, ClosingDeletesEverySvodFileAndNothingElse) {
  TempDir dir;
  {
    // The inner block ends this object's life before the folder is checked. Names match by their
    // start, in either case and with any extension, so "svod2.txt" and "SVODKA" go while
    // "MY_SVOD.TXT" stays.
    ReportFiles files(dir.path());
    EXPECT_EQ(files.path(2), dir.file("SVOD2.TXT"));
    for (const char* name :
         {"SVOD.TXT", "SVOD1.TXT", "svod2.txt", "SVOD1.ILL", "SVODKA", "SETUP.DBF", "MY_SVOD.TXT"})
      touch(dir.file(name));
    std::filesystem::create_directory(dir.file("SVODDIR"));
  }
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"SETUP.DBF", "MY_SVOD.TXT"}));
  // Checked separately because names_in does not list folders.
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("SVODDIR")));
}

TEST(ReportFiles, DeletingRefusesANameWithoutStemAndToleratesAMissingFolder) {
  TempDir dir;
  touch(dir.file("A.TXT"));
  // ".TXT" has nothing before the dot, so it is refused as an argument error before A.TXT is
  // touched.
  Status s = PDELFILEOUT(dir.path(), ".TXT");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().kind, ErrorKind::kArgument);
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"A.TXT"}));
  EXPECT_TRUE(PDELFILEOUT(dir.file("no-such-folder")).ok());
}

TEST(ReportFiles, WriteFailureIsReported) {
  TempDir dir;
  Status s = write_report_file(dir.file("no-such-folder/SVOD.TXT"), TEXTDOC{}, BoxScheme::kAscii);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().kind, ErrorKind::kOpen);
}

}  // namespace
}  // namespace lorgis::reports
