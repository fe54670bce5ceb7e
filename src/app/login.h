// The login: the operator list, the password dialog and the lock that
// keeps one operator from working twice at a time.
//
// The operator's record lock in OPR is taken when the operator is chosen
// and held until the program ends (choosing another operator replaces it).
// It is a byte-range lock of the storage engine on the shared table file,
// so it excludes a second login from another process on this machine and
// from another machine on the shared folder alike.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "app/named_routines.h"
#include "screen/shell.h"
#include "screen/table_browser.h"
#include "screen/user_dialog.h"
#include "screen/window.h"
#include "storage/workspace.h"

namespace lorgis::app {

class DataDictionary;

// A menu item of the paraclinic purposes of the year.
struct PurposeItem {
  std::string text;  // code page 866
  int code = 0;
};

// Screens of other parts of the program that the browsers call; an empty
// hook does nothing.
struct RoadHooks {
  std::function<void(int code, const std::string& name)> VIEWKOEFTAR;
  std::function<void(int code, int year, const std::string& name, int mode)> VIEWKOEF;
  // The text viewer of a report: title, file, form of the dialog that
  // creates it, print format.
  std::function<void(const std::string& title, const std::string& file, int form, int print_format)> VIEWDOC;
  std::function<void()> plan_menu;      // plans of the МО
  // The withheld-sums items of the plan menu, by item number.
  std::function<void(int item)> withheld_sums;
  std::function<void()> modernisation;  // modernisation sums per insurer
  // The file chooser: the file chosen, empty when cancelled.
  std::function<std::string(const std::string& mask, const std::string& folder)> PFILEMAN;
  std::function<void()> SVODLPU;  // the МО month report
};

// What the screens of the interactive run share.
struct Road {
  Road(AppSettings& s, screen::WindowManager& w, storage::Workspace& space, screen::UserDialog& d)
      : settings(s), wm(w), ws(space), dialog(d), browser_env(w) {}
  AppSettings& settings;
  screen::WindowManager& wm;
  storage::Workspace& ws;
  screen::UserDialog& dialog;
  screen::BrowserEnv browser_env;           // shell and workspace set by the caller
  screen::Shell* shell = nullptr;           // the status line; none in tests
  DataDictionary* dictionary = nullptr;     // creates missing year tables
  bool rebuild = false;                     // the rebuild word of the command line
  std::vector<PurposeItem> par_purposes;    // purposes of place 10 in the year
  RoadHooks hooks;
  NamedRoutines* routines = &named_routines();  // the import and the report forms, by name
  int lpu_scope = -1;                       // parent code the LPU area is scoped to (-1 none)
  // Today's year (tests fix it).
  std::function<int()> current_year;
  int year_now() const;
  void double_beep();
  void tone(int frequency, double duration);
  // Status-line text centred (nothing without a shell); restored by the
  // returned guard's destructor.
  struct StatusGuard {
    screen::Shell* shell = nullptr;
    screen::ScreenImage saved;
    ~StatusGuard();
  };
  StatusGuard status_text(std::string_view text);
  void push_help(const std::string& topic);
  void pop_help();
};

// Whether the login asks for a password: when the data lie elsewhere or
// the data folder does not begin with drive C or D. Linux folders have no
// drive letter, so every interactive login asks.
bool password_required(const AppSettings& settings, bool data_elsewhere);

// CHOPER: the operator list and login. True: logged in, the locked
// operator record is the current OPR record. False: the user confirmed
// leaving the program.
bool CHOPER(Road& road, int last_user, bool data_elsewhere);

// GETPASS2: the password dialog for the current OPR record (locked by the
// caller). True when accepted.
bool GETPASS2(Road& road);

// Reads a hidden entry of at most `width` characters at (row, col) of the
// current window, `shown` cells wide; each typed character shows as "*".
// Esc gives an empty entry.
std::string read_hidden(screen::WindowManager& wm, int row, int col, int shown, int width);

// The texts of the login.
namespace login_text {
std::string no_name();
std::string already_working();
std::string cannot_add();
std::string leave_question();
std::string saved(std::string_view name);
std::string refuse_question();
std::string wrong(std::string_view name, bool empty_entry);
}  // namespace login_text

}  // namespace lorgis::app
