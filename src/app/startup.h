// Start-up of the main program: the command-line words, the settings from
// the setup table SETUP.DBF, the folders, the data version stamp, the
// rebuild mode and the opening of every dictionary table. What follows the
// opening (the login and year loop, or the unattended import) is the
// caller's: MAIN_ returns kReady with the settings filled.
#pragma once

#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_settings.h"
#include "app/dictionary.h"
#include "expr/memvars.h"
#include "platform/workstation.h"
#include "screen/settings.h"
#include "screen/user_dialog.h"
#include "storage/workspace.h"

namespace lorgis::app {

// The data version every start raises older data to.
inline constexpr std::string_view kDataVersion = "25.01";

// The first four command-line words.
struct StartWords {
  std::string CREINDEX;          // mode flags
  std::string CNAME_NAT;         // file of the unattended import
  std::string CAUTOPRIEM = "0";  // import variant
  std::string NNPPOPR = "0";     // operator of the unattended run (as text)
  bool auto_run = false;         // CREINDEX is contained in "Aa"
  bool rebuild = false;          // CREINDEX is contained in "Rr"
  int operator_code() const;     // 0 minus the numeric value of NNPPOPR
};

// The word is non-empty and contained, as a whole, in `letters`.
bool word_in(std::string_view word, std::string_view letters);
StartWords read_words(const std::vector<std::string>& words);

// A folder text of the setup table as an absolute folder with a trailing
// "/": trimmed; empty gives the program folder; backslashes become "/";
// a text starting with "/" is absolute; otherwise one leading and one
// trailing separator are dropped (and a drive letter "X:") and the rest
// lies below the program folder. The folder is created when missing.
std::string FFULLPATH(std::string_view folder, const std::string& program_folder);

// The one message about the lines of "lorgis.cfg" that could not be used.
std::string settings_problems_message(const std::string& path, const std::vector<platform::SettingsProblem>& problems);

class Startup {
 public:
  Startup(AppSettings& settings, screen::ScreenSettings& screen_settings, storage::Workspace& workspace,
          expr::MemvarTable& memvars, screen::UserDialog& dialog, platform::WorkstationSettings workstation,
          std::string program_folder);

  enum class Outcome {
    kQuit,   // a message was shown; the shell quits
    kReady,  // every table is open: on to the login or the unattended run
  };
  // Runs the start-up from the command-line words to the opening of every
  // dictionary table; kQuit when a message stopped it.
  Outcome MAIN_(const std::vector<std::string>& words);

  // Stamps the data version (see the .cpp); returns flags unchanged.
  std::string CHECKVER(bool data_elsewhere, const std::string& flags);

  // After the login: the operator's own temporary folder (interactive).
  void finish_temp_folders(int operator_code);

  // The end of an interactive run: the workstation copy remembers the
  // operator as the last one (under its record lock; skipped when another
  // workstation holds the lock). False when it was not written.
  bool remember_operator(int operator_code);

  DataDictionary& dictionary() { return dictionary_; }

  // The print-settings callback that start-up installs as BSETPRN (the
  // report layer makes it; empty leaves BSETPRN empty).
  AppSettings::PrintSettingsHook print_settings;
  // Turns the break key on (Alt+C ends the program); empty: no terminal.
  std::function<void()> enable_break_key;
  // The title row (row 0): product title and "v." + version.
  std::function<void(const std::string& version)> show_title;
  // Today's year and month (tests fix them).
  std::function<std::pair<int, int>()> today;

  // What start-up found.
  StartWords words;
  bool data_elsewhere = false;
  int last_operator = 0;
  std::string version;           // VER as read (after the stamp)
  int version_stamps = 0;        // stamps this process wrote (0 or more)
  std::string program_setup;     // path of the program copy
  std::string workstation_setup; // path of the workstation copy
  // The unattended run's flag file of an earlier run, when it could not be
  // removed at the start (the run must then not go on).
  std::optional<Error> stale_flag;

 private:
  // Acceptances of the data folder's statement tables left unfinished.
  void finish_acceptances();
  void remove_stale_flag();
  bool open_setup(const std::string& path, storage::ShareMode mode, const std::string& shown, bool quiet = false);
  bool raise_version(bool with_lock);
  void close_setup();
  bool setup_refused_ = false;  // a copy of the setup table could not be opened shared

  AppSettings& settings_;
  screen::ScreenSettings& screen_settings_;
  storage::Workspace& ws_;
  expr::MemvarTable& memvars_;
  screen::UserDialog& dialog_;
  platform::WorkstationSettings workstation_;
  std::string program_folder_;
  DataDictionary dictionary_;
};

}  // namespace lorgis::app
