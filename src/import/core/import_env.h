// What an import run works with besides its own state: the settings, the
// work areas, the user and the console. Builders and checks never draw:
// questions, message boxes, notices and progress go through the dialog,
// which the unattended run and the tests answer without a terminal.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/app_settings.h"
#include "app/audit_stamp.h"
#include "platform/file.h"
#include "screen/user_dialog.h"
#include "storage/workspace.h"
#include "xbase/value.h"

namespace lorgis::import {

struct ImportEnv {
  ImportEnv(app::AppSettings& s, storage::Workspace& w, screen::UserDialog& d, std::string program)
      : settings(s), ws(w), dialog(d), program_folder(std::move(program)) {}

  app::AppSettings& settings;
  storage::Workspace& ws;
  screen::UserDialog& dialog;
  std::string program_folder;  // PCEXEPATH, ending in "/"

  // A line of the unattended run's console (the run also logs it).
  std::function<void(std::string_view line)> console;
  // A tone (frequency in Hz, duration in ticks of 1/18.2 s); unset, the
  // dialog sounds it.
  std::function<void(int frequency, double duration)> tone;
  // The day of the run ("today" of the checks); tests fix it.
  std::function<xbase::Date()> today = [] { return app::stamp_now().date; };
  // Whether Esc waits in the keyboard (interactive runs; tested once per
  // record); unset, the dialog looks at the keys typed meanwhile.
  std::function<bool()> esc_pressed;
  // How files are opened and created; tests inject faults here.
  platform::FileOpener opener;
  // Worker processes the record loop may share a file out over; 0: as
  // many as the machine's processors and the file's size make worth it.
  int loop_workers = 0;
  // The processes the last record loop of the run checked the file in.
  int loop_workers_used = 0;

  void say(std::string_view line) const {
    if (console) console(line);
  }
  void sound(int frequency, double duration) const {
    if (tone) tone(frequency, duration);
    else dialog.tone(frequency, duration);
  }
  bool escape_typed() const { return esc_pressed ? esc_pressed() : dialog.escape_typed(); }
  // The three tones of a refused file or a failed protocol write.
  void three_tones() const {
    sound(400, 1);
    sound(800, 1);
    sound(400, 1);
  }
};

}  // namespace lorgis::import
