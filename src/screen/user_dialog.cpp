// The two dialogs: on the screen (message box, notice, progress window) and
// the recording one that answers from a script.
#include "screen/user_dialog.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/msgbox.h"

namespace lorgis::screen {

void UserDialog::pause(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// The key wait takes 0 seconds as "for ever": a pause of none ends at once.
void ScreenDialog::pause(double seconds) {
  if (seconds > 0) (void)INKEYTRAP(wm_, seconds);
}

// ----------------------------------------------------------- on the screen

ScreenDialog::~ScreenDialog() {
  // Whatever a failed builder left open is closed with the dialog.
  if (progress_window_ >= 0) close_window(progress_window_);
  while (!notices_.empty()) notice_close();
}

// XPWCLOSE closes whichever window is current, so the wanted one is selected first. A handle no
// longer open is skipped, as otherwise the current window would be closed in its place.
void ScreenDialog::close_window(int handle) {
  if (!wm_.is_open(handle)) return;
  if (wm_.PWCURWIN() != handle) wm_.PWSELECT(handle, true);
  wm_.XPWCLOSE();
}

int ScreenDialog::ask(std::string_view text, std::string_view buttons, int default_button,
                      int cancel_button) {
  return PMSG(wm_, text, buttons, default_button, cancel_button);
}

// Even a negative handle is kept, so that nested opens and closes stay paired; notice_close then
// pops the entry without closing a window.
void ScreenDialog::notice_open(std::string_view text) { notices_.push_back(PSOOB(wm_, text)); }

void ScreenDialog::notice_close() {
  if (notices_.empty()) return;
  int handle = notices_.back();
  notices_.pop_back();
  if (handle >= 0) close_window(handle);
  discard_typed_keys();
}

void ScreenDialog::progress_start(std::string_view title, long total) {
  // Only one progress window exists at a time: one still open is closed before its handle is
  // overwritten. If the new one cannot be opened, XPWOPEN gives -1, no bar is drawn and
  // progress_step does nothing.
  progress_end();
  progress_window_ = wm_.XPWOPEN(centred_box(5, 40, std::string(title)));
  if (progress_window_ >= 0) bar_ = PRUNLINE(wm_, 1, 1, 36, total);
}

void ScreenDialog::progress_step(long position) {
  if (progress_window_ < 0 || !wm_.is_open(progress_window_)) return;
  // Another window, such as a notice, may have become current since the start. The progress window
  // is selected for the drawing and the former one selected back, both without dimming.
  int prev = wm_.PWCURWIN();
  if (prev != progress_window_) wm_.PWSELECT(progress_window_, true);
  PSETRUNLINE(wm_, bar_, position);
  if (prev != progress_window_) wm_.PWSELECT(prev, true);
}

void ScreenDialog::progress_end() {
  // -1 means no window is up, so a repeated call returns here and leaves the typed keys alone.
  if (progress_window_ < 0) return;
  close_window(progress_window_);
  progress_window_ = -1;
  discard_typed_keys();
}

bool ScreenDialog::escape_typed() {
  bool escape = false;
  for (int key : wm_.screen().take_typed_keys()) escape = escape || key == K_ESC;
  return escape;
}

void ScreenDialog::discard_typed_keys() { (void)wm_.screen().take_typed_keys(); }

void ScreenDialog::tone(int frequency, double duration) { wm_.screen().tone(frequency, duration); }

// ------------------------------------------------------------- unattended

int RecordingDialog::ask(std::string_view text, std::string_view buttons, int default_button,
                         int /*cancel_button*/) {
  // Answers are used up from the front and are not checked against the buttons: with the script
  // {2} the first question returns 2 and the next one its default button.
  int answer = default_button;
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  std::string line = "ask " + std::string(text);
  if (!buttons.empty()) line += " [" + std::string(buttons) + "]";
  line += " -> " + std::to_string(answer);
  transcript_.push_back(std::move(line));
  return answer;
}

void RecordingDialog::notice_open(std::string_view text) {
  ++notices_;
  transcript_.push_back("notice " + std::string(text));
}

void RecordingDialog::notice_close() {
  if (notices_ == 0) return;
  --notices_;
  transcript_.push_back("notice closed");
}

void RecordingDialog::progress_start(std::string_view title, long total) {
  progress_end();
  in_progress_ = true;
  position_ = 0;
  transcript_.push_back("progress " + std::string(title) + " " + std::to_string(total));
}

void RecordingDialog::progress_step(long position) {
  // Steps leave no transcript line; the furthest position is kept for the end line, so steps 10,
  // 40, 25 leave 40.
  if (in_progress_ && position > position_) position_ = position;
}

void RecordingDialog::progress_end() {
  if (!in_progress_) return;
  in_progress_ = false;
  transcript_.push_back("progress end " + std::to_string(position_));
}

void RecordingDialog::pause(double seconds) {
  char text[32];
  // %g drops trailing zeros: 0.5 is recorded as "pause 0.5" and 2.0 as "pause 2".
  std::snprintf(text, sizeof text, "pause %g", seconds);
  transcript_.emplace_back(text);
}

}  // namespace lorgis::screen
