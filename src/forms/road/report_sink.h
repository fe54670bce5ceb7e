// Where a report's output goes: files in the temporary folder named by
// view, a menu when there are several views, the text viewer with the
// report's print format, and the deletion of exactly the files this run
// wrote, each with the printable copy the viewer may have made of it.
//
// The temporary folder may hold another run's report files (another
// window, another workstation with the same folder): the sink never
// deletes by name pattern, only the regular files it wrote itself, and no
// symbolic link is followed.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "reports/box_codes.h"
#include "reports/report_generator.h"

namespace lorgis::forms {

// What the sink shows with; the tests answer without a terminal.
struct SinkServices {
  std::string folder;  // CPATHTMP, ending in a separator
  // A menu of the view titles: the number chosen (1-based), 0 on Esc.
  std::function<int(const std::vector<std::string>& titles)> menu;
  // The text viewer: title, file, print format number.
  std::function<void(const std::string& title, const std::string& file, int print_format)> view;
  reports::BoxScheme scheme = reports::BoxScheme::kBoxDrawing;
};

class ReportSink {
 public:
  explicit ReportSink(SinkServices services) : s_(std::move(services)) {}
  // Deletes the files written, whichever way the report ends.
  ~ReportSink() { (void)delete_written(); }
  ReportSink(const ReportSink&) = delete;
  ReportSink& operator=(const ReportSink&) = delete;

  // "SVOD.TXT" for view 0, "SVOD" + n + ".TXT" for view n, in the folder.
  std::string path(int view = 0) const;
  // Writes the text as the file of the view and records it; the view is
  // offered under the title by show().
  Status write(int view, const reports::TEXTDOC& text, std::string title = {});
  // The same under a file name of the folder (a view that is not numbered
  // as the others, e.g. "SVOD1.ILL").
  Status write_named(const std::string& file_name, const reports::TEXTDOC& text, std::string title = {});
  // Records a file written by someone else for this run (the viewer's
  // create callback), so that it is deleted with the others.
  void adopt(const std::string& path);

  // One view: shown at once; several: a menu of their titles, shown until
  // the user leaves the menu. Nothing written: nothing shown.
  void show(int print_format);
  // A menu of items shown with the menu service: the number chosen
  // (1-based), 0 on Esc; 1 without a menu service.
  int choose(const std::vector<std::string>& items) const { return s_.menu ? s_.menu(items) : 1; }

  // Deletes the regular files this run wrote and their printable copies
  // (".BAK"); the first failure is returned after trying them all.
  Status delete_written();
  const std::vector<std::string>& written() const { return written_; }

 private:
  struct View {
    std::string title, file;
  };
  std::string in_folder(const std::string& file_name) const;
  Status write_file(const std::string& file, const reports::TEXTDOC& text, std::string title);
  SinkServices s_;
  std::vector<std::string> written_;
  std::vector<View> views_;
};

}  // namespace lorgis::forms
