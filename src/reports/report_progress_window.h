// The generator's progress on the screen: a small framed window
// "Формирование отчета" that shows the current time while a table is laid
// out, so the user sees the program is working through a long report.
#pragma once

#include <algorithm>
#include <functional>
#include <string>

#include "reports/report_generator.h"
#include "screen/window.h"

namespace lorgis::reports {

// The time of day as "hh:mm:ss".
std::string local_time_text();

class WindowReportProgress : public ReportProgress {
 public:
  using Clock = std::function<std::string()>;

  explicit WindowReportProgress(screen::WindowManager& wm, Clock clock = local_time_text)
      : wm_(wm), clock_(std::move(clock)) {}
  ~WindowReportProgress() override {
    depth_ = std::min(depth_, 1);
    close();
  }

  // Palette 4, 4 rows by 25 columns, centred, framed and shadowed; the
  // window left behind is dimmed. Opens nest: a report that keeps the
  // window over several tables opens it once around them, and the tables'
  // own opens and closes leave it standing until the outermost close.
  void open() override;
  // Writes the time at client row 1, column 7.
  void tick() override;
  void close() override;

 private:
  screen::WindowManager& wm_;
  Clock clock_;
  int handle_ = -1;
  int depth_ = 0;
};

}  // namespace lorgis::reports
