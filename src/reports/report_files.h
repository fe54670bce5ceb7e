// Report output files in the temporary folder.
//
// A one-text report is written to "SVOD.TXT", sheet n of a report of
// several sheets to "SVOD" + n + ".TXT". Every file whose name begins with
// "SVOD" is deleted when the report closes.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"
#include "reports/box_codes.h"
#include "reports/report_generator.h"

namespace lorgis::reports {

// "SVOD.TXT" for sheet 0 (a one-text report), "SVOD" + n + ".TXT" for n >= 1.
std::string report_file_name(int sheet = 0);

// Writes the lines of the text, box codes replaced by the scheme, each
// followed by CR LF. Text is code page 866 and is written byte for byte.
// An existing file is replaced.
Status write_report_file(const std::string& path, const TEXTDOC& text, BoxScheme scheme);

// Deletes every file of `folder` whose name begins, without regard to case,
// with `file_name` less its last four characters (for "SVOD.TXT" every
// SVOD*.* file). A name of four characters or less is refused. A missing
// folder holds nothing to delete. The first failure is returned after
// trying every file.
Status PDELFILEOUT(const std::string& folder, std::string_view file_name = "SVOD.TXT");

// The output files of one report: names them in the temporary folder and
// deletes them all when the report closes, whichever way it ends.
class ReportFiles {
 public:
  explicit ReportFiles(std::string temp_folder) : folder_(std::move(temp_folder)) {}
  ~ReportFiles() { (void)PDELFILEOUT(folder_); }
  ReportFiles(const ReportFiles&) = delete;
  ReportFiles& operator=(const ReportFiles&) = delete;

  // Full path of the file of a sheet (0: the one-text report).
  std::string path(int sheet = 0) const;

 private:
  std::string folder_;
};

}  // namespace lorgis::reports
