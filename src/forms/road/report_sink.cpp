// Where a report's output goes: files named by view, the menu of views, the
// viewer, and the deletion of the files the run wrote.
#include "forms/road/report_sink.h"

#include <algorithm>

#include "platform/file.h"
#include "reports/print_settings.h"
#include "reports/report_files.h"

namespace lorgis::forms {

std::string ReportSink::path(int view) const { return in_folder(reports::report_file_name(view)); }

std::string ReportSink::in_folder(const std::string& file_name) const {
  // An empty folder becomes "./" before back() is called, which needs a non-empty string. "tmp"
  // becomes "tmp/", and "tmp/" stays as it is.
  std::string folder = s_.folder.empty() ? std::string("./") : s_.folder;
  if (folder.back() != '/') folder += '/';
  return folder + file_name;
}

Status ReportSink::write(int view, const reports::TEXTDOC& text, std::string title) {
  return write_file(path(view), text, std::move(title));
}

Status ReportSink::write_named(const std::string& file_name, const reports::TEXTDOC& text, std::string title) {
  return write_file(in_folder(file_name), text, std::move(title));
}

Status ReportSink::write_file(const std::string& file, const reports::TEXTDOC& text, std::string title) {
  // Recorded before the write, so that a file left half written by a failure is deleted too.
  adopt(file);
  LORGIS_TRY(reports::write_report_file(file, text, s_.scheme));
  auto same = [&](const View& v) { return v.file == file; };
  // Writing the same file again replaces its view and moves it to the end under the new title; the
  // menu thus lists a file once.
  views_.erase(std::remove_if(views_.begin(), views_.end(), same), views_.end());
  views_.push_back(View{std::move(title), file});
  return ok_status();
}

void ReportSink::adopt(const std::string& file) {
  if (std::find(written_.begin(), written_.end(), file) == written_.end()) written_.push_back(file);
}

void ReportSink::show(int print_format) {
  if (views_.empty() || !s_.view) return;
  if (views_.size() == 1) {
    s_.view(views_[0].title, views_[0].file, print_format);
    return;
  }
  if (!s_.menu) return;
  std::vector<std::string> titles;
  for (const View& v : views_) titles.push_back(v.title);
  for (;;) {
    const int chosen = s_.menu(titles);
    // 0 or a number outside the list ends the loop; choice 2 shows views_[1], after which the menu
    // comes back.
    if (chosen < 1 || chosen > static_cast<int>(views_.size())) return;
    const View& v = views_[static_cast<std::size_t>(chosen - 1)];
    s_.view(v.title, v.file, print_format);
  }
}

Status ReportSink::delete_written() {
  Status first;
  for (const std::string& file : written_) {
    // The viewer's printable copy of a view is the run's as well.
    for (const std::string& f : {file, reports::printable_copy_name(file)}) {
      // Passes over names with nothing to delete, such as an adopted file that was not created or
      // a printable copy that was not made.
      if (!platform::is_regular_file(f)) continue;
      Status s = platform::remove_file(f);
      if (!s.ok() && first.ok()) first = std::move(s);
    }
  }
  // Both lists are emptied even after a failure, so the destructor's later call finds nothing left
  // and does not try those files again.
  written_.clear();
  views_.clear();
  return first;
}

}  // namespace lorgis::forms
