// The progress window with the clock shown while a table is laid out.

#include "reports/report_progress_window.h"

#include <cstdio>
#include <ctime>

#include "text/cp866.h"

namespace lorgis::reports {

std::string local_time_text() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", parts.tm_hour, parts.tm_min, parts.tm_sec);
  return buf;
}

void WindowReportProgress::open() {
  // The depth is counted even when the window cannot be opened, so each open still has its
  // matching close.
  if (depth_++ > 0) return;
  screen::WinElem e;
  e.palette = 4;
  e.height = 4;
  e.width = 25;
  e.dim_previous = true;
  e.title = std::string("Формирование отчета"_cp);
  e.frame = true;
  e.shadow = true;
  e.position_mode = screen::WPOS_CENTER;
  handle_ = wm_.XPWOPEN(e);
  tick();
}

void WindowReportProgress::tick() {
  if (handle_ < 0) return;
  wm_.say(1, 7, clock_());
}

void WindowReportProgress::close() {
  // At depth 0 the decrement is skipped, so a surplus close cannot make the depth negative and
  // spoil the next open.
  if (depth_ == 0 || --depth_ > 0) return;
  if (handle_ < 0) return;
  if (wm_.is_open(handle_)) {
    // XPWCLOSE takes no handle, so this window is selected first.
    wm_.PWSELECT(handle_);
    wm_.XPWCLOSE();
  }
  handle_ = -1;
}

}  // namespace lorgis::reports
