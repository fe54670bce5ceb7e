// Questions, notices and progress for code that must not talk to the screen.
//
// Builders and checks get a UserDialog and never draw: interactively it is
// a ScreenDialog (message box, notice box, progress window); in the
// unattended run and in tests it is a RecordingDialog, which answers from a
// script (or with the default button), never waits for a key and keeps a
// transcript of everything it was told.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "screen/progress.h"
#include "screen/window.h"

namespace lorgis::screen {

class UserDialog {
 public:
  virtual ~UserDialog() = default;

  // A question: text and buttons as for the message box ("Запрос|...",
  // "~Нет|~Да "). Returns the number of the button chosen (1-based); the
  // cancel button (0 = the last) when the user escapes.
  virtual int ask(std::string_view text, std::string_view buttons = {}, int default_button = 1,
                  int cancel_button = 0) = 0;
  // A message the user only acknowledges.
  void tell(std::string_view text) { (void)ask(text); }

  // A notice left up while work runs; notices nest and close innermost
  // first. Keys typed while it was up are forgotten when it closes.
  virtual void notice_open(std::string_view text) = 0;
  virtual void notice_close() = 0;

  // A progress line under a title: start with the total, step with the
  // position reached, end when done (also when abandoned). Keys typed
  // while it ran are forgotten when it ends.
  virtual void progress_start(std::string_view title, long total) = 0;
  virtual void progress_step(long position) = 0;
  virtual void progress_end() = 0;

  // A wait of `seconds` that a key ends early (the key is taken). Without
  // a keyboard it is a plain sleep.
  virtual void pause(double seconds);

  // Whether Esc was typed since the last look. Every key typed meanwhile
  // is taken, so none of them answers a later question. Never waits;
  // without a keyboard nothing is ever typed.
  virtual bool escape_typed() { return false; }
  // Forgets the keys typed so far: what the user typed while a long stage
  // ran answers no question that comes after it.
  virtual void discard_typed_keys() {}
  // A tone (frequency in Hz, duration in ticks of 1/18.2 s); silent
  // without a terminal.
  virtual void tone(int /*frequency*/, double /*duration*/) {}
};

// The interactive dialog on the window manager.
class ScreenDialog : public UserDialog {
 public:
  explicit ScreenDialog(WindowManager& wm) : wm_(wm) {}
  ~ScreenDialog() override;

  int ask(std::string_view text, std::string_view buttons = {}, int default_button = 1,
          int cancel_button = 0) override;
  void notice_open(std::string_view text) override;
  void notice_close() override;
  void progress_start(std::string_view title, long total) override;
  void progress_step(long position) override;
  void progress_end() override;
  void pause(double seconds) override;
  bool escape_typed() override;
  void discard_typed_keys() override;
  void tone(int frequency, double duration) override;

 private:
  void close_window(int handle);

  WindowManager& wm_;
  std::vector<int> notices_;
  int progress_window_ = -1;
  RunLine bar_;
};

// The dialog of the unattended run and the tests.
class RecordingDialog : public UserDialog {
 public:
  // Answers given in order to the questions; when they run out, a question
  // gets its default button.
  explicit RecordingDialog(std::vector<int> answers = {}) : answers_(answers.begin(), answers.end()) {}

  int ask(std::string_view text, std::string_view buttons = {}, int default_button = 1,
          int cancel_button = 0) override;
  void notice_open(std::string_view text) override;
  void notice_close() override;
  void progress_start(std::string_view title, long total) override;
  void progress_step(long position) override;
  void progress_end() override;
  // Returns at once.
  void pause(double seconds) override;

  // One line per event, code page 866: "ask <text> [<buttons>] -> <n>",
  // "notice <text>", "notice closed", "progress <title> <total>",
  // "progress end <last position>", "pause <seconds>".
  const std::vector<std::string>& transcript() const { return transcript_; }
  int open_notices() const { return notices_; }
  long last_position() const { return position_; }

 private:
  std::deque<int> answers_;
  std::vector<std::string> transcript_;
  int notices_ = 0;
  long position_ = 0;
  bool in_progress_ = false;
};

}  // namespace lorgis::screen
